/*
 * Drives the state machine with recording functions in place of the real states, then checks
 * loadanimdata on a small data folder written for it. The fixture fills the state table with
 * functions that note their kind and number; a test requests a state with setstate or a debug key,
 * takes steps with changestate, and compares the notes with the expected order. A request only
 * marks the change, and the next step carries it out. The table, the current state and the input
 * flags are globals, so the fixture restores or resets them after each test.
 */
#include "game/states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "engine/input.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/program.h"
#include "scene/lod.h"
#include "scene/scenedraw.h"
#include "tests/support/testsupport.h"

namespace {

// The recorders take no arguments, so they reach the running test through these globals.
std::vector<std::string> calls;
// -1 matches no state's number, so by default no exit redirects.
int redirectfrom = -1, redirectto = -1;

template <int n>
void recinit() {
    calls.push_back("init" + std::to_string(n));
}
template <int n>
void recrun() {
    calls.push_back("run" + std::to_string(n));
}
template <int n>
void recexit() {
    calls.push_back("exit" + std::to_string(n));
    // The new request arrives while changestate is already leaving the old state, which is the
    // case the redirecting rows test.
    if (n == redirectfrom) setstate(redirectto);
}

// The fold over the comma operator assigns the rows one after another, each with functions
// compiled for its own number.
template <int... n>
void install(std::integer_sequence<int, n...>) {
    ((statetable[n] = statedef{recinit<n>, recrun<n>, recexit<n>}), ...);
}

// Every state records its calls; the table is put back afterwards.
struct machine : testing::Test {
    statedef saved[numstates];
    void SetUp() override {
        std::copy(std::begin(statetable), std::end(statetable), saved);
        install(std::make_integer_sequence<int, numstates>{});
        calls.clear();
        redirectfrom = redirectto = -1;
        resetstates();
    }
    void TearDown() override {
        std::copy(std::begin(saved), std::end(saved), statetable);
        resetstates();
        enabledebprint = 0;
        inputchanged[key_escape] = inputheld[key_escape] = 0;
    }
    // Joins the notes with spaces and empties the list, so the next comparison sees only what has
    // run since.
    std::string log() {
        std::string s;
        for (auto& c : calls) s += (s.empty() ? "" : " ") + c;
        calls.clear();
        return s;
    }
};

}  // namespace

TEST_F(machine, firststepentersstatezero) {
    // No state has been entered yet, so the first step calls no exit.
    EXPECT_EQ(curstate, -1000000);
    EXPECT_EQ(changestate(), 1);
    EXPECT_EQ(log(), "init0 run0");
    EXPECT_EQ(curstate, 0);
    EXPECT_EQ(changestate(), 1);
    EXPECT_EQ(log(), "run0");
}

TEST_F(machine, changesrunexitinitrunatthenextstep) {
    struct {
        // Several requests before one step overwrite each other: after 3 and then 5, state 3 is
        // never entered.
        std::vector<int> requests;  // made during a frame of state 0
        int from = -1, to = -1;     // an exit that redirects
        const char* want;
        int state;
    } cases[] = {
        {{3}, -1, -1, "exit0 init3 run3", 3},
        {{3, 5}, -1, -1, "exit0 init5 run5", 5},                 // the last request wins
        {{0}, -1, -1, "exit0 init0 run0", 0},                    // re-entering the current state
        {{11}, 0, 17, "exit0 init17 run17", 17},                 // the exit redirects the change
        {{-1}, -1, -1, "exit0", -1},                             // outside 0..17 ends the loop
        {{18}, -1, -1, "exit0", 18},
        {{4}, 0, -1, "exit0", -1},
    };
    for (auto& c : cases) {
        resetstates();
        changestate();
        // Drops the notes from entering state 0, so the log below holds just the change.
        log();
        for (int r : c.requests) setstate(r);
        redirectfrom = c.from;
        redirectto = c.to;
        int running = changestate();
        EXPECT_EQ(log(), c.want);
        EXPECT_EQ(curstate, c.state);
        // Leaving the table still runs the old state's exit, but no init or run follows, and
        // curstate keeps the number that ended the loop.
        EXPECT_EQ(running, c.state >= 0 && c.state < numstates ? 1 : 0);
        EXPECT_EQ(staterunning, running);
        redirectfrom = -1;
    }
}

