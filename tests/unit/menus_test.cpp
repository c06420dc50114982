// The menu screens' options: options.txt, the detail and print-format
// buttons and the name entry, on an options screen of the test's own.
#include "game/menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/input.h"
#include "game/buttons.h"
#include "game/configvars.h"
#include "game/screen.h"
#include "game/states.h"
#include "scene/sequence.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"
#include "tests/e2e/testscene.h"

namespace {

using e2e::lwskey;
using e2e::lwsobject;

// One game serves all the tests here: the environment below creates it once, so whatever a test
// changes stays for the next one unless the fixture resets it.
e2e::game* g = nullptr;

// Screen positions of the test screen's objects (see the scene below).
constexpr int namex = 320, namey = 86;
// These follow from the at() values in the scene: 3.84 pixels a unit from (320, 240), with y
// turned over. The format button at (-50, 0) lands on 320 - 192 = 128, and the back button at y
// -40 on 240 + 153.6, about 394.
constexpr int formatx = 128, formaty = 240;
constexpr int detailx = 512, detaily = 240;
constexpr int backx = 320, backy = 394;
// Away from every object in the scene, so a click here presses no button.
constexpr int emptyx = 600, emptyy = 40;

std::vector<lwskey> at(float x, float y) { return {lwskey{0, x, y, 0, 8}}; }

void nothing() {}

// Builds the options screen's data in the game's own directory before starting it. GoogleTest runs
// this once around the whole test program, not around each test.
struct optionsenv : testing::Environment {
    void SetUp() override {
        g = new e2e::game;
        g->copydata({"config", "routine", "helperobj", "sound"});
        std::filesystem::path glam = testsupport::sampledata() / "home";
        for (auto& e : std::filesystem::directory_iterator(glam))
            if (e.path().filename().string().rfind("glam", 0) == 0)
                g->write("data/options/" + e.path().filename().string(), testsupport::readfile(e.path()));
        // Drops any options file that came with the copied config, so no saved name or setting
        // gets into the tests.
        std::filesystem::remove(g->dir.path / "data/config/options.txt");

        for (const char* o : {"butbka.lwo", "butexit.lwo", "butkidmf.lwo", "butkidmn.lwo", "but_lodl.lwo",
                              "but_lodm.lwo", "but_lodh.lwo"})
            g->write(std::string("data/options/") + o, e2e::cubeobject());
        g->write("data/options/butnambr.lwo", e2e::texturedcube("surf_entername", "namebar.tga"));
        g->write("data/options/namebar.tga", e2e::tgafile(256, 64, 120, 180, 255));
        g->write("data/options/glamseq.lwo", e2e::texturedcube("movie", "glam001.tga (sequence)"));
        g->write("data/options/options.tga", e2e::tgafile(64, 48, 200, 230, 255));
        // The two format buttons share one place and the three detail buttons another. A click
        // there reaches whichever is showing, so the tests tell the setting by visibility.
        g->write("data/options/options.lws",
                 e2e::lwstext(170, {
                                       lwsobject{"butnambr.lwo", at(0, 40)},
                                       lwsobject{"butkidmf.lwo", at(-50, 0)},
                                       lwsobject{"butkidmn.lwo", at(-50, 0)},
                                       lwsobject{"but_lodl.lwo", at(50, 0)},
                                       lwsobject{"but_lodm.lwo", at(50, 0)},
                                       lwsobject{"but_lodh.lwo", at(50, 0)},
                                       lwsobject{"butbka.lwo", at(0, -40)},
                                       lwsobject{"butexit.lwo", at(-50, -40)},
                                       lwsobject{"glamseq.lwo", at(50, -40)},
                                   }));
        // Home is a blank state here: the options screen leaves for it.
        statetable[0] = statedef{nothing, nothing, nothing};
        g->start();
    }
    void TearDown() override {
        delete g;
        g = nullptr;
    }
};
// The variable exists only so that the registration runs during static initialisation, before the
// tests start. GoogleTest owns the environment and deletes it.
const auto* env = testing::AddGlobalTestEnvironment(new optionsenv);

std::string optionsfile() { return g->file("data/config/options.txt"); }

struct options : testing::Test {
    void SetUp() override {
        ASSERT_NE(g, nullptr);
        playername.clear();
        thelod = 3;
        printformat = 0;
        nameentry = 0;
    }
    void TearDown() override {
        // Leaves the options screen if the test ended on it, so that the next setstate(15) enters
        // it afresh.
        if (curstate == 15) {
            setstate(0);
            g->run(2);
        }
    }
    // Brings the screen to where its buttons work: it enters state 15, then clicks on an empty
    // spot to cut the intro short. The run stops as soon as the phase turns interactive, or after
    // 10 frames.
    void enteroptions() {
        setstate(15);
        ASSERT_TRUE(g->rununtil(15, 5));
        g->click(g->frame() + 2, emptyx, emptyy);
        g->run(10, [](int) { return screenphase != phase_interactive; });
        ASSERT_EQ(screenphase, phase_interactive);
        g->run(2);
    }
    // The click is queued two frames ahead, and six frames are run so that its effect is there
    // when this returns.
    void click(int x, int y) {
        g->click(g->frame() + 2, x, y);
        g->run(6);
    }
    bool visible(const char* object) { return findtreebody(object)->visible != 0; }
};

// The movie starts in the frame in which the intro's playback ends.
TEST_F(options, themoviestartsintheframeinwhichtheintroends) {
    setstate(15);
    ASSERT_TRUE(g->rununtil(15, 5));
    int ended = -1, started = -1;
    // Notes the first frame of each event separately and goes on until both are known, so a movie
    // starting early or late shows as two different numbers.
    g->run(400, [&](int f) {
        if (ended < 0 && !seq_isplaying(screenscene)) ended = f;
        if (started < 0 && menumovie.running) started = f;
        return ended < 0 || started < 0;
    });
    ASSERT_GE(ended, 0);
    EXPECT_EQ(started, ended);
    EXPECT_EQ(screenphase, phase_intro);
}

TEST_F(options, theoptionsfilereadsnamesdetailandformat) {
    // Names come back in capitals and cut to 31 characters: the 36 letters of the fourth row keep
    // A to Z and then ABCDE. The rest of that line is skipped, so the detail and format after it
    // are still read.
    struct {
        const char* bytes;
        const char* name;
        int lod, format;
    } rows[] = {
        {"velmiria\n2\n1\n", "VELMIRIA", 2, 1},
        {"ANNA LEE\r\n1\r\n0\r\n", "ANNA LEE", 1, 0},
        {"BO\n3\n1", "BO", 3, 1},  // the last line without its line end keeps its digit
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ\r\n1\r\n1\r\n", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE", 1, 1},
        {"KIM\n", "KIM", 7, 7},  // lines it lacks leave their values
    };
    for (auto& r : rows) {
        // No row's file holds a 7, so a 7 after loading means that the line was missing and the
        // value left alone.
        thelod = printformat = 7;
        g->write("data/config/options.txt", r.bytes);
        options_load("options.txt");
        EXPECT_EQ(playername, r.name) << r.bytes;
        EXPECT_EQ(thelod, r.lod) << r.bytes;
        EXPECT_EQ(printformat, r.format) << r.bytes;
    }

