/*
 * Runs the engine's display code against a simulated DirectDraw: listing devices, choosing a mode
 * and pixel format, handing out a draw buffer and presenting it. The engine keeps its state in
 * globals such as xres, selected and devices, so the fixture resets them and puts a virtual clock
 * and recorded message boxes in place. A test changes plat::ddconfig() first and then calls
 * initdirectdraw or engineinit, since start-up reads the configuration. Results are read from the
 * globals, from plat::ddcurrent() and from plat::lastframe(). OpenGL is switched off by default;
 * the tests at the end turn it on and allow for machines without it.
 */
#include "engine/screen.h"
#include "engine/dirstack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/window.h"
#include "game/configvars.h"
#include "platform/clock.h"
#include "platform/ddraw.h"
#include "platform/devicedialog.h"
#include "platform/gldevice.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "scene/lights.h"
#include "tests/support/testsupport.h"
#include "tests/unit/ddcards.h"

namespace {

// The boxes and the clock are members handed to the platform layer by pointer, so TearDown has to
// unset them before the fixture is destroyed.
struct screentest : ::testing::Test {
    plat::transcript_msgbox boxes;
    plat::virtual_clock clk;
    testsupport::tempdir data;  // engine start-up reads config/lod.txt, the favourite routine and the move list

    // Taken while the fixture is constructed, before anything can change the current folder.
    std::string startdir = std::filesystem::current_path().string();

