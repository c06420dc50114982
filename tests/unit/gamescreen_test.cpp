// The screen and button framework on small screens of its own, run through
// the game's frame loop.
#include "game/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/input.h"
#include "engine/sound.h"
#include "game/buttons.h"
#include "game/configvars.h"
#include "game/gamemain.h"
#include "game/states.h"
#include "scene/lights.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"
#include "tests/e2e/testscene.h"

namespace {

using e2e::lwskey;
using e2e::lwsobject;

e2e::game* g = nullptr;

// Screen centres of the objects: x = 320 + 3.84 X, y = 240 - 3.84 Y for an
// object at (X, Y, 0) seen from the camera at z -200 with zoom 3.2.
constexpr int centrex = 320, centrey = 240;
constexpr int leftx = 128, rightx = 512;  // X -50 and 50
constexpr int emptyx = 320, emptyy = 60;  // nothing there

int inits[3];

void screeninit(int s) {
    inits[s]++;
    static const char* const folders[] = {"t0", "t1", "t2"};
    std::string scene = std::string(folders[s]) + ".lws";
    screen_load(folders[s], scene.c_str(), 0);
}
void screenrun() {
    screen_run();
    updatecamera();
    screen_render();
}
void screenexit() {
    screen_exit();
    screen_freescene();
}

// The free camera as the camera-less screen's init left it.
struct freecamera {
    float tx, ty, tz, p, h, b;
    int detached;
} loaded;
void screenloaded() {
    screen_load("t3", "t3.lws", 0);
    loaded = {camtx, camty, camtz, cmangp, cmangy, cmangr, camdetached};
}

// Slides in from below during the intro, out above during the outro.
std::vector<lwskey> slide(float x, int introend, int last) {
    return {lwskey{0, x, -100, 0, 8}, lwskey{introend, x, 0, 0, 8}, lwskey{last, x, 100, 0, 8}};
}

struct screensenv : testing::Environment {
    void SetUp() override {
        g = new e2e::game;
        g->copydata({"config", "routine", "helperobj", "sound"});
        for (const char* o : {"butactvy.lwo", "butexit.lwo", "butbka.lwo", "moveleft.lwo"})
            for (const char* f : {"t0", "t1", "t2"}) g->write(std::string("data/") + f + "/" + o, e2e::cubeobject());
        // Home: intro to 99, outro to 150. The exit button is named in capitals.
        g->write("data/t0/t0.lws", e2e::lwstext(150, {
                                                        lwsobject{"butactvy.lwo", slide(0, 99, 150)},
                                                        lwsobject{"BUTEXIT.LWO", slide(-50, 99, 150)},
                                                        lwsobject{"butbka.lwo", slide(50, 99, 150)},
                                                    }));
        // Activities: intro to 232.
        g->write("data/t1/t1.lws", e2e::lwstext(260, {
                                                        lwsobject{"butexit.lwo", slide(-50, 232, 260)},
                                                        lwsobject{"butbka.lwo", slide(50, 232, 260)},
                                                    }));
        // Create skater: a drag button, intro to 388.
        g->write("data/t2/t2.lws", e2e::lwstext(400, {
                                                        lwsobject{"moveleft.lwo", slide(0, 388, 400)},
                                                    }));
        statetable[0] = statedef{[] { screeninit(0); }, screenrun, screenexit};
        statetable[1] = statedef{[] { screeninit(1); }, screenrun, screenexit};
        statetable[2] = statedef{[] { screeninit(2); }, screenrun, screenexit};
        // A screen whose scene has no camera.
        g->write("data/t3/butbka.lwo", e2e::cubeobject());
        std::string nocamera = e2e::lwstext(50, {lwsobject{"butbka.lwo", slide(50, 40, 50)}});
        g->write("data/t3/t3.lws", nocamera.substr(0, nocamera.find("ShowCamera")));
        statetable[4] = statedef{[] { screenloaded(); }, screenrun, screenexit};
        g->start();
    }
    void TearDown() override {
        delete g;
        g = nullptr;
    }
};
const auto* env = testing::AddGlobalTestEnvironment(new screensenv);

// A handler that records its calls.
struct call {
    int mouse;
    uint32_t time;
    int frame;
};
std::vector<call> calls;
void recorder(int mouse, tree*) { calls.push_back({mouse, gettime(), g->frame()}); }

struct screens : testing::Test {
    buttonhandler saved[numbuttons];
    void SetUp() override {
        ASSERT_NE(g, nullptr);
        if (g->ended) g->restart();
        calls.clear();
        for (int i = 0; i < numbuttons; i++) saved[i] = buttondefs[i].handler;
    }
    void TearDown() override {
        for (int i = 0; i < numbuttons; i++) buttondefs[i].handler = saved[i];
        g->release(g->frame(), 0);
        g->release(g->frame(), 1);
        g->run(1);
    }
    // Enters state s and skips its intro with a click on empty space; returns
    // with the buttons bound.
    void enter(int s) {
        setstate(s);
        ASSERT_TRUE(g->rununtil(s, 5));
        g->click(g->frame() + 2, emptyx, emptyy);
        g->run(60, [](int) { return screenphase != phase_interactive; });
        ASSERT_EQ(screenphase, phase_interactive);
        g->run(2);
    }
    // Moves the pointer and lets the move arrive.
    void pointat(int x, int y) {
        g->mouseto(g->frame(), x, y);
        g->run(2);
    }
};

TEST_F(screens, aclickduringtheintroskipsitandthebuttonsbindonthenextframe) {
    setstate(0);
    ASSERT_TRUE(g->rununtil(0, 5));
    tree* act = findtreebody("butactvy.lwo");
    EXPECT_EQ(screenphase, phase_intro);
    EXPECT_EQ(butmode, but_inactive);

    // The press lands where the button will rest: it only skips the intro.
    int f = g->frame() + 5;
    g->click(f, centrex, centrey);
    g->run(6);
    EXPECT_EQ(screenphase, phase_intro);
    EXPECT_EQ(seq_getcurframe(screenscene), introendframe[0]);
    EXPECT_FALSE(seq_isplaying(screenscene));
    EXPECT_EQ(act->buttonrow, -1);
    EXPECT_EQ(screenskip, 1);

    g->run(1);
    EXPECT_EQ(screenphase, phase_interactive);
    EXPECT_EQ(butmode, but_active);
    EXPECT_EQ(act->buttonrow, 2);
    EXPECT_EQ(screenskip, 0);
    g->run(20);
    EXPECT_EQ(curstate, 0);
    EXPECT_EQ(butmode, but_active);
}

TEST_F(screens, hoveringshowsthelabelfromthesixteenthtothe120thidleframe) {
    enter(0);
    pointat(centrex, centrey);
    std::vector<int> shown;
    uint64_t plain = 0, tipped = 0;
    g->run(140, [&](int) {
        bool label = hovertext == "Go to Activities";
        EXPECT_TRUE(label || hovertext.empty()) << hovertext;
        if (label) shown.push_back(mouseidle);
        if (mouseidle == 10) plain = g->lasthash();
        if (mouseidle == 20) tipped = g->lasthash();
        return mouseidle < 130;
    });
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 16);
    EXPECT_EQ(shown.back(), 120);
    EXPECT_EQ(shown.size(), 105u);
    EXPECT_NE(plain, tipped);  // the tool-tip is drawn

