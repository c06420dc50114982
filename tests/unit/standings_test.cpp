// The rivals of a round: the roster, the draw, the sort and the player's
// place among them.
#include "game/standings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "engine/mathlib.h"

namespace {

// Where a standings row's name lies in the roster; -1 nowhere.
int rosterrow(const char* name) {
    // Compares the text and returns the first match; the roster test below shows that no name
    // occurs twice, so the row is unambiguous.
    for (int i = 0; i < numrivals; i++)
        if (std::strcmp(rivaldefs[i].name, name) == 0) return i;
    return -1;
}

// `rows` must hold at least numstandings entries, as it is indexed without a check.
void setrows(const std::vector<std::pair<const char*, float>>& rows) {
    for (int i = 0; i < numstandings; i++) {
        standings_setname(standings[i], rows[size_t(i)].first);
        standings[i].total = rows[size_t(i)].second;
    }
}

TEST(standings, therosterholdsdifferentnamesinuppercasethatfitarow) {
    std::set<std::string> seen;
    for (const rivaldef& r : rivaldefs) {
        std::string name = r.name;
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), size_t(maxstandingname)) << name;
        for (char c : name) EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == ' ') << name;
        // insert reports false in `second` when the name is already in the set.
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    }
    // The rounds share out the roster in order, every row once.
    int next = 0;
    for (const rounddef& r : rounddefs) {
        // `next` is the sum of the counts so far. A round that starts below it would share rows
        // with the one before, and one that starts above it would leave rows that no round draws.
        EXPECT_EQ(r.first, next);
        next += r.count;
    }
    EXPECT_EQ(next, numrivals);
}

// For many seeds: three different rivals of the round's own rows, each
// total from base up to below base + range.
TEST(standings, rivalsarethreedifferentskatersoftheroundwithtotalsinitsrange) {
    // The expected bounds stand here as numbers of their own, not computed from rounddefs, so a
    // changed base or range in the table shows up. In round 0 a total may be 40 but not 42.
    const float lows[numrounds] = {40, 42, 44, 45}, highs[numrounds] = {42, 45, 47, 48};
    for (int round = 0; round < numrounds; round++) {
        const rounddef& r = rounddefs[round];
        // These start on the wrong side of every possible total, so the first draw replaces both.
        float lowest = 100, highest = 0;
        for (uint32_t seed = 0; seed < 3000; seed++) {
            randseed(seed * 7919u + 1);
            standings_pickrivals(round);
            std::set<int> rows;
            for (const standing& s : standings) {
                int row = rosterrow(s.name);
                ASSERT_GE(row, r.first) << s.name;
                ASSERT_LT(row, r.first + r.count) << s.name;
                rows.insert(row);
                ASSERT_GE(s.total, lows[round]);
                ASSERT_LT(s.total, highs[round]);
                lowest = std::min(lowest, s.total);
                highest = std::max(highest, s.total);
            }
            // The set drops repeats, so it holds three rows only if the three rivals differ.
            ASSERT_EQ(rows.size(), 3u) << "seed " << seed;
        }
        // The draws cover the range, not one corner of it.
        EXPECT_LT(lowest, lows[round] + 0.1f);
        // 3000 seeds with three rivals each give 9000 totals in a round. The last 0.1 is a
        // twentieth of the narrowest range, so a draw spread over the range lands there many
        // times.
        EXPECT_GT(highest, highs[round] - 0.1f);
    }
}

TEST(standings, aroundoutsidethetablecountsasthenearestone) {
    // Each tuple is the round asked for, then the first row and the row count expected. -3 must
    // draw from round 0, rows 0 to 13, and both 4 and 99 from the last round, rows 44 to 66.
    for (auto [round, first, count] : {std::tuple{-3, 0, 14}, std::tuple{4, 44, 23}, std::tuple{99, 44, 23}}) {
        for (uint32_t seed = 0; seed < 50; seed++) {
            randseed(seed);
            standings_pickrivals(round);
            for (const standing& s : standings) {
                int row = rosterrow(s.name);
                EXPECT_GE(row, first) << round;
                EXPECT_LT(row, first + count) << round;
            }
        }
    }
}

