// The autorun end to end, in this process, on the virtual clock and the
// headless window: a disc of its own with the sample disc's pictures, a
// drive C: of the test's, input fed as a player makes it, and the programs
// it starts as small scripts that write down how they were started.
#include "tools/autorun/autorun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/dsetup.h"
#include "platform/folderdialog.h"
#include "platform/instance.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/progman.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "platform/windowname.h"
#include "tests/support/testsupport.h"
#include "tools/autorun/autobuttons.h"
#include "tools/autorun/autoclick.h"
#include "tools/autorun/autoscreen.h"
#include "tools/autorun/autowave.h"
#include "tools/installer/installcopy.h"
#include "tools/installer/script.h"
#include "tools/installer/toolbox.h"
#include "tools/installer/toolconfig.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

// Runs the real autorun against a temporary disc, drive C:, registry and home folder, with
// scripted boxes, dialogs, audio and clock in place of the system's. SetUp builds the disc and
// installs the scripted parts, open() creates the window, and the helpers feed input and step
// frames; a test then checks the button table, the install state and the files left behind.
// Started programs are shell scripts that append to one log. The autorun's state is global to the
// process, so it is reset before and after each test.
constexpr int datafiles = 300;  // enough for the copy to take a few frames

// A program that appends its folder and arguments to a log file.
std::string logger(const fs::path& log) {
    // A start without arguments logs the folder and a bare "|". Appending makes a program started
    // twice show up as two lines.
    return "#!/bin/sh\necho \"$(pwd)|$*\" >> '" + log.string() + "'\n";
}

// A file that doesn't exist gives an empty list, so a program that failed to start shows up as a
// mismatch.
strings lines(const fs::path& p) {
    std::ifstream f(p);
    strings out;
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
}

// The scripted parts are members because the platform layer is given their addresses. TearDown
// withdraws them before the members are destroyed.
struct autorun : testing::Test {
    testsupport::tempdir dir;
    plat::transcript_msgbox boxes;
    plat::virtual_clock clock;
    plat::clocked_output audio;
    plat::progman::scripted pm;
    plat::dsetup::scripted dx;
    plat::scripted_folderdialog folders;
    std::string start, oldpath;

    fs::path disc() const { return dir.path / "disc"; }
    fs::path drive() const { return dir.path / "c"; }
    fs::path target() const { return drive() / "GAMES" / "DORN"; }
    fs::path log() const { return dir.path / "started.log"; }

    // p must lie under the temporary folder, since the write takes a path relative to it. The
    // permissions make the script executable.
    void program(const fs::path& p) const {
        dir.write(fs::relative(p, dir.path).string(), logger(log()));
        fs::permissions(p, fs::perms::owner_all);
    }

    void makedisc() const {
        fs::create_directories(disc());
        // A link to the shared sample pictures, so a test that changes this folder must replace
        // the link first.
        fs::create_directory_symlink(testsupport::sampledisc() / "autodata", disc() / "autodata");
        for (const char* f : {"config.txt", "lang.ins", "readme.txt"})
            fs::copy_file(testsupport::sampledisc() / f, disc() / f);
        std::string files = "!copy dorn.exe,dorn.exe\n!copy readme.txt,readme.txt\n";
        for (int i = 0; i < datafiles; i++) {
            // Each line reads like "!copy data\f0.dat,data\f0.dat". The file holds its own number,
            // so f299.dat can be recognised after the copy by the text 299.
            std::string name = "data\\f" + std::to_string(i) + ".dat";
            files += "!copy " + name + "," + name + "\n";
            dir.write("disc/data/f" + std::to_string(i) + ".dat", std::to_string(i));
        }
        dir.write("disc/files.scr", files);
        dir.write("disc/config.scr", "!installpath C:\\GAMES\\DORN\n");
        dir.write("disc/setup.scr", "!makedir \\data\n");
        dir.write("disc/finish.scr", "!pm->addgroup Dorn Skating\n!pm->additem Dorn Skating,dorn.exe\n");
        program(disc() / "dorn.exe");
        program(disc() / "Oblat" / "oblatip.exe");
        program(disc() / "hot" / "hot.exe");
        // Stands in for the desktop's opener; SetUp puts this bin folder first in PATH.
        program(dir.path / "bin" / "xdg-open");
        // The support button starts its document from this folder.
        fs::create_directories(disc() / "qzhelp");
    }

