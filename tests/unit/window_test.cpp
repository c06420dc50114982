/*
 * Runs the engine's window layer against the platform layer with a clock, message boxes and lock
 * folder that belong to the test. Input and messages are queued first and take effect only when
 * pumpmessages or PollWinput runs, so the tests feed, pump and then read the state. Activation,
 * quit and mouse state are kept between calls, which makes the order of the checks part of what is
 * tested. Later tests cover the single-instance lock, CPU speed measurement, the 16-bit drawing
 * buffer, the command line and the presenter's PNG output.
 */
#include "engine/window.h"

#include <png.h>

#include <csignal>
#include <cstdlib>

#include "engine/identity.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/winmain.h"
#include "game/configvars.h"
#include "game/gamemain.h"
#include "platform/clock.h"
#include "platform/instance.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// The clock and box objects are members handed to the platform by address, so TearDown must take
// them out before they are destroyed.
struct windowtest : testing::Test {
    plat::virtual_clock clock;
    plat::transcript_msgbox boxes;
    testsupport::tempdir locks;

    void SetUp() override {
        plat::set_clock(&clock);
        plat::set_msgbox(&boxes);
        // Locks go to a temporary folder, so a copy running elsewhere on the machine cannot affect
        // the lock tests.
        setenv("DORN_LOCKDIR", locks.str().c_str(), 1);
        setupproduct = "Velmiria Test Skating";
        usegdi = 0;
        xres = 640;
        yres = 480;
        setfatalthrows(true);
    }
    void TearDown() override {
        setfatalthrows(false);
        plat::destroywindow();
        plat::set_msgbox(nullptr);
        plat::set_clock(nullptr);
        unsetenv("DORN_LOCKDIR");
    }
    // Only queues the message; windowproc sees it at the next pumpmessages.
    void post(unsigned msg, uintptr_t w = 0, intptr_t l = 0) { plat::postmessage(getwindow(), msg, w, l); }
};

TEST_F(windowtest, windowistitledwiththeproductline) {
    ASSERT_EQ(createmainwindow(640, 480, 1, 0), 1);
    EXPECT_NE(getwindow(), nullptr);
    EXPECT_EQ(plat::windowtitle(), "Velmiria Test Skating");
    int w = 0, h = 0;
    getwindowsize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    setupproduct = "";
    EXPECT_EQ(createmainwindow(640, 480, 1, 0), 0);
}

// Both checks clear what they report, so a second call gives 0. The pump keeps returning 1
// throughout, since neither a close request nor a loss of activation ends the program.
TEST_F(windowtest, activationisreportedonceandcloseisignored) {
    ASSERT_EQ(createmainwindow(640, 480, 1, 0), 1);
    EXPECT_EQ(pumpmessages(), 1);  // the window's own activation
    EXPECT_EQ(checkdeactivate(), 0);

    post(plat::wm_close);
    EXPECT_EQ(pumpmessages(), 1);

    post(plat::wm_activateapp, 0);
    EXPECT_EQ(pumpmessages(), 1);
    EXPECT_EQ(checkdeactivate(), 1);
    EXPECT_EQ(checkdeactivate(), 0);

    // A return of activation is dropped by checkdeactivate when it comes first.
    post(plat::wm_activateapp, 1);
    pumpmessages();
    // This call swallows the pending activation, so the checkactivate after it finds nothing. In
    // the next block checkactivate is called first and gets it.
    EXPECT_EQ(checkdeactivate(), 0);
    EXPECT_EQ(checkactivate(), 0);

    post(plat::wm_activateapp, 1);
    pumpmessages();
    EXPECT_EQ(checkactivate(), 1);
    EXPECT_EQ(checkactivate(), 0);
}

