// The movie screens on the OpenGL device: beginframe leaves the back buffer
// unlocked there, and the movie's black fill and picture, written after it
// under a lock, reach the presented frame. Skipped where no OpenGL 3.3
// context can be made.
#include <gtest/gtest.h>

#include "engine/d3d.h"
#include "engine/draw2d.h"
#include "engine/screen.h"
#include "game/movies.h"
#include "game/states.h"
#include "platform/ddraw.h"
#include "platform/gldevice.h"
#include "platform/mpeg.h"
#include "tests/e2e/runner.h"
#include "tests/unit/moviegame.h"

TEST(movies3d, themovieframereachestheframeontheopengldevice) {
    if (!plat::glavailable()) GTEST_SKIP() << "no OpenGL 3.3 context here (the line above says why)";
    e2e::game g;
    plat::pattern_mpeg decoder;
    plat::ddconfig().drivers.front().gl = true;
    moviegame::start(g, decoder, "usegdi 0\nselected 1\n");
    ASSERT_EQ(use3d, 1);
    ASSERT_EQ(is3dsetup(), 1);

    // The intro keeps the frame, the victory movie has it cleared black.
    for (int s : {13, 17}) {
        SCOPED_TRACE(s);
        decoder = plat::pattern_mpeg{};
        decoder.width = 64;
        decoder.height = 48;
        decoder.frames = 100;
        setstate(s);
        ASSERT_TRUE(g.rununtil(s, 3));
        g.run(4);
        const plat::frame& f = plat::lastframe();
        ASSERT_EQ(f.width, xres);
        const int k = movie.frames - 1, x0 = xres / 2 - 32, y0 = yres / 2 - 24;
        auto at = [&](int x, int y) { return f.pixels[size_t(y) * size_t(f.width) + size_t(x)]; };
        for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {20, 30}}) {
            const int r = plat::pattern_mpeg::red(k);
            EXPECT_EQ(at(x0 + x, y0 + y), bitmode == 1 ? rgbto565(r, x, y) : rgbto555(r, x, y)) << x << "," << y;
        }
        EXPECT_EQ(at(0, 0), 0);
        EXPECT_EQ(at(xres - 1, yres - 1), 0);
        setstate(0);
        g.run(2);
    }
    plat::set_mpeg(nullptr);
    // The display's surfaces go before the program's end, as the game's
    // shutdown releases them.
    g.stop();
    closescreen();
}
