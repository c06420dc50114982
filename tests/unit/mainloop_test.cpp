/*
 * Checks the per-frame logic of the game: speed classes, automatic speed choice, tooltip placement
 * and the frame loop with its pacing, input and music. The first three tests set globals by hand
 * and call one function per table row. The frame loop tests run real frames against a scripted
 * event source, a virtual clock, a fake music device and recorded message boxes, which a global
 * environment installs before start-up. The virtual clock makes times exact, so elapsed
 * microseconds can be compared for equality. Game globals and queued events outlive a test, so
 * tests put back what they change.
 */
#include "game/gamemain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "engine/input.h"
#include "engine/music.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/states.h"
#include "platform/clock.h"
#include "platform/midi.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/support/testsupport.h"

namespace {

// A row holds the inputs and the values expected afterwards. fpswanted is 25 before each call, so
// an expected 25 means it was left alone.
struct speedrow {
    int compspeed, framestep;      // before
    int ratenum, rateden;          // after
    float timescale;
    int fpswanted, framestepafter;
};

}  // namespace

// Class 2 runs at rate 3/2 and reaches it by alternating framestep between 1 and 2, which averages
// 1.5. The step therefore depends on the previous framestep, and the table gives class 2 once for
// each previous value of 1, 2 and 0.
TEST(speedclass, eachclasssetsitsrateandstep) {
    speedrow rows[] = {
        {0, 2, 1, 1, 1.0f, 25, 1},  // disabled: fpswanted untouched, framestep 1
        {1, 1, 2, 1, 2.0f, 15, 2},
        {2, 1, 3, 2, 1.5f, 20, 2},
        {2, 2, 3, 2, 1.5f, 20, 1},
        {2, 0, 3, 2, 1.5f, 20, 1},  // after a pause it alternates again
        {3, 2, 1, 1, 1.0f, 30, 1},
        {7, 2, 9, 9, 9.0f, 25, 2},  // outside 0..3: nothing changes
    };
    for (auto& r : rows) {
        paused = 0;
        compspeed = r.compspeed;
        framestep = r.framestep;
        fpswanted = 25;
        // 9 is a value that classes 0 to 3 do not set, so the row for class 7 can show that
        // nothing was written.
        ratenum = rateden = 9;
        timescale = 9.0f;
        applyspeedclass();
        EXPECT_EQ(ratenum, r.ratenum) << r.compspeed;
        EXPECT_EQ(rateden, r.rateden) << r.compspeed;
        EXPECT_EQ(timescale, r.timescale) << r.compspeed;
        EXPECT_EQ(fpswanted, r.fpswanted) << r.compspeed;
        EXPECT_EQ(framestep, r.framestepafter) << r.compspeed << " " << r.framestep;
    }

    // Passes 2 and 3 are paused and give step 0. Starting from 1, the steps go 2, 1, then 0, 0,
    // and the first pass after the pause sees 0 and starts again at 1.
    compspeed = 2;
    framestep = 1;
    std::vector<int> steps;
    for (int i = 0; i < 6; i++) {
        paused = i == 2 || i == 3;
        applyspeedclass();
        steps.push_back(framestep);
    }
    EXPECT_EQ(steps, (std::vector<int>{2, 1, 0, 0, 1, 2}));
    // Pausing stops time through a zero numerator and time scale, while the denominator stays 1 so
    // that dividing by it remains possible.
    paused = 1;
    applyspeedclass();
    EXPECT_EQ(timescale, 0.0f);
    EXPECT_EQ(ratenum, 0);
    EXPECT_EQ(rateden, 1);
    // These globals are shared with the frame tests, which check for 30 frames a second.
    paused = 0;
    compspeed = 0;
    fpswanted = 30;
}

// In state 9 the thresholds leave a gap so the class does not flip back and forth: class 3 drops
// to 2 at 26, but class 2 needs 28 to rise, so 27 keeps either. Between classes 1 and 2 the border
// is a plain 18 against 19. At 63 frames a rate of 10 changes nothing. State 0 gives class 3, and
// states 13, 16 and 17 give class 1, whatever the measured rate.
TEST(speedclass, autospeedfollowstheratewhereitmatters) {
    struct {
        int state, frames, compspeed;
        float fps2;
        int want;
    } rows[] = {
        {3, 64, 0, 26, 2},  {3, 64, 0, 27, 3},  {3, 63, 0, 10, 0},  {9, 64, 3, 26, 2},  {9, 64, 3, 27, 3},
        {9, 64, 2, 28, 3},  {9, 64, 2, 27, 2},  {9, 64, 2, 18, 1},  {9, 64, 1, 19, 2},  {9, 64, 1, 18, 1},
        {9, 64, 7, 10, 7},  {0, 64, 2, 10, 3},  {0, 10, 0, 10, 3},  {13, 64, 3, 40, 1}, {16, 5, 2, 40, 1},
        {17, 64, 0, 10, 1},
    };
    autospeed = 1;
    for (auto& r : rows) {
        curstate = r.state;
        stateframes = r.frames;
        compspeed = r.compspeed;
        fps2 = r.fps2;
        autospeedstep();
        EXPECT_EQ(compspeed, r.want) << r.state << " " << r.frames << " " << r.compspeed << " " << r.fps2;
    }
    // State 0 would move class 2 to 3, so an unchanged 2 shows that the switch is obeyed.
    autospeed = 0;
    curstate = 0;
    compspeed = 2;
    autospeedstep();
    EXPECT_EQ(compspeed, 2);
    resetstates();
    compspeed = 0;
}

