// The presenter's own parts: where the frame goes in the window, the
// scaler against the per-pixel rule, the damage between frames, and the
// choice of the way to the window.
#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using plat::layout32;
using plat::pixelformat;
using plat::placement;

// The same seed gives the same pixels, so a failure can be repeated. Each pixel takes the upper
// half of the state, because the low bits of such a generator repeat after short periods. Unsigned
// overflow wraps and is part of the sequence.
std::vector<uint16_t> noise(int w, int h, uint32_t seed) {
    std::vector<uint16_t> f(static_cast<size_t>(w) * h);
    for (uint16_t& p : f) {
        seed = seed * 1664525u + 1013904223u;
        p = static_cast<uint16_t>(seed >> 16);
    }
    return f;
}

// Builds the 32-bit pixel from the three expanded channels, with fill supplying the bits no
// channel covers. The casts come before the shifts because a plain byte would be promoted to int,
// and a value of 128 or more shifted by 24 does not fit there.
uint32_t expected(uint16_t p, pixelformat f, const layout32& l) {
    uint8_t c[3];
    plat::expandpixel(p, f, c);
    return l.fill | uint32_t(c[0]) << l.rshift | uint32_t(c[1]) << l.gshift | uint32_t(c[2]) << l.bshift;
}

}  // namespace