    void SetUp() override {
        makedisc();
        fs::create_directories(drive());
        // The registry, the lock files and the home folder all move into the temporary folder, so
        // a test neither sees nor changes the user's own.
        setenv("DORN_REGISTRY", (dir.str() + "/registry").c_str(), 1);
        setenv("DORN_LOCKDIR", dir.str().c_str(), 1);
        setenv("HOME", (dir.str() + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir.str() + "/home/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir.str() + "/home/config").c_str(), 1);
        // A desktop folder set outside would lead out of the temporary home.
        unsetenv("XDG_DESKTOP_DIR");
        // getenv may return null, which a std::string can't be built from.
        oldpath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir.str() + "/bin:" + oldpath).c_str(), 1);
        // Remembered before the folder changes, so that TearDown can go back.
        start = plat::currentdir();
        ASSERT_TRUE(plat::changedir(disc().c_str()));
        plat::cleardrives();
        plat::setdrive('C', drive().string());
        plat::set_msgbox(&boxes);
        plat::set_clock(&clock);
        plat::set_audio_output(&audio);
        plat::progman::set_server(&pm);
        plat::dsetup::set_backend(&dx);
        plat::set_folderdialog(&folders);
        // A fatal box and the autorun's own end become exceptions; otherwise either would take the
        // whole test program with it.
        settoolfatalthrows(true);
        setautorunendthrows(true);
        // An earlier test may have left this global state half way through an install.
        ins = installstate{};
        insthooks = {};
        resetautorun();
    }
    void TearDown() override {
        // The autorun and its window go first, while the parts they use are still installed.
        resetautorun();
        plat::destroywindow();
        plat::set_event_source(nullptr);
        setautorunendthrows(false);
        settoolfatalthrows(false);
        plat::set_folderdialog(nullptr);
        plat::dsetup::set_backend(nullptr);
        plat::progman::set_server(nullptr);
        // The audio is closed while its output is still installed, and before the clock is taken
        // away.
        plat::audio_close();
        plat::set_audio_output(nullptr);
        plat::set_clock(nullptr);
        plat::set_msgbox(nullptr);
        plat::cleardrives();
        plat::changedir(start.c_str());
        setenv("PATH", oldpath.c_str(), 1);
        // Collects children that have already ended, without waiting for the others, so they don't
        // turn up in a later test's wait().
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    // The window and the start-up, as WinMain makes them.
    void open() {
        // The class has to be registered before a window can be created from it. A failed ASSERT
        // in here leaves only this helper, not the calling test.
        plat::registerclass(autorunclass, autorunwndproc);
        plat::windowparams p;
        p.classname = p.title = autorunclass;
        p.fullscreen = false;
        ASSERT_NE(plat::createwindow(p), nullptr);
        autorunstart();
    }
    void frames(int n = 1) {
        // 1 means that the autorun wants to go on.
        for (int i = 0; i < n; i++) ASSERT_EQ(autorunframe(), 1);
    }
    // A quick tap: pressed and released within one frame, after a frame
    // that sees the pointer over the button.
    void tapat(int x, int y) {
        // The pointer gets a frame of its own, so that the button is already under it when the
        // press arrives.
        plat::feed_mouseposition(x, y);
        frames();
        plat::feed_mousebutton(0, true);
        plat::feed_mousebutton(0, false);
        frames();
    }
    void tap(int row) {
        // Aims at the middle, because the edge of a button counts as outside.
        const autobutton& b = autobuttons[row];
        tapat(b.x + b.width / 2, b.y + b.height / 2);
    }
    // Keys typed faster than the frames come.
    void type(const std::string& keys) {
        for (char c : keys) plat::feed_char(c);
        frames();
    }
    // One backspace for each character of the current path.
    void clearpath() { type(std::string(ins.installpath.size(), '\b')); }
    strings shown() const {
        // In the order of the button table. The prefix is 9 characters long, so
        // "autodata\exit.tsp" is listed as "exit.tsp".
        strings out;
        for (int r = 0; r < autobuttoncount; r++)
            if (autobuttons[r].visible) out.push_back(autobuttons[r].image + 9);  // past "autodata\"
        return out;
    }
    // The frame as a PNG for a person to look at.
    void shot(const std::string& name) const {
        // Goes to the build folder, so the pictures outlast the temporary one.
        fs::path d = fs::path(DORN_BUILD_DIR) / "e2e-shots";
        fs::create_directories(d);
        const plat::frame24& f = plat::lastframe24();
        EXPECT_TRUE(plat::writepng24((d / ("autorun-" + name + ".png")).string(), f.pixels.data(), f.width, f.height,
                                     f.width * 3));
    }
    std::string registry(const char* name) const {
        // A missing value reads as "", so a test can't tell it from an empty one.
        return plat::registry::querystring(installkey(ins.company, ins.product, ins.third), name).value_or("");
    }
    // Runs f, which must end the autorun; the exit code.
    static int ends(const std::function<void()>& f) {
        // -1 reports that f came back without ending the autorun, so comparing with 0 also proves
        // that it ended.
        try {
            f();
        } catch (const autorun_ended& e) {
            return e.code;
        }
        return -1;
    }
};

// Listed in the order of the button table, as shown() returns it.
const strings startpage = {"install.tsp", "readme.tsp", "movie.tsp", "exit.tsp", "register.tsp", "qzhot.tsp",
                           "support.tsp"};
const strings pathpagerows = {"movie.tsp", "exit.tsp", "path.tsp", "next.tsp", "back.tsp", "warn.tsp"};
const strings finishedpage = {"play.tsp",    "readme.tsp",  "movie.tsp", "exit.tsp", "register.tsp",
                              "qzhot.tsp",   "support.tsp", "setup.tsp", "unin.tsp"};

}  // namespace

