/*
 * Checks how a skating program, the list of moves in the global program, is extended, laid out in
 * place and time, posed, read and written. The fixture loads scenes with known paths and a move
 * list, so that the expected places and frames can be worked out by hand. The tests fill program,
 * call the engine and compare the entries, the globals it sets, such as changemilli and tune, or
 * the nodes under movebasescene. That state is global, so SetUp and TearDown reset it, and they
 * turn message boxes and fatal errors into something a test can read.
 */
#include "game/program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "engine/music.h"
#include "engine/window.h"
#include "game/crroutine.h"
#include "game/moves.h"
#include "platform/msgbox.h"
#include "scene/body.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"
#include "tests/unit/movescenes.h"

namespace {

using movescenes::scene;

// Moves of known paths: a (0, 100 ahead), b (50 to the side, a quarter
// turn), the rink's edge exactly and just past it, long ones for the length
// rule, and jumps in two parts with their endings.
enum { A, B, EDGE, OVER, LONG, LONGER, JUMP, BACK, OUT, JUMP2, SPIN, JUMP3, NMOVES };

// A move's number is its line here, so the lines must keep the order of the enum. The first number
// on a line is the slot: JUMP2 is move 9 but sits in slot 7, and the endings with -1 sit in none.
// SPIN uses jump.lws again, without parts.
const char* const movelist =
    "a.lws 0 1 1\n"
    "b.lws 1 1 1\n"
    "edge.lws 2 1 1\n"
    "over.lws 3 1 1\n"
    "long.lws 4 1 1\n"
    "longer.lws 5 1 1\n"
    "jump.lws 6 1 1 part 1 of 2 alt 2 back.lws out.lws diff 60\n"
    "back.lws -1 -1 1 part 2 of 2\n"
    "out.lws -1 -1 1 part 2 of 2\n"
    "jump2.lws 7 1 1 part 1 of 2 alt 1 out.lws\n"
    "jump.lws 8 1 1\n"
    "jump3.lws 9 1 1 part 1 of 2 alt 3 back.lws out.lws a.lws\n";

struct programtest : testing::Test {
    plat::transcript_msgbox boxes;
    movescenes::data d;