    void SetUp() override {
        data.write("data/config/lod.txt", "");
        data.write("data/routine/seqlist.seq", "music 1\n0\n");
        data.write("data/routine/lwsfiles.txt", "# no moves\n");
        setdataroot(data.str().c_str());
        plat::set_msgbox(&boxes);
        plat::set_clock(&clk);
        // Lets the tests catch fatal_error and read its title and text.
        setfatalthrows(true);
        nogl();
        screenreset();
        xres = 640;
        yres = 480;
        usegdi = usedialog = selected = 0;
        // The default is a screen in system memory, which has no back buffer. Tests of flipping
        // and locking set this to 0 before they open the screen.
        usesysmembuffer = 1;
    }
    // The stand-in's default display without its OpenGL device, whatever this machine has.
    static void nogl() {
        // The reset restores the default configuration, so it has to come before the change to the
        // first driver and would undo any setting made earlier in a test.
        plat::ddreset();
        plat::ddconfig().drivers.front().gl = false;
    }
    void TearDown() override {
        std::filesystem::current_path(startdir);  // the data folder goes away with the test
        screenreset();
        plat::ddreset();
        plat::set_devicedialog(nullptr);
        setfatalthrows(false);
        plat::set_clock(nullptr);
        plat::set_msgbox(nullptr);
    }
    // Replaces the simulated mode list; it takes effect at the next initdirectdraw.
    void modes(std::vector<plat::ddmode> m) { plat::ddconfig().modes = std::move(m); }
    // Looks through all the boxes shown so far for an exact title and text, so other boxes in
    // between do not matter.
    bool boxed(const std::string& title, const std::string& text) const {
        for (const auto& b : boxes.shown)
            if (b.title == title && b.text == text) return true;
        return false;
    }
    // The display on the default driver with the mode that fits xres x yres.
    void openscreen() {
        // A failed ASSERT in here leaves only this helper, and the calling test goes on with a
        // screen that is not open.
        ASSERT_EQ(initdirectdraw(0, 1), 1);
        ASSERT_EQ(setmode(fitmode(xres, yres)), 1);
    }
};

TEST_F(screentest, fitmodeandfindmode) {
    // Modes are numbered from 1 and counted without the 8-bit and 32-bit ones: 640x480 is 1,
    // 800x600 is 2, 1024x768 is 3 and 600x800 is 4. Entry 0 of modelist carries the count in
    // spare.
    modes({{640, 480, 16}, {800, 600, 8}, {800, 600, 16}, {1024, 768, 16}, {600, 800, 16}, {1280, 1024, 32}});
    ASSERT_EQ(initdirectdraw(0, 1), 1);
    ASSERT_EQ(modelist[0].spare, 4);  // only the 16-bit modes are kept

    struct fitcase {
        int w, h, mode;
    } cases[] = {
        {640, 480, 1}, {700, 500, 2}, {1, 1, 1}, {500, 700, 4}, {1024, 768, 3}, {1025, 768, -1}, {1280, 1024, -1},
    };
    // fitmode takes the mode of smallest area that covers both sides. 500 x 700 fits into 1024x768
    // and 600x800, and the latter is smaller, so mode 4 wins. 1025 x 768 finds nothing, as
    // 1280x1024 exists only in 32 bits.
    for (const auto& c : cases) EXPECT_EQ(fitmode(c.w, c.h), c.mode) << c.w << "x" << c.h;

    // Two fitting modes of one area: the first listed wins.
    EXPECT_EQ(fitmode(600, 600), 2);
    // findmode wants the exact size, so 700 x 500 gives -1 here although fitmode finds a mode for
    // it.
    EXPECT_EQ(findmode(800, 600), 2);
    EXPECT_EQ(findmode(600, 800), 4);
    EXPECT_EQ(findmode(700, 500), -1);
}

TEST_F(screentest, getmodeoutsidethelistwritesnothing) {
    ASSERT_EQ(initdirectdraw(0, 1), 1);
    int n = modelist[0].spare;
    // Odd negative values, so that a write by a refused call would be noticed.
    int w = -5, h = -6, f = -7;
    EXPECT_EQ(getmode(0, &w, &h, &f), 0);
    EXPECT_EQ(getmode(n + 1, &w, &h, &f), 0);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(h, -6);
    EXPECT_EQ(f, -7);
    // The valid numbers run from 1 to n inclusive, and a successful call returns the number it was
    // given.
    EXPECT_EQ(getmode(n, &w, &h, &f), n);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(f, -1);  // not known before the mode is set
}

TEST_F(screentest, pixelformatfromthegreenmask) {
    struct maskcase {
        uint32_t mask;
        // The number of green bits decides, not their place: six bits give 1 (565), even when
        // shifted as in 0x0FC0, five give 0 (555), and the four of 0x00F0 give -1 and a box.
        int format;
    } cases[] = {{0x07E0, 1}, {0x03E0, 0}, {0x0FC0, 1}, {0x00F0, -1}};
    for (const auto& c : cases) {
        nogl();
        screenreset();
        boxes.shown.clear();
        plat::ddconfig().greenmask = c.mask;
        openscreen();
        EXPECT_EQ(screen565, c.format) << std::hex << c.mask;
        // The format is also stored in the list entry of the mode that was set, where it was -1
        // until then.
        EXPECT_EQ(modelist[getcurrentmode()].format, c.format);
        EXPECT_EQ(boxed("Hey", "4"), c.format == -1);
    }
}

TEST_F(screentest, enumerationkeepssixteendevices) {
    struct enumcase {
        int drivers;
        bool hw;
        // The software device always takes entry 0, so 17 hardware cards leave room for only the
        // first 15 of them. A driver without hardware 3D is not listed, which is why one such card
        // still gives a count of 1.
        int count;
    } cases[] = {{0, true, 1}, {1, true, 2}, {1, false, 1}, {17, true, 16}};
    for (const auto& c : cases) {
        plat::ddreset();
        screenreset();
        plat::ddconfig().drivers.clear();
        for (int i = 0; i < c.drivers; i++) plat::ddconfig().drivers.push_back(card(i, c.hw));
        EXPECT_EQ(enumdevices(1), c.count) << c.drivers;
        EXPECT_STREQ(devices[0].description, "Software Only");
        EXPECT_EQ(devices[0].hardware, 0);
        EXPECT_EQ(devices[0].guidptr, nullptr);
        for (int i = 1; i < c.count; i++) {
            EXPECT_STREQ(devices[i].description, ("Card " + std::to_string(i - 1)).c_str());
            EXPECT_EQ(devices[i].hardware, 1);
            // guidptr has to point into the same table entry, not at the driver's data, which need
            // not outlive the enumeration. The software device has none.
            ASSERT_EQ(devices[i].guidptr, devices[i].guid);
            EXPECT_EQ(devices[i].guid[0], i);
        }
    }
}

TEST_F(screentest, enumerationfailures) {
    // Card 0 is listed, card 1 fails to be created and card 2 is never reached, so the count is 2
    // with the software device.
    plat::ddconfig().drivers = {card(0), card(1), card(2)};
    plat::ddconfig().drivers[1].createfails = plat::dderr::generic;
    plat::ddconfig().hasenumex = false;
    // A library that fails to load is reported in a box, but the enumeration still goes on by the
    // older route.
    plat::ddconfig().libraryloaded = false;
    EXPECT_EQ(enumdevices(1), 2);  // the failing driver stops the enumeration
    EXPECT_TRUE(boxed("Error", "Load Library FAILED"));
    EXPECT_TRUE(boxed("Error", "DirectDrawCreate FAILED"));

    // The second enumeration starts the table afresh: only the software device is counted, since
    // the one card lacks the Direct3D interface.
    plat::ddconfig().drivers = {card(0)};
    plat::ddconfig().drivers[0].queryd3dfails = plat::dderr::nointerface;
    EXPECT_EQ(enumdevices(1), 1);
    EXPECT_TRUE(boxed("Error", "Can't query IDirect3D3 during enumeration!"));
}

TEST_F(screentest, dderrtextnamesknowncodes) {
    EXPECT_STREQ(dderrtext(0x887601C2), "DDERR_SURFACELOST");
    EXPECT_STREQ(dderrtext(0x80070057), "DDERR_INVALIDPARAMS");
    EXPECT_STREQ(dderrtext(0x800401F0), "DDERR_NOTINITIALIZED");
    // Codes that are not in the table, including 0 for success, get a fixed text and not a null
    // pointer.
    EXPECT_STREQ(dderrtext(0), "Unknown Error");
}

TEST_F(screentest, texturememorythresholdpicksthesoftwaredevice) {
    struct memcase {
        long bytes;
        bool dd7;
        // More than 3000000 bytes of texture memory are needed to keep the hardware device:
        // exactly that many still falls back to device 0. Without DirectDraw 7 the fallback comes
        // whatever the memory.
        int selected;
    } cases[] = {{3000000, true, 0}, {3000001, true, 1}, {64000000, false, 0}};
    for (const auto& c : cases) {
        nogl();
        screenreset();
        plat::ddconfig().drivers.push_back(card(0));
        plat::ddconfig().texturememory = c.bytes;
        plat::ddconfig().hasdd7 = c.dd7;
        ASSERT_EQ(enumdevices(1), 2);
        // Dropping to the software device is no failure: the call returns 1 in each case, and only
        // selected tells the two apart.
        EXPECT_EQ(initdirectdraw(1, 1), 1);
        EXPECT_EQ(selected, c.selected) << c.bytes;
    }
}

TEST_F(screentest, engineinitrunsthesoftwarepath) {
    // One round for a six-bit and one for a five-bit green mask, so that start-up sets bitmode
    // both ways. It begins at -1 to show that it was written.
    for (uint32_t mask : {0x07E0u, 0x03E0u}) {
        nogl();
        screenreset();
        plat::ddconfig().greenmask = mask;
        xres = 800;
        yres = 600;
        // Only one device is found, so index 3 would lie beyond the table; start-up has to bring
        // it back to 0.
        selected = 3;  // from a configuration written on another machine
        bitmode = -1;
        nlwscams = 2;  // cameras left in the list before start-up
        engineinit();
        EXPECT_EQ(nlwscams, 0);
        EXPECT_EQ(devicecount, 1);
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(use3d, 0);
        EXPECT_EQ(screenw, 800);
        EXPECT_EQ(screenh, 600);
        EXPECT_EQ(bitmode, mask == 0x07E0u ? 1 : 0);
        EXPECT_EQ(plat::ddcurrent().modew, 800);
        EXPECT_EQ(plat::ddcurrent().cooplevel, plat::ddscl_exclusive | plat::ddscl_fullscreen);
        EXPECT_NE(swzbuffer, nullptr);
    }
}

// Ticks are derived from the virtual clock: 2000 per microsecond is 2000 MHz, so the measured
// result is exact and does not depend on the machine.
uint64_t twogigahertz() { return plat::micros() * 2000; }
uint64_t fourgigahertz() { return plat::micros() * 4000; }

// Start-up does not wait for the processor clock: it is measured at the
// first question and kept.
TEST_F(screentest, cpuclockismeasuredwhenfirstaskedandkept) {
    setcpucounter(twogigahertz);
    xres = 640;
    yres = 480;
    uint64_t before = clk.now;
    engineinit();
    // Less time passes in start-up than one measurement takes, so it cannot have measured the
    // processor.
    EXPECT_LT(clk.now - before, cpumeasuremicros);
    before = clk.now;
    EXPECT_EQ(getcpumhz(), 2000);
    EXPECT_GE(clk.now - before, cpumeasuremicros);
    // The counter now runs twice as fast, yet the answer stays 2000 and the clock does not move,
    // which shows that the value is kept and not measured again.
    setcpucounter(fourgigahertz);
    before = clk.now;
    EXPECT_EQ(getcpumhz(), 2000);
    EXPECT_EQ(clk.now, before);
    setcpucounter(nullptr);
}

TEST_F(screentest, nofittingmodeisfatal) {
    xres = 1600;
    yres = 1200;
    // Written out with try and catch because the text matters too: it names the size that was
    // asked for.
    try {
        engineinit();
        FAIL() << "engineinit went on without a mode";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "Error");
        EXPECT_EQ(e.text, "No 16-bit display mode of at least 1600 x 1200");
    }
}

