// Quick clicks, whose press and release arrive within one frame (a touchpad
// tap), work the menu screens' buttons: home, activities and back, options
// and back.
#include <gtest/gtest.h>

#include "game/screen.h"
#include "game/states.h"
#include "tests/e2e/runner.h"

namespace {

struct quickclicks : testing::Test {
    e2e::game g;

    void SetUp() override {
        g.copyalldata();
        g.start();
    }
    void waitfor(int s, int limit = 400) {
        ASSERT_TRUE(g.rununtil(s, limit)) << "state " << s << " not entered";
        g.run(limit, [](int) { return screenphase != phase_interactive; });
        ASSERT_EQ(screenphase, phase_interactive) << "state " << s;
        g.run(2);
    }
    // Presses and releases on the object within one frame.
    bool tap(const char* object) {
        int x = 0, y = 0;
        if (!e2e::screenpos(object, &x, &y)) return false;
        g.click(g.frame() + 2, x, y, 0, 0);
        g.run(5);
        return true;
    }
};

TEST_F(quickclicks, leadtothebuttonsstates) {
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
        waitfor(s.from);
        int before = g.frame();
        ASSERT_TRUE(tap(s.button)) << s.button;
        ASSERT_TRUE(g.rununtil(s.to, 300)) << s.button << " on screen " << s.from;
        EXPECT_GT(g.enteredat(s.to), before);
    }
    EXPECT_TRUE(g.boxes.shown.empty());
}

}  // namespace
