/*
 * Checks the move list reader, the lookups by wheel slot and frame, the category list and the
 * merging of move scenes into one base scene. The list tests hand tokens straight to readmovelist
 * and resolvefollowups, while the scene tests set a data root and go through loadmovetable. The
 * move table, the base scene and the folder stack are globals shared by the tests, so the fixture
 * clears the table and the stack after each one. Malformed input must end in a fatal message,
 * which the fixture turns into a throw so that its text can be compared.
 */
#include "game/moves.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "engine/tokens.h"
#include "engine/window.h"
#include "platform/msgbox.h"
#include "scene/body.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"
#include "tests/unit/movescenes.h"

namespace {

// Whitespace-separated tokens as the list reader gives them.
struct tokens {
    std::vector<std::string> words;
    std::vector<char*> items;
    explicit tokens(const std::string& text) {
        std::istringstream in(text);
        for (std::string w; in >> w;) words.push_back(w);
        // The pointers are taken only once words is complete: a later push_back could move the
        // strings and leave earlier pointers dangling. For the same reason a copy of this struct
        // would still point into the original's words.
        for (auto& w : words) items.push_back(w.data());
    }
    // Follow-ups are resolved in a second step because a move may name one that stands later in
    // the list.
    void read() {
        readmovelist(items.data(), static_cast<int>(items.size()));
        resolvefollowups();
    }
};

// Message boxes are recorded and fatal errors throw. TearDown empties the folder stack too,
// because a throw can leave folders pushed that the next test would start with.
struct movestest : testing::Test {
    plat::transcript_msgbox boxes;
    void SetUp() override {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
    }
    void TearDown() override {
        freemovetable();
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
        while (dirstack_depth() > 0) dirstack_pop();
    }
};

TEST_F(movestest, clausesinorderandtheirdefaults) {
    // A move is a scene name and three numbers, then the clauses part, alt, diff and variety. In
    // the first move alt 2 takes the next two words as follow-ups, so b.lws and c.lws there do not
    // start moves; the b.lws after variety 4 does.
    tokens t(
        "a.lws 3 7 60 part 1 of 2 alt 2 b.lws c.lws diff 70 variety 4 "
        "b.lws -1 -1 69 part 2 of 2 "
        "c.lws -1 -1 70 diff 5 "
        "plain.lws 5 6 7");
    t.read();
    ASSERT_EQ(nummoves, 4);
    const moverec& a = movetable[0];
    EXPECT_EQ(a.scenename, "a.lws");
    EXPECT_EQ(a.wheelslot, 3);
    EXPECT_EQ(a.editorsound, 7);
    EXPECT_EQ(a.skatesound, 60);
    EXPECT_EQ(a.partcount, 2);
    EXPECT_EQ(a.partindex, 0);
    EXPECT_EQ(a.followups, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(a.followupnames.empty());
    EXPECT_EQ(a.difficulty, 70);
    EXPECT_EQ(a.variety, 4);
    EXPECT_EQ(movetable[1].partindex, 1);
    EXPECT_EQ(movetable[2].difficulty, 5);
    const moverec& p = movetable[3];
    EXPECT_EQ(p.partcount, 1);
    EXPECT_EQ(p.partindex, 0);
    EXPECT_TRUE(p.followups.empty());
    EXPECT_EQ(p.difficulty, 50);
    EXPECT_EQ(p.variety, 1);

    EXPECT_EQ(ismultipartstart(0), 1);
    EXPECT_EQ(ismultipartstart(1), 0);  // a later part
    EXPECT_EQ(ismultipartstart(3), 0);
    // Indices outside the table, here -1 and nummoves, give 0.
    EXPECT_EQ(ismultipartstart(-1), 0);
    EXPECT_EQ(ismultipartstart(4), 0);
}

TEST_F(movestest, followupsresolvetothefirstmovenamedafterthewholelist) {
    // The moves are a 0, b 1 and c at both 2 and 3. So c.lws resolves to 2, the first of its name,
    // and a.lws to 0, the move itself.
    tokens t("a.lws 0 1 2 alt 2 c.lws a.lws b.lws 1 1 2 c.lws 2 1 2 c.lws 3 1 2");
    t.read();
    EXPECT_EQ(movetable[0].followups, (std::vector<int32_t>{2, 0}));
}

TEST_F(movestest, aclauseoutoforderstartsthenextmove) {
    // Once diff is read, part is no longer taken as a clause. It becomes a scene name, and the
    // words 1, of and 2 become its three numbers.
    tokens t("a.lws 1 2 3 diff 40 part 1 of 2");
    t.read();
    ASSERT_EQ(nummoves, 2);
    EXPECT_EQ(movetable[0].difficulty, 40);
    EXPECT_EQ(movetable[0].partcount, 1);
    EXPECT_EQ(movetable[1].scenename, "part");
    EXPECT_EQ(movetable[1].wheelslot, 1);
    EXPECT_EQ(movetable[1].editorsound, 0);  // atoi("of")
    EXPECT_EQ(movetable[1].skatesound, 2);
}

TEST_F(movestest, malformedlistsarefatal) {
    std::string many;
    for (int i = 0; i < maxmoves; i++) many += "m.lws 0 0 0 ";
    // No names follow the count, yet the box complains of the count, so its range is checked
    // before the names are.
    std::string hundredone = "a.lws 1 2 3 alt 101";
    struct badcase {
        std::string text, box;
    } cases[] = {
        {"a.lws 1 2", "err|make it look like: lwsfile.lws slotnum soundnum"},
        {"a.lws 1 2 3 b.lws", "err|make it look like: lwsfile.lws slotnum soundnum"},
        {"a.lws 1 2 3 part 1 of", "err|make it look like: part 1 of 2"},
        {"a.lws 1 2 3 alt", "err|number required for alt"},
        {"a.lws 1 2 3 alt 0 b.lws", "err|bad altnum 0"},
        {hundredone, "err|bad altnum 101"},
        {"a.lws 1 2 3 alt 2 b.lws", "err|make it like: alt 2 land.lws fall.lws"},
        {"a.lws 1 2 3 diff", "err|make it look like: diff 50"},
        {"a.lws 1 2 3 variety", "err|make it look like: variety 1"},
        {"a.lws 1 2 3 variety 65", "err|bad variety 65 in 'a.lws', make it 1 to 64"},
        {"a.lws 1 2 3 variety 0", "err|bad variety 0 in 'a.lws', make it 1 to 64"},
        {"a.lws 1 2 3 alt 1 zz.lws", "err|alt 'zz.lws' not found"},
        {many + "one.lws 0 0 0", "err|too many moves in lwsfiles.txt, room for 128"},
    };
    for (const auto& c : cases) {
        // The table isn't freed between cases, so each read starts from what the failed one before
        // left behind; the full list after the loop must still load.
        tokens t(c.text);
        EXPECT_EQ(testsupport::fataltext([&] { t.read(); }), c.box) << c.text.substr(0, 40);
    }
    tokens exact(many);
    exact.read();
    EXPECT_EQ(nummoves, maxmoves);
}

TEST_F(movestest, slotsandcues) {
    tokens t("a.lws 3 0 0 part 1 of 2 alt 1 b.lws diff 64 b.lws 5 0 0 diff 30 c.lws 3 0 0");
    t.read();
    EXPECT_EQ(slottomove(3), 0);  // the first of two
    EXPECT_EQ(slottomove(5), 1);
    EXPECT_EQ(slottomove(4), -1);

    tree skater{};
    // Move 0 is the first of two parts, with difficulty 64: movecuediff returns that on frames 6
    // and 7, movestartdiff on 14 and 15, and the frames on either side give 0. Move 1 has a single
    // part and gives 0 even on frames 6 and 14.
    struct cuecase {
        int move, frame, start, cue;
    } cases[] = {
        {0, 5, 0, 0},   {0, 6, 0, 64}, {0, 7, 0, 64}, {0, 8, 0, 0}, {0, 13, 0, 0},
        {0, 14, 64, 0}, {0, 15, 64, 0}, {0, 16, 0, 0}, {1, 14, 0, 0}, {1, 6, 0, 0},
    };
    for (const auto& c : cases) {
        skater.seq.curseq = c.move;
        skater.seq.curframe = c.frame;
        EXPECT_EQ(movestartdiff(&skater), c.start) << c.move << " at " << c.frame;
        EXPECT_EQ(movecuediff(&skater), c.cue) << c.move << " at " << c.frame;
    }
    EXPECT_EQ(movestartdiff(nullptr), 0);
}

TEST_F(movestest, categories) {
    movescenes::data d;
    d.root();
    std::string nine;
    const char* names[] = {"but_opening.lwo", "but_conct.lwo", "but_edgjmp.lwo", "but_toepk.lwo", "but_split.lwo",
                           "but_spins.lwo",   "but_spirals.lwo", "but_comb.lwo", "but_ends.lwo"};
    for (int i = 0; i < 9; i++) nine += std::string(names[i]) + " " + std::to_string(i * 5) + "\n";
    d.add("catagories.txt", nine + "\n");
    loadcategories();
    ASSERT_EQ(numcategories, 9);
    EXPECT_STREQ(categories[3].name, "but_toepk.lwo");
    EXPECT_EQ(categories[3].wheelslot, 15);
    EXPECT_EQ(dirstack_depth(), 0);

    d.add("catagories.txt", std::string(70, 'n') + " 4\n");
    loadcategories();
    // The name is cut to 63 characters and stays terminated.
    EXPECT_EQ(std::string(categories[0].name), std::string(63, 'n'));

    std::string many;
    // The <= writes one line more than the table has room for.
    for (int i = 0; i <= maxcategories; i++) many += "b.lwo 1\n";
    struct badcase {
        std::string text, box;
    } cases[] = {
        {many, "err|too many catagories in catagories.txt, room for 30"},
        {"but_spins.lwo 4 but_ends.lwo", "err|catagory 'but_ends.lwo' needs a slot number"},
    };
    for (const auto& c : cases) {
        d.add("catagories.txt", c.text);
        EXPECT_EQ(testsupport::fataltext([] { loadcategories(); }), c.box);
        // A throw can leave the word file open and folders pushed, so both are undone before the
        // next case loads.
        tok_close();
        while (dirstack_depth() > 0) dirstack_pop();
    }
}

// The generated move list: every move merged into one scene whose skater
// has her own name.
TEST_F(movestest, themovelistofthesampledata) {
    setdataroot(testsupport::sampledata().parent_path().string().c_str());
    dirstack_chdir("");
    loadmovetable();
    ASSERT_GE(nummoves, 12);
    ASSERT_NE(movebasescene, nullptr);
    EXPECT_EQ(dirstack_depth(), 0);

    tree* skater = findtree_r(movebasescene, "skaterroo.lwo");
    ASSERT_NE(skater, nullptr);
    EXPECT_STREQ(bodies[skater->bodyid].name, "skaterroo.lwo");
    EXPECT_EQ(findtree_r(movebasescene, "skater2.lwo"), nullptr);
    for (const char* name : {"loconull", "bodheadingnull", "skirt.lwo", "Left Blade", "Right Blade"}) {
        tree* t = findtree_r(movebasescene, name);
        ASSERT_NE(t, nullptr) << name;
        // Each move is one key sequence in every node checked here.
        EXPECT_EQ(t->seq.nseq, nummoves) << name;
    }
    EXPECT_NE(findtree_r(movebasescene, "pitch null")->treeflags & TF_MORPHY, 0u);

    // Every jump in parts ends cleanly, with a stumble or with a fall, each a
    // later part not offered on the wheel.
    int parts = 0;
    std::vector<int> onwheel;
    for (int i = 0; i < nummoves; i++) {
        const moverec& m = movetable[i];
        EXPECT_GE(m.difficulty, 0);
        EXPECT_LE(m.difficulty, 100);
        if (m.wheelslot >= 0) {
            // slottomove returns the first match, so this also proves that no two moves share a
            // slot.
            EXPECT_EQ(slottomove(m.wheelslot), i) << m.scenename;
            onwheel.push_back(i);
        }
        if (!ismultipartstart(i)) continue;
        parts++;
        ASSERT_EQ(m.followups.size(), 3u) << m.scenename;
        const char* endings[] = {"land.lws", "stumble.lws", "fall.lws"};
        for (int k = 0; k < 3; k++) {
            const moverec& f = movetable[m.followups[k]];
            EXPECT_EQ(f.scenename, endings[k]);
            EXPECT_EQ(f.partindex, 1);
            EXPECT_LT(f.wheelslot, 0);
        }
    }
    EXPECT_GE(parts, 1);
    EXPECT_GE(onwheel.size(), 25u);  // the editor keeps a fifth of its 128 slots open

    // Attached, the skater is found under the name the screens ask for.
    sceneroot = newtree(4, -1);
    attachmovescene();
    EXPECT_EQ(movesceneattached, 1);
    EXPECT_EQ(findtreebody("skater2.lwo"), skater);
    // Detached before sceneroot is freed, so that the base scene no longer hangs under it.
    detachmovescene();
    EXPECT_EQ(movesceneattached, 0);
    EXPECT_EQ(movebasescene->parent, nullptr);
    EXPECT_EQ(findtreebody_r(sceneroot, "skaterroo.lwo"), nullptr);
    freetree(sceneroot);

    setdataroot(testsupport::sampledata().parent_path().string().c_str());
    dirstack_chdir("");
    loadcategories();
    ASSERT_EQ(numcategories, 9);
    for (int i = 0; i < numcategories; i++) EXPECT_GE(slottomove(categories[i].wheelslot), 0) << categories[i].name;
    freebodies();
}

TEST_F(movestest, movescenesmustmatchthebasescene) {
    movescenes::data d;
    d.add("a.lws", movescenes::scene(10, {{0, 0, 0, 0}}));
    // A third null where the base scene has none.
    d.add("b.lws", movescenes::scene(10, {{0, 0, 0, 0}}) + "AddNullObject extra\nShowObject 6 7\n" +
                       movescenes::motion("ObjectMotion", {{0, 0, 0, 0}}, false));
    d.list("a.lws 0 0 0\nb.lws 1 0 0\n");
    // The extra null has no parent line, so it stands beside loconull: 2 children at the top
    // against the 1 of the base scene made from a.lws.
    EXPECT_EQ(testsupport::fataltext([&] { d.load(); }), "mergekeys|mismatched nchildren 2 1");
    while (dirstack_depth() > 0) dirstack_pop();
    d.list("a.lws 0 0 0\na.lws 1 0 0\n");
    d.load();
    EXPECT_EQ(nummoves, 2);
    EXPECT_EQ(movebasescene->children[0]->seq.nseq, 2);
}

}  // namespace