TEST_F(screentest, devicedialogonlywithmorethanonedevice) {
    plat::scripted_devicedialog dialog;
    // The scripted dialog answers with the card at index 1 and with mode 6, which is 1024x768 in
    // the default list.
    dialog.device = 1;
    dialog.mode = 6;
    plat::set_devicedialog(&dialog);
    usedialog = 1;

    // With one device there is nothing to choose, so the dialog stays away even though it was
    // asked for, and the resolution is left as configured.
    engineinit();  // the stand-in lists no hardware device
    EXPECT_EQ(dialog.runs, 0);
    EXPECT_EQ(xres, 640);

    screenreset();
    plat::ddconfig().drivers.push_back(card(0));
    // Too little memory rules the card out only after the dialog has run. The mode picked there
    // must still hold, which is why xres becomes 1024.
    plat::ddconfig().texturememory = 1000;  // the device is then dropped for lack of memory
    engineinit();
    ASSERT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.showndevices, (std::vector<std::string>{"Software Only", "Card 0"}));
    ASSERT_EQ(dialog.shownmodes.size(), 9u);
    EXPECT_EQ(dialog.shownmodes.front(), "320x200x16");
    EXPECT_EQ(dialog.shownmodes.back(), "1280x1024x16");
    EXPECT_EQ(xres, 1024);
    EXPECT_EQ(yres, 768);
    EXPECT_EQ(screenw, 1024);
}

