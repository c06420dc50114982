// The competition skate's rules on their own: the needle's percentage and
// path, hits, near misses and falls with the endings they choose, fatigue,
// the judges' marks and the particles.
#include "game/meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/mathlib.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "game/gamemain.h"
#include "game/moves.h"
#include "game/particle.h"
#include "game/program.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "scene/sequence.h"
#include "scene/tree.h"
#include "tests/unit/soundtest.h"

namespace {

// A jump in two parts with its three endings, and a spin.
constexpr int jump = 0, land = 1, stumble = 2, fallen = 3, spin = 4;
constexpr const char* movelist =
    "jump.lws 0 0 72 part 1 of 2 alt 3 land.lws stumble.lws fall.lws diff 50 variety 4 "
    "land.lws -1 -1 100 part 2 of 2 variety 4 "
    "stumble.lws -1 -1 101 part 2 of 2 variety 4 "
    "fall.lws -1 -1 103 part 2 of 2 variety 4 "
    "spin.lws 1 0 71 diff 60 variety 7";

void loadmoves() {
    std::istringstream in(movelist);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char*> items;
    for (auto& w : words) items.push_back(w.data());
    readmovelist(items.data(), static_cast<int>(items.size()));
    resolvefollowups();
}

struct metertest : testing::Test {
    plat::transcript_msgbox boxes;
    plat::virtual_clock clock;
    tree* skater = nullptr;