TEST_F(autorun, installsintoatypedfolderandplays) {
    open();
    frames();
    EXPECT_EQ(shown(), startpage);
    EXPECT_TRUE(boxes.shown.empty());
    shot("start");

    tap(row_install);
    EXPECT_EQ(shown(), pathpagerows);
    EXPECT_EQ(ins.installpath, "C:\\GAMES\\DORN");
    EXPECT_EQ(autobuttons[row_warning].frame, 0);
    shot("path");

    // Refused: nothing happens, the page stays.
    dir.write("c/FULL/letter.txt", "mine");
    // A drive's root, the Windows folder, the same with a doubled backslash, a folder below it,
    // and a folder that already holds a file.
    for (const char* refused : {"c:\\", "C:\\WINDOWS", "C:\\\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "C:\\FULL"}) {
        clearpath();
        type(refused);
        tap(row_next);
        EXPECT_EQ(ins.copying, 0) << refused;
        EXPECT_EQ(shown(), pathpagerows) << refused;
    }
    // A refusal must leave no trace on the drive: no folder made, no file changed.
    EXPECT_FALSE(fs::exists(drive() / "WINDOWS"));
    EXPECT_EQ(lines(drive() / "FULL" / "letter.txt"), strings{"mine"});

    clearpath();
    // Typed in small letters, stored in capitals.
    type("c:\\games\\dorn");
    EXPECT_EQ(ins.installpath, "C:\\GAMES\\DORN");
    tap(row_next);
    ASSERT_EQ(ins.copying, 1);
    EXPECT_EQ(fps, copyingfps);
    EXPECT_EQ(autobuttons[row_path].frame, 1);
    EXPECT_EQ(wav_device(), 0);  // the tune stops while copying
    // Starts below 0 so that a first reading of 0 per cent passes.
    int percent = -1;
    while (ins.copying) {
        // Has to rise on each frame, so a copy that stands still fails here.
        EXPECT_GT(ins.percent, percent);
        percent = ins.percent;
        if (percent > 24 && percent < 100) shot("copying");
        frames();
    }
    EXPECT_GT(percent, 0);
    EXPECT_EQ(ins.done, 1);
    // Copying has just ended; the finished page is checked after one more frame.
    frames();
    EXPECT_EQ(shown(), finishedpage);
    EXPECT_EQ(fps, autorunfps);
    EXPECT_NE(wav_device(), 0);
    shot("finished");
    EXPECT_EQ(registry("InstallPath"), target().string());
    // The last data file of the script, so the copy ran to its end.
    EXPECT_EQ(lines(target() / "data" / "f299.dat"), strings{"299"});
    EXPECT_TRUE(boxes.shown.empty());

    // Play starts the installed game in its folder, and the autorun ends.
    EXPECT_EQ(ends([&] { tap(row_play); }), 0);
    // The game runs on as a child of its own. Reading the log before it has finished could find it
    // empty.
    while (wait(nullptr) > 0) {
    }
    EXPECT_EQ(lines(log()), strings{target().string() + "|"});
}

TEST_F(autorun, aninstalledgameopensonitsstartpageandsetupstartsitsconfiguration) {
    open();
    tap(row_install);
    tap(row_next);
    while (ins.copying) frames();
    // Plays a second start: the autorun and window are new, while the registry and the installed
    // files stay on disk.
    resetautorun();
    plat::destroywindow();
    // The install script doesn't copy this program, so it is placed by hand.
    program(target() / "config.exe");
    open();
    frames();
    EXPECT_EQ(shown(), finishedpage);
    EXPECT_EQ(ends([&] { tap(row_setup); }), 0);
    while (wait(nullptr) > 0) {
    }
    EXPECT_EQ(lines(log()), strings{target().string() + "|"});
}

TEST_F(autorun, thedocumentsandthediscsprogramsarestartedandwaitedfor) {
    open();
    struct {
        int row;
        std::string logged;
    } cases[] = {
        {row_readme, disc().string() + "|readme.txt"},
        {row_support, (disc() / "qzhelp").string() + "|qzhelp.hlp"},
        {row_register, (disc() / "Oblat").string() + "|"},
        {row_hot, (disc() / "hot").string() + "|"},
    };
    for (const auto& c : cases) {
        // Each case then expects exactly one line.
        fs::remove(log());
        tap(c.row);
        EXPECT_EQ(lines(log()), strings{c.logged}) << c.row;  // written before the frame went on
        // The programs start in other folders, but the autorun must be back in the disc's folder
        // afterwards, as its files are found relative to it.
        EXPECT_EQ(plat::currentdir(), disc().string());
    }
    // A program that is not on the disc is passed over silently.
    fs::remove(disc() / "hot" / "hot.exe");
    fs::remove(log());
    tap(row_hot);
    EXPECT_FALSE(fs::exists(log()));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(autorun, uninstallstartstheuninstallerwiththeidentity) {
    open();
    program(fs::path(ins.windowsfolder) / "xtvun99.exe");
    // The start page hides this row, so it is shown by hand to be tapped.
    autobuttons[row_unin].visible = 1;
    EXPECT_EQ(ends([&] { tap(row_unin); }), 0);
    while (wait(nullptr) > 0) {
    }
    // Company, product and third go over joined by commas.
    EXPECT_EQ(lines(log()), strings{disc().string() + "|" + ins.company + "," + ins.product + "," + ins.third});
    // The button table outlives the exception, so the change back to the uninstalled page can be
    // read here.
    EXPECT_EQ(autobuttons[row_install].visible, 1);
    EXPECT_EQ(autobuttons[row_unin].visible, 0);
}

TEST_F(autorun, exitisignoredwhilecopying) {
    open();
    tap(row_install);
    tap(row_next);
    ASSERT_EQ(ins.copying, 1);
    // Calls the button's handler directly, with no frame between it and the check.
    but_exit(row_exit);
    EXPECT_EQ(ins.copying, 1);
    while (ins.copying) frames();
    // Once the copy is over, the same button does end the autorun.
    EXPECT_EQ(ends([&] { tap(row_exit); }), 0);
}

TEST_F(autorun, thefolderbrowserchoosesthefolderandthetypedpathstays) {
    // Replaces the fixed path of the disc script, and has to happen before open() reads it.
    dir.write("disc/config.scr", "!installpath usedialog\n");
    fs::create_directories(drive() / "Games" / "Mine");
    // The dialog answers with a host path; below the mapped drive it becomes C:\GAMES\MINE.
    folders.answer = (drive() / "Games" / "Mine").string();
    open();
    tap(row_install);
    EXPECT_EQ(folders.showntitle, "Select Directory");
    EXPECT_EQ(ins.installpath, "C:\\GAMES\\MINE");
    // A folder on no drive leaves the path empty to be typed.
    tap(row_back);
    folders.answer = "/nowhere/else";
    tap(row_install);
    EXPECT_EQ(ins.installpath, "");
    type("C:\\X");
    EXPECT_EQ(ins.installpath, "C:\\X");
    // An empty answer, as from a dialog that was closed without a choice.
    folders.answer.reset();
    tap(row_back);
    tap(row_install);
    // One run for each of the three presses of install.
    EXPECT_EQ(folders.runs, 3);
}

TEST_F(autorun, hoverclickandanimation) {
    open();
    frames();
    const autobutton& install = autobuttons[row_install];
    plat::feed_mouseposition(install.x + 5, install.y + 5);
    frames();
    EXPECT_EQ(install.frame, 1);
    // On the edge is outside.
    plat::feed_mouseposition(install.x, install.y + 5);
    frames();
    EXPECT_EQ(install.frame, 0);
    // A single-frame picture keeps frame 0 under the pointer.
    autobuttons[row_readme].framecount = 1;
    plat::feed_mouseposition(autobuttons[row_readme].x + 5, autobuttons[row_readme].y + 5);
    frames();
    EXPECT_EQ(autobuttons[row_readme].frame, 0);
    autobuttons[row_readme].framecount = 2;
    // A click outside every button is dropped at the end of its frame.
    tapat(5, 5);
    plat::feed_mouseposition(install.x + 5, install.y + 5);
    frames(2);
    EXPECT_EQ(pathpage, 0);
    // The movie row steps a frame a frame and wraps.
    int n = autobuttons[row_movie].framecount, f = autobuttons[row_movie].frame;
    // n frames are one full turn, which brings the first picture back; the next frame moves on by
    // one.
    frames(n);
    EXPECT_EQ(autobuttons[row_movie].frame, f);
    frames();
    EXPECT_EQ(autobuttons[row_movie].frame, (f + 1) % n);
}

TEST_F(autorun, progressshowsthebarandthepercentdigits) {
    open();
    frames();
    // Set by hand and drawn with presentdib directly, so no file is copied while the percent is
    // chosen freely.
    ins.copying = 1;
    // The frame as presented with the percent p, the bitmap kept as it was.
    auto render = [&](int p) {
        ins.percent = p;
        // Put back after drawing, so that each percent is drawn on the same picture and not over
        // the last bar.
        std::vector<uint8_t> before = dib.bits;
        presentdib(nullptr);
        dib.bits = before;
        return plat::lastframe24().pixels;
    };
    auto pixel = [](const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * autorunwidth + x) * 3];
        return std::vector<uint8_t>(p, p + 3);
    };
    // The glyph of num.tsp frame f drawn keyed at x.
    auto hasglyph = [&](const std::vector<uint8_t>& px, int f, int x) {
        const tspsprite& g = num.frames[f];
        const auto* gp = static_cast<const uint8_t*>(g.pixels);
        int drawn = 0;
        for (int y = 0; y < g.height; y++)
            for (int i = 0; i < g.width; i++) {
                const uint8_t* s = gp + (static_cast<size_t>(y) * g.width + i) * 3;
                // A pixel with a zero in any channel counts as see-through and is left out of the
                // comparison.
                if (!s[0] || !s[1] || !s[2]) continue;
                if (pixel(px, x + i, 338 + y) != std::vector<uint8_t>(s, s + 3)) return false;
                drawn++;
            }
        // A glyph whose pixels were all skipped must not count as found.
        return drawn > 0;
    };
    const tspsprite& seg = line.frames[0];
    std::vector<uint8_t> segtop(static_cast<const uint8_t*>(seg.pixels), static_cast<const uint8_t*>(seg.pixels) + 3);
    std::vector<uint8_t> none = render(0);
    std::vector<uint8_t> seven = render(7);
    // One column for each per cent, from x = 336: 7 per cent fills 336 to 342, and column 343
    // still shows the background.
    for (int x = 336; x < 343; x++) EXPECT_EQ(pixel(seven, x, 337), segtop) << x;
    EXPECT_EQ(pixel(seven, 343, 337), pixel(none, 343, 337));
    for (int y = 338; y < 352; y++)  // no number at 7
        for (int x = 343; x < 400; x++) ASSERT_EQ(pixel(seven, x, y), pixel(none, x, y)) << x << "," << y;
    std::vector<uint8_t> quarter = render(25);
    // Glyphs stand 12 pixels apart, and the sign, frame 10, begins 2 pixels right of the bar's
    // end: 336 + 25 + 2 = 363, with the digits at 351 and 339.
    EXPECT_TRUE(hasglyph(quarter, 2, 339));
    EXPECT_TRUE(hasglyph(quarter, 5, 351));
    EXPECT_TRUE(hasglyph(quarter, 10, 363));
    std::vector<uint8_t> full = render(100);
    // At 100 the sign stands at 336 + 100 + 2 = 438, and the three digits at 426, 414 and 402.
    EXPECT_TRUE(hasglyph(full, 1, 402));
    EXPECT_TRUE(hasglyph(full, 0, 414));
    EXPECT_TRUE(hasglyph(full, 0, 426));
    EXPECT_TRUE(hasglyph(full, 10, 438));
    ins.copying = 0;
}

