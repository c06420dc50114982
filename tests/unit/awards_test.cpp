// The awards on the sample data: two different rival scenes, the player on
// the step of her place, and where the tournament goes from there.
#include "game/awards.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/mathlib.h"
#include "game/gamemain.h"
#include "game/kissncry.h"
#include "game/snapshot.h"
#include "platform/window.h"
#include "tests/unit/tournament.h"

namespace {

using tournament::enter;
using tournament::g;
using tournament::leavefor;

const auto* env = testing::AddGlobalTestEnvironment(new tournament::environment);

TEST(awardscenes, tworivalscenesalwaysdifferandallsixcome) {
    std::set<int> as, bs;
    for (uint32_t seed = 0; seed < 2000; seed++) {
        randseed(seed * 2654435761u);
        int a = -1, b = -1;
        awards_pickscenes(&a, &b);
        ASSERT_GE(a, 0);
        ASSERT_LT(a, numawardscenes);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, numawardscenes);
        ASSERT_NE(a, b);
        as.insert(a);
        bs.insert(b);
    }
    EXPECT_EQ(as.size(), size_t(numawardscenes));
    EXPECT_EQ(bs.size(), size_t(numawardscenes));
}

struct awards : testing::Test {
    void SetUp() override {
        ASSERT_NE(g, nullptr);
        roundnum = 0;
        compete = 0;
        youplaced = 1;
    }
    void TearDown() override {
        if (curstate == 11) leavefor(0);
    }
};

// The player stands on her step; the two rivals on the others.
TEST_F(awards, theplayerstandsonthestepofherplace) {
    for (int place = 1; place <= 3; place++) {
        youplaced = place;
        enter(11);
        tree* you = findtree("bodheadingnull");
        EXPECT_EQ(you->parent, findtree(podiumnulls[place - 1])) << "place " << place;
        for (int step = 0; step < numpodiums; step++) {
            tree* podium = findtree(podiumnulls[step]);
            ASSERT_EQ(podium->nchildren, 1) << "step " << step;
            if (step != place - 1) {
                EXPECT_NE(findtree_r(podium->children[0], "rivalheadingnull"), nullptr) << "step " << step;
            }
        }
        EXPECT_TRUE(seq_isplaying(screenscene));
        g->run(3);
        leavefor(0);
        youplaced = 1;
    }
}

// Snapshot For Scrapbook puts the podium into the book as an "awa" page:
// the middle of the screen, without its edges.
TEST_F(awards, thesnapshotbuttonputsthepodiumintothebook) {
    youplaced = 2;
    enter(11);
    tournament::waitinteractive();
    std::string page = tournament::snapshotpage();
    ASSERT_NE(page, "");
    EXPECT_EQ(page.substr(0, 3), "awa") << page;
    EXPECT_TRUE(pendingsnaps.empty());
    const plat::frame& f = plat::lastframe();
    snaprect podium = snapshot_framerect({"", 140, 48, 555, 453}, f.width, f.height);
    EXPECT_LT(podium.w, f.width);
    EXPECT_LT(podium.h, f.height);
    EXPECT_EQ(tournament::pagesize(page), std::make_pair(podium.w, podium.h)) << page;
    EXPECT_EQ(curstate, 11);
}

struct awardexit {
    int round, placed;
    int entered, roundafter;
};

// The tournament moves on through the awards: the next round's screen after
// a place, the victory movie only after first place in the last round, the
// activities after second or third there, or after no place.
TEST_F(awards, thetournamentmovesonfromtheawards) {
    const awardexit cases[] = {
        {0, 1, 6, 1}, {0, 3, 6, 1}, {1, 2, 7, 2}, {2, 1, 8, 3},
        {3, 1, 17, 0}, {3, 2, 1, 0}, {3, 3, 1, 0}, {2, 0, 1, 0}, {0, 0, 1, 0},
    };
    for (const awardexit& c : cases) {
        roundnum = c.round;
        youplaced = c.placed;
        compete = 1;
        enter(11);
        EXPECT_EQ(leavefor(1), c.entered) << "round " << c.round << ", place " << c.placed;
        EXPECT_EQ(roundnum, c.roundafter) << "round " << c.round << ", place " << c.placed;
        EXPECT_EQ(compete, 0);
        EXPECT_EQ(youplaced, 0);
    }
    EXPECT_EQ(tourneyrounds, 4);
}

}  // namespace
