// The competition on the sample data: from the activities to the regionals
// screen, Compete, and a scripted skate on the tournament rink: an axel, a
// lutz and a flip with spins between them, the needle turned with the
// mouse and stopped with the space bar to hit, nearly miss and fall; the
// endings skated, the judges' marks and the state that follows. Then the
// other rinks: practice on the training rink (its end leads back to the
// program editor), the pause, the sweet spot against the hits, Return, Esc,
// the mall's fountains, and a program that starts over. Pictures go to
// <build>/e2e-shots/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "engine/input.h"
#include "engine/mathlib.h"
#include "game/configvars.h"
#include "game/debugvars.h"
#include "game/face.h"
#include "game/gamemain.h"
#include "game/kissncry.h"
#include "game/menus.h"
#include "game/meter.h"
#include "game/moves.h"
#include "game/particle.h"
#include "game/program.h"
#include "game/rink.h"
#include "game/screen.h"
#include "game/standings.h"
#include "game/states.h"
#include "scene/body.h"
#include "scene/picture.h"
#include "scene/scenedraw.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"

namespace {

int movenamed(const char* scene) {
    int m = e2e::movenamed(scene);
    EXPECT_GE(m, 0) << "no move " << scene;
    return m < 0 ? 0 : m;
}

void setprogram(const std::vector<const char*>& moves) {
    program = seqprogram{};
    for (const char* m : moves) program.entries[program.count++].sequence = movenamed(m);
}

constexpr int skatestate = 9, kissandcry = 10, editor = 3;
enum aim { tohit, tomiss, tofall };

struct competition : testing::Test {
    e2e::game g;