// The scale is the largest whole number that fits both ways: 1920x1080 allows 3 across but only 2
// down, so the frame becomes 1280x960 with margins 320 and 60. Odd margins round down, as (1279 -
// 640) / 2 = 319. When shrinking, 400x100 gives a width of 640 * 100 / 480 = 133. A zero side on
// either input yields an empty rectangle at the origin.
TEST(presenter, integerfitscalesbywholemultiplesandcentres) {
    const struct {
        int aw, ah, fw, fh;
        placement want;
    } cases[] = {
        {1280, 1024, 640, 480, {0, 32, 1280, 960}},
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {1024, 768, 640, 480, {192, 144, 640, 480}},
        {1920, 1080, 640, 480, {320, 60, 1280, 960}},
        {1920, 1440, 640, 480, {0, 0, 1920, 1440}},
        {1279, 959, 640, 480, {319, 239, 640, 480}},
        // Smaller than the frame: shrunk to the full width or height.
        {320, 240, 640, 480, {0, 0, 320, 240}},
        {400, 100, 640, 480, {133, 0, 133, 100}},
        {300, 600, 640, 480, {0, 187, 300, 225}},
        {0, 480, 640, 480, {0, 0, 0, 0}},
        {640, 480, 0, 480, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        placement p = plat::integerfit(c.aw, c.ah, c.fw, c.fh);
        EXPECT_EQ(p.x, c.want.x) << c.aw << "x" << c.ah;
        EXPECT_EQ(p.y, c.want.y) << c.aw << "x" << c.ah;
        EXPECT_EQ(p.w, c.want.w) << c.aw << "x" << c.ah;
        EXPECT_EQ(p.h, c.want.h) << c.aw << "x" << c.ah;
    }
}

// Five bits become eight as c << 3 | c >> 2, so 16 gives 128 + 4 = 132. Six bits use c << 2 | c >>
// 4, so 32 gives 128 + 2 = 130. That way the largest value reaches 255 and zero stays zero. In
// rgb555 the top bit is ignored, so 0x8000 is black.
TEST(presenter, pixelsexpandwiththeirhighbitsrepeated) {
    const struct {
        uint16_t p;
        pixelformat f;
        uint8_t r, g, b;
    } cases[] = {
        {0xF800, pixelformat::rgb565, 255, 0, 0},   {0x07E0, pixelformat::rgb565, 0, 255, 0},
        {0x001F, pixelformat::rgb565, 0, 0, 255},   {0x8410, pixelformat::rgb565, 132, 130, 132},
        {0x0821, pixelformat::rgb565, 8, 4, 8},     {0x7C00, pixelformat::rgb555, 255, 0, 0},
        {0x03E0, pixelformat::rgb555, 0, 255, 0},   {0x4210, pixelformat::rgb555, 132, 132, 132},
        {0x8000, pixelformat::rgb555, 0, 0, 0},     {0xFFFF, pixelformat::rgb555, 255, 255, 255},
    };
    for (const auto& c : cases) {
        uint8_t rgb[3];
        plat::expandpixel(c.p, c.f, rgb);
        EXPECT_EQ(rgb[0], c.r) << std::hex << c.p;
        EXPECT_EQ(rgb[1], c.g) << std::hex << c.p;
        EXPECT_EQ(rgb[2], c.b) << std::hex << c.p;
    }
}

// Every destination pixel against the rule: the source pixel under it,
// converted on its own; nothing outside the rectangle is written.
TEST(presenter, scalerfollowsthepixelrule) {
    const layout32 layouts[] = {
        {16, 8, 0, 0xFF000000u},  // ARGB
        {0, 8, 16, 0},            // XBGR
        {24, 16, 8, 0xFFu},       // RGBA: the plain path
    };
    const struct {
        int w, h, pitch;
        placement to;
    } cases[] = {
        {13, 5, 13, {3, 2, 13, 5}},     // one to one, a width that is not a multiple of 8
        {19, 7, 24, {1, 1, 38, 14}},    // twice, from a padded source
        {16, 4, 16, {0, 3, 48, 12}},    // three times
        {17, 9, 17, {2, 0, 10, 5}},     // shrunk
    };
    const int dw = 64, dh = 32;
    // No converted pixel can equal this marker: the first layout forces the top byte to 0xFF, the
    // second leaves it 0, and the third forces the low byte to 0xFF. A stray write is therefore
    // visible, as is a pixel that was left out.
    const uint32_t untouched = 0xDEADBEEF;
    for (pixelformat f : {pixelformat::rgb565, pixelformat::rgb555})
        for (const layout32& l : layouts)
            for (const auto& c : cases) {
                // The noise also fills the padding between width and pitch, which is counted in
                // pixels, so a scaler that steps by width picks up wrong values.
                std::vector<uint16_t> src = noise(c.pitch, c.h, 99u + c.w);
                std::vector<uint32_t> dst(dw * dh, untouched);
                plat::scaleframe(src.data(), c.w, c.h, c.pitch, f, dst.data(), dw, c.to, l);
                int bad = 0;
                for (int y = 0; y < dh; y++)
                    for (int x = 0; x < dw; x++) {
                        uint32_t want = untouched;
                        int u = x - c.to.x, v = y - c.to.y;
                        // The source index is computed only inside the target rectangle. It rounds
                        // down: from 17 to 10 pixels, u = 3 reads column 3 * 17 / 10 = 5, and when
                        // doubling 19 to 38, columns 4 and 5 both read 2.
                        if (u >= 0 && v >= 0 && u < c.to.w && v < c.to.h)
                            want = expected(src[size_t(v * c.h / c.to.h) * c.pitch + u * c.w / c.to.w], f, l);
                        // Mismatches are summed, so a broken scaler gives one failure for each
                        // combination and not up to 2048.
                        bad += dst[y * dw + x] != want;
                    }
                EXPECT_EQ(bad, 0) << c.w << "x" << c.h << " into " << c.to.w << "x" << c.to.h << " rshift "
                                  << l.rshift << (f == pixelformat::rgb565 ? " 565" : " 555");
            }
}

// keepframe compares a frame with the one in keep, then stores the new one there, so each call is
// judged against the call before it. The first call meets an empty keep and reports everything as
// changed; repeating the same pixels reports nothing.
TEST(presenter, keepframetellswhatchanged) {
    const int w = 32, h = 48;
    plat::frame keep;
    std::vector<uint16_t> a = noise(w, h, 5);
    plat::damage d = plat::keepframe(keep, a.data(), w, h, w, pixelformat::rgb565);
    EXPECT_TRUE(d.all);
    EXPECT_EQ(keep.pixels, a);

    EXPECT_TRUE(plat::keepframe(keep, a.data(), w, h, w, pixelformat::rgb565).none());

    struct change {
        int x, y;
    };
    // Changes in one row share a rectangle: x 1 and 30 give a width of 30. Rows 2 and 6 join into
    // x 3 to 20 and y 2 to 6, hence 18x5, while rows 10 and 30 stay apart. The exact gap at which
    // bands split is not fixed by these cases.
    const struct {
        std::vector<change> changes;
        std::vector<placement> want;
    } cases[] = {
        {{{5, 7}}, {{5, 7, 1, 1}}},
        // Rows close together make one band, as wide as both changes.
        {{{20, 2}, {3, 6}}, {{3, 2, 18, 5}}},
        {{{0, 0}, {31, 47}}, {{0, 0, 1, 1}, {31, 47, 1, 1}}},
        {{{1, 10}, {30, 10}, {4, 30}}, {{1, 10, 30, 1}, {4, 30, 1, 1}}},
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> b = keep.pixels;
        // XOR with a nonzero mask changes the pixel whatever its value was, so exactly the listed
        // places differ from keep.
        for (const change& ch : c.changes) b[ch.y * w + ch.x] ^= 0x0421;
        d = plat::keepframe(keep, b.data(), w, h, w, pixelformat::rgb565);
        EXPECT_FALSE(d.all);
        // An ASSERT, because the loop below indexes both lists by the wanted size.
        ASSERT_EQ(d.rects.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); i++) {
            EXPECT_EQ(d.rects[i].x, c.want[i].x);
            EXPECT_EQ(d.rects[i].y, c.want[i].y);
            EXPECT_EQ(d.rects[i].w, c.want[i].w);
            EXPECT_EQ(d.rects[i].h, c.want[i].h);
        }
        EXPECT_EQ(keep.pixels, b);
    }

    // Another format or size is a new frame; a padded source is kept packed.
    std::vector<uint16_t> same = keep.pixels;
    // The pixels are the same as the kept ones, so only the change of format can cause this full
    // report.
    EXPECT_TRUE(plat::keepframe(keep, same.data(), w, h, w, pixelformat::rgb555).all);
    // The format stays rgb555 from the call above, so the height alone makes this a new frame.
    // Rows lie 40 pixels apart in the source, but keep must hold 32 * 47 = 1504 pixels without
    // gaps.
    std::vector<uint16_t> padded = noise(w + 8, h - 1, 6);
    EXPECT_TRUE(plat::keepframe(keep, padded.data(), w, h - 1, w + 8, pixelformat::rgb555).all);
    ASSERT_EQ(keep.pixels.size(), size_t(w * (h - 1)));
    for (int y = 0; y < h - 1; y++)
        for (int x = 0; x < w; x++) ASSERT_EQ(keep.pixels[y * w + x], padded[y * (w + 8) + x]);
}

// Case is ignored in the setting, and null or an unknown word falls back to automatic. For the
// renderer names, neither "LLVM" nor "Mesa" alone may count as software, since the hardware list
// contains both.
TEST(presenter, settingandrendererkinds) {
    EXPECT_EQ(plat::presentsetting(nullptr), plat::presentwish::automatic);
    EXPECT_EQ(plat::presentsetting(""), plat::presentwish::automatic);
    EXPECT_EQ(plat::presentsetting("surface"), plat::presentwish::surface);
    EXPECT_EQ(plat::presentsetting("Renderer"), plat::presentwish::renderer);
    EXPECT_EQ(plat::presentsetting("opengl"), plat::presentwish::automatic);

    for (const char* sw : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "Software Rasterizer"})
        EXPECT_TRUE(plat::softwarerenderer(sw)) << sw;
    for (const char* hw : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                           "NVIDIA GeForce GTX 1080/PCIe/SSE2", "virgl"})
        EXPECT_FALSE(plat::softwarerenderer(hw)) << hw;
}