    // A missing file changes nothing.
    std::filesystem::remove(g->dir.path / "data/config/options.txt");
    playername = "SAM";
    thelod = 1;
    options_load("options.txt");
    EXPECT_EQ(playername, "SAM");
    EXPECT_EQ(thelod, 1);
}

TEST_F(options, savingwritestheexactbytesthroughatemporaryfile) {
    playername = std::string(maxplayername, 'Z');
    thelod = 1;
    printformat = 1;
    options_save("options.txt");
    std::string want = std::string(maxplayername, 'Z') + "\r\n1\r\n1\r\n";
    EXPECT_EQ(optionsfile(), want);
    int files = 0;
    // Counts every file whose name begins with "options", so a leftover such as options.tmp would
    // make it 2.
    for (auto& e : std::filesystem::directory_iterator(g->dir.path / "data/config")) files += e.path().filename().string().rfind("options", 0) == 0;
    EXPECT_EQ(files, 1);  // no temporary file left beside it

    // A full-length name comes back whole, with the lines after it.
    playername.clear();
    // Clears what was just saved, so the values checked below can only have come from the file.
    thelod = printformat = 0;
    options_load("options.txt");
    EXPECT_EQ(playername, std::string(maxplayername, 'Z'));
    EXPECT_EQ(thelod, 1);
    EXPECT_EQ(printformat, 1);
}