    void SetUp() override {
        plat::set_msgbox(&boxes);
        plat::set_clock(&clock);
        setfatalthrows(true);
        loadmoves();
        setprogram({jump, land, spin});
        skater = newtree(0, -1);
        skater->seq.seqlist = program.entries;
        meter = meternodes{};
        meter.skater = skater;
        meter.first = program.entries;
        needlestate = needle_idle;
        needlevel = 0.0f;
        meterpos = needlerest;
        currententry = nullptr;
        laststop = 0;
        fatigue = 0;
        hits = nearmisses = falls = 0;
        nummovelog = 0;
        timescale = 1.0f;
        crowddiff = 80;
    }
    void TearDown() override {
        meter = meternodes{};
        freetree(skater);
        freemovetable();
        program = seqprogram{};
        numvarieties = 0;
        lowscore = 4.0f;
        setfatalthrows(false);
        plat::set_clock(nullptr);
        plat::set_msgbox(nullptr);
    }
    static void setprogram(const std::vector<int>& moves) {
        program = seqprogram{};
        for (int m : moves) program.entries[program.count++].sequence = m;
    }
    // Frames of the needle with no cue, clicking on the given frames; the
    // positions after each frame.
    static std::vector<float> frames(int n, const std::vector<int>& clicks = {}) {
        std::vector<float> path;
        for (int f = 0; f < n; f++) {
            bool click = false;
            for (int c : clicks) click = click || c == f;
            needle_frame(0, 0, click ? 1 : 0);
            needle_move();
            path.push_back(meterpos);
        }
        return path;
    }
    // The needle rising at pos, stopped there by a click.
    static void stopat(float pos, int difficulty) {
        needlestate = needle_rising;
        currentdiff = difficulty;
        meterpos = pos;
        needle_frame(0, 0, 1);
    }
};

TEST_F(metertest, percentageatthesteps) {
    // Every whole step of 0.072 from the rest, on both sides, whether the
    // position was worked out in double or rounded to float.
    for (int k = 0; k <= 110; k++) {
        int want = std::max(100 - k, 0);
        for (int sign : {1, -1}) {
            double pos = -2.6 + sign * 0.072 * k;
            EXPECT_EQ(needlepercent(pos), want) << "double, step " << sign * k;
            EXPECT_EQ(needlepercent(static_cast<float>(pos)), want) << "float, step " << sign * k;
            EXPECT_EQ(needlepercent(pos + sign * 0.036), want) << "between steps " << sign * k;
        }
    }
    EXPECT_EQ(needlepercent(needlerest), 100);
    EXPECT_EQ(needlepercent(1.0f), 50);
    EXPECT_EQ(needlepercent(needlehigh), 0);
    EXPECT_EQ(needlepercent(-9.9f), 0);
    EXPECT_EQ(needlepercent(1.0e30), 0);
}

TEST_F(metertest, needlepathbyfatigue) {
    struct row {
        int fatigue;
        float fall, rise;
    };
    for (row r : {row{0, 0.35f, 0.45f}, row{100, 0.7f, 0.9f}, row{-50, 0.175f, 0.225f}}) {
        SCOPED_TRACE(r.fatigue);
        fatigue = r.fatigue;
        needlestate = needle_idle;
        needle_frame(0, 65, 0);  // a move of difficulty 65 leaves fatigue as it is
        ASSERT_EQ(fatigue, r.fatigue);
        ASSERT_EQ(needlestate, needle_falling);
        ASSERT_FLOAT_EQ(meterpos, needlerest);
        std::vector<float> path = frames(400);
        // Falling until it is below -10, then rising until it stops itself above 4.6.
        size_t k = 0;
        for (; k < path.size() && path[k] >= needlelow; k++)
            ASSERT_NEAR(path[k], needlerest - r.fall * (k + 1), 1e-3) << k;
        ASSERT_LT(k, path.size());
        float low = path[k];
        EXPECT_LT(low, needlelow);
        EXPECT_GT(low, needlelow - r.fall - 1e-4f);
        size_t up = k + 1;
        for (; up < path.size() && path[up] != needlerest; up++)
            ASSERT_NEAR(path[up], low + r.rise * (up - k), 1e-3) << up;
        // The stop above 4.6 puts the needle back to rest and counts a fall.
        ASSERT_LT(up, path.size());
        EXPECT_GT(path[up - 1], needlehigh);
        EXPECT_EQ(needlestate, needle_idle);
        EXPECT_EQ(meterscore, 0);
        EXPECT_GT(finish, needlehigh);
        // At rest it stays.
        EXPECT_FLOAT_EQ(path.back(), needlerest);
    }
    EXPECT_EQ(falls, 3);
}

TEST_F(metertest, theneedlekeepsrealtimeatlowerframerates) {
    timescale = 1.5f;  // 20 frames a second
    needle_start(65);
    std::vector<float> path = frames(2);
    EXPECT_NEAR(path[0], needlerest - 0.525f, 1e-5);
    EXPECT_NEAR(path[1], needlerest - 1.05f, 1e-5);
    timescale = 0.0f;  // paused
    EXPECT_FLOAT_EQ(frames(3).back(), path[1]);
}

TEST_F(metertest, clicksturnandstoptheneedle) {
    needle_start(65);
    frames(3);
    // A click while falling turns it round at once.
    std::vector<float> path = frames(2, {0});
    EXPECT_EQ(needlestate, needle_rising);
    EXPECT_GT(path[1], path[0]);
    // While rising, clicks at or below -6 do nothing; above, they stop it.
    meterpos = needlefloor;
    needle_frame(0, 0, 1);
    EXPECT_EQ(needlestate, needle_rising);
    meterpos = std::nextafter(needlefloor, 0.0f);
    needle_frame(0, 0, 1);
    EXPECT_EQ(needlestate, needle_idle);
    EXPECT_EQ(needlevel, 0.0f);
    // At rest a click starts nothing.
    needle_frame(0, 0, 1);
    EXPECT_EQ(needlestate, needle_idle);
}

TEST_F(metertest, cuesplacethesweetspotandstarttheneedle) {
    tree* spot = newtree(0, -1);
    meter.sweetspot = spot;
    needle_frame(50, 0, 0);  // frame 6 or 7 of a jump
    EXPECT_FLOAT_EQ(spot->vel.x, 0.25f - 50 * 0.465f);
    EXPECT_FLOAT_EQ(spot->scalestep.x, 2.5f - 50 * 0.025f);
    EXPECT_EQ(needlestate, needle_idle);
    EXPECT_EQ(currentdiff, 50);
    needle_frame(0, 0, 0);
    EXPECT_EQ(currentdiff, 0);
    needle_frame(0, 72, 0);  // frame 14 or 15
    EXPECT_EQ(needlestate, needle_falling);
    EXPECT_EQ(currentdiff, 72);
    EXPECT_EQ(currententry, program.entries);
    meter.sweetspot = nullptr;
    freetree(spot);
}

TEST_F(metertest, stopscountandchoosetheending) {
    // Difficulty 50: 50 is a hit, 35 a near miss, 34 a fall.
    struct row {
        int percent;
        int ending;
        int hits, nearmisses, falls;
    };
    const row rows[] = {{100, land, 1, 0, 0}, {50, land, 1, 0, 0}, {49, stumble, 0, 1, 0},
                        {35, stumble, 0, 1, 0}, {34, fallen, 0, 0, 1}, {0, fallen, 0, 0, 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.percent);
        hits = nearmisses = falls = 0;
        nummovelog = 0;
        needlestate = needle_idle;
        needle_start(50);
        // Until a stop, the jump ends in a fall.
        EXPECT_EQ(program.entries[1].sequence, fallen);
        frames(2);
        float pos = -2.6f + 0.072f * (100 - r.percent) + 0.01f;
        stopat(pos, 50);
        EXPECT_EQ(meterscore, r.percent);
        EXPECT_EQ(laststop, r.percent);
        EXPECT_FLOAT_EQ(finish, pos);
        EXPECT_EQ(program.entries[1].sequence, r.ending);
        EXPECT_EQ(hits, r.hits);
        EXPECT_EQ(nearmisses, r.nearmisses);
        EXPECT_EQ(falls, r.falls);
        ASSERT_EQ(nummovelog, 1);
        EXPECT_EQ(movelog[0].percent, r.percent);
        EXPECT_EQ(movelog[0].move, jump);
        EXPECT_EQ(movelog[0].difficulty, 50);
        EXPECT_EQ(movelog[0].variety, 4);
        program.entries[1].sequence = land;
    }
    // The next start clears the stop that was pending.
    needle_start(50);
    EXPECT_EQ(laststop, 0);
}

TEST_F(metertest, thelogholdsthreehundredstops) {
    nummovelog = maxmovelog;
    stopat(needlerest, 50);
    EXPECT_EQ(nummovelog, maxmovelog);
    EXPECT_EQ(hits, 1);  // still counted
}

TEST_F(metertest, fatigue) {
    // Each start adds the move's difficulty less 65, up to 100.
    fatigue = 90;
    needle_start(80);
    EXPECT_EQ(fatigue, 100);
    // Easy moves rest the skater, but never so far that the needle stops.
    for (int i = 0; i < 20; i++) {
        needlestate = needle_idle;
        needle_start(1);
        ASSERT_GE(fatigue, fatiguefloor);
        ASSERT_LT(needlevel, 0.0f);
    }
    EXPECT_EQ(fatigue, fatiguefloor);
    // A hit on a move as hard as the crowd likes lowers it by 3, also below 0.
    fatigue = 1;
    stopat(needlerest, 80);
    EXPECT_EQ(fatigue, -2);
    stopat(needlerest, 79);
    EXPECT_EQ(fatigue, -2);
    fatigue = fatiguefloor;
    stopat(needlerest, 90);
    EXPECT_EQ(fatigue, fatiguefloor);
}

TEST_F(metertest, idlevarieties) {
    setprogram({jump, land, spin, spin});  // varieties 4 and 7
    struct row {
        int numvarieties, idle;
    };
    for (row r : {row{10, 8}, row{0, 0}, row{5, 4}, row{7, 5}, row{200, maxvarieties - 2}, row{-3, 0}}) {
        numvarieties = r.numvarieties;
        EXPECT_EQ(idlevarieties(), r.idle) << r.numvarieties;
    }
}

TEST_F(metertest, secondsskated) {
    program.entries[2].startframe = 300;
    skater->seq.seqlist = program.entries + 2;
    skater->seq.curframe = 45;
    EXPECT_FLOAT_EQ(skatedseconds(), 11.5f);
    meter.skater = nullptr;
    EXPECT_EQ(skatedseconds(), 0.0f);
}

TEST_F(metertest, judgesofhandworkedskates) {
    float marks[numjudges];
    // Ten seconds with one hit: 5.6 - 0.5 - 0.5 - 0.8 + 0.1 = 3.9, give or
    // take the jitter of 0.05, is held up at 4.0.
    randseed(7);
    scorejudges(10.0f, 0, 0, 0, 1, marks);
    for (float m : marks) EXPECT_FLOAT_EQ(m, 4.0f);

    // Ninety seconds, four hits, every variety: 5.6 + 0.4 = 6.0, exactly the
    // top, so no jitter is drawn: one draw a judge.
    randseed(99);
    scorejudges(95.0f, 0, 0, 0, 4, marks);
    for (float m : marks) EXPECT_FLOAT_EQ(m, 6.0f);
    float next = randfloat();
    randseed(99);
    for (int i = 0; i < numjudges; i++) randfloat();
    EXPECT_EQ(next, randfloat());

    // A minute with a near miss, a fall, two idle varieties and four jumps
    // scored: 5.6 - 0.3 - (r + 0.07) - (r + 0.2) - 0.3 + 0.4 = 5.13 - 2r, then
    // the jitter, truncated to tenths. With the draws of seed 12345 the
    // judges come to 5.092, 4.990, 5.116, 4.929, 4.974, 5.034, 5.022, 5.065.
    randseed(12345);
    scorejudges(60.0f, 1, 1, 2, 4, marks);
    const float want[numjudges] = {5.0f, 4.9f, 5.1f, 4.9f, 4.9f, 5.0f, 5.0f, 5.0f};
    for (int i = 0; i < numjudges; i++) EXPECT_FLOAT_EQ(marks[i], want[i]) << "judge " << i;

    // Many falls pull every judge down to 4.0 and no lower.
    scorejudges(120.0f, 0, 20, 0, 4, marks);
    for (float m : marks) EXPECT_FLOAT_EQ(m, 4.0f);
}

TEST_F(metertest, judgingtheskate) {
    // Without a stop every judge gives lowscore.
    lowscore = 3.5f;
    hits = 2;
    meter_judge();
    for (float j : judges) EXPECT_FLOAT_EQ(j, 3.5f);
    EXPECT_EQ(hits, 0);

    // With stops: the tallies (at most four scored), the seconds and the idle
    // varieties of the program.
    numvarieties = 10;
    nummovelog = 5;
    hits = 3, nearmisses = 1, falls = 1;
    program.entries[2].startframe = 1800;
    skater->seq.seqlist = program.entries + 2;
    skater->seq.curframe = 0;
    randseed(5);
    meter_judge();
    float want[numjudges];
    randseed(5);
    scorejudges(60.0f, 1, 1, 8, 4, want);
    for (int i = 0; i < numjudges; i++) EXPECT_FLOAT_EQ(judges[i], want[i]) << i;
    EXPECT_EQ(hits + nearmisses + falls, 0);
}

// ---- sounds

// A bank in which sound k lasts (k + 1) x soundframes frames, so that the
// length of what a channel plays tells which sound it is.
constexpr int soundframes = 4, banksize = 150;
constexpr int cheertable[7] = {15, 37, 38, 39, 40, 41, 42};

struct metersound : soundtest::fixture {
    tree* skater = nullptr;

