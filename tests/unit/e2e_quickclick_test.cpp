// Quick clicks, whose press and release arrive within one frame (a touchpad
// tap), work the menu screens' buttons: home, activities and back, options
// and back.
#include <gtest/gtest.h>

#include "tests/e2e/runner.h"

namespace {

TEST(quickclicks, leadtothebuttonsstates) {
    e2e::game g;
    g.copyalldata();
    g.start();
    struct step {
        const char* button;
        int from, to;
    } steps[] = {
        {"butactvy.lwo", 0, 1},
        {"butbka.lwo", 1, 0},
        {"butoptns.lwo", 0, 15},
        {"butbka.lwo", 15, 0},
    };
    for (const step& s : steps) {
        ASSERT_TRUE(g.rununtilinteractive(s.from)) << "screen " << s.from;
        int before = g.frame();
        ASSERT_TRUE(g.clickon(s.button, 0)) << s.button;
        ASSERT_TRUE(g.rununtil(s.to, 300)) << s.button << " on screen " << s.from;
        EXPECT_GT(g.enteredat(s.to), before);
    }
    EXPECT_TRUE(g.boxes.shown.empty());
}

}  // namespace