TEST_F(options, detailcyclesbetweenlowandhigh) {
    // Only 1 and 3 are ever chosen: 1 goes to 3 and 3 to 1. A 2, which the file can hold, goes up
    // to 3, while 0 and 9 fall back to 1.
    struct {
        int from, to;
    } rows[] = {{3, 1}, {1, 3}, {0, 1}, {2, 3}, {9, 1}};
    for (auto& r : rows) {
        thelod = r.from;
        options_cycledetail(1, nullptr);
        EXPECT_EQ(thelod, r.to) << r.from;
    }
}

TEST_F(options, thescreenshowsandchangesdetailandprintformat) {
    thelod = 2;
    printformat = 0;
    enteroptions();
    // Detail 2 shows the but_lodl button, not but_lodm, and the first click then takes it to 3.
    EXPECT_TRUE(visible("but_lodl.lwo"));
    EXPECT_FALSE(visible("but_lodm.lwo"));
    EXPECT_FALSE(visible("but_lodh.lwo"));
    EXPECT_TRUE(visible("butkidmf.lwo"));
    EXPECT_FALSE(visible("butkidmn.lwo"));

    click(detailx, detaily);
    EXPECT_EQ(thelod, 3);
    EXPECT_FALSE(visible("but_lodl.lwo"));
    EXPECT_TRUE(visible("but_lodh.lwo"));
    click(detailx, detaily);
    EXPECT_EQ(thelod, 1);

    click(formatx, formaty);
    EXPECT_EQ(printformat, 1);
    EXPECT_TRUE(visible("butkidmn.lwo"));
    EXPECT_FALSE(visible("butkidmf.lwo"));
}

TEST_F(options, typinganameandleavingwritestheoptionsfile) {
    thelod = 3;
    enteroptions();
    click(namex, namey);  // Enter Your Name
    ASSERT_EQ(nameentry, 1);
    int f = g->type(g->frame() + 1, "SKATER ANNX");
    // Backspace removes the X and the A typed after it completes the name: SKATER ANNX, SKATER
    // ANN, SKATER ANNA.
    g->key(f, key_back);
    f = g->type(f + 2, "A");
    g->key(f, key_comma);  // no character; taken from the queue all the same
    // Key times are absolute frames but run takes a count, so the current frame is subtracted;
    // this ends three frames past the comma.
    g->run(f + 3 - g->frame());
    EXPECT_EQ(playername, "SKATER ANNA");
    EXPECT_EQ(globalkey, 0);

    click(namex, namey);  // ends the entry
    EXPECT_EQ(nameentry, 0);
    click(backx, backy);  // Back To Main Menu
    ASSERT_TRUE(g->rununtil(0, 120));
    EXPECT_EQ(optionsfile(), "SKATER ANNA\r\n3\r\n0\r\n");
}

TEST_F(options, thenamestopsatthetextlimitandat31characters) {
    enteroptions();
    click(namex, namey);
    int f = g->type(g->frame() + 1, std::string(60, 'W'));
    g->run(f + 2 - g->frame());
    // The width may end at or past the limit, so the test fixes no number of letters, only that
    // fewer than 60 got in.
    EXPECT_GE(namewidth, textlimit);
    EXPECT_LT(playername.size(), 60u);
    std::string full = playername;
    f = g->type(g->frame() + 1, "WW");
    g->run(f + 2 - g->frame());
    EXPECT_EQ(playername, full);  // full: nothing more is added
    g->key(g->frame() + 1, key_back);
    g->run(3);
    EXPECT_EQ(playername, full.substr(0, full.size() - 1));  // Backspace still works

    // Narrow blanks never reach the limit: the name stops at 31 characters.
    playername.clear();
    // Clearing playername directly does not touch the stored width, which would still stand at the
    // limit and block typing, so it is worked out again for the empty name.
    namewidth = options_namewidth();
    f = g->type(g->frame() + 1, std::string(40, ' '));
    g->run(f + 2 - g->frame());
    // Of the 40 blanks 31 are kept and 9 dropped; the width check below shows that the count
    // stopped them, not the limit.
    EXPECT_EQ(playername, std::string(maxplayername, ' '));
    EXPECT_LT(namewidth, textlimit);
}

}  // namespace