// Draws a pattern into a frame of w x h at the given pitch.
void pattern(uint16_t* p, int w, int h, int pitch) {
    // The pitch counts pixels, not bytes, and only the first w of each row are written. Values
    // change along rows and between them, so a wrong pitch or offset shows as a mismatch.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p[y * pitch + x] = static_cast<uint16_t>(x * 31 + y * 7 + 1);
}

void expectshown(int w, int h) {
    const plat::frame& f = plat::lastframe();
    ASSERT_EQ(f.width, w);
    ASSERT_EQ(f.height, h);
    // The presented frame is expected without padding, so the wanted picture is drawn with a pitch
    // equal to its width.
    std::vector<uint16_t> want(static_cast<size_t>(w) * static_cast<size_t>(h));
    pattern(want.data(), w, h, w);
    EXPECT_EQ(f.pixels, want);
}

TEST_F(screentest, presentsthesystemmemoryscreen) {
    openscreen();
    int pitch = 0;
    uint16_t* frame = getdrawbuffer(&pitch, 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pitch, 640);
    pattern(frame, 640, 480, pitch);
    EXPECT_EQ(presentframe(frame, 0, 0, 640, 480, pitch, 1), 1);
    expectshown(640, 480);
    EXPECT_EQ(plat::lastframe().format, plat::pixelformat::rgb565);

    testsupport::tempdir dir;
    ASSERT_TRUE(plat::savelastframe((dir.path / "frame.png").string()));
    // A PNG file begins with one non-ASCII byte followed by the letters PNG, hence the offset of
    // 1.
    EXPECT_EQ(testsupport::readfile(dir.path / "frame.png").substr(1, 3), "PNG");
}