// A tip of n characters is taken as 8n pixels wide, centred on the mouse and 10 pixels below it:
// 320 - 40 = 280 for n = 10. The right limit is 640 - 8 - 80 = 552 and the lowest y is 480 - 16 =
// 464. When the tip does not fit, those limits turn negative (640 - 8 - 800 = -168), and the
// position ends at 2 instead.
TEST(tooltip, staysonthescreen) {
    struct {
        int mx, my, n, w, h;
        int x, y;
    } rows[] = {
        {320, 240, 10, 640, 480, 280, 250},
        {600, 240, 10, 640, 480, 552, 250},  // pushed back to end 8 pixels inside
        {10, 2, 10, 640, 480, 8, 12},        // starts at 8
        {0, 0, 1, 640, 480, 8, 10},
        {320, 475, 4, 640, 480, 304, 464},   // bottom edge
        {320, 240, 100, 640, 480, 2, 250},   // wider than the screen: still starts on it
        {5, 5, 3, 512, 10, 8, 2},            // a very low screen
    };
    for (auto& r : rows) {
        globalmx = r.mx;
        globalmy = r.my;
        xres = r.w;
        yres = r.h;
        // -1 is not an expected result, so a coordinate left unwritten fails the comparison.
        int x = -1, y = -1;
        placetooltip(r.n, &x, &y);
        EXPECT_EQ(x, r.x) << r.mx << "," << r.my << " n " << r.n;
        EXPECT_EQ(y, r.y) << r.mx << "," << r.my << " n " << r.n;
    }
    xres = 640;
    yres = 480;
}

// ---- the game's own frames, headless

