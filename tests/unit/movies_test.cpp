// The licence screen and the three movie screens, run in the game's frame
// loop on the virtual clock with the test decoder (frames of a known
// pattern): their ends, limits, Space, the black frames, the picture's
// place on a 640 x 480 screen, the victory movie's frame skipping and
// ending, the failure boxes, and the licence's phases and cross-fade.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/draw2d.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "game/gamemain.h"
#include "game/movies.h"
#include "game/states.h"
#include "platform/clock.h"
#include "platform/mpeg.h"
#include "tests/e2e/runner.h"
#include "tests/unit/moviegame.h"
#include "tests/support/testsupport.h"

namespace {

e2e::game* g = nullptr;
plat::pattern_mpeg decoder;

struct moviesenv : testing::Environment {
    void SetUp() override {
        g = new e2e::game;
        moviegame::start(*g, decoder);
        g->run(2);
    }
    void TearDown() override {
        plat::set_mpeg(nullptr);
        delete g;
        g = nullptr;
    }
};
const auto* env = testing::AddGlobalTestEnvironment(new moviesenv);

struct moviecase {
    int state, limit, next;
    const char* folder;
};
const moviecase moviecases[] = {
    {13, intro_framelimit, 0, "intro"},
    {16, credits_framelimit, 15, "credits"},
    {17, winmovie_framelimit, 0, "win"},
};

struct movies : testing::Test {
    void SetUp() override {
        ASSERT_NE(g, nullptr);
        decoder = plat::pattern_mpeg{};
        g->boxes.shown.clear();
    }
    void TearDown() override {
        if (curstate != 0) {
            setstate(0);
            g->run(2);
        }
    }
    // Enters state s; false when it was not entered.
    bool enter(int s) {
        setstate(s);
        return g->rununtil(s, 3);
    }
    // Runs while the state stays s (at most limit frames); the frames run in it.
    int runwhile(int s, int limit) {
        int before = g->frame();
        g->run(limit, [s](int) { return curstate == s; });
        return g->frame() - before;
    }
    uint16_t colour(int r, int gr, int b) const { return bitmode == 1 ? rgbto565(r, gr, b) : rgbto555(r, gr, b); }
    uint16_t pixel(int x, int y) const {
        const plat::frame& f = plat::lastframe();
        return f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
    }
    // A key pressed and released within one frame, as a quick tap.
    void tap(int f, int code) {
        g->input.events.insert({f, {e2e::script::key, code, 1}});
        g->input.events.insert({f, {e2e::script::key, code, 0}});
    }
};

}  // namespace

TEST_F(movies, amovieshorterthanitslimitendsafteritslastframe) {
    for (const moviecase& m : moviecases) {
        SCOPED_TRACE(m.folder);
        decoder = plat::pattern_mpeg{};
        decoder.frames = 10;
        ASSERT_TRUE(enter(m.state));
        EXPECT_EQ(decoder.opens, 1);
        EXPECT_NE(decoder.file, nullptr) << "the decoder reads the file the screen opened";
        EXPECT_EQ(drawcursor, 0);
        // After the first, nine more frames decoded, one finds the end, one
        // requests the next state and one leaves: frames + 2.
        EXPECT_EQ(runwhile(m.state, 40), 12);
        EXPECT_EQ(curstate, m.next);
        EXPECT_EQ(movie.frames, 10);
        EXPECT_EQ(decoder.closes, 1);
        EXPECT_EQ(movie.file, nullptr);
        EXPECT_EQ(drawcursor, 1);
        EXPECT_EQ(clearcolour3d, 0x0011113Eu);
        EXPECT_EQ(zclear, 1);
        EXPECT_TRUE(g->boxes.shown.empty());
    }
}

// The frame that finds more frames decoded than the limit requests the next
// state and still decodes one more.
TEST_F(movies, alongermovieleavesatitsframelimit) {
    for (const moviecase& m : moviecases) {
        SCOPED_TRACE(m.folder);
        decoder = plat::pattern_mpeg{};
        decoder.width = decoder.height = 16;
        decoder.frames = m.limit + 100;
        ASSERT_TRUE(enter(m.state));
        EXPECT_EQ(runwhile(m.state, m.limit + 50), m.limit + 2);
        EXPECT_EQ(curstate, m.next);
        EXPECT_EQ(movie.frames, m.limit + 2);
        EXPECT_EQ(decoder.decoded, m.limit + 2);
    }
}