TEST_F(windowtest, windowprocanswersbymessage) {
    ASSERT_EQ(createmainwindow(640, 480, 1, 0), 1);
    void* w = getwindow();
    struct {
        unsigned msg;
        uintptr_t wparam;
        intptr_t lparam;
        intptr_t result;
        int flag;
    } cases[] = {
        {plat::wm_create, 1, 0, 0, 1},
        {plat::wm_create, 0, 0, 0, 0},
        {plat::wm_create, 1, 0, 0, 1},
        {plat::wm_timer, 7, 0, 0, 0},  // any message clears the creation flag
        {plat::wm_mousemove, 0, plat::makelparam(12, 34), 1, 0},
        {plat::wm_close, 0, 0, 0, 0},
        {plat::wm_command, 40001, 0, 0, 0},
    };
    // Calls windowproc directly, without the queue. The order of the rows matters: the creation
    // flag is set again just before the timer row, which shows that another message clears it.
    for (auto& c : cases) {
        EXPECT_EQ(windowproc(w, c.msg, c.wparam, c.lparam), c.result) << c.msg;
        EXPECT_EQ(getwndflag(), c.flag) << c.msg;
    }
    int x = 0, y = 0;
    getwindowmouse(&x, &y, nullptr);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(pumpmessages(), 1);  // the close request ended nothing
    setwndword(0xDEADBEEF);
    EXPECT_EQ(getwndword(), 0xDEADBEEFu);
}

// Once the destroy message has been handled, each further pump returns 0 and dispatches nothing,
// so the mouse stays at the position fed before it.
TEST_F(windowtest, quitissticky) {
    ASSERT_EQ(createmainwindow(640, 480, 1, 0), 1);
    plat::feed_mouseposition(10, 20);
    post(plat::wm_destroy);
    EXPECT_EQ(pumpmessages(), 0);
    plat::feed_mouseposition(30, 40);
    EXPECT_EQ(pumpmessages(), 0);
    EXPECT_EQ(pumpmessages(), 0);
    int x = -1, y = -1, b = -1;
    getwindowmouse(&x, &y, &b);
    EXPECT_EQ(x, 10);  // nothing after the destroy was dispatched
    EXPECT_EQ(y, 20);
    EXPECT_EQ(b, 0);
}

TEST_F(windowtest, terminationsignalendsthepump) {
    for (int sig : {SIGTERM, SIGINT}) {
        // The signal of the first round has ended the pump, so the second round also shows that
        // creating a window makes it run again.
        ASSERT_EQ(createmainwindow(640, 480, 1, 0), 1);
        EXPECT_EQ(pumpmessages(), 1);
        std::raise(sig);
        EXPECT_EQ(pumpmessages(), 0) << sig;
    }
}

// Positions are held within 0 to size - 1: on a 320 x 200 window, 900 becomes 319 and -5 becomes
// 0.
TEST_F(windowtest, mousemovesarekeptinclientpixels) {
    ASSERT_EQ(createmainwindow(320, 200, 0, 0), 1);
    plat::feed_mouseposition(100, 50);
    plat::feed_mouseposition(900, -5);  // clamped to the client area
    pumpmessages();
    int x = 0, y = 0;
    getwindowmouse(&x, &y, nullptr);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 0);
}

TEST_F(windowtest, boxesanswerorend) {
    boxes.script = {plat::box_answer::ok};
    askbox("Question", "go on %d?", 1);
    EXPECT_EQ(boxes.shown.size(), 1u);
    // Cancel is treated as fatal, so with throwing switched on it arrives as an exception.
    boxes.script = {plat::box_answer::cancel};
    EXPECT_THROW(askbox("Question", "stop?"), fatal_error);
    // A text with format characters reaches the box as it is.
    warnbox("Warning", "%s", "50% %s %n");
    EXPECT_EQ(boxes.shown.back().text, "50% %s %n");
}

TEST_F(windowtest, askboxcancelexitsnonzero) {
    // With throwing off, cancel ends the process. EXPECT_EXIT runs it in a child and matches the
    // text on stderr as a pattern, hence the escaped question mark.
    setfatalthrows(false);
    boxes.script = {plat::box_answer::cancel};
    EXPECT_EXIT(askbox("Question", "really?"), testing::ExitedWithCode(1), "Question: really\\?");
}