    // Off the button: no label, whatever the idle count.
    pointat(emptyx, emptyy);
    g->run(30);
    EXPECT_TRUE(hovertext.empty());
}

TEST_F(screens, aclickpopsthebuttonrunsthehandlerafterthepresstimeplaystheoutroandleaves) {
    enter(0);
    buttondefs[2].handler = recorder;
    tree* act = findtreebody("butactvy.lwo");
    int f = g->frame() + 3;
    g->click(f, centrex, centrey);
    g->run(4);
    ASSERT_EQ(butmode, but_pressedmode);
    EXPECT_EQ(butpressed, 2);
    uint32_t pressed = butpressend - 600;
    EXPECT_TRUE(hovertext.empty());

    float biggest = 0;
    g->run(40, [&](int) {
        biggest = std::max(biggest, act->scalestep.x);
        return calls.empty();
    });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mouse, 1);
    EXPECT_GT(calls[0].time - pressed, 600u);
    EXPECT_LE(calls[0].time - pressed, 634u);  // within a frame of the press time
    EXPECT_NEAR(biggest, 1.09f, 1e-5f);       // swelled for nine frames
    EXPECT_EQ(act->scalestep.x, 1.0f);        // back to its own size
    EXPECT_EQ(screenphase, phase_leaving);
    EXPECT_EQ(butmode, but_inactive);

    // The outro plays out, then the target state is entered.
    int handled = g->frame();
    std::vector<int> frames;
    g->run(80, [&](int) {
        if (curstate == 0) frames.push_back(seq_getcurframe(screenscene));
        return curstate == 0;
    });
    ASSERT_EQ(curstate, 1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), introendframe[0] + 2);
    EXPECT_EQ(frames.back(), 150);
    EXPECT_GE(g->enteredat(1) - handled, 150 - introendframe[0]);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(screens, repeatedpressesnevergrowabutton) {
    enter(0);
    buttondefs[4].handler = recorder;  // butbka.lwo stays on the screen
    tree* back = findtreebody("butbka.lwo");
    vec before = back->scalestep;
    for (int i = 0; i < 3; i++) {
        g->click(g->frame() + 2, rightx, centrey);
        g->run(40, [&](int) { return calls.size() < size_t(i + 1); });
        ASSERT_EQ(calls.size(), size_t(i + 1));
        EXPECT_EQ(back->scalestep.x, before.x);
        EXPECT_EQ(back->scalestep.y, before.y);
        EXPECT_EQ(back->scalestep.z, before.z);
        EXPECT_EQ(butmode, but_active);
    }
    EXPECT_EQ(curstate, 0);
}