TEST_F(movies, spaceleavesamovieandotherkeysdonot) {
    for (const moviecase& m : moviecases) {
        SCOPED_TRACE(m.folder);
        decoder = plat::pattern_mpeg{};
        decoder.frames = 1000;
        ASSERT_TRUE(enter(m.state));
        g->key(g->frame() + 2, key_a);
        g->key(g->frame() + 4, key_m);
        EXPECT_EQ(runwhile(m.state, 20), 20);

        // Requested in the frame of the press, which still shows a frame;
        // the next frame leaves.
        g->key(g->frame(), key_space);
        EXPECT_EQ(runwhile(m.state, 20), 2);
        EXPECT_EQ(curstate, m.next);
        EXPECT_EQ(movie.frames, 1 + 20 + 1);

        // A tap whose press and release come within one frame leaves too.
        ASSERT_TRUE(enter(m.state));
        tap(g->frame() + 2, key_space);
        EXPECT_EQ(runwhile(m.state, 20), 4);
        EXPECT_EQ(curstate, m.next);
    }
}

TEST_F(movies, thevictorymovieendsathomewhateverisasked) {
    decoder.frames = 1000;
    ASSERT_TRUE(enter(17));
    g->run(5);
    setstate(9);
    g->run(1);
    EXPECT_EQ(curstate, 0);

    // The debug digit keys too.
    ASSERT_TRUE(enter(17));
    g->key(g->frame() + 1, key_5);
    g->run(3);
    EXPECT_FALSE(g->entered(5));
    EXPECT_EQ(curstate, 0);
}

TEST_F(movies, thevictorymovieholdsitsframewhentheworkratefallsbehind) {
    decoder.frames = 1000;
    ASSERT_TRUE(enter(17));
    EXPECT_EQ(fpswanted, 15);
    g->run(4);
    ASSERT_EQ(movie.frames, 5);
    // A frame sees the work rate measured at the end of the one before.
    auto slow = [](float rate) {
        return [rate](int) {
            fps2 = rate;
            return true;
        };
    };
    const uint64_t before = g->lasthash();
    g->run(1, slow(5.0f));  // itself still fast
    EXPECT_EQ(movie.frames, 6);
    const uint64_t held = g->lasthash();
    EXPECT_NE(held, before);
    g->run(3, slow(14.9f));
    EXPECT_EQ(movie.frames, 6);
    EXPECT_EQ(g->lasthash(), held) << "the last frame drawn again";
    g->run(1, slow(15.0f));  // saw 14.9
    EXPECT_EQ(movie.frames, 6);
    g->run(1);  // saw 15: keeps up
    EXPECT_EQ(movie.frames, 7);
    EXPECT_NE(g->lasthash(), held);
}

// On 640 x 480 the movie shows 1:1 in the centre on black; a movie larger
// than the screen is clipped to it.
TEST_F(movies, amovieshowsinthecentreofalargescreen) {
    decoder.width = 64;
    decoder.height = 48;
    decoder.frames = 100;
    ASSERT_TRUE(enter(13));
    g->run(4);
    const int frameno = movie.frames - 1;
    const int x0 = xres / 2 - 32, y0 = yres / 2 - 24;
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {20, 30}})
        EXPECT_EQ(pixel(x0 + x, y0 + y), colour(plat::pattern_mpeg::red(frameno), x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{x0 - 1, y0}, {x0 + 64, y0 + 47}, {0, 0}, {xres - 1, yres - 1}})
        EXPECT_EQ(pixel(x, y), 0) << x << "," << y;
    setstate(0);
    g->run(2);

    decoder = plat::pattern_mpeg{};
    decoder.width = 800;
    decoder.height = 608;
    decoder.frames = 100;
    ASSERT_TRUE(enter(13));
    g->run(2);
    const int mx = 400 - xres / 2, my = 304 - yres / 2;
    EXPECT_EQ(pixel(0, 0), colour(plat::pattern_mpeg::red(movie.frames - 1), mx, my));
    EXPECT_EQ(pixel(xres - 1, yres - 1),
              colour(plat::pattern_mpeg::red(movie.frames - 1), (mx + xres - 1) & 255, (my + yres - 1) & 255));
}