    void SetUp() override {
        soundtest::fixture::SetUp();
        std::vector<soundtest::record> bank;
        for (int k = 0; k < banksize; k++)
            bank.push_back(soundtest::record{"s" + std::to_string(k), 1, 22050, 16, 2,
                                             soundtest::constant((k + 1) * soundframes, 100)});
        dir.write("data/sound/sound.tag", soundtest::bankbytes(bank));
        ASSERT_EQ(Sound_Init(), 1);
        ASSERT_EQ(Sound_LoadTag("sound/sound.tag"), 1);
        loadmoves();
        program = seqprogram{};
        for (int m : {jump, land, spin}) program.entries[program.count++].sequence = m;
        skater = newtree(0, -1);
        meter = meternodes{};
        meter.skater = skater;
        meter.first = program.entries;
        needlestate = needle_idle;
        meterpos = needlerest;
        laststop = 0;
        fatigue = 0;
        crowddiff = 80;
        hits = nearmisses = falls = 0;
        nummovelog = 0;
    }
    void TearDown() override {
        meter = meternodes{};
        currententry = nullptr;
        freetree(skater);
        freemovetable();
        program = seqprogram{};
        crowddiff = 80;
        soundtest::fixture::TearDown();
    }
    // The sounds on the channels in channel order; then they are let end
    // and their channels freed.
    std::vector<int> heard() {
        std::vector<int> ids;
        for (int ch = 0; ch < numsoundchannels; ch++) {
            plat::pcmformat f;
            uint32_t bytes = 0;
            if (soundchannelvoice(ch) && plat::audio().describe(soundchannelvoice(ch), f, bytes))
                ids.push_back(static_cast<int>(bytes / 2 / soundframes) - 1);
        }
        clock.advance(200000);
        out.sync();
        Sound_Reap();
        return ids;
    }
};

TEST_F(metersound, stopsandthenextstart) {
    // Applause for a hit on a move the crowd finds hard, a groan below 20
    // percent, and a sigh held over to the next jump after 20..49 percent.
    struct row {
        int percent, difficulty, crowd;
        bool applause;
        std::vector<int> atstop, atstart;
    };
    const row rows[] = {
        {100, 80, 80, true, {}, {}},        {100, 79, 80, false, {}, {}},      {80, 80, 80, true, {}, {}},
        {79, 80, 80, false, {}, {}},        {50, 50, 80, false, {}, {}},       {49, 50, 80, false, {}, {149}},
        {30, 50, 80, false, {}, {149}},     {20, 50, 80, false, {}, {149}},    {19, 50, 80, false, {148}, {}},
        {0, 100, 80, false, {148}, {}},     {15, 10, 5, true, {148}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.percent);
        crowddiff = r.crowd;
        randseed(static_cast<uint32_t>(r.percent + 1));
        int clap = randint(2) == 0 ? 98 : 99;
        randseed(static_cast<uint32_t>(r.percent + 1));
        needlestate = needle_rising;
        currentdiff = r.difficulty;
        meterpos = needlerest + 0.072f * static_cast<float>(100 - r.percent) + 0.01f;
        needle_frame(0, 0, 1);
        ASSERT_EQ(meterscore, r.percent);
        std::vector<int> want = r.atstop;
        if (r.applause) want.insert(want.begin(), clap);
        EXPECT_EQ(heard(), want);
        needle_start(50);
        EXPECT_EQ(heard(), r.atstart);
        needlestate = needle_idle;
    }
}

TEST_F(metersound, anewentryplaysitsskatesound) {
    struct row {
        int sound, fatiguebefore;
        bool cheer;
        int fatigueafter;
    };
    for (row r : {row{71, 5, false, 2}, row{71, 1, false, 0}, row{-1, 5, false, 5}, row{45, 0, true, 10},
                  row{45, 6, true, 13}}) {
        SCOPED_TRACE(r.sound);
        movetable[spin].skatesound = r.sound;
        skater->seq.seqlist = nullptr;  // no entry: the next one is new
        meter_entrychange();
        heard();
        skater->seq.seqlist = program.entries + 2;
        fatigue = r.fatiguebefore;
        randseed(3);
        int cheer = cheertable[randint(7)];
        randseed(3);
        meter_entrychange();
        EXPECT_EQ(currentanim, 2);
        std::vector<int> want;
        if (r.sound >= 0) want.push_back(r.sound);
        if (r.cheer) want.push_back(cheer);
        EXPECT_EQ(heard(), want);
        EXPECT_EQ(fatigue, r.fatigueafter);
        // The same entry the next frame plays nothing more.
        meter_entrychange();
        EXPECT_TRUE(heard().empty());
        EXPECT_EQ(fatigue, r.fatigueafter);
    }
}

// ---- particles

struct particletest : testing::Test {
    plat::transcript_msgbox boxes;
    plat::virtual_clock clock;
    tree* blade = nullptr;
    void SetUp() override {
        plat::set_msgbox(&boxes);
        plat::set_clock(&clock);
        setfatalthrows(true);
        sceneroot = newtree(12, -1);
        particles = particlenodes{};
        particles.templ = newtree(0, -1);
        particles.templ->visible = 0;
        linkchildtoparent(particles.templ, sceneroot);
        blade = newtree(0, -1);
        blade->worldmat = matidentity;
        linkchildtoparent(blade, sceneroot);
        particles.leftblade = blade;
    }
    void TearDown() override {
        particles = particlenodes{};
        freetree(sceneroot);
        sceneroot = nullptr;
        setfatalthrows(false);
        plat::set_clock(nullptr);
        plat::set_msgbox(nullptr);
    }
    void bladeat(float x, float y, float z) {
        blade->worldmat.m[3] = x;
        blade->worldmat.m[7] = y;
        blade->worldmat.m[11] = z;
    }
};

TEST_F(particletest, randrangeliesinitsrange) {
    randseed(3);
    for (int i = 0; i < 2000; i++) {
        float v = randrange(-3.0f, 6.0f);
        ASSERT_GE(v, -3.0f);
        ASSERT_LT(v, 3.0f);
    }
}

TEST_F(particletest, sprayfromalowblade) {
    bladeat(100, 10.5f, -40);
    particle_sprayleft();
    EXPECT_EQ(sceneroot->nchildren, 2);  // too high: nothing
    bladeat(100, 10.0f, -40);
    particle_sprayleft();
    particle_sprayright();  // no right blade: nothing
    ASSERT_EQ(sceneroot->nchildren, 5);
    for (int i = 2; i < 5; i++) {
        tree* p = sceneroot->children[i];
        EXPECT_EQ(p->visible, 1);
        EXPECT_EQ(p->motion, particle_sprayupdate);
        EXPECT_FLOAT_EQ(p->pos.x, 100);
        EXPECT_FLOAT_EQ(p->pos.y, 10);
        EXPECT_GE(p->vel.x, -0.5f);
        EXPECT_LT(p->vel.x, 0.5f);
        EXPECT_GE(p->vel.y, 3.0f);
        EXPECT_LT(p->vel.y, 4.0f);
    }
    // It rises, falls and is killed once it is down to -5.
    tree* p = sceneroot->children[2];
    float top = p->pos.y;
    int f = 0;
    for (; f < 100 && !(p->treeflags & TF_KILLME); f++) {
        tree_updatemotion(p);
        top = std::max(top, p->pos.y);
    }
    EXPECT_LT(f, 100);
    EXPECT_LE(p->pos.y, -5.0f);
    EXPECT_GT(top, 15.0f);
    reapkilled();
    EXPECT_EQ(sceneroot->nchildren, 4);
}

TEST_F(particletest, neverpasttherootschildlimit) {
    bladeat(0, 0, 0);
    for (int i = 0; i < 10; i++) particle_sprayleft();
    EXPECT_EQ(sceneroot->nchildren, sceneroot->capacity);
    EXPECT_EQ(particle_roomleft(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(particletest, fountainwater) {
    tree* nulls[2] = {newtree(0, -1), newtree(0, -1)};
    for (int k = 0; k < 2; k++) {
        nulls[k]->worldmat = matidentity;
        nulls[k]->worldmat.m[3] = k ? 1200.0f : -1200.0f;
        nulls[k]->worldmat.m[7] = 140.0f;
        linkchildtoparent(nulls[k], sceneroot);
        particles.fountain[k] = nulls[k];
    }
    clock.now = 5000000;
    particle_fountains();
    ASSERT_EQ(sceneroot->nchildren, 6);
    for (int k = 0; k < 2; k++) {
        tree* p = sceneroot->children[4 + k];
        EXPECT_EQ(p->motion, particle_fountainupdate);
        EXPECT_FLOAT_EQ(p->pos.x, k ? 1200.0f : -1200.0f);
        EXPECT_FLOAT_EQ(p->scale.x, 1.2f);
        EXPECT_FLOAT_EQ(p->ang.z, 66.0f);
        EXPECT_GE(p->vel.y, 3.0f);
        EXPECT_LT(p->vel.y, 5.0f);
    }
    // It flies straight until its time is up (at most a second), then turns
    // over, falls and is killed at 25.
    tree* p = sceneroot->children[4];
    float vy = p->vel.y;
    tree_updatemotion(p);
    EXPECT_FLOAT_EQ(p->vel.y, vy);
    EXPECT_FLOAT_EQ(p->ang.z, 66.0f);
    clock.now += 1000001;
    tree_updatemotion(p);
    EXPECT_FLOAT_EQ(p->vel.y, vy - 0.25f);
    EXPECT_FLOAT_EQ(p->ang.z, 180.0f);
    int f = 0;
    for (; f < 400 && !(p->treeflags & TF_KILLME); f++) tree_updatemotion(p);
    EXPECT_LT(f, 400);
    EXPECT_LE(p->pos.y, 25.0f);
}

}  // namespace