TEST_F(screentest, presentsthebackbufferbyflipping) {
    usesysmembuffer = 0;
    plat::ddconfig().greenmask = 0x03E0;
    openscreen();
    // Flipping makes another surface the back buffer, so the pointer and pitch are fetched again
    // for each frame. Three rounds show that no buffer of the chain is left out.
    for (int frameno = 0; frameno < 3; frameno++) {  // every buffer of the chain once
        int pitch = 0;
        uint16_t* frame = getdrawbuffer(&pitch, 0);
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(pitch, 640);  // the surface's own pitch
        pattern(frame, 640, 480, pitch);
        presentframe(frame, 0, 0, 640, 480, pitch, 0);
        expectshown(640, 480);
        EXPECT_EQ(plat::lastframe().format, plat::pixelformat::rgb555);
    }
}

TEST_F(screentest, presentsthegdiscreen) {
    usegdi = 1;
    xres = 320;
    yres = 240;
    // The GDI path needs no DirectDraw screen: this call sets drawbuffer and src16pitch itself.
    creategdidib(xres, yres, 16);
    ASSERT_NE(drawbuffer, nullptr);
    pattern(drawbuffer, xres, yres, src16pitch);
    gdipresent(nullptr);
    expectshown(320, 240);
    freegdidib();
}