// A round with fewer than three rivals ends its draw; with none its rows
// stay empty.
TEST(standings, fewerthanthreerivalsstillend) {
    // Three different rivals can't be found among two or one, so a draw that insisted on them
    // would never return. The three rows are filled all the same, which means that a name repeats.
    for (int count : {2, 1}) {
        for (uint32_t seed = 0; seed < 50; seed++) {
            randseed(seed);
            standings_pickfrom(rounddef{10, count, 40, 2});
            for (const standing& s : standings) {
                int row = rosterrow(s.name);
                EXPECT_GE(row, 10);
                EXPECT_LT(row, 10 + count);
                EXPECT_GE(s.total, 40.0f);
            }
        }
    }
    // The loop above has left names and totals in the table, so this also shows that an empty
    // round clears the earlier draw.
    standings_pickfrom(rounddef{10, 0, 40, 2});
    for (const standing& s : standings) {
        EXPECT_STREQ(s.name, "");
        EXPECT_EQ(s.total, 0.0f);
    }
}

TEST(standings, anameovertheroomofarowiscut) {
    standing s{};
    standings_setname(s, "ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ");
    EXPECT_EQ(std::string(s.name), std::string("ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ").substr(0, 31));
    // A short name after a long one must end where it ends, with none of the longer name left
    // behind it.
    standings_setname(s, "ROSIE");
    EXPECT_STREQ(s.name, "ROSIE");
}

struct sortcase {
    const char* what;
    std::vector<std::pair<const char*, float>> rows, sorted;
};

TEST(standings, thesortputsthehighestfirstandkeepstheorderofequaltotals) {
    // The totals are whole numbers, which a float holds exactly, so they can be compared with
    // EXPECT_EQ. The names tell equal totals apart and so reveal whether their order was kept.
    const sortcase cases[] = {
        {"in order", {{"A", 45}, {"B", 44}, {"C", 43}}, {{"A", 45}, {"B", 44}, {"C", 43}}},
        {"reversed", {{"A", 43}, {"B", 44}, {"C", 45}}, {{"C", 45}, {"B", 44}, {"A", 43}}},
        {"all equal", {{"A", 44}, {"B", 44}, {"C", 44}}, {{"A", 44}, {"B", 44}, {"C", 44}}},
        {"first two equal, last highest", {{"A", 44}, {"B", 44}, {"C", 46}}, {{"C", 46}, {"A", 44}, {"B", 44}}},
        {"last two equal, first lowest", {{"A", 41}, {"B", 44}, {"C", 44}}, {{"B", 44}, {"C", 44}, {"A", 41}}},
        {"outer two equal", {{"A", 44}, {"B", 41}, {"C", 44}}, {{"A", 44}, {"C", 44}, {"B", 41}}},
    };
    for (const sortcase& c : cases) {
        setrows(c.rows);
        standings_sort();
        for (int i = 0; i < numstandings; i++) {
            EXPECT_STREQ(standings[i].name, c.sorted[size_t(i)].first) << c.what << ", row " << i;
            EXPECT_EQ(standings[i].total, c.sorted[size_t(i)].second) << c.what << ", row " << i;
        }
    }
}

TEST(standings, theplayerisplacedbelowarivalwithanequaltotal) {
    // The rows are given from the highest total down, since this test doesn't call the sort.
    setrows({{"A", 46.5f}, {"B", 45.25f}, {"C", 44.0f}});
    // The place is one more than the number of rivals with at least the player's total. 46.5 ties
    // with A and gives 2; 45.25 ties with B and gives 3. 44.0 ties with C and leaves the player
    // below all three, which is reported as 0.
    const std::pair<float, int> cases[] = {
        {48.0f, 1}, {46.6f, 1}, {46.5f, 2},  {46.4f, 2}, {45.25f, 3},
        {45.0f, 3}, {44.1f, 3}, {44.0f, 0},  {43.9f, 0}, {32.0f, 0},
    };
    for (auto [total, place] : cases) EXPECT_EQ(standings_place(0, total), place) << total;
}

}  // namespace
