// The sample data's start: the licence pictures, their cross-fade, the
// intro movie with its soundtrack, then home; the credits from the options
// screen's state and the victory movie, each played to its end or limit by
// the real decoder. Pictures go to <build>/e2e-shots/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/screen.h"
#include "game/movies.h"
#include "game/states.h"
#include "tests/e2e/runner.h"

namespace {

std::filesystem::path shots() {
    std::filesystem::path p = std::filesystem::path(DORN_BUILD_DIR) / "e2e-shots";
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace

TEST(e2emovies, licenceintrocreditsandvictory) {
    e2e::game g;
    g.startstate = -1;  // the sample configuration's: the licence screen
    g.copyalldata();
    g.start();
    auto shot = [&](const char* name) { EXPECT_TRUE(g.savepng((shots() / name).string())) << name; };

    // Home for the first frame, then the licence screen for 11 seconds.
    ASSERT_TRUE(g.rununtil(12, 3));
    EXPECT_EQ(g.enteredat(0), 0);
    EXPECT_EQ(g.enteredat(12), 1);
    g.run(30);
    shot("licence.png");
    g.run(400, [](int) { return license.phase < 1; });
    g.run(40);
    shot("licence-fading.png");
    g.audio.keep = true;
    g.audio.kept.clear();
    ASSERT_TRUE(g.rununtil(13, 300));
    const int introstart = g.frame();
    const size_t silence = g.audio.kept.size();

    // The intro plays its 270 frames to the end of the stream, 1:1 in the
    // centre of the 640 x 480 screen, with its soundtrack.
    g.run(60);
    EXPECT_EQ(movie.desc.width, 640);
    EXPECT_EQ(movie.trackrunning, 1);
    int loud = 0;
    for (size_t i = silence; i < g.audio.kept.size(); i++) loud += std::abs(g.audio.kept[i]) > 1000;
    EXPECT_GT(loud, 10000) << "the soundtrack is heard";
    g.audio.keep = false;
    g.audio.kept.clear();
    const uint64_t a = g.lasthash();
    g.run(100);
    shot("intro.png");
    EXPECT_NE(g.lasthash(), a) << "the movie moves";
    ASSERT_TRUE(g.rununtil(0, 200));
    EXPECT_EQ(movie.frames, 270);
    EXPECT_EQ(g.frame() - introstart, 270 + 2);

    // The credits cross their limit and lead to the options screen.
    setstate(16);
    ASSERT_TRUE(g.rununtil(16, 3));
    g.run(150);
    shot("credits.png");
    EXPECT_EQ(movie.desc.width, 320);
    ASSERT_TRUE(g.rununtil(15, credits_framelimit + 10));
    EXPECT_EQ(movie.frames, credits_framelimit + 2);

    // The victory movie crosses its limit and leads home.
    setstate(17);
    ASSERT_TRUE(g.rununtil(17, 3));
    g.run(100);
    shot("victory.png");
    ASSERT_TRUE(g.rununtil(0, winmovie_framelimit + 10));
    EXPECT_EQ(movie.frames, winmovie_framelimit + 2);
    EXPECT_TRUE(g.boxes.shown.empty());
}
