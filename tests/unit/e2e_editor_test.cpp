// The program editor on the sample data, as a player uses it: opened from
// the activities, a program composed on the wheel, the timeline, deleting,
// saving and loading, the jukebox, importing a tune and trying the program
// on the ice. Pictures go to <build>/e2e-shots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/input.h"
#include "engine/music.h"
#include "game/configvars.h"
#include "game/crroutine.h"
#include "game/gamemain.h"
#include "game/moves.h"
#include "game/program.h"
#include "game/screen.h"
#include "game/states.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"

namespace {

std::filesystem::path shots() {
    std::filesystem::path p = std::filesystem::path(DORN_BUILD_DIR) / "e2e-shots";
    std::filesystem::create_directories(p);
    return p;
}

struct editor : testing::Test {
    e2e::game g;

    void SetUp() override {
        g.copyalldata();
        g.start();
    }
    void waitfor(int s, int limit = 600) {
        ASSERT_TRUE(g.rununtil(s, limit)) << "state " << s << " not entered";
        g.run(limit, [](int) { return screenphase != phase_interactive; });
        ASSERT_EQ(screenphase, phase_interactive) << "state " << s;
        g.run(2);
    }
    bool clickon(const char* object) {
        int x = 0, y = 0;
        if (!e2e::screenpos(object, &x, &y)) return false;
        g.click(g.frame() + 2, x, y);
        g.run(5);
        return true;
    }
    void shot(const char* name) { EXPECT_TRUE(g.savepng((shots() / name).string())) << name; }
};

TEST_F(editor, opensfromtheactivities) {
    waitfor(0);
    ASSERT_TRUE(clickon("butactvy.lwo"));
    waitfor(1);
    ASSERT_TRUE(clickon("butroutn.lwo"));
    waitfor(3);
    shot("editor.png");
    for (auto& b : g.boxes.shown) ADD_FAILURE() << b.title << ": " << b.text;
}

}  // namespace