TEST_F(machine, setstaterecordstherequest) {
    // Set to something other than zero so that the reset by setstate can be seen.
    fpshigh = 40.0f;
    setstate(7);
    EXPECT_EQ(statepending, 1);
    EXPECT_EQ(state, 7);
    EXPECT_EQ(state2, 7);
    EXPECT_EQ(fpshigh, 0.0f);
    EXPECT_TRUE(calls.empty());  // nothing runs until the next step
}

TEST_F(machine, stateframescountsrunsinthestate) {
    changestate();
    EXPECT_EQ(stateframes, 1);  // it was 0 during the first run
    changestate();
    changestate();
    EXPECT_EQ(stateframes, 3);
    setstate(2);
    changestate();
    EXPECT_EQ(stateframes, 1);
    // The count stops at this value, so a state left running can't overflow it.
    stateframes = 1000000000;
    changestate();
    EXPECT_EQ(stateframes, 1000000000);
}

TEST_F(machine, debugkeysjumponlyindebugmode) {
    changestate();
    log();
    struct {
        int key, shift, debug;
        // Code 0x02 asks for state 1, 0x0A for 9 and 0x0B for 0, and shift adds ten. 0x0A with
        // shift asks for 19, which is outside the table but is still recorded.
        int want;  // state requested, or -2 for none
    } cases[] = {
        {0x0B, 0, 1, 0},  {0x0B, 1, 1, 10}, {0x02, 0, 1, 1},  {0x0A, 0, 1, 9},
        {0x02, 1, 1, 11}, {0x0A, 1, 1, 19}, {0x05, 0, 0, -2}, {0x1E, 0, 1, -2},
    };
    for (auto& c : cases) {
        statepending = 0;
        state = state2 = 0;
        enabledebprint = c.debug;
        debugstatekeys(c.key, c.shift);
        if (c.want == -2) {
            EXPECT_EQ(statepending, 0) << c.key;
        } else {
            EXPECT_EQ(statepending, 1) << c.key;
            EXPECT_EQ(state2, c.want) << c.key;
        }
    }

    statepending = 0;
    enabledebprint = 0;
    // Escape ends the program only in debug mode, and only when the key has both changed and is
    // held; each of the checks below lets one condition fail before the last meets them all.
    inputchanged[key_escape] = inputheld[key_escape] = 1;
    debugstatekeys(0, 0);
    EXPECT_EQ(statepending, 0);
    enabledebprint = 1;
    inputheld[key_escape] = 0;  // released: no end
    debugstatekeys(0, 0);
    EXPECT_EQ(statepending, 0);
    inputheld[key_escape] = 1;
    debugstatekeys(0, 0);
    EXPECT_EQ(state2, -1);
    EXPECT_EQ(changestate(), 0);
    EXPECT_EQ(log(), "exit0");
}

namespace {

TEST(animdata, loadanimdatasetsthecameraandreadsthedetaillist) {
    testsupport::tempdir dir;
    dir.write("data/config/lod.txt", "");
    dir.write("data/routine/seqlist.seq", "music 0\n4\n5\n");
    setdataroot(dir.str().c_str());
    ASSERT_TRUE(dirstack_chdir(""));
    // Makes a fatal error arrive as an exception, which the loop below catches to read its title
    // and text.
    setfatalthrows(true);
    // A well-formed list loads; an odd one shows that readlod ran.
    struct lodcase {
        const char* text;
        const char* box;
    };
    for (const lodcase& c : {lodcase{"crowd.lwo 2\n", ""}, lodcase{"crowd.lwo 2 spray\n", "err|lod script not right"}}) {
        dir.write("data/config/lod.txt", c.text);
        // The camera is set to wrong values before each list. They must be right even after the
        // list that throws, so loadanimdata has to set the camera before it reads the details.
        camzoom = 1.5f;
        camaspect = 0.5f;
        camdetached = 0;
        std::string box;
        try {
            loadanimdata();
        } catch (const fatal_error& e) {
            box = e.title + "|" + e.text;
        }
        EXPECT_FLOAT_EQ(camzoom, 3.0f);
        EXPECT_FLOAT_EQ(camaspect, 1.0f);
        EXPECT_EQ(camdetached, 1);
        EXPECT_EQ(box, c.box) << c.text;
        // The favourite routine is the program.
        EXPECT_EQ(program.count, 2);
        EXPECT_EQ(program.entries[1].sequence, 5);
    }
    freelod();
    setfatalthrows(false);
    while (dirstack_depth() > 0) dirstack_pop();
}

}  // namespace