TEST_F(screens, therightbuttonpassestwobothbuttonspassoneandasecondpressiswaitedout) {
    enter(0);
    buttondefs[2].handler = recorder;
    buttondefs[4].handler = recorder;
    buttondefs[2].flags = 0;  // stay, so that both presses can be seen
    g->click(g->frame() + 2, rightx, centrey, 1);
    g->run(40, [](int) { return calls.empty(); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mouse, 2);

    int f = g->frame() + 2;
    g->mouseto(f - 1, rightx, centrey);
    g->press(f, 0);
    g->press(f, 1);
    g->release(f + 1, 0);
    g->release(f + 1, 1);
    // A press on another button while the first press time runs is ignored.
    g->click(f + 5, centrex, centrey);
    g->run(60);
    buttondefs[2].flags = BUT_LEAVE;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].mouse, 1);
    EXPECT_EQ(curstate, 0);
}

TEST_F(screens, adraghandlerrunseveryframewhileheldevenofftheobject) {
    enter(2);
    buttondefs[29].handler = recorder;  // moveleft.lwo, a drag row
    int f = g->frame() + 2;
    g->mouseto(f - 1, centrex, centrey);
    g->press(f, 0);
    g->mouseto(f + 2, emptyx, emptyy);
    g->release(f + 6, 0);
    g->run(12);
    ASSERT_EQ(calls.size(), 6u);
    for (const call& c : calls) EXPECT_EQ(c.mouse, 1);
    EXPECT_EQ(calls.front().frame, f);
    EXPECT_EQ(calls.back().frame, f + 5);
    EXPECT_EQ(butdragged, nullptr);
    EXPECT_EQ(butmode, but_active);
}

TEST_F(screens, ahandlerthatrequestsastateovertakestheoutro) {
    enter(0);
    buttondefs[2].handler = [](int, tree*) { setstate(2); };
    g->click(g->frame() + 2, centrex, centrey);
    g->run(40, [](int) { return curstate == 0; });
    EXPECT_EQ(curstate, 2);
    EXPECT_EQ(screenphase, phase_intro);
}

// Every screen starts the free camera at the origin, also one whose scene
// has no camera (which then uses the free camera alone).
TEST_F(screens, ascenewithoutacamerastartsthefreecameraattheorigin) {
    enter(0);
    camtx = 10, camty = 20, camtz = -30;
    cmangp = 5, cmangy = 45, cmangr = 2;
    setstate(4);
    ASSERT_TRUE(g->rununtil(4, 5));
    EXPECT_EQ(loaded.detached, 1);
    for (float v : {loaded.tx, loaded.ty, loaded.tz, loaded.p, loaded.h, loaded.b}) EXPECT_EQ(v, 0.0f);
    setstate(0);
    ASSERT_TRUE(g->rununtil(0, 5));
}

TEST_F(screens, leavingfreesthescene) {
    enter(1);
    EXPECT_GT(nlwscams, 0);
    g->click(g->frame() + 2, rightx, centrey);  // Back To Main Menu, with the outro
    ASSERT_TRUE(g->rununtil(0, 120));
    EXPECT_EQ(nlwscams, 1);  // the new screen's camera only
    EXPECT_EQ(curlwscam, 0);
    EXPECT_NE(sceneroot, nullptr);
}

TEST_F(screens, exitgameelsewherereturnstotheactivities) {
    enter(1);
    int before = inits[1];
    g->click(g->frame() + 2, leftx, centrey);
    g->run(40, [&](int) { return inits[1] == before; });
    EXPECT_EQ(inits[1], before + 1);
    EXPECT_EQ(curstate, 1);
    EXPECT_FALSE(g->ended);
}

TEST_F(screens, exitgameonthehomescreenendsthegame) {
    enter(0);
    g->click(g->frame() + 2, leftx, centrey);
    g->run(40);
    EXPECT_TRUE(g->ended);
    EXPECT_EQ(curstate, -1);
    EXPECT_EQ(drawcursor, 1);  // the home screen's exit freed the scene
    EXPECT_EQ(sceneroot, nullptr);
}

TEST_F(screens, awaitforasoundonadevicethathangsendsafteritslength) {
    Sound_Play(3);
    int ch = 0;
    while (ch < numsoundchannels && Sound_IsPlaying(ch) != 1) ch++;
    ASSERT_LT(ch, numsoundchannels);
    plat::pcmformat f;
    uint32_t bytes = 0;
    ASSERT_TRUE(plat::audio().describe(soundchannelvoice(ch), f, bytes));
    uint64_t length = uint64_t(bytes / f.blockalign) * 1000000u / uint64_t(f.rate);
    g->audio.stalled = true;
    uint64_t t0 = plat::micros();
    Sound_WaitDone();
    uint64_t waited = plat::micros() - t0;
    g->audio.stalled = false;
    EXPECT_GE(waited, length);
    EXPECT_LT(waited, length + 300000);

    Sound_StopChannel(ch);
    Sound_Reap();
    t0 = plat::micros();
    Sound_WaitDone();
    EXPECT_EQ(plat::micros() - t0, 0u);
}

}  // namespace