namespace {

// Scripted keyboard and mouse: events queued for a given frame.
struct scriptsource final : plat::event_source {
    struct event {
        int kind;  // 0 key, 1 mouse button, 2 pointer position (code x, down y)
        int code;
        int down;
    };
    // Keyed by frame number. Events of the same frame are fed in the order they were inserted, and
    // those for a frame that is not reached stay queued for a later run.
    std::multimap<int, event> events;
    // The window loses activation in frame `away` and gets it back once
    // `awaymicros` of the clock have passed.
    int away = -1;
    // awaysince is the clock time at which activation was lost, with 0 meaning that no return is
    // pending.
    uint64_t awaymicros = 0, awaysince = 0;
    int frame = 0;
    void pump() override;
};

scriptsource script;
plat::fake_music music;
plat::virtual_clock vclock;

void scriptsource::pump() {
    // Clearing away posts the loss once, even if the pump is called again while the frame number
    // stands still. The return depends on the clock, not on the frame number.
    if (away >= 0 && frame == away) {
        plat::postmessage(plat::mainwindow(), plat::wm_activateapp, 0, 0);
        away = -1;
        awaysince = vclock.now;
    } else if (awaysince && vclock.now >= awaysince + awaymicros) {
        plat::postmessage(plat::mainwindow(), plat::wm_activateapp, 1, 0);
        awaysince = 0;
    }
    auto [a, b] = events.equal_range(frame);
    for (auto i = a; i != b; ++i) {
        const event& e = i->second;
        if (e.kind == 0)
            plat::feed_key(e.code, e.down != 0);
        else if (e.kind == 1)
            plat::feed_mousebutton(e.code, e.down != 0);
        else
            plat::feed_mouseposition(e.code, e.down);
    }
    // Erasing what was fed keeps a second pump in the same frame from repeating it.
    events.erase(a, b);
}
plat::transcript_msgbox boxes;
int workmicros = 0;
std::vector<int> mousechanged;

// Stands in as the run step of state 0. Advancing the clock simulates work without spending real
// time, and the mouse flag is recorded here because it has to be seen from inside a frame.
void homerun() {
    vclock.advance(workmicros);
    mousechanged.push_back(inputchanged[code_mouse0]);
}
void nothing() {}

// Starts the game once for the whole program, in a folder holding a copy of
// what start-up reads of the sample data.
struct headless : testing::Environment {
    testsupport::tempdir dir;
    std::filesystem::path start;
    void SetUp() override {
        start = std::filesystem::current_path();
        for (const char* folder : {"config", "routine", "helperobj", "sound"}) {
            std::filesystem::path from = testsupport::sampledata() / folder, to = dir.path / "data" / folder;
            // The target folder is made even when the sample data lacks the source, so start-up
            // finds an empty folder in that case.
            std::filesystem::create_directories(to);
            if (std::filesystem::exists(from))
                std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
        }
        // The devices, the working folder and the replaced state 0 must be in place before
        // gamestartup runs.
        std::filesystem::current_path(dir.path);
        plat::set_msgbox(&boxes);
        plat::set_clock(&vclock);
        plat::set_event_source(&script);
        plat::set_music_device(&music);
        setfatalthrows(true);
        statetable[0] = statedef{nothing, homerun, nothing};
        ASSERT_EQ(gamestartup(), 1);
        state = 0;  // the sample configuration asks for the licence screen
    }
    void TearDown() override {
        // The loop and the music are closed while the fake devices are still installed; the
        // pointers are taken away afterwards.
        gameloopend();
        Music_Close();
        setfatalthrows(false);
        plat::set_music_device(nullptr);
        plat::set_event_source(nullptr);
        plat::set_clock(nullptr);
        plat::set_msgbox(nullptr);
        std::filesystem::current_path(start);
    }
};

// SetUp does not clear the event queue or the held keys, so a test that presses something also has
// to queue the release.
struct frames : testing::Test {
    void SetUp() override {
        resetstates();
        workmicros = 0;
        mousechanged.clear();
        script.frame = 0;
    }
    // Runs n frames (all when n < 0); the script's frame follows the game's.
    int run(int n, const std::function<bool(int)>& after = {}) {
        script.frame = 0;
        return rungameframes(n, [&](int f) {
            // Called after frame f, so the pump during the next frame finds the events meant for f
            // + 1. Returning true lets the run go on.
            script.frame = f + 1;
            return after ? after(f) : true;
        });
    }
};

}  // namespace

TEST_F(frames, startedfromthesampleconfiguration) {
    EXPECT_EQ(usegdi, 1);
    EXPECT_EQ(xres, 640);
    EXPECT_EQ(yres, 480);
    EXPECT_EQ(enabledebprint, 1);
    EXPECT_EQ(tourneyrounds, 4);
    for (int s = 0; s < numstates; s++) EXPECT_GT(zbscale[s], 0.0f) << s;
    EXPECT_FLOAT_EQ(bodyscale3z, 1.0f);
    EXPECT_FLOAT_EQ(skirtscale0x, 1.0f);
}

TEST_F(frames, losingactivationpausesthetuneandregainingitresumesit) {
    changesound(10);
    ASSERT_EQ(musicstate(), music_playing);
    run(3);
    // Drops the calls made while the tune started, leaving the stop and the restart to be counted.
    music.calls.clear();
    script.away = 1;
    // Three frames last just 99,999 microseconds, so the return is reached because the clock also
    // moves on while the window is inactive.
    script.awaymicros = 500000;
    run(3);
    ASSERT_EQ(music.calls.size(), 2u);
    EXPECT_EQ(music.calls[0], "stop");
    // It plays on from where it stopped, five frames in (120 beats a
    // minute); the half second away is not counted.
    ASSERT_EQ(music.calls[1].substr(0, 5), "play ");
    int at = std::stoi(music.calls[1].substr(5));
    // 120 beats a minute is 500,000 microseconds a beat, at 768 ticks. Three frames of the first
    // run and two of the second give 166,665 microseconds, or tick 255. Counting the time away
    // would add 768, far beyond the tolerance.
    EXPECT_NEAR(at, 5 * 33333 * 768 / 500000, 2);
    EXPECT_EQ(musicstate(), music_playing);
    Music_Stop();
}