// The intro and credits keep what the frame held and fill it black in their
// first three frames only; the victory movie's frame is cleared each time.
TEST_F(movies, thefirstthreeframesarefilledblack) {
    decoder.width = decoder.height = 16;
    decoder.frames = 100;
    const uint16_t white = colour(255, 255, 255);
    // What an earlier frame left in the buffer, outside the movie's square.
    auto paintscreen = [&] {
        ASSERT_NE(drawbuffer, nullptr);
        for (int y = 0; y < yres; y++) std::fill_n(drawbuffer + y * src16pitch, xres, white);
    };
    for (int s : {13, 16, 17}) {
        SCOPED_TRACE(s);
        setstate(s);
        for (int k = 0; k < 3; k++) {
            g->run(1);  // the first is the frame that enters the state
            ASSERT_EQ(curstate, s);
            EXPECT_EQ(pixel(0, 0), 0) << "frame " << k;
            paintscreen();
        }
        g->run(1);
        EXPECT_EQ(pixel(0, 0), s == 17 ? 0 : white) << "after the three";
        setstate(0);
        g->run(2);
    }
}

TEST_F(movies, failurestellinaboxandleave) {
    struct failcase {
        int state;
        const char* folder;
        std::vector<std::string> boxes;
        int next;
    };
    const failcase cases[] = {
        {13, "intro", {"Error|open intro.mpg fail", "hey|OpenMPEG failed"}, 0},
        {16, "credits", {"hey|open test.mpg fail", "hey|OpenMPEG failed"}, 15},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string name = std::string("data/") + c.folder + "/" + c.folder + ".mpg";
        std::filesystem::remove(g->dir.path / name);
        g->boxes.shown.clear();
        ASSERT_TRUE(enter(c.state));
        std::vector<std::string> shown;
        for (auto& b : g->boxes.shown) shown.push_back(b.title + "|" + b.text);
        EXPECT_EQ(shown, c.boxes);
        // No frames follow: the next frame leaves.
        EXPECT_EQ(runwhile(c.state, 10), 2);
        EXPECT_EQ(curstate, c.next);
        EXPECT_EQ(movie.frames, 0);
        g->write(name, "not read");
    }

    // The decoder that does not open ends the program in the victory movie.
    decoder.failopen = true;
    setstate(17);
    EXPECT_EQ(testsupport::fataltext([] { g->run(1); }),
              "Error|Velmiria Dorn Figure Skating has detected a problem.\n You must restart the game in order to "
              "continue playing.");
    decoder.failopen = false;
}

TEST_F(movies, amissingsoundtrackendsthegameorplayssilently) {
    ASSERT_EQ(dosound, 1);
    const std::string restart =
        "Error|Velmiria Dorn Figure Skating has detected a problem.\n You must restart the game in order to "
        "continue playing.";
    struct trackcase {
        int state;
        const char* track;
        bool fatal;
    };
    for (const trackcase& c : {trackcase{13, "intro/intro.kbt", true}, trackcase{16, "credits/credits.kbt", false},
                               trackcase{17, "win/win.kbt", true}}) {
        SCOPED_TRACE(c.track);
        const std::filesystem::path track = g->dir.path / "data" / c.track;
        const std::string keep = testsupport::readfile(track);
        std::filesystem::remove(track);
        decoder = plat::pattern_mpeg{};
        decoder.frames = 20;
        g->boxes.shown.clear();
        setstate(c.state);
        if (c.fatal) {
            EXPECT_EQ(testsupport::fataltext([] { g->run(1); }), restart);
        } else {
            g->run(1);
            ASSERT_EQ(curstate, c.state);
            ASSERT_EQ(g->boxes.shown.size(), 1u);
            EXPECT_EQ(g->boxes.shown[0].title + "|" + g->boxes.shown[0].text, "hey|yikes, bad playkbt");
            EXPECT_EQ(movie.trackrunning, 0);
            EXPECT_EQ(runwhile(c.state, 40), 20 + 2);  // the movie plays on, silent
        }
        g->write(std::string("data/") + c.track, keep);
        setstate(0);
        g->run(2);

        // Without sound no soundtrack is opened, so none can be missing.
        std::filesystem::remove(track);
        dosound = 0;
        g->boxes.shown.clear();
        decoder = plat::pattern_mpeg{};
        decoder.frames = 5;
        ASSERT_TRUE(enter(c.state));
        EXPECT_EQ(runwhile(c.state, 20), 5 + 2);
        EXPECT_TRUE(g->boxes.shown.empty());
        dosound = 1;
        g->write(std::string("data/") + c.track, keep);
    }
}

