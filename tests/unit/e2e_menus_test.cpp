// A journey through the menu screens on the sample data: home, activities
// and back, options with a name typed in, then Exit Game. Pictures of the
// three screens go to <build>/e2e-shots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/input.h"
#include "engine/music.h"
#include "game/configvars.h"
#include "game/gamemain.h"
#include "game/menus.h"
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

struct journey : testing::Test {
    e2e::game g;

    void SetUp() override {
        g.copyalldata();
        g.start();
    }
    // Runs until the screen of state s is interactive.
    void waitfor(int s, int limit = 400) { ASSERT_TRUE(g.rununtilinteractive(s, limit)) << "state " << s; }
    bool clickon(const char* object) { return g.clickon(object); }
    void skipintro() {
        g.click(g.frame() + 1, 2, 2);
        g.run(2);
    }
    void shot(const char* name) { EXPECT_TRUE(g.savepng((shots() / name).string())) << name; }
};

TEST_F(journey, homeactivitiesoptionsandexit) {
    // Home, with its intro played out.
    waitfor(0, 200);
    EXPECT_EQ(g.enteredat(0), 0);
    // The menu tune plays, and the frame keeps its position.
    ASSERT_EQ(musicstate(), music_playing);
    int before = runningmilli;
    g.run(30);
    EXPECT_NEAR(runningmilli - before, 1536, 16);  // a second at 120 beats a minute

    // Home and activities lower their scene by 14.5 units; options does not.
    ASSERT_NE(screenscene, nullptr);
    EXPECT_FLOAT_EQ(screenscene->pos.y, -14.5f);

    // Hovering a button shows its label after the mouse stood still.
    int x = 0, y = 0;
    ASSERT_TRUE(e2e::screenpos("butactvy.lwo", &x, &y));
    g.mouseto(g.frame(), x, y);
    g.run(2);
    uint64_t plain = 0, tipped = 0;
    g.run(40, [&](int) {
        if (mouseidle == 10) plain = g.lasthash();
        if (mouseidle == 20) tipped = g.lasthash();
        return mouseidle < 20;
    });
    EXPECT_EQ(hovertext, "Go to Activities");
    EXPECT_NE(plain, tipped);
    shot("home.png");

    // To the activities and back.
    ASSERT_TRUE(clickon("butactvy.lwo"));
    waitfor(1);
    EXPECT_FLOAT_EQ(screenscene->pos.y, -14.5f);
    shot("activities.png");
    ASSERT_TRUE(clickon("butbka.lwo"));
    ASSERT_TRUE(g.rununtil(0, 200));
    skipintro();
    waitfor(0);

    // Options: clear the name, type one, leave.
    ASSERT_TRUE(clickon("butoptns.lwo"));
    waitfor(15);
    EXPECT_FLOAT_EQ(screenscene->pos.y, 0.0f);
    ASSERT_TRUE(clickon("butnambr.lwo"));
    ASSERT_EQ(nameentry, 1);
    int f = g.frame() + 1;
    for (int i = 0; i < 35; i++, f += 2) g.key(f, key_back);
    f = g.type(f, "ANNA LEE");
    g.run(f + 2 - g.frame());
    EXPECT_EQ(playername, "ANNA LEE");
    shot("options.png");
    ASSERT_TRUE(clickon("butnambr.lwo"));
    EXPECT_EQ(nameentry, 0);
    int lod = thelod, format = printformat;
    ASSERT_TRUE(clickon("butbka.lwo"));
    ASSERT_TRUE(g.rununtil(0, 200));
    EXPECT_EQ(g.file("data/config/options.txt"),
              "ANNA LEE\r\n" + std::to_string(lod) + "\r\n" + std::to_string(format) + "\r\n");

    // Exit Game on the home screen ends the game.
    skipintro();
    waitfor(0);
    ASSERT_TRUE(clickon("butexit.lwo"));
    g.run(60);
    EXPECT_TRUE(g.ended);
    EXPECT_EQ(curstate, -1);
    EXPECT_TRUE(g.boxes.shown.empty());
}

}  // namespace