TEST_F(frames, ninetyframesatthirtyasecondtakethreeseconds) {
    uint64_t t0 = vclock.now;
    EXPECT_EQ(run(90), 90);
    EXPECT_EQ(fpswanted, 30);
    EXPECT_EQ(vclock.now - t0, 90u * 33333u);  // 1,000,000 / 30 a frame
    EXPECT_EQ(curstate, 0);
    EXPECT_EQ(stateframes, 90);

    // With 10 ms of work a frame the pace holds and the statistics see the work.
    workmicros = 10000;
    t0 = vclock.now;
    run(40);
    EXPECT_EQ(vclock.now - t0, 40u * 33333u);
    // The wait is what the work leaves of the frame: 33,333 - 10,000. microsec1 covers the whole
    // frame and microsec2 the work alone, so fps2 is 1,000,000 / 10,000 = 100 although 30 frames a
    // second are shown.
    EXPECT_EQ(waitmicrosec, 23333);
    EXPECT_EQ(microsec1, 33333);
    EXPECT_EQ(microsec2, 10000);
    EXPECT_FLOAT_EQ(fps2, 100.0f);

    // 50 ms of work: no wait, 20 frames a second.
    workmicros = 50000;
    t0 = vclock.now;
    run(40);
    EXPECT_EQ(vclock.now - t0, 40u * 50000u);
    EXPECT_EQ(waitmicrosec, 0);
    EXPECT_FLOAT_EQ(fps1, 20.0f);
}

TEST_F(frames, withoutawantedrateframesdonotwait) {
    workmicros = 1000;
    // Both have to be off: in state 0 the automatic choice picks class 3, and class 3 sets
    // fpswanted back to 30.
    compspeed = 0;
    autospeed = 0;
    fpswanted = 0;
    uint64_t t0 = vclock.now;
    run(32);
    EXPECT_EQ(vclock.now - t0, 32u * 1000u);
    EXPECT_EQ(waitmicrosec, 0);
    EXPECT_FLOAT_EQ(fps1, 1000.0f);
    autospeed = 1;
    compspeed = 3;
}

TEST_F(frames, akeypressisseenbyoneframe) {
    script.events.insert({5, {0, key_a, 1}});
    script.events.insert({8, {0, key_a, 0}});
    std::vector<int> keys;
    run(12, [&](int) {
        keys.push_back(globalkey);
        return true;
    });
    // The key is held from frame 5 to 8, yet globalkey reports it in frame 5 alone.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), key_a), 1);
    EXPECT_EQ(keys[5], key_a);
}

TEST_F(frames, amousebuttonchangeisseenbyonerun) {
    script.events.insert({3, {1, 0, 1}});
    run(8);
    ASSERT_EQ(mousechanged.size(), 8u);
    EXPECT_EQ(std::count(mousechanged.begin(), mousechanged.end(), 1), 1);
    EXPECT_EQ(mousechanged[3], 1);
    EXPECT_EQ(inputheld[code_mouse0], 1);
    // Releases the button in an extra frame, so the next test does not start with it held.
    script.events.insert({0, {1, 0, 0}});
    run(1);
}

TEST_F(frames, astatefromthefileisenteredafterthefirstframe) {
    state = 14;
    std::vector<int> states;
    run(3, [&](int) {
        states.push_back(curstate);
        return true;
    });
    // Frame 0 still runs in state 0; the change to 14 is made between frames.
    EXPECT_EQ(states, (std::vector<int>{0, 14, 14}));
}

TEST_F(frames, escindebugmodeorastateoutsidetheloopendsit) {
    script.events.insert({4, {0, key_escape, 1}});
    // The frame that sees the key is counted too: frames 0 to 4 make 5.
    EXPECT_EQ(run(-1), 5);
    EXPECT_EQ(curstate, -1);
    script.events.insert({0, {0, key_escape, 0}});

    // The first run left curstate at -1, which is outside the loop. The queued release arrives in
    // frame 0 of the second run.
    resetstates();
    EXPECT_EQ(run(-1, [](int f) {
        if (f == 2) setstate(18);
        return true;
    }), 4);
    // Set after frame 2, state 18 is met in frame 3, so four frames are counted.
    EXPECT_EQ(curstate, 18);
}

TEST_F(frames, themouseidlecounterstopsat1000) {
    script.events.insert({0, {2, 100, 50}});
    script.events.insert({3, {2, 639, 479}});
    std::vector<int> idle;
    run(1010, [&](int) {
        idle.push_back(mouseidle);
        return true;
    });
    // The window reports the move through the message pump at the frame's end.
    EXPECT_EQ(idle[3], 2);
    EXPECT_EQ(idle[4], 0);
    EXPECT_EQ(idle[5], 1);
    EXPECT_EQ(mouseidle, 1000);
    EXPECT_EQ(globalmx, 639);
    EXPECT_EQ(globalmy, 479);
    EXPECT_EQ(globalmx640, 639);
    EXPECT_EQ(globalmy480, 479);
}

namespace {
// Registered during static initialisation, before the tests run. GoogleTest takes ownership and
// deletes the object, so it must be allocated with new and not freed here.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new headless);
}  // namespace