TEST_F(autorun, thetuneplaysagainwhenithasended) {
    open();
    int first = wav_device();
    ASSERT_NE(first, 0);
    // The frame limit keeps the test from running forever if the tune isn't started again.
    for (int i = 0; i < 24 * 60 && wav_device() == first; i++) frames();
    // Must be a later device; 0, for no tune at all, fails too.
    EXPECT_GT(wav_device(), first);
}

TEST_F(autorun, asecondcopyendsatonce) {
    // Holds the lock that a first copy would hold, so WinMain has to return before it makes a
    // window.
    ASSERT_EQ(plat::takenamedlock("AUTORUN"), plat::lockresult::taken);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(plat::mainwindow(), nullptr);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(autorun, missingfilesofthediscendorwarn) {
    struct {
        const char* file;
        std::string box;
        bool ends;
    } cases[] = {
        {"config.txt", "Error|Can't Read config.txt", true},
        {"config.scr", "Error|Couldn't Read config.scr", true},
        {"autodata/font.tsp", "hey|Error Reading font.tsp", true},
        {"autodata/num.tsp", "hey|Error Reading num.tsp", true},
        {"autodata/exit.tsp", "hey|can't open autodata\\exit.tsp", false},
        {"autodata/backdrop.tga", "error|create dib section fail", true},
    };
    fs::path real = testsupport::sampledisc() / "autodata";
    for (const auto& c : cases) {
        // autodata is at first a link to the sample disc. remove_all takes away the link itself
        // and doesn't follow it.
        fs::remove_all(disc() / "autodata");
        fs::create_directory(disc() / "autodata");
        // One link per file, so a single picture can go missing without touching the shared ones.
        for (const auto& e : fs::directory_iterator(real)) fs::create_symlink(e.path(), disc() / "autodata" / e.path().filename());
        fs::path gone = disc() / c.file;
        // Moved aside, not deleted, so that the next case starts from a complete disc.
        fs::rename(gone, dir.path / "aside");
        boxes.shown.clear();
        resetautorun();
        plat::destroywindow();
        std::string fatal = testsupport::fataltext([&] { open(); });
        // Only the first box is compared; a start that goes on may show more.
        std::string first = boxes.shown.empty() ? "" : boxes.shown[0].title + "|" + boxes.shown[0].text;
        EXPECT_EQ(first, c.box) << c.file;
        // fataltext returns "no fatal box" when open() came through. The missing button picture is
        // the one case that only warns.
        EXPECT_EQ(fatal != "no fatal box", c.ends) << c.file;
        fs::rename(dir.path / "aside", gone);
    }
}

TEST_F(autorun, thegameswindowendstheautorun) {
    // The child writes a byte once its window is announced. Without this wait the frame below
    // might run before there is anything to find.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    open();
    frames();
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGTERM, SIG_DFL);  // not the window's handler: SIGTERM ends it
        plat::announcewindow({"Dorn Skating"});
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(1);
        // Stays alive with its window announced until the parent's SIGTERM.
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(ends([&] { frames(); }), 0);
    // And while it runs, a new autorun does not open.
    resetautorun();
    plat::destroywindow();
    // Returns before opening a window, so it gives 0 directly and no exception has to be caught.
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(plat::mainwindow(), nullptr);
    kill(child, SIGTERM);
    // Collects the child here, after its end is certain.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(autorun, theuninstallerclosesitbyitswindowname) {
    struct destroyer final : plat::event_source {
        int pumps = 0;
        void pump() override {
            // WinMain doesn't come back while its loop runs, so the message has to be sent from
            // inside the loop, here on the 20th pump.
            if (++pumps == 20) {
                EXPECT_TRUE(plat::sendwindowmessage(autorunclass, plat::wm_destroy, 1, 0));
            }
        }
    } source;
    plat::set_event_source(&source);
    // No window carries the name yet, so there is nobody to deliver to.
    EXPECT_FALSE(plat::sendwindowmessage(autorunclass, plat::wm_char, 'A', 0));
    EXPECT_EQ(ends([&] { WinMain(nullptr, nullptr, "", 1); }), 0);
    EXPECT_GE(source.pumps, 20);
}

