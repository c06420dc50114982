// The movie screens on a screen smaller than 512 x 384: the frame is scaled
// to the whole screen, nearest neighbour, rather than shown 1:1.
#include <gtest/gtest.h>

#include "engine/draw2d.h"
#include "engine/screen.h"
#include "game/movies.h"
#include "game/states.h"
#include "platform/mpeg.h"
#include "tests/e2e/runner.h"
#include "tests/unit/moviegame.h"

TEST(moviescale, asmallscreenshowsthemoviescaledtoitswholesize) {
    e2e::game g;
    plat::pattern_mpeg decoder;
    decoder.width = 64;
    decoder.height = 48;
    decoder.frames = 100;
    moviegame::start(g, decoder, "xres 320\nyres 240\n");
    ASSERT_EQ(xres, 320);
    ASSERT_EQ(yres, 240);
    setstate(13);
    ASSERT_TRUE(g.rununtil(13, 3));
    g.run(3);
    const plat::frame& f = plat::lastframe();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 240);
    const int k = movie.frames - 1;
    // Each movie pixel covers 5 x 5 screen pixels; (19, 39) and (20, 40)
    // fall on either side of a step the 16-bit colour still shows.
    for (auto [x, y] : {std::pair{0, 0}, {19, 39}, {20, 40}, {319, 239}, {160, 120}, {123, 45}}) {
        const int r = plat::pattern_mpeg::red(k), gr = x * 64 / 320, b = y * 48 / 240;
        const uint16_t want = bitmode == 1 ? rgbto565(r, gr, b) : rgbto555(r, gr, b);
        EXPECT_EQ(f.pixels[size_t(y) * 320 + size_t(x)], want) << x << "," << y;
    }
    setstate(0);
    g.run(2);
    plat::set_mpeg(nullptr);
}