// ---- the licence screen

namespace {

std::vector<uint16_t> copyof(const uint16_t* p, int n) { return std::vector<uint16_t>(p, p + n); }

}  // namespace

TEST_F(movies, thelicencephasesfollowthetickcount) {
    decoder.frames = 5;
    ASSERT_TRUE(enter(12));
    const uint32_t start = gettime();
    EXPECT_EQ(license.phase, 0);
    EXPECT_EQ(drawcursor, 0);
    ASSERT_EQ(license.shownw, xres);
    ASSERT_EQ(license.shownh, yres);
    const int n = xres * yres;
    const std::vector<uint16_t> first = copyof(license.shown, n), second = copyof(license.second, n);
    ASSERT_NE(first, second);
    // The licence stands for 5 seconds, shown from layer 0.
    g->run(20);
    EXPECT_EQ(copyof(plat::lastframe().pixels.data(), n), first);

    auto until = [&](int phase) {
        g->run(400, [phase](int) { return license.phase < phase; });
        return gettime() - start;
    };
    const uint32_t frame = 1000 / 30 + 1;
    uint32_t t1 = until(1);
    EXPECT_GE(t1, license_firstmillis);
    EXPECT_LT(t1, license_firstmillis + frame);
    uint32_t t2 = until(2);
    EXPECT_GE(t2, license_firstmillis + license_phasemillis);
    EXPECT_LT(t2, license_firstmillis + license_phasemillis + frame);
    // Three seconds of fading are more than the 63 steps green needs.
    EXPECT_EQ(copyof(license.shown, n), second);
    g->run(2);
    EXPECT_EQ(copyof(plat::lastframe().pixels.data(), n), second);

    g->run(400, [](int) { return curstate == 12; });
    EXPECT_EQ(curstate, 13);
    EXPECT_GE(gettime() - start, license_firstmillis + 2 * license_phasemillis);
    EXPECT_LT(gettime() - start, license_firstmillis + 2 * license_phasemillis + 2 * frame);
    EXPECT_EQ(license.shown, nullptr);
}

TEST_F(movies, afadestepmoveseachchanneloneunittowardthesecondpicture) {
    const licensescreen keep = license;
    const int keepbits = bitmode;
    struct fadecase {
        int bitmode;
        uint16_t from, to, step1, done;
        int steps;
    };
    const fadecase cases[] = {
        // 565: red 11-15, green 5-10, blue 0-4
        {1, 0x0000, 0xFFFF, 0x0821, 0xFFFF, 63},
        {1, 0xFFFF, 0x0000, 0xF7DE, 0x0000, 63},
        {1, 0xF800, 0x07FF, 0xF021, 0x07FF, 63},
        {1, 0x1234, 0x1234, 0x1234, 0x1234, 1},
        {1, 0x0000, 0xF81F, 0x0801, 0xF81F, 31},
        // 555: red 10-14, green 5-9, blue 0-4; bit 15 stays
        {0, 0x0000, 0x7FFF, 0x0421, 0x7FFF, 31},
        {0, 0x8000, 0x7FFF, 0x8421, 0xFFFF, 31},
        {0, 0x7FFF, 0x0000, 0x7BDE, 0x0000, 31},
        {0, 0x03E0, 0x7C1F, 0x07C1, 0x7C1F, 31},
    };
    for (const fadecase& c : cases) {
        SCOPED_TRACE(c.from);
        bitmode = c.bitmode;
        uint16_t shown[4] = {c.from, c.from, c.from, c.from}, second[4] = {c.to, c.to, c.to, c.to};
        license = licensescreen{};
        license.shown = shown;
        license.second = second;
        license.shownw = license.secondw = 2;
        license.shownh = license.secondh = 2;
        license_fadestep();
        EXPECT_EQ(shown[0], c.step1);
        EXPECT_EQ(shown[3], c.step1);
        for (int k = 1; k < c.steps - 1; k++) license_fadestep();
        if (c.steps > 1) {
            EXPECT_NE(shown[0], c.done) << "one step short";
        }
        license_fadestep();
        EXPECT_EQ(shown[0], c.done);
        license_fadestep();
        EXPECT_EQ(shown[0], c.done) << "it stays";
    }
    bitmode = keepbits;
    license = keep;
}