TEST_F(screentest, lostsurfacesarerestoredonlock) {
    usesysmembuffer = 0;
    openscreen();
    // Surfaces can be lost at any time, for instance when another program takes the display. Each
    // kind of lock is tried after such a loss and must restore them without a box.
    plat::ddlosesurfaces();
    int pitch = 0;
    EXPECT_NE(getdrawbuffer(&pitch, 0), nullptr);
    unlockscreen();
    plat::ddlosesurfaces();
    EXPECT_NE(lockscreen(&pitch), nullptr);
    EXPECT_NE(lockscreen(nullptr), nullptr);  // still locked: unlocked and locked again
    unlockscreen();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(screentest, lockscreenwithoutabackbufferisfatal) {
    openscreen();  // the system-memory screen has no back buffer
    // lockscreen cannot go on without a back buffer, whereas getdrawbuffer reports the same state
    // with a box and a null pointer.
    EXPECT_THROW(lockscreen(nullptr), fatal_error);
    int pitch = 0;
    EXPECT_EQ(getdrawbuffer(&pitch, 0), nullptr);
    EXPECT_TRUE(boxed("Hey", "lock jaw"));
}

TEST_F(screentest, fillrectwithcolourfillfillsthewholebackbufferandmovestheframe) {
    usesysmembuffer = 0;
    // Each lock may now return another address. The fill has to unlock the buffer, so afterwards
    // drawbuffer must be set to the new place.
    plat::ddconfig().movinglocks = true;
    openscreen();
    drawbuffer = getdrawbuffer(&src16pitch, 0);
    uint16_t* before = drawbuffer;
    fillrect(0, 0, 10, 10, 0x1234, drawbuffer);
    ASSERT_NE(drawbuffer, before);
    // The last pixel of the screen lies far outside the 10 x 10 rectangle, yet it has the colour:
    // the hardware fill ignores the rectangle.
    EXPECT_EQ(drawbuffer[479 * src16pitch + 639], 0x1234);
    presentframe(drawbuffer, 0, 0, 640, 480, src16pitch, 0);
    EXPECT_EQ(plat::lastframe().pixels.back(), 0x1234);
}

TEST_F(screentest, fillrectwithoutcolourfillkeepstherectangle) {
    usesysmembuffer = 0;
    plat::ddconfig().colorfill = false;
    openscreen();
    drawbuffer = getdrawbuffer(&src16pitch, 0);
    // Clears the whole screen first, so that the zeros checked below are known values and not
    // leftovers.
    fillrect(0, 0, 640, 480, 0, drawbuffer);
    fillrect(0, 0, 2, 2, 0x7777, drawbuffer);
    // The right and bottom edges are exclusive: a 2 x 2 fill covers columns and rows 0 and 1, so
    // (1, 1) is set while column 2 and row 2 stay 0.
    EXPECT_EQ(drawbuffer[src16pitch + 1], 0x7777);
    EXPECT_EQ(drawbuffer[src16pitch + 2], 0);
    EXPECT_EQ(drawbuffer[2 * src16pitch], 0);
}

TEST_F(screentest, closescreenreleasesonce) {
    openscreen();
    EXPECT_EQ(closescreen(), 1);
    // A second close still reports success but does no work: the display mode is restored once,
    // not twice.
    EXPECT_EQ(closescreen(), 1);
    EXPECT_EQ(plat::ddcurrent().restores, 1);
    EXPECT_EQ(fliptogdi(), 0);
    EXPECT_EQ(getsysmemscreen(), nullptr);
}

TEST_F(screentest, writelogemptiesthelogatthefirstwrite) {
    testsupport::tempdir dir;
    dir.write("log.txt", "old text");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The log is written to the current folder, so the test moves into its own and goes back
    // before that folder is removed.
    ASSERT_EQ(chdir(dir.str().c_str()), 0);
    writelog("%f", 1.5);
    writelog("%f", -2.0);
    std::string text = testsupport::readfile(dir.path / "log.txt");  // unbuffered: already there
    ASSERT_EQ(chdir(old), 0);
    // The old text is gone and both numbers are there, so only the first write empties the file
    // and later ones append.
    EXPECT_EQ(text, "1.500000-2.000000");
}

// ---- start-up: the device in the table, chosen by configuration or dialog

// The stand-in's default display with its OpenGL device, started as the game starts.
void startwithgl() {
    // The screen is closed before the simulated display is reset, and OpenGL is enabled only after
    // the reset, which would otherwise clear it again.
    screenreset();
    plat::ddreset();
    plat::ddconfig().drivers.front().gl = true;
    engineinit();
}

TEST_F(screentest, devicechosenbyconfigurationordialog) {
    if (!plat::glavailable()) GTEST_SKIP() << "no OpenGL 3.3 context here (the line above says why)";
    struct startcase {
        // A dialogpick of -1 marks rows where no dialog should run. In the fourth row the
        // configuration names the OpenGL device but the dialog picks 0, and the dialog wins.
        int usegdi, usedialog, selected, dialogpick;
        int devices, use3d;
    } cases[] = {
        {0, 0, 0, -1, 1, 0},  // the software device: the OpenGL one is not looked for
        {0, 0, 1, -1, 2, 1},  // the OpenGL device
        {0, 1, 0, 1, 2, 1},   // picked in the dialog
        {0, 1, 1, 0, 2, 0},
        {1, 0, 1, -1, 0, 0},  // the windowed mode always draws in software
    };
    for (const auto& c : cases) {
        plat::scripted_devicedialog dialog;
        dialog.device = c.dialogpick;
        dialog.mode = 4;  // 640x480
        plat::set_devicedialog(&dialog);
        usegdi = c.usegdi;
        usedialog = c.usedialog;
        selected = c.selected;
        // Set to 0 so that the check below can see start-up turn it to 1 when the OpenGL device is
        // used.
        usesysmembuffer = 0;
        startwithgl();
        const std::string what = "usegdi " + std::to_string(c.usegdi) + ", usedialog " + std::to_string(c.usedialog) +
                                 ", selected " + std::to_string(c.selected);
        EXPECT_EQ(devicecount, c.devices) << what;
        EXPECT_EQ(use3d, c.use3d) << what;
        EXPECT_EQ(is3dsetup(), c.use3d) << what;
        if (c.devices == 2) {
            EXPECT_STREQ(devices[1].description, ("OpenGL: " + plat::glrenderer()).c_str());
            EXPECT_EQ(devices[1].hardware, 1);
        }
        EXPECT_EQ(dialog.runs, c.usedialog) << what;
        if (c.usedialog) {
            EXPECT_EQ(dialog.showndevices, (std::vector<std::string>{"Software Only", devices[1].description}));
        }
        if (c.use3d) {
            EXPECT_EQ(usesysmembuffer, 1) << what;
        }
        // The dialog lives for one round only, so its pointer is taken back before it goes out of
        // scope.
        plat::set_devicedialog(nullptr);
    }
    usegdi = usedialog = selected = 0;
}

// A GL context is made at start-up only when the answer counts: the dialog
// may be shown, or the configuration names another device than the software one.
TEST_F(screentest, theopengldeviceislookedforonlywhenneeded) {
    struct probecase {
        int usegdi, usedialog, selected;
        bool asked;
    } cases[] = {
        {0, 0, 0, false},
        {0, 0, 1, true},
        {0, 1, 0, true},
        {0, 0, 5, true},  // a device this machine may not have: looked for, then dropped
        {1, 0, 1, false},
    };
    plat::scripted_devicedialog dialog;
    plat::set_devicedialog(&dialog);
    testing::internal::CaptureStderr();  // a machine without GL says so once per question
    for (const auto& c : cases) {
        // Forgets the answer of the round before; otherwise gltried would still report that
        // question.
        plat::glreset();
        usegdi = c.usegdi;
        usedialog = c.usedialog;
        selected = c.selected;
        startwithgl();
        const std::string what = "usegdi " + std::to_string(c.usegdi) + ", usedialog " + std::to_string(c.usedialog) +
                                 ", selected " + std::to_string(c.selected);
        EXPECT_EQ(plat::gltried(), c.asked) << what;
        if (!c.asked) {
            EXPECT_EQ(devicecount, c.usegdi ? 0 : 1) << what;
            EXPECT_EQ(selected, 0) << what;
            EXPECT_EQ(use3d, 0) << what;
        }
        // Where OpenGL cannot be had, the question is asked all the same, and start-up then falls
        // back to the one software device.
        if (c.asked && !plat::glavailable()) {
            EXPECT_EQ(devicecount, 1) << what;
            EXPECT_EQ(selected, 0) << what;
        }
    }
    testing::internal::GetCapturedStderr();
    plat::glreset();
    usegdi = usedialog = selected = 0;
}

TEST_F(screentest, acontextthatcannotbemadeleavesthesoftwaredevice) {
    // A version above any driver's: the context is refused, as an old
    // driver refuses 3.3.
    plat::glreset(99, 0);
    testing::internal::CaptureStderr();
    const bool available = plat::glavailable();
    const std::string said = testing::internal::GetCapturedStderr();
    // Some drivers may grant even this version, so the checks depend on the answer and the test is
    // marked as skipped at the end if the context was made.
    if (!available) {
        EXPECT_NE(said.find("OpenGL: no OpenGL 99.0 core context"), std::string::npos) << said;
        EXPECT_NE(said.find("the hardware 3D device is not offered"), std::string::npos) << said;
        selected = 1;  // a configuration written where the device was there
        startwithgl();
        EXPECT_EQ(devicecount, 1);
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(use3d, 0);
        EXPECT_EQ(is3dsetup(), 0);
        EXPECT_EQ(beginframe(), 1);  // the software frame
        EXPECT_NE(drawbuffer, nullptr);
    }
    // Puts the normal version back before the skip, which leaves the test at once.
    plat::glreset();
    if (available) GTEST_SKIP() << "this OpenGL makes a context of any version";
}

}  // namespace
