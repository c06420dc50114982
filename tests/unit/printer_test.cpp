// Printing: the PostScript page as Ghostscript draws it, printpicture on a
// recording printer, and a whole job through a cupsd of the test's own
// that prints into a file.
#include "game/printing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/window.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "tests/support/commands.h"
#include "tests/support/testsupport.h"

// POSIX leaves the declaration of environ to the program; posix_spawn needs it to give cupsd this
// process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;
using testsupport::quote;
using testsupport::run;

// A picture of w x h pixels, each its own colour (bytes blue, green, red).
bytes colourgrid(int w, int h) {
    // For the sizes used here, at most 4x3, the values stay within a byte: blue reaches 220, green
    // 170, and red falls to 100. A fifth column would wrap blue. Neighbours differ by at least 50
    // in some channel, far beyond the tolerance of expectnear.
    bytes p(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* q = &p[(size_t(y) * size_t(w) + size_t(x)) * 3];
            q[0] = uint8_t(40 + 60 * x);   // blue
            q[1] = uint8_t(30 + 70 * y);   // green
            q[2] = uint8_t(250 - 50 * x);  // red
        }
    return p;
}

// A picture of n x n pixels in four coloured quarters.
bytes quarters(int n) {
    // The 2x2 grid supplies the colours, indexed row by row. With n = 64 the pixel at x 40, y 10
    // lies in the right half of the top, so q = 1.
    bytes grid = colourgrid(2, 2), p(size_t(n) * size_t(n) * 3);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            size_t q = size_t((y >= n / 2) * 2 + (x >= n / 2));
            std::copy_n(&grid[q * 3], 3, &p[(size_t(y) * size_t(n) + size_t(x)) * 3]);
        }
    return p;
}

// Ghostscript's drawing of a PostScript file at dpi, as R, G, B.
bool render(const fs::path& ps, int dpi, int* w, int* h, bytes& rgb) {
    // The image comes back on standard output, so -q is needed to keep Ghostscript's own messages
    // out of the data.
    bytes ppm = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r" + std::to_string(dpi) +
                    " -sOutputFile=- " + quote(ps.string()));
    return testsupport::parseppm(ppm, w, h, rgb);
}

// got is in red, green, blue order and bgr the reverse, hence the index 2 - c. The tolerance of 3
// leaves room for rounding in the drawing.
void expectnear(const uint8_t* got, const uint8_t* bgr, const std::string& where) {
    for (int c = 0; c < 3; c++) EXPECT_NEAR(int(got[c]), int(bgr[2 - c]), 3) << where << " channel " << c;
}