TEST_F(windowtest, secondcopyendssilently) {
    // Another copy holds the mutex.
    ASSERT_EQ(plat::takenamedlock("Zeb"), plat::lockresult::taken);
    // WinMain finds the lock taken and returns 0 before making a window or showing a box.
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(plat::mainwindow(), nullptr);
    EXPECT_TRUE(boxes.shown.empty());
}

// The first call takes the lock and keeps it, so asking again reports a running copy even within
// the same process. A name that would lead out of the lock folder is answered with unavailable.
TEST_F(windowtest, mutexisheldonceperprocess) {
    EXPECT_EQ(alreadyrunning(), 0);
    EXPECT_EQ(alreadyrunning(), 1);
    EXPECT_EQ(plat::takenamedlock("Zeb"), plat::lockresult::held);
    EXPECT_EQ(plat::takenamedlock("../Zeb"), plat::lockresult::unavailable);
}

// Cycle counters at a few rates; their low 32 bits wrap during the window.
uint64_t cyclebase = 0xFFFFFFFFull - 1000;
uint64_t threegigahertz() { return cyclebase + plat::micros() * 3000; }
uint64_t slowchip() { return cyclebase + plat::micros() * 166; }
// Gives 2400.7 cycles per microsecond; the expected 2400 shows that the result is cut and not
// rounded up.
uint64_t oddrate() { return cyclebase + plat::micros() * 24007 / 10; }

TEST_F(windowtest, cpuspeedismeasuredoverashortwindowin64bits) {
    const struct {
        uint64_t (*counter)();
        int mhz;
    } cases[] = {{threegigahertz, 3000}, {slowchip, 166}, {oddrate, 2400}};
    for (const auto& c : cases) {
        setcpucounter(c.counter);
        uint64_t before = clock.now;
        EXPECT_EQ(measurecpumhz(), c.mhz);
        // The time is read from the virtual clock, which the measurement itself moves on. It must
        // last the full window but overrun it by no more than a millisecond.
        EXPECT_GE(clock.now - before, cpumeasuremicros);
        EXPECT_LE(clock.now - before, cpumeasuremicros + 1000);
    }
    setcpucounter(nullptr);
}

TEST_F(windowtest, centremouseputsgameandpointeratthecentre) {
    // Odd sizes show how the centre is rounded: 641 / 2 gives 320 and 479 / 2 gives 239.
    xres = 641;
    yres = 479;
    ASSERT_EQ(createmainwindow(641, 479, 1, 0), 1);
    ASSERT_EQ(InitWinput(), 1);
    plat::feed_mouseposition(0, 0);
    PollWinput();
    int dx = 0, dy = 0;
    getmousedelta(&dx, &dy);
    // The first movement already counts from the centre, so going to (0, 0) reads as (-320, -239).
    EXPECT_EQ(dx, -320);
    EXPECT_EQ(dy, -239);
    centremouse();
    // The pointer's movement counts from the centre now.
    plat::feed_mouseposition(330, 239);
    PollWinput();
    getmousedelta(&dx, &dy);
    // Measured from the centre, 330 - 320 is 10. Had centremouse not reset the reference, the
    // movement from (0, 0) would be 330.
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, 0);
    CloseWinput();
    EXPECT_EQ(globalmx, 320);
    EXPECT_EQ(globalmy, 239);
    EXPECT_EQ(mousex, 320);
    EXPECT_EQ(mousey, 239);
}