    void SetUp() override {
        g.copyalldata();
        g.start();
    }
    void waitfor(int s, int limit = 400) { ASSERT_TRUE(g.rununtilinteractive(s, limit)) << "state " << s; }
    bool clickon(const char* object) { return g.clickon(object); }
    void shot(const char* name) { EXPECT_TRUE(g.savepng((e2e::shotsfolder() / name).string())) << name; }
    // Straight onto the ice of a rink.
    void skateon(int rink) {
        rinknum = rink;
        state = skatestate;
        ASSERT_TRUE(g.rununtil(skatestate, 5));
    }
    // Home; a competition skate that placed nowhere ends the tournament at
    // the activities instead.
    void leave() {
        int want = curstate == kissandcry && youplaced == 0 && compete == 1 ? 1 : 0;
        state = 0;
        ASSERT_TRUE(g.rununtil(want, 5));
    }
};

TEST_F(competition, roundscreenandascriptedskate) {
    // ---- to the regionals and their Compete button
    waitfor(0, 200);
    ASSERT_TRUE(clickon("butactvy.lwo"));
    waitfor(1);
    roundnum = 0;
    ASSERT_TRUE(clickon("buttourn.lwo"));
    waitfor(5);
    EXPECT_GT(g.enteredat(5), 0);
    EXPECT_FLOAT_EQ(screenscene->pos.y, -14.5f);
    EXPECT_EQ(menumovie.running, 1);
    for (const char* plate : {"butnambr.lwo", "butnambr2.lwo", "butnambr3.lwo", "butscrbr.lwo", "butscrbr2.lwo",
                              "butscrbr3.lwo"})
        EXPECT_NE(findtreebody_r(sceneroot, plate), nullptr) << plate;
    for (const standing& s : standings) EXPECT_STRNE(s.name, "");  // three rivals on the scoreboard
    shot("regionals.png");

    setprogram({"axel.lws", "land.lws", "scratch.lws", "lutz.lws", "land.lws", "camel.lws", "flip.lws", "land.lws",
                "sitspin.lws"});
    const int axel = movenamed("axel.lws"), lutz = movenamed("lutz.lws"), flip = movenamed("flip.lws");
    const int land = movenamed("land.lws"), stumble = movenamed("stumble.lws"), fall = movenamed("fall.lws");
    ASSERT_TRUE(clickon("butcomp.lwo"));
    ASSERT_TRUE(g.rununtil(skatestate, 60));
    EXPECT_EQ(compete, 1);
    EXPECT_EQ(rinknum, rinktournament);
    EXPECT_STREQ(dirstack_current(), "trink");

    // The rink scaled to the ice, the meter on its camera, the particle template.
    EXPECT_FLOAT_EQ(screenscene->scale.x, 20.0f);
    EXPECT_FLOAT_EQ(screenscene->scale.y, 10.0f);
    EXPECT_FLOAT_EQ(screenscene->scale.z, 20.0f);
    ASSERT_NE(meter.camera, nullptr);
    EXPECT_EQ(camnode, meter.camera);
    EXPECT_FLOAT_EQ(meter.camera->zoom, 5.0f);
    EXPECT_EQ(meter.needle->parent->parent, meter.camera);
    EXPECT_FLOAT_EQ(meter.needle->parent->scale.x, 0.64f);
    ASSERT_NE(particles.templ, nullptr);
    EXPECT_EQ(particles.templ->visible, 0);
    EXPECT_FLOAT_EQ(particles.templ->scale.x, 0.2f);
    EXPECT_EQ(movebasescene->parent, sceneroot);
    tree* loco = meter.loconull;
    EXPECT_FLOAT_EQ(loco->scalestep.x, skaterscale);
    EXPECT_EQ(fatigue, 0);  // no face

    // ---- the skate: the mouse turns each needle, the space bar stops it
    const aim aims[3] = {tohit, tomiss, tofall};
    const int difficulty[3] = {movetable[axel].difficulty, movetable[lutz].difficulty, movetable[flip].difficulty};
    int jumpno = -1, lastneedle = needle_idle;
    bool stopped = false, seeded = false, meteronshow = false;
    float stoppos[3] = {};
    float seconds = 0;
    std::vector<int> played;
    const seqentry* lasthead = nullptr;
    int sprayframes = 0;
    g.mouseto(g.frame(), 320, 300);
    g.run(1200, [&](int f) {
        if (curstate != skatestate) return false;
        const seqentry* head = meter.skater->seq.seqlist;
        if (head != lasthead) played.push_back(head->sequence);
        lasthead = head;
        if (needlestate == needle_falling && lastneedle != needle_falling) {
            jumpno++;
            stopped = false;
            g.press(f + 1);
            g.release(f + 2);
        }
        if (needlestate == needle_rising && !stopped && jumpno >= 0 && jumpno < 3 && meterpos > -6.0f) {
            int margin = needlepercent(meterpos) - difficulty[jumpno];
            bool now = aims[jumpno] == tohit ? margin >= 0
                       : aims[jumpno] == tomiss ? margin < 0 && margin >= -15 && meterpos > needlerest
                                                : margin < -15 && meterpos > needlerest;
            if (now) {
                g.key(f + 1, key_space);
                stoppos[jumpno] = meterpos;
                stopped = true;
            }
        }
        if (jumpno == 0 && needlestate == needle_rising && !meteronshow) {
            shot("compete_meter.png");
            meteronshow = true;
        }
        for (int i = 0; i < sceneroot->nchildren; i++)
            if (sceneroot->children[i]->motion == particle_sprayupdate) {
                sprayframes++;
                break;
            }
        if (played.size() == 6 && meter.skater->seq.curframe == 40) shot("compete_rink.png");
        lastneedle = needlestate;
        if (statepending && !seeded) {
            // The skate is over: the judges mark it at the next frame.
            seconds = skatedseconds();
            randseed(4242);
            seeded = true;
        }
        return true;
    });
    ASSERT_EQ(jumpno, 2);
    ASSERT_TRUE(seeded);
    EXPECT_GT(sprayframes, 300);

    // The endings skated: a landing, a stumble, a fall.
    EXPECT_EQ(played, (std::vector<int>{axel, land, movenamed("scratch.lws"), lutz, stumble, movenamed("camel.lws"),
                                        flip, fall, movenamed("sitspin.lws")}));
    ASSERT_EQ(nummovelog, 3);
    const int moves[3] = {axel, lutz, flip};
    for (int j = 0; j < 3; j++) {
        EXPECT_EQ(movelog[j].move, moves[j]) << j;
        EXPECT_EQ(movelog[j].percent, needlepercent(stoppos[j])) << j;
        EXPECT_EQ(movelog[j].difficulty, difficulty[j]) << j;
    }
    EXPECT_GE(movelog[0].percent, difficulty[0]);
    EXPECT_LT(movelog[2].percent, difficulty[2] - 15);

    // The program ended on the tournament rink: kiss-and-cry, with the
    // judges' marks of one hit, one near miss and one fall.
    EXPECT_EQ(curstate, kissandcry);
    int frames = 0;
    for (int i = 0; i < program.count; i++) frames += program.entries[i].length;
    EXPECT_NEAR(seconds, frames / 30.0f, 0.1f);
    float want[numjudges];
    randseed(4242);
    scorejudges(seconds, 1, 1, 7, 3, want);  // varieties 4, 5 and 7 of 10
    for (int i = 0; i < numjudges; i++) {
        EXPECT_FLOAT_EQ(judges[i], want[i]) << "judge " << i;
        EXPECT_GE(judges[i], 4.0f);
        EXPECT_LE(judges[i], 6.0f);
    }
    EXPECT_EQ(hits + nearmisses + falls, 0);
    EXPECT_EQ(movebasescene->parent, nullptr);
    EXPECT_FLOAT_EQ(loco->scalestep.x, 1.0f);  // the skater keeps her size for the next skate
    EXPECT_EQ(meter.camera, nullptr);
    leave();

    // ---- Skate In Competition leaves for the round in progress
    const char* const roundshots[] = {"sectionals.png", "nationals.png", "worlds.png"};
    for (int r = 1; r <= 3; r++) {
        SCOPED_TRACE(r);
        state = 1;
        waitfor(1);
        roundnum = r;
        ASSERT_TRUE(clickon("buttourn.lwo"));
        waitfor(5 + r);
        EXPECT_FLOAT_EQ(screenscene->pos.y, -14.5f);
        EXPECT_NE(findtreebody_r(sceneroot, "butcomp.lwo"), nullptr);
        shot(roundshots[r - 1]);
    }
    leave();

    // ---- practice on the training rink, with a face: fatigue starts at 10
    allocrgb(&facepicture, 8, 8);
    setprogram({"scratch.lws"});
    skateon(rinktraining);
    EXPECT_EQ(fatigue, 7);  // less 3 for the spin's sound in the first frame
    freergb(&facepicture);
    g.run(20);
    // The sweet spot covers exactly the stops that hit a move of each difficulty.
    tree* spot = meter.sweetspot;
    const body& b = bodies[spot->bodyid];
    for (int d : {0, 50, 78, 100}) {
        placesweetspot(d);
        g.run(1);
        float lo = spot->pos.x + spot->scale.x * b.boxmin.x, hi = spot->pos.x + spot->scale.x * b.boxmax.x;
        EXPECT_NEAR(lo, -2.6f - 0.072f * (100 - d), 0.01f) << d;
        EXPECT_NEAR(hi, -2.6f + 0.072f * (100 - d), 0.01f) << d;
    }
    EXPECT_FLOAT_EQ(meter.needle->pos.x, meterpos);
    // Pause stops her and dims the frame; a second click goes on.
    int frame = meter.skater->seq.curframe;
    uint64_t before = g.lasthash();
    ASSERT_TRUE(clickon("logo.lwo"));
    EXPECT_EQ(paused, 1);
    int held = meter.skater->seq.curframe;
    g.run(10);
    EXPECT_EQ(meter.skater->seq.curframe, held);
    EXPECT_NE(g.lasthash(), before);
    shot("compete_paused.png");
    ASSERT_TRUE(clickon("logo.lwo"));
    EXPECT_EQ(paused, 0);
    g.run(5);
    EXPECT_GT(meter.skater->seq.curframe, frame);
    // The program's end leads back to the program editor.
    ASSERT_TRUE(g.rununtil(editor, 300));
    EXPECT_EQ(g.states[g.states.size() - 2], skatestate);
    leave();

    // ---- Return on the stadium rink, Esc on the mall's
    setprogram({"scratch.lws", "camel.lws"});
    skateon(rinkstadium);
    waitfor(skatestate, 10);
    ASSERT_TRUE(clickon("butbka.lwo"));
    ASSERT_TRUE(g.rununtil(kissandcry, 40));
    leave();
    skateon(rinkmall);
    g.run(40);
    int water = 0;
    for (int i = 0; i < sceneroot->nchildren; i++) water += sceneroot->children[i]->motion == particle_fountainupdate;
    EXPECT_GT(water, 40);  // two drops a frame
    EXPECT_NE(particles.fountain[0], nullptr);
    EXPECT_NE(particles.fountain[1], nullptr);
    shot("compete_mall.png");
    enabledebprint = 0;  // else Esc ends the game
    g.key(g.frame() + 1, key_escape);
    ASSERT_TRUE(g.rununtil(kissandcry, 5));
    leave();

    // ---- with performanceend 0 the program starts over
    performanceend = 0;
    setprogram({"bow.lws"});
    skateon(rinkbeach);
    const seqentry* first = meter.first;
    bool over = false;
    g.run(120, [&](int) {
        over = over || meter.skater->seq.curframe > 60;
        return !(over && meter.skater->seq.curframe < 10);
    });
    EXPECT_TRUE(over);
    EXPECT_LT(meter.skater->seq.curframe, 10);
    EXPECT_EQ(meter.skater->seq.seqlist, first);
    EXPECT_EQ(meter.skater->seq.playing, 1);
    EXPECT_EQ(curstate, skatestate);
    shot("compete_beach.png");
    performanceend = 1;
    leave();
    EXPECT_TRUE(g.boxes.shown.empty());
}

}  // namespace