TEST(postscriptpage, ghostscriptdrawsthepictureonitsrectangle) {
    ASSERT_FALSE(testsupport::tool("gs").empty()) << "ghostscript is needed";
    const int pw = 4, ph = 3;
    bytes pixels = colourgrid(pw, ph);
    // A page of 60x50 with a margin of 5 leaves the 50x40 set as the destination below. At 72 dots
    // per inch one point is one pixel, so the rendering must measure 60x50 too.
    plat::printpage page{72, 60, 50, 5, 5};
    plat::printjob job;
    job.name = "dorn.prt";
    job.width = pw;
    job.height = ph;
    job.pixels = pixels.data();
    job.destwidth = 50;
    job.destheight = 40;
    testsupport::tempdir dir;
    fs::path ps = dir.write("page.ps", plat::postscriptpage(job, page));
    int w = 0, h = 0;
    bytes rgb;
    ASSERT_TRUE(render(ps, 72, &w, &h, rgb));
    ASSERT_EQ(w, 60);
    ASSERT_EQ(h, 50);
    for (int y = 0; y < ph; y++)
        for (int x = 0; x < pw; x++) {
            // Samples the middle of each picture pixel's block, away from edges where neighbouring
            // colours meet. The first block is 50 / 4 = 12.5 wide, so its sample lies at 5 + 6 =
            // 11.
            int dx = 5 + int((x + 0.5) * 50 / pw), dy = 5 + int((y + 0.5) * 40 / ph);
            expectnear(&rgb[(size_t(dy) * size_t(w) + size_t(dx)) * 3], &pixels[(size_t(y) * pw + size_t(x)) * 3],
                       "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    // outside the printable area the page stays white
    for (int at : {0, 2 * 60 + 2, 49 * 60 + 59}) EXPECT_EQ(rgb[size_t(at) * 3], 255);
}

// Puts a recording printer and a recording message box in place of the real ones, so tests can
// read what printpicture sent and said. The globals point into the fixture, so TearDown must clear
// them before the fixture is destroyed.
struct printing : testing::Test {
    plat::recording_printer printer;
    plat::transcript_msgbox boxes;
    void SetUp() override {
        plat::set_printer(&printer);
        plat::set_msgbox(&boxes);
    }
    void TearDown() override {
        plat::set_printer(nullptr);
        plat::set_msgbox(nullptr);
    }
};

TEST_F(printing, onejobofthewholepicturestretchedovertheprintablearea) {
    bytes pixels = colourgrid(2, 2);
    printpicture(pixels.data(), 2, 2);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const auto& r = printer.jobs[0];
    EXPECT_EQ(r.job.name, "dorn.prt");
    // The 2x2 picture is first enlarged to a bitmap of 1280x960, and that bitmap is then stretched
    // over the paper less a margin of 50 on each side, so 2380x3408.
    EXPECT_EQ(r.job.width, 1280);
    EXPECT_EQ(r.job.height, 960);
    EXPECT_EQ(r.job.x, 0);
    EXPECT_EQ(r.job.y, 0);
    EXPECT_EQ(r.job.destwidth, 2480 - 2 * 50);
    EXPECT_EQ(r.job.destheight, 3508 - 2 * 50);
    // each corner of the bitmap has the colour of the picture's corner
    for (int q = 0; q < 4; q++) {
        int x = q & 1, y = q >> 1;
        // Offset of a corner pixel in the bitmap. For q = 3 it is (959 * 1280 + 1279) * 3 =
        // 3686397, the start of the last pixel.
        size_t at = (size_t(959 * y) * 1280 + size_t(1279 * x)) * 3;
        for (int c = 0; c < 3; c++) EXPECT_EQ(r.pixels[at + size_t(c)], pixels[size_t(q) * 3 + size_t(c)]) << q;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(printing, noorfailingprinterisamessage) {
    bytes pixels = colourgrid(2, 2);
    // The missing printer comes first and the failing one second; the checks on the two boxes
    // below depend on that order.
    printer.present = false;
    printpicture(pixels.data(), 2, 2);
    printer.present = true;
    printer.fail = true;
    printpicture(pixels.data(), 2, 2);
    EXPECT_TRUE(printer.jobs.empty());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "No printer is set up.");
    EXPECT_EQ(boxes.shown[1].text, "The picture could not be printed: the recording printer fails");
}

// A cupsd of the test's own, listening on a socket in its folder, with a
// PostScript queue that prints into out/job.ps.
struct testcupsd {
    // Destroyed only after the destructor body has run, so cupsd has ended before its folder goes
    // away.
    testsupport::tempdir dir;
    pid_t pid = -1;
    std::string sock;
    fs::path output;

    // Writes the configuration, starts cupsd and points this process at it. Returns true once the
    // scheduler answers, and false if the spawn fails or the process ends first.
    bool start() {
        fs::path d = dir.path;
        for (const char* sub : {"spool", "cache", "state", "tmp", "out", "home"}) fs::create_directories(d / sub);
        fs::permissions(d / "out", fs::perms::all);
        sock = (d / "cups.sock").string();
        output = d / "out" / "job.ps";
        // Listening on a socket path takes no network port, and the open policy lets addqueue run
        // lpadmin without a password.
        dir.write("cupsd.conf", "Listen " + sock +
                                    "\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\n"
                                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        std::string root = d.string();
        dir.write("cups-files.conf", "ServerRoot " + root + "\nCacheDir " + root + "/cache\nStateDir " + root +
                                         "/state\nRequestRoot " + root + "/spool\nTempDir " + root +
                                         "/tmp\nErrorLog " + root + "/error_log\nAccessLog " + root +
                                         "/access_log\nPageLog " + root + "/page_log\nPrintcap " + root +
                                         "/printcap\nFileDevice Yes\n");
        std::string conf = root + "/cupsd.conf", files = root + "/cups-files.conf";
        // With -f cupsd stays in the foreground, so pid is the scheduler itself. Otherwise the
        // started process would exit at once and alive() would report it gone.
        const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        // posix_spawn does not search PATH, so the full path from tool() is passed. It reports
        // failure by a nonzero return value.
        if (posix_spawn(&pid, testsupport::tool("cupsd").c_str(), nullptr, nullptr, const_cast<char**>(argv),
                        environ) != 0)
            return false;
        // The CUPS client library reads this variable, so printing from this process reaches the
        // test's scheduler and not the system's. It is set after the spawn, so cupsd does not
        // inherit it.
        setenv("CUPS_SERVER", sock.c_str(), 1);
        // Clients also look for a default printer in the user's home folder; an empty one keeps
        // the developer's own choice out of the test.
        setenv("HOME", (d / "home").c_str(), 1);
        // Up once it says so; gone if it ended.
        while (alive()) {
            bytes said = run("lpstat -h " + quote(sock) + " -r");
            if (std::string(said.begin(), said.end()) == "scheduler is running\n") return true;
        }
        return false;
    }

    // With WNOHANG, waitpid returns 0 only while the child still runs. The check on pid matters
    // because -1 would mean any child process.
    bool alive() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    bool addqueue() {
        // Both results start as failures, so a command that sets no status is not taken for
        // success.
        int a = 1, b = 1;
        run("lpadmin -h " + quote(sock) + " -p testq -E -v " + quote("file://" + output.string()) +
                " -m drv:///sample.drv/generic.ppd",
            &a);

        // The default can be set only once the queue exists, so this follows the first command.
        // printpicture needs the default, as it names no queue.
        run("lpadmin -h " + quote(sock) + " -d testq", &b);
        return a == 0 && b == 0;
    }

    // Waits until the queue holds no job and the output is written.
    bool waitidle() {
        while (alive()) {
            // Both conditions count: output may exist while the job is still being written, and
            // the queue is also empty before any job arrives. An output file left by an earlier
            // job would satisfy the second one, so this suits a single job per instance.
            bytes pending = run("lpstat -h " + quote(sock) + " -o testq");
            if (pending.empty() && fs::exists(output) && fs::file_size(output) > 0) return true;
        }
        return false;
    }

    ~testcupsd() {
        // The guard is essential: kill with a pid of -1 would signal every process the user may
        // signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Blocks until cupsd has ended, so it no longer writes into the folder when that is
            // removed.
            waitpid(pid, nullptr, 0);
        }
        unsetenv("CUPS_SERVER");
    }
};

TEST(cups, thejobwiththepicturearrivesatthedefaultqueue) {
    // A missing cupsd skips the test, while a missing Ghostscript fails it.
    if (testsupport::tool("cupsd").empty()) GTEST_SKIP() << "cupsd is missing";
    ASSERT_FALSE(testsupport::tool("gs").empty()) << "ghostscript is needed";
    // Copied into a string, because start() changes HOME and the pointer from getenv may then no
    // longer be valid.
    const char* home = std::getenv("HOME");
    std::string oldhome = home ? home : "";
    plat::transcript_msgbox boxes;
    plat::set_msgbox(&boxes);
    {
        // The inner scope stops cupsd and clears CUPS_SERVER before HOME is put back.
        testcupsd cupsd;
        ASSERT_TRUE(cupsd.start());
        bytes pixels = quarters(64);
        // no queue yet: a message, and nothing printed
        printpicture(pixels.data(), 64, 64);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "No printer is set up.");

        ASSERT_TRUE(cupsd.addqueue());
        printpicture(pixels.data(), 64, 64);
        // Still one box, the one from before the queue existed, so the second print raised no
        // message.
        EXPECT_EQ(boxes.shown.size(), 1u);
        ASSERT_TRUE(cupsd.waitidle());
        std::string document = testsupport::readfile(cupsd.output);
        EXPECT_NE(document.find("%%Title: dorn.prt"), std::string::npos);
        // the scheduler's page log names the job
        EXPECT_NE(testsupport::readfile(cupsd.dir.path / "page_log").find(" dorn.prt "), std::string::npos);
        EXPECT_NE(document.find("/Width 1280 /Height 960"), std::string::npos);
        // the page as a printer would draw it: a quarter of the picture in
        // each quarter of the printable area
        int w = 0, h = 0;
        bytes rgb;
        // Twenty dots per inch are enough, since only the centre of each quarter is sampled.
        ASSERT_TRUE(render(cupsd.output, 20, &w, &h, rgb));
        for (int q = 0; q < 4; q++) {
            int x = w / 4 + (q & 1) * w / 2, y = h / 4 + (q >> 1) * h / 2;
            // The centre of the quarter in the 64x64 picture, at 16 or 48 each way. For q = 3 it
            // is (48 * 64 + 48) * 3 = 9360.
            size_t source = (size_t(16 + (q >> 1) * 32) * 64 + size_t(16 + (q & 1) * 32)) * 3;
            expectnear(&rgb[(size_t(y) * size_t(w) + size_t(x)) * 3], &pixels[source], "quarter " + std::to_string(q));
        }
    }
    // testcupsd clears only CUPS_SERVER, so the test has to restore HOME itself.
    setenv("HOME", oldhome.c_str(), 1);
    plat::set_msgbox(nullptr);
}

}  // namespace