    void SetUp() override {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
        // A key holds frame, x, z and heading; the second list moves the body instead of the path.
        // Frame 0 counts too, so scene(10) is 11 frames long and scene(1799) is 1800, half of the
        // 3600 allowed.
        d.add("a.lws", scene(10, {{0, 0, 0, 0}, {10, 0, 100, 0}}));
        d.add("b.lws", scene(20, {{0, 0, 0, 0}, {20, 50, 0, 90}}));
        d.add("edge.lws", scene(10, {{0, 0, 0, 0}, {10, 1848, 0, 0}}));
        d.add("over.lws", scene(10, {{0, 0, 0, 0}, {10, 1848.01f, 0, 0}}));
        d.add("long.lws", scene(1799, {{0, 0, 0, 0}}));
        d.add("longer.lws", scene(1800, {{0, 0, 0, 0}}));
        d.add("jump.lws", scene(20, {{0, 0, 0, 0}}, {{0, 0, 0, 170}}));
        d.add("back.lws", scene(20, {{0, 0, 0, 0}}, {{0, 0, 0, -170}}));
        d.add("out.lws", scene(20, {{0, 0, 0, 0}, {20, -2000, 0, 0}}));
        d.add("jump2.lws", scene(20, {{0, 0, 0, 0}}));
        d.add("jump3.lws", scene(20, {{0, 0, 0, 0}}));
        d.list(movelist);
        d.load();
        ASSERT_EQ(nummoves, NMOVES);
        program = seqprogram{};
        noboundscheck = 0;
        // Tunes 0 to 10 are valid, and 10 stands for a tune that was left alone: a file naming 99
        // or -3 has to turn it into 0.
        numtunes = 11;
        tune = 10;
    }
    void TearDown() override {
        freemovetable();
        freebodies();
        program = seqprogram{};
        numtunes = 0;
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
        while (dirstack_depth() > 0) dirstack_pop();
    }
    // Just the move numbers are set, past all checks of length and rink; places, frames and
    // repeats stay zero until the engine lays the program out.
    void setprogram(const std::vector<int>& moves) {
        program = seqprogram{};
        for (int m : moves) program.entries[program.count++].sequence = m;
    }
    std::vector<int> moves() const {
        std::vector<int> out;
        for (int i = 0; i < program.count; i++) out.push_back(program.entries[i].sequence);
        return out;
    }
    tree* node(const char* name) { return findtree_r(movebasescene, name); }
};

TEST_F(programtest, layoutofaknownprogram) {
    setprogram({A, B, A});
    // Lengths 11, 21 and 11 put the starts at 0, 11 and 32 and the total at 43. Frame 40 is thus 8
    // into the third entry, and 40 * 33.33333 ms is cut to 1333. Each entry starts where the one
    // before ended, and the last has repeat -1.
    poseprogram(movebasescene, program, 0, 40);
    EXPECT_EQ(rout_totframes, 43);
    struct laid {
        float x, z, heading;
        int start, length, repeat;
    } want[] = {{0, 0, 0, 0, 11, 1}, {0, 100, 0, 11, 21, 1}, {50, 100, 90, 32, 11, -1}};
    for (int i = 0; i < 3; i++) {
        const seqentry& e = program.entries[i];
        EXPECT_NEAR(e.startpos.x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(e.startpos.z, want[i].z, 1e-3) << i;
        EXPECT_NEAR(e.startheading, want[i].heading, 1e-3) << i;
        EXPECT_EQ(e.startframe, want[i].start) << i;
        EXPECT_EQ(e.length, want[i].length) << i;
        EXPECT_EQ(e.repeat, want[i].repeat) << i;
    }
    // Frame 40 is frame 8 of the third entry, which plays from the next frame.
    tree* loco = node("loconull");
    EXPECT_EQ(loco->seq.seqlist, &program.entries[2]);
    EXPECT_EQ(loco->seq.curframe, 9);
    EXPECT_EQ(loco->seq.playing, 1);
    EXPECT_EQ(changemilli, 1333);
    // The third entry plays from its place, turned a quarter: a's path runs along x.
    sceneroot = newtree(1, -1);
    attachmovescene();
    tree_evalmotion(loco);
    EXPECT_NEAR(movebasescene->pos.x, 50, 1e-3);
    EXPECT_NEAR(movebasescene->pos.z, 100, 1e-3);
    EXPECT_NEAR(movebasescene->ang.y, 90, 1e-3);
    vec world{};
    // At frame 9 of 10, a has gone 90 of its 100 ahead; the quarter turn left by b swings that
    // onto x, hence 50 + 90.
    localtoworld(&world, loco, vec{0, 0, 0, 1});
    EXPECT_NEAR(world.x, 50 + 90, 0.01);
    EXPECT_NEAR(world.z, 100, 0.01);
    detachmovescene();
    freetree(sceneroot);
}

TEST_F(programtest, posingitsends) {
    setprogram({A, B});
    // A frame far past the end stops at the last one, 11 + 20 = 31, and the node shows 20 rather
    // than a frame beyond it.
    poseprogram(movebasescene, program, 0, 1000000);
    tree* loco = node("loconull");
    EXPECT_EQ(loco->seq.seqlist, &program.entries[1]);
    EXPECT_EQ(loco->seq.curframe, 20);  // the last frame of the last entry
    EXPECT_EQ(changemilli, static_cast<int>(31 * 33.33333));

    // Entry 1 at its frame 0: the skater stands where a ended.
    poseprogram(movebasescene, program, 1, 0);
    EXPECT_EQ(loco->seq.seqlist, &program.entries[1]);
    EXPECT_EQ(changemilli, static_cast<int>(11 * 33.33333));

    // A place other than zero, so that the zeros below prove that an empty program resets it.
    movebasescene->pos = vec{5, 6, 7, 0};
    program.count = 0;
    poseprogram(movebasescene, program, 0, 0);
    EXPECT_EQ(rout_totframes, 0);
    EXPECT_EQ(changemilli, 0);
    EXPECT_EQ(loco->seq.seqlist, nullptr);
    EXPECT_EQ(loco->seq.playing, 0);
    EXPECT_EQ(movebasescene->pos.x, 0);
    EXPECT_EQ(movebasescene->pos.z, 0);
    EXPECT_EQ(program.entries[0].repeat, -1);
}

TEST_F(programtest, appendingkeepsthelengthandtherink) {
    struct addcase {
        std::vector<int> adds;
        std::vector<int> results;
        int boundsoff;
    } cases[] = {
        {{LONG, LONG, A}, {1, 1, 0}, 0},  // exactly 3600 frames, then one more is refused
        {{LONG, LONGER}, {1, 0}, 0},      // 3601
        {{EDGE}, {1}, 0},                 // touches x = 1848
        {{OVER}, {0}, 0},                 // 1848.01
        {{OVER, EDGE}, {1, 1}, 1},        // no bounds check: anything fits
        {{B, OUT}, {1, 0}, 0},
    };
    // A refused move must leave the program as it was, so kept gathers the accepted ones alone. In
    // the last case b has turned the skater a quarter, and the 2000 of OUT run along z instead of
    // x.
    for (const auto& c : cases) {
        program = seqprogram{};
        noboundscheck = c.boundsoff;
        std::vector<int> kept;
        for (size_t i = 0; i < c.adds.size(); i++) {
            EXPECT_EQ(addmovetoprogram(c.adds[i]), c.results[i]) << "add " << i << " of case " << c.adds[0];
            if (c.results[i]) kept.push_back(c.adds[i]);
        }
        EXPECT_EQ(moves(), kept);
    }
    noboundscheck = 0;
    program = seqprogram{};
    EXPECT_EQ(addmovetoprogram(-1), 0);
    EXPECT_EQ(addmovetoprogram(NMOVES), 0);
    EXPECT_EQ(program.count, 0);
}

TEST_F(programtest, slotavailability) {
    numslots = 11;
    setprogram({A});
    updateslotavail();
    // Slot 3 holds OVER, slot 7 a jump whose one ending leaves the rink, and slot 10 nothing,
    // which leaves 8 of 11. Slot 6 counts as free to use because its first ending, BACK, stays
    // inside.
    int want[] = {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0};
    for (int s = 0; s < 11; s++) EXPECT_EQ(slots[s].available, want[s]) << "slot " << s;
    EXPECT_EQ(numavailslots, 8);
    EXPECT_EQ(moves(), (std::vector<int>{A}));  // the trials leave the program as it was
    EXPECT_EQ(canaddslot(10), 0);               // no move there
    EXPECT_EQ(canaddslot(6), 1);                // the jump with its clean ending
    EXPECT_EQ(canaddslot(7), 0);                // its ending leaves the rink
    // TearDown does not touch numslots, so the test itself sets it for those that follow.
    numslots = 128;
}

TEST_F(programtest, choosingtheending) {
    // A score of 0 or more takes the first ending, -1 to -15 the second, -16 and below the third.
    // JUMP has two endings, so at -16 the next entry stays SPIN; a move without parts changes
    // nothing either.
    struct altcase {
        int move, score, next;
    } cases[] = {
        {JUMP3, 0, BACK},   {JUMP3, 5, BACK},  {JUMP3, -1, OUT}, {JUMP3, -15, OUT},
        {JUMP3, -16, A},    {JUMP, -16, SPIN}, {JUMP, -15, OUT}, {SPIN, 10, SPIN},
    };
    for (const auto& c : cases) {
        setprogram({c.move, SPIN});
        choosealtmove(0, c.score);
        EXPECT_EQ(program.entries[1].sequence, c.next) << c.move << " " << c.score;
    }
    setprogram({JUMP});
    choosealtmove(0, 0);  // the last entry has nothing after it
    choosealtmove(-1, 0);
    EXPECT_EQ(moves(), (std::vector<int>{JUMP}));

    // Each first part gets its first ending behind it, whatever stood there: OUT and SPIN both
    // become BACK. The last JUMP has no entry after it to change.
    setprogram({JUMP, OUT, A, JUMP3, SPIN, JUMP});
    previewalts();
    EXPECT_EQ(moves(), (std::vector<int>{JUMP, BACK, A, JUMP3, BACK, JUMP}));
}

TEST_F(programtest, thefirstpartofamovedoesnotblendintoitsending) {
    tree* body = node("bodheadingnull");
    // Both moves play the same scene, so the difference is the blend alone. From 170 to -170 the
    // short way is 20 degrees; at frame 18 SPIN has done 7/9 of it and stands at 185.56, while
    // JUMP keeps its 170.
    struct blendcase {
        int first;
        float heading;
    } cases[] = {{JUMP, 170.0f}, {SPIN, 170.0f + 20.0f * 7.0f / 9.0f}};
    for (const auto& c : cases) {
        setprogram({c.first, BACK});
        poseprogram(movebasescene, program, 0, 17);  // frame 18 of the first entry
        ASSERT_EQ(body->seq.curframe, 18);
        tree_evalmotion(body);
        EXPECT_NEAR(body->ang.y, c.heading, 1e-3) << c.first;
    }
}

// ---- .seq files

TEST_F(programtest, readingseqfiles) {
    // The word music ends at column 79 and its number stands at 81, so a line cut near 80 would
    // lose the tune. The 1 and 2 behind it are moves.
    std::string longline = std::string(74, ' ') + "music 3 1 2\n";
    struct seqcase {
        const char* name;
        std::string text;
        std::vector<int> moves;
        int custom, tune;
    } cases[] = {
        {"p.seq", "custom\nmusic 2\n0\n1\n2\n", {0, 1, 2}, 1, 2},
        {"p.seq", "music 99\n1,2 0\n", {1, 2, 0}, 0, 0},
        {"p.seq", "music -3\n4\n", {4}, 0, 0},
        {"p.seq", "music\n5\n", {5}, 0, 10},
        {"p.seq", longline, {1, 2}, 0, 3},
        {"seqlist.seq", "music 10\n3\n", {3}, 0, 10},
    };
    for (const auto& c : cases) {
        tune = 10;
        d.add(c.name, c.text);
        EXPECT_EQ(loadseqlist(c.name), static_cast<int>(c.moves.size())) << c.text;
        EXPECT_EQ(moves(), c.moves) << c.text;
        EXPECT_EQ(program.custom, c.custom) << c.text;
        EXPECT_EQ(tune, c.tune) << c.text;
        EXPECT_EQ(program.entries[program.count - 1].repeat, -1);
        EXPECT_EQ(program.entries[0].repeat, program.count > 1 ? 1 : -1);
        EXPECT_EQ(dirstack_depth(), 0);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(programtest, refusedseqfiles) {
    // The player's files: a box, and the program stays as it was.
    struct refusal {
        std::string text, box, favouritebox;
    } cases[] = {
        {"1\n99\n", "hey|p.seq names move 99; there are 12 moves", "hey|seqlist.seq names move 99; there are 12 moves"},
        {"-1\n", "hey|p.seq names move -1; there are 12 moves", "hey|seqlist.seq names move -1; there are 12 moves"},
        {"custom\nmusic 1\n", "hey|default seqlist needs some sequences !", "hey|default seqlist needs some sequences !"},
    };
    for (const auto& c : cases) {
        // Known moves and a tune that must survive. The third text names a valid tune but no move,
        // and tune still stays 4: a refused file changes nothing.
        setprogram({A, B});
        tune = 4;
        boxes.shown.clear();
        d.add("p.seq", c.text);
        EXPECT_EQ(loadseqlist("p.seq"), 2);
        EXPECT_EQ(moves(), (std::vector<int>{A, B}));
        EXPECT_EQ(tune, 4);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title + "|" + boxes.shown[0].text, c.box);
        EXPECT_EQ(dirstack_depth(), 0);
        // The favourite routine is the game's own: there the fault is fatal.
        d.add("seqlist.seq", c.text);
        EXPECT_EQ(testsupport::fataltext([] { loadseqlist("seqlist.seq"); }), c.favouritebox);
        while (dirstack_depth() > 0) dirstack_pop();
    }
    EXPECT_EQ(testsupport::fataltext([] { loadseqlist("none.seq"); }), "hey|Error Opening Seq List none.seq\n");
    while (dirstack_depth() > 0) dirstack_pop();

    // More than the program holds: the first 1024 are kept.
    std::string many;
    // 1030 lines that run through moves 0 to 11 over and over, so the last one kept, entry 1023,
    // is move 3. That is OVER: reading a file does not apply the rink and length rules of
    // addmovetoprogram.
    for (int i = 0; i < maxprogram + 6; i++) many += std::to_string(i % NMOVES) + "\n";
    boxes.shown.clear();
    d.add("p.seq", many);
    EXPECT_EQ(loadseqlist("p.seq"), maxprogram);
    EXPECT_EQ(program.entries[maxprogram - 1].sequence, (maxprogram - 1) % NMOVES);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "p.seq holds more than 1024 moves; the rest is left out");

    // Read before the move list: checked once it is there.
    setprogram({A, 40});
    EXPECT_EQ(testsupport::fataltext([] { checkprogrammoves("seqlist.seq"); }),
              "hey|seqlist.seq names move 40; there are 12 moves");
}

TEST_F(programtest, seqroundtrip) {
    std::filesystem::path folder = d.dir.path / "data" / "routine";
    struct tripcase {
        std::vector<int> moves;
        int custom, tune;
        std::string text;
    } cases[] = {
        {{3, 1, 2}, 1, 2, "custom\nmusic 2\n3\n1\n2\n"},
        {{0}, 0, 10, "music 10\n0\n"},
    };
    for (const auto& c : cases) {
        setprogram(c.moves);
        program.custom = c.custom;
        tune = c.tune;
        ASSERT_EQ(writeseqlist("mine.seq"), 1);
        EXPECT_EQ(testsupport::readfile(folder / "mine.seq"), c.text);
        program = seqprogram{};
        tune = 0;
        EXPECT_EQ(loadseqlist("mine.seq"), static_cast<int>(c.moves.size()));
        EXPECT_EQ(moves(), c.moves);
        EXPECT_EQ(program.custom, c.custom);
        EXPECT_EQ(tune, c.tune);
    }
    // Only the program file is left: no temporary beside it.
    int files = 0;
    // Any name that contains mine.seq counts, so a temporary with something added before or after
    // it would make two.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files += e.path().filename().string().find("mine.seq") != std::string::npos;
    EXPECT_EQ(files, 1);
    EXPECT_EQ(writeseqlist("nofolder/mine.seq"), 0);
    EXPECT_EQ(dirstack_depth(), 0);
}

}  // namespace