// A negative height marks a bitmap whose first row is the top one. The image size is in bytes, 320
// x 240 x 2 = 153600, whereas src16pitch counts pixels.
TEST_F(windowtest, gdidibisatopdown16bitbuffer) {
    creategdidib(320, 240, 16);
    EXPECT_EQ(gdiheader.size, 40u);
    EXPECT_EQ(gdiheader.width, 320);
    EXPECT_EQ(gdiheader.height, -240);
    EXPECT_EQ(gdiheader.bitcount, 16);
    EXPECT_EQ(gdiheader.sizeimage, 320u * 240u * 2u);
    EXPECT_EQ(src16pitch, 320);
    EXPECT_EQ(screenw, 320);
    EXPECT_EQ(screenh, 240);
    ASSERT_NE(getgdidib(), nullptr);
    EXPECT_EQ(drawbuffer, getgdidib());
    // Writes the last pixel to show that the buffer really reaches that far.
    getgdidib()[320 * 240 - 1] = 0x7FFF;
    freegdidib();
    EXPECT_EQ(getgdidib(), nullptr);
    try {
        // A width of zero must end in the fatal box; FAIL catches the case where the call simply
        // returns.
        creategdidib(0, 240, 16);
        FAIL() << "no box";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "error");
        EXPECT_EQ(e.text, "create dib section fail");
    }
}

// The stored line is cut to 255 characters. The comparison ignores case but needs the whole text,
// so a mere beginning does not match.
TEST_F(windowtest, commandlineiscutandcomparedwithoutcase) {
    setstartup(nullptr, 1, std::string(300, 'a').c_str());
    EXPECT_EQ(std::string(getcmdline()).size(), 255u);
    setstartup(nullptr, 1, "-Windowed");
    EXPECT_EQ(cmdlineequals("-windowed"), 1);
    EXPECT_EQ(cmdlineequals("-window"), 0);
}

// The headless presenter keeps the frame and writes it as a PNG.
TEST(presenter, keepsthelastframeandwritesapng) {
    testsupport::tempdir dir;
    struct fmtcase {
        plat::pixelformat format;
        uint16_t pixel;
        uint8_t r, g, b;
    } cases[] = {
        {plat::pixelformat::rgb565, 0xF800, 255, 0, 0},
        {plat::pixelformat::rgb565, 0x07E0, 0, 255, 0},
        {plat::pixelformat::rgb555, 0x7FFF, 255, 255, 255},
        {plat::pixelformat::rgb555, 0x001F, 0, 0, 255},
    };
    for (const fmtcase& c : cases) {
        // 3 x 2 pixels at a pitch of 5: the gap is not part of the frame.
        uint16_t src[10] = {0, 0, 0, 0xAAAA, 0xAAAA, 0, 0, c.pixel, 0xAAAA, 0xAAAA};
        plat::present(src, 3, 2, 5, c.format);
        const plat::frame& f = plat::lastframe();
        ASSERT_EQ(f.width, 3);
        ASSERT_EQ(f.height, 2);
        ASSERT_EQ(f.pixels.size(), 6u);
        // Row 1, column 2 is source index 1 x 5 + 2 = 7, but index 1 x 3 + 2 = 5 in the kept
        // frame, which is packed without the gap.
        EXPECT_EQ(f.pixels[5], c.pixel);
        EXPECT_EQ(f.pixels[2], 0);

        std::string path = (dir.path / "frame.png").string();
        ASSERT_TRUE(plat::savelastframe(path));
        png_image img{};
        // libpng's simplified reader needs the version filled in before the file is opened, and
        // the wanted format set between opening and reading.
        img.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
        EXPECT_EQ(img.width, 3u);
        EXPECT_EQ(img.height, 2u);
        img.format = PNG_FORMAT_RGB;
        uint8_t rgb[18] = {};
        ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb, 0, nullptr));
        // The last pixel starts at byte 5 x 3 = 15 of the RGB data.
        EXPECT_EQ(rgb[15], c.r);
        EXPECT_EQ(rgb[16], c.g);
        EXPECT_EQ(rgb[17], c.b);
        EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);
    }
    // The folder does not exist, so writing must report failure by its return value.
    EXPECT_FALSE(plat::writepng((dir.path / "no" / "such" / "x.png").string(), plat::lastframe().pixels.data(), 3, 2, 3,
                                plat::pixelformat::rgb565));
}

}  // namespace