// Each case gives a version, the answer to the boxes and a setup result, then lists the boxes
// expected, the restarts and whether the autorun stops without a window. Version 0x00040007 is
// taken as it is; the lower ones bring up the offer.
TEST_F(autorun, directxisofferedwhenitsversionislow) {
    struct {
        uint32_t version;
        plat::box_answer answer;
        int result;
        strings boxes;
        int restarts;
        bool ends;
    } cases[] = {
        {0x00040007, plat::box_answer::yes, 0, {}, 0, false},
        {0x00040006, plat::box_answer::no, 0, {"Dorn Skating|Dorn Skating needs DirectX 7."}, 0, true},
        {0x00040006, plat::box_answer::yes, 0, {"Dorn Skating|Dorn Skating needs DirectX 7."}, 0, false},
        {0x00040005, plat::box_answer::yes, -3, {"Dorn Skating|Dorn Skating needs DirectX 7.", "Error|DSETUPERR_BADSOURCESIZE"}, 0, false},
        {0x00040005, plat::box_answer::yes, -10, {"Dorn Skating|Dorn Skating needs DirectX 7."}, 0, false},
        {0x00040005, plat::box_answer::yes, -12, {"Dorn Skating|Dorn Skating needs DirectX 7.", "Dorn Skating|DirectX could not"}, 0, false},
        {0x00040005, plat::box_answer::yes, 1, {"Dorn Skating|Dorn Skating needs DirectX 7.", "Dorn Skating|DirectX is ready"}, 1, false},
    };
    // Closes the window as soon as there is one, so that a run which goes on past the offer also
    // ends.
    struct closer final : plat::event_source {
        void pump() override {
            if (void* w = plat::mainwindow()) plat::postmessage(w, plat::wm_destroy, 0, 0);
        }
    } source;
    int run = 0;
    for (const auto& c : cases) {
        // A lock folder of its own: each run is a first copy.
        fs::create_directories(dir.path / "locks" / std::to_string(++run));
        setenv("DORN_LOCKDIR", (dir.str() + "/locks/" + std::to_string(run)).c_str(), 1);
        dx = plat::dsetup::scripted{};
        dx.version = c.version;
        dx.result = c.result;
        boxes.shown.clear();
        // Two answers, because the offer may be followed by a second box about the result.
        boxes.script.assign({c.answer, c.answer});
        plat::set_event_source(&source);
        EXPECT_EQ(ends([&] { WinMain(nullptr, nullptr, "", 1); }), 0);
        strings got;
        for (const auto& b : boxes.shown) got.push_back(b.title + "|" + b.text);
        ASSERT_EQ(got.size(), c.boxes.size()) << c.version << " " << c.result;
        // Matches the beginning of each text only, so the table can leave out the rest of a
        // message.
        for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i].rfind(c.boxes[i], 0), 0u) << got[i];
        EXPECT_EQ(dx.restarts, c.restarts);
        // Refusing ends the autorun before its window is made. In the other cases the window is
        // still there and is destroyed below.
        EXPECT_EQ(plat::mainwindow() == nullptr, c.ends) << c.version << " " << c.result;
        // Checked where the setup really ran; a refusal or a sufficient version leaves nothing to
        // compare.
        if (dx.setups) {
            EXPECT_EQ(dx.source, disc().string() + "/DIRECTX7");
            EXPECT_EQ(dx.flags, 0x10018u);
        }
        resetautorun();
        plat::destroywindow();
    }
}

TEST_F(autorun, acopythatisgivenupleadsbacktothestartpage) {
    // A file from the middle of the list, so the copy has begun before it fails.
    fs::remove(disc() / "data" / "f150.dat");
    open();
    tap(row_install);
    tap(row_next);
    while (ins.copying) frames();  // the box's Cancel stops the install
    frames();
    EXPECT_EQ(ins.done, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Copy Fail");
    EXPECT_EQ(shown(), startpage);
    EXPECT_EQ(fps, autorunfps);
    // An install that was given up must not leave its path behind, or the next start would take
    // the game for installed.
    EXPECT_EQ(registry("InstallPath"), "");
}
