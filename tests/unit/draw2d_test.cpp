/*
 * Checks the 16-bit 2D drawing: packing and dimming of pixels, the queue of pictures drawn layer
 * by layer, keyed and mixed blits, rectangle copies and fills, and the darkened picture kept
 * during a pause. Format 1 is 5-6-5 and format 0 is 5-5-5. The drawing code works on global screen
 * settings, so the fixture points them at its own small buffer and restores them afterwards. The
 * clipping tests work out each wanted pixel separately and also look at the memory around the
 * target, where a stray write would land.
 */
#include "engine/draw2d.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/screen.h"
#include "game/configvars.h"

namespace {

// Fills the cells that no routine may write, so that a stray write shows up as a changed value.
constexpr uint16_t guard = 0xBEEF;

// A small screen of sw x sh pixels at pitch pw, drawn into by the blits.
struct screenfixture : ::testing::Test {
    // The pitch leaves 8 spare columns to the right of the 32 visible ones. Code that steps rows
    // by the width, or fails to clip on the right, then gives a wrong picture or a changed margin.
    static constexpr int sw = 32, sh = 20, pw = 40;
    std::vector<uint16_t> pix = std::vector<uint16_t>(pw * sh, 0);
    // Holds the five globals in the order of the vars arrays in SetUp and TearDown; the two lists
    // must stay the same.
    int saved[5];
    target2d savedtarget;
    uint16_t* savedbuffer;

    void SetUp() override
    {
        int* vars[5] = {&xres, &yres, &bitmode, &src16pitch, &layer0pending};
        for (int i = 0; i < 5; i++)
            saved[i] = *vars[i];
        // Read before draw2d_settarget below replaces it.
        savedtarget = get2dtarget();
        savedbuffer = drawbuffer;
        xres = sw;
        yres = sh;
        bitmode = 1;
        draw2d_settarget(sw, sh, 1);
        src16pitch = pw;
        drawbuffer = pix.data();
        layer0pending = 0;
        // The queue is global, so each test has to start with it empty.
        blitq_clear();
    }
    void TearDown() override
    {
        // Queued items and the kept pause picture would otherwise carry over into the next test.
        blitq_clear();
        freedimcopy();
        int* vars[5] = {&xres, &yres, &bitmode, &src16pitch, &layer0pending};
        for (int i = 0; i < 5; i++)
            *vars[i] = saved[i];
        draw2d_settarget(savedtarget.w, savedtarget.h, savedtarget.format);
        drawbuffer = savedbuffer;
    }
    uint16_t at(int x, int y) const { return pix[y * pw + x]; }
    // Looks at visible pixels only, so the counts of all values add up to 32 * 20 = 640.
    int count(uint16_t v) const
    {
        int n = 0;
        for (int y = 0; y < sh; y++)
            for (int x = 0; x < sw; x++)
                n += at(x, y) == v;
        return n;
    }
    // Pixels right of the screen inside the pitch stay as they were.
    void expectmarginuntouched(uint16_t v = 0) const
    {
        for (int y = 0; y < sh; y++)
            for (int x = sw; x < pw; x++)
                ASSERT_EQ(at(x, y), v) << x << "," << y;
    }
};

// A picture whose pixel (c, r) is 0x100 * (r + 1) + c + 1 (never 0).
std::vector<uint16_t> picture(int w, int h)
{
    // Each pixel has its own value, so a shifted row or column is noticed. With no zeros, a key of
    // 0 skips none of them, and counting zeros on the screen gives the pixels left undrawn.
    std::vector<uint16_t> p(w * h);
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++)
            p[r * w + c] = uint16_t(0x100 * (r + 1) + c + 1);
    return p;
}

TEST(Pixels, MakepixelAndConversions)
{
    const target2d saved = get2dtarget();
    // Each channel loses its low bits: 8, 4, 8 in 5-6-5 gives 1, 1, 1, packed as 0x0821, while 7,
    // 3, 7 gives 0. Format -1 packs as 5-5-5. Only the low byte of a channel counts, so 0x1FF acts
    // as 255 and 0x100 as 0.
    const struct {
        int fmt, r, g, b;
        uint16_t want;
    } cases[] = {
        {1, 255, 255, 0, 0xFFE0}, {0, 255, 255, 0, 0x7FE0}, {1, 0, 0, 0, 0},
        {1, 8, 4, 8, 0x0821},     {0, 8, 8, 8, 0x0421},     {1, 7, 3, 7, 0},
        {-1, 255, 0, 0, 0x7C00},  {0, 0x1FF, 0x100, 0x2FF, 0x7C1F},
    };
    for (auto c : cases) {
        draw2d_settarget(saved.w, saved.h, c.fmt);
        EXPECT_EQ(makepixel(c.r, c.g, c.b), c.want) << c.fmt << " " << c.r << " " << c.g << " " << c.b;
    }
    // There is no fixture here to restore the format that the loop changed.
    draw2d_settarget(saved.w, saved.h, saved.format);

    // The bytes run blue, green, red, so FF 00 00 is pure blue, 0x001F. The fourth pixel has three
    // different channels, which would expose a swap that pure colours could hide.
    const uint8_t bgr[] = {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x10, 0x20, 0x40};
    uint16_t out555[4], out565[4];
    conv24to555(bgr, out555, 2, 2);
    conv24to565(bgr, out565, 2, 2);
    const uint16_t want555[] = {0x001F, 0x03E0, 0x7C00, rgbto555(0x40, 0x20, 0x10)};
    const uint16_t want565[] = {0x001F, 0x07E0, 0xF800, rgbto565(0x40, 0x20, 0x10)};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out555[i], want555[i]) << i;
        EXPECT_EQ(out565[i], want565[i]) << i;
    }
}

TEST(Pixels, Dimming)
{
    // Each colour channel is halved, and the bit that would slide into the channel below is masked
    // off: 0x7FFF shifts to 0x3FFF and is masked to 0x3DEF. In 555 and 565 a non-zero pixel that
    // would halve to 0 becomes 1 instead, as 0x0021 does. The 1555 and 4444 forms keep their alpha
    // bits and have no such floor, so 0x0001 becomes 0 in 1555.
    const struct {
        uint16_t (*f)(uint16_t);
        uint16_t in, want;
    } cases[] = {
        {dimpix555, 0x0001, 0x0001}, {dimpix555, 0x0000, 0x0000}, {dimpix555, 0x7FFF, 0x3DEF},
        {dimpix555, 0x0842, 0x0421}, {dimpix555, 0x0021, 0x0001}, {dimpix565, 0xFFFF, 0x7BEF}, {dimpix565, 0x0001, 0x0001},
        {dimpix565, 0x0000, 0x0000}, {dimpix565, 0x1000, 0x0800}, {dimpix565, 0x0800, 0x0001}, {dimpix1555, 0x8000, 0x8000},
        {dimpix1555, 0xFFFF, 0xBDEF}, {dimpix1555, 0x0001, 0x0000}, {dimpix4444, 0xF888, 0xF444},
        {dimpix4444, 0x0FFF, 0x0777},
    };
    for (auto c : cases)
        EXPECT_EQ(c.f(c.in), c.want) << std::hex << c.in;
}

TEST(Pixels, Blend24)
{
    // alpha 255, 0 and 128 over a destination of 100, colour 200
    const uint8_t alpha[] = {255, 255, 255, 0, 0, 0, 128, 128, 128, 128, 0, 255};
    // Every byte has its own alpha. The last pixel mixes 0, 7 and 9 over 100 with alphas 128, 0
    // and 255, which gives 50, 100 and 9.
    const uint8_t colour[] = {200, 200, 200, 200, 200, 200, 200, 200, 200, 0, 7, 9};
    std::vector<uint8_t> dst(4 * 3, 100);
    blend24(alpha, colour, dst.data(), 0, 0, 4, 1, 4, 1);
    const uint8_t want[] = {200, 200, 200, 100, 100, 100, 150, 150, 150, 50, 100, 9};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(dst[i], want[i]) << i;
}

TEST(Pixels, Blend24ClipsToTheDestination)
{
    const int w = 3, h = 3, dw = 4, dh = 4;
    std::vector<uint8_t> alpha(w * h * 3, 255), colour(w * h * 3);
    for (int i = 0; i < w * h; i++)
        colour[i * 3] = colour[i * 3 + 1] = colour[i * 3 + 2] = uint8_t(10 + i);
    std::vector<uint8_t> dst(dw * dh * 3, 1);   // exact size: any overrun is an error under ASan
    blend24(alpha.data(), colour.data(), dst.data(), -1, 2, w, h, dw, dh);
    for (int y = 0; y < dh; y++)
        for (int x = 0; x < dw; x++) {
            // picture columns 1..2 and row 0 land at x 0..1, y 2; row 1 at y 3
            int c = x + 1, r = y - 2;
            // At x 0, y 2 the picture shows column 1 of row 0, so 10 + 0 + 1 = 11; at x 1, y 3 it
            // shows column 2 of row 1, so 10 + 3 + 2 = 15.
            uint8_t want = (r >= 0 && c < w) ? uint8_t(10 + r * w + c) : 1;
            EXPECT_EQ(dst[(y * dw + x) * 3], want) << x << "," << y;
        }
    const std::vector<uint8_t> before = dst;
    blend24(alpha.data(), colour.data(), dst.data(), 5, 0, w, h, dw, dh);   // wholly outside
    // Three rows starting at -3 end at row -1, so this one just misses the top edge.
    blend24(alpha.data(), colour.data(), dst.data(), 0, -3, w, h, dw, dh);
    EXPECT_EQ(dst, before);
}

using BlitQueue = screenfixture;

TEST_F(BlitQueue, ClipsNegativeAndOffScreenItems)
{
    auto p = picture(30, 4);
    blitq_add(-10, 2, p.data(), 30, 4, 1);
    blitq_add(sw, 0, p.data(), 30, 4, 1);      // right of the screen
    blitq_add(0, -4, p.data(), 30, 4, 1);      // above
    blitq_add(-30, 0, p.data(), 30, 4, 1);     // left
    blitq_draw(1);
    for (int y = 0; y < sh; y++)
        for (int x = 0; x < sw; x++) {
            // Ten columns are cut off on the left: x 0 shows picture column 10 and x 19 shows
            // column 29, the last. The other three items must leave no trace.
            uint16_t want = (y >= 2 && y < 6 && x < 20) ? p[(y - 2) * 30 + x + 10] : 0;
            ASSERT_EQ(at(x, y), want) << x << "," << y;
        }
    expectmarginuntouched();
}

TEST_F(BlitQueue, ClipsAtTheBottomRight)
{
    auto p = picture(5, 5);
    blitq_add(sw - 2, sh - 3, p.data(), 5, 5, 0);
    blitq_draw(0);
    // Two columns and three rows of the picture fit, which is 6 pixels. The bottom right corner of
    // the screen shows row 2, column 1 of the picture.
    EXPECT_EQ(at(sw - 2, sh - 3), p[0]);
    EXPECT_EQ(at(sw - 1, sh - 1), p[2 * 5 + 1]);
    EXPECT_EQ(count(0), sw * sh - 6);
    expectmarginuntouched();
}

TEST_F(BlitQueue, LayersAndThePendingFlag)
{
    uint16_t a = 0x1111, b = 0x2222;
    blitq_add(1, 1, &a, 1, 1, 1);
    // Only an item for layer 0 raises the flag; one for layer 1 leaves it alone.
    EXPECT_EQ(layer0pending, 0);
    blitq_add(2, 1, &b, 1, 1, 0);
    EXPECT_EQ(layer0pending, 1);
    blitq_draw(0);
    // Drawing layer 0 must not bring out the item that waits in layer 1.
    EXPECT_EQ(at(1, 1), 0);
    EXPECT_EQ(at(2, 1), b);
    blitq_draw(1);
    EXPECT_EQ(at(1, 1), a);
    // items stay until cleared
    pix.assign(pix.size(), 0);
    blitq_draw(1);
    EXPECT_EQ(at(1, 1), a);
    blitq_clear();
    pix.assign(pix.size(), 0);
    blitq_draw(1);
    EXPECT_EQ(at(1, 1), 0);
}

TEST_F(BlitQueue, HoldsAThousandItemsInOrder)
{
    // 1000 one-pixel items on one spot: the last drawn wins; the 1001st is dropped
    std::vector<uint16_t> vals(blitqmax + 1);
    for (int i = 0; i <= blitqmax; i++) {
        vals[i] = uint16_t(i + 1);
        blitq_add(3, 3, &vals[i], 1, 1, 1);
    }
    uint16_t other = 0x7777;
    blitq_add(4, 3, &other, 1, 1, 1);   // also beyond the limit
    blitq_draw(1);
    // The last item kept is number 1000 with the value 1000; had the next one been stored, the
    // pixel would be 1001.
    EXPECT_EQ(at(3, 3), blitqmax);
    EXPECT_EQ(at(4, 3), 0);
}

TEST_F(BlitQueue, MarkerIsAYellowX)
{
    for (int fmt : {1, 0}) {
        draw2d_settarget(sw, sh, fmt);
        pix.assign(pix.size(), 0);
        blitq_clear();
        // A null picture stands for the marker. The format doubles as the layer number here, so
        // the two passes cover both layers.
        blitq_add(4, 5, nullptr, 0, 0, fmt);   // either layer
        blitq_draw(fmt);
        uint16_t yellow = fmt ? 0xFFE0 : 0x7FE0;
        std::vector<uint16_t> ref(pix.size(), 0);
        // The same letter drawn directly into a blank buffer is the reference, margin included.
        drawtext8(4, 5, "X", ref.data(), yellow, pw);
        EXPECT_EQ(pix, ref);
        EXPECT_EQ(at(4, 5), yellow);   // top-left of the glyph is ink
        // Guards against a match between two pictures that are both nearly empty.
        EXPECT_GT(count(yellow), 10);
        EXPECT_EQ(count(yellow) + count(0), sw * sh);
    }
}

using Blits = screenfixture;

TEST_F(Blits, KeyClipSkipsKeyAndClips)
{
    pix.assign(pix.size(), 0x5555);
    const uint16_t sprite[] = {0, 1, 2, 3, 0, 5};   // 3 x 2
    // Only columns 1 and 2 of the sprite's first row land on the screen, at x 0 and 1 of the last
    // row. That is why the count below is two short of the full screen.
    blitkeyclip(sprite, pix.data(), -1, sh - 1, 3, 2, sw, sh, pw, 0);
    EXPECT_EQ(at(0, sh - 1), 1);
    EXPECT_EQ(at(1, sh - 1), 2);
    EXPECT_EQ(at(0, sh - 2), 0x5555);
    EXPECT_EQ(count(0x5555), sw * sh - 2);
    blitkeyclip(sprite, pix.data(), 5, 5, 3, 2, sw, sh, pw, 0);
    EXPECT_EQ(at(5, 5), 0x5555);   // key 0 leaves the destination
    EXPECT_EQ(at(6, 5), 1);
    EXPECT_EQ(at(5, 6), 3);
    EXPECT_EQ(at(6, 6), 0x5555);
    EXPECT_EQ(at(7, 6), 5);
    expectmarginuntouched(0x5555);
}

TEST_F(Blits, KeyHalfMixesInTheScreenFormat)
{
    // The wanted values are half the sum of both pixels after the lowest red and green bits are
    // cleared, since half of such a bit would fall into the channel below. Blue has no channel
    // below it and keeps its lowest bit. In 565, 0xFFFF is cut to 0xF7DF; twice that is 0x1EFBE,
    // and half of it is 0xF7DF again. In 555, 0x0021 loses its green bit and leaves 0x0001.
    const struct {
        int fmt;
        uint16_t s, d, want;
    } cases[] = {
        {1, 0xFFFF, 0xFFFF, 0xF7DF},   // the red carry needs a 17th bit
        {1, 0xFFFF, 0x0000, 0x7BEF},
        {1, 0xF800, 0xF800, 0xF000},
        {0, 0x7FFF, 0x7FFF, 0x7BDF},
        {0, 0x7C00, 0x0000, 0x3C00},
        {0, 0x0042, 0x0042, 0x0042},
        {0, 0x0021, 0x0021, 0x0001},   // green's lowest bit drops
    };
    for (auto c : cases) {
        draw2d_settarget(sw, sh, c.fmt);
        uint16_t d[1] = {c.d};
        blitkeyhalf(&c.s, d, 0, 0, 1, 1, 1, 0x1234, 1);
        EXPECT_EQ(d[0], c.want) << c.fmt << std::hex << " " << c.s << " " << c.d;
        d[0] = c.d;
        // With the last argument 0 the pixel is copied unmixed.
        blitkeyhalf(&c.s, d, 0, 0, 1, 1, 1, 0x1234, 0);
        EXPECT_EQ(d[0], c.s);
        // The destination still holds the source from the copy above. If the key were ignored,
        // 0xFFFF mixed with itself in 565 would come out as 0xF7DF.
        blitkeyhalf(&c.s, d, 0, 0, 1, 1, 1, c.s, 1);   // keyed out
        EXPECT_EQ(d[0], c.s);
    }
}

TEST_F(Blits, AlphaLevels)
{
    // Each channel moves from d towards s by (s - d) * level / 256, so level 256 gives s itself.
    // In the second case blue goes from 31 by -31 * 128 / 256 = -15.5, cut to -15, which leaves
    // 16; rounding down would leave 15.
    const struct {
        int fmt, level;
        uint16_t s, d, want;
    } cases[] = {
        {1, 128, 0x001F, 0x0000, 0x000F},
        {1, 128, 0x0000, 0x001F, 0x0010},   // truncates toward zero, not down
        {1, 256, 0xF81F, 0x07E0, 0xF81F},
        {1, 64, 0x07E0, 0x0000, 0x01E0},    // 6-bit green: 63 * 64 / 256 = 15
        {0, 64, 0x03E0, 0x0000, 0x00E0},    // 5-bit green: 31 * 64 / 256 = 7
        {0, 128, 0x7C00, 0x0000, 0x3C00},
    };
    for (auto c : cases) {
        draw2d_settarget(sw, sh, c.fmt);
        pix[0] = c.d;
        blitalpha(&c.s, pix.data(), 0, 0, 1, 1, pw, 0x1234, c.level);
        EXPECT_EQ(pix[0], c.want) << c.fmt << " " << c.level << std::hex << " " << c.s << " " << c.d;
    }
    draw2d_settarget(sw, sh, -1);
    pix[0] = 0x1111;
    uint16_t s = 0x2222;
    blitalpha(&s, pix.data(), 0, 0, 1, 1, pw, 0, 128);
    EXPECT_EQ(pix[0], 0x1111);   // unknown format draws nothing
    blitalpha(&s, pix.data(), 0, 0, 1, 1, pw, 0, 0);
    EXPECT_EQ(pix[0], 0x2222);   // level 0 is a keyed copy in any format
}

TEST_F(Blits, KeyHalfAndAlphaClipToTheScreen)
{
    auto p = picture(6, 6);
    pix.assign(pix.size(), 0);
    // Three columns and two rows fit in the bottom right corner, so 6 pixels are drawn.
    blitkeyhalf(p.data(), pix.data(), sw - 3, sh - 2, 6, 6, pw, 0, 0);
    // Only row 5 with columns 4 and 5 reaches the screen, so 2 pixels are drawn; level 256 leaves
    // them equal to the picture.
    blitalpha(p.data(), pix.data(), -4, -5, 6, 6, pw, 0, 256);
    blitalpha(p.data(), pix.data(), -6, 0, 6, 6, pw, 0, 128);   // wholly left
    EXPECT_EQ(at(sw - 3, sh - 2), p[0]);
    EXPECT_EQ(at(sw - 1, sh - 1), p[6 + 2]);
    EXPECT_EQ(at(0, 0), p[5 * 6 + 4]);
    EXPECT_EQ(at(1, 0), p[5 * 6 + 5]);
    EXPECT_EQ(count(0), sw * sh - 6 - 2);
    expectmarginuntouched();
}

// The rectangle routines against a per-pixel reference, at every width from 1
// to 17 and odd and even offsets, inside a buffer with guard bands all round.
TEST(Rectangles, CopyAndFillMatchAReference)
{
    // The target is 40 x 4. The largest case, 17 wide at offset 5 and 3 rows from row 1, ends at
    // column 21 and row 3, so nothing is clipped in this test.
    const int bw = 48, bh = 8, gx = 4, gy = 2;   // destination rectangle area is inside the guards
    const int cw = bw - 2 * gx, ch = bh - 2 * gy;
    std::vector<uint16_t> src(64 * 8);
    // The values run from 1 to 3578, so none of them can be mistaken for the guard.
    for (size_t i = 0; i < src.size(); i++)
        src[i] = uint16_t(i * 7 + 1);
    for (int w = 1; w <= 17; w++)
        for (int off : {0, 1, 2, 3, 5})
            for (int h : {1, 3}) {
                std::vector<uint16_t> buf(bw * bh, guard), ref(bw * bh, guard);
                std::vector<uint16_t> fbuf(bw * bh, guard), fref(bw * bh, guard);
                uint16_t* dst = buf.data() + gy * bw + gx;   // the target: cw x ch at pitch bw
                uint16_t* fdst = fbuf.data() + gy * bw + gx;
                // The source start varies on its own: offsets 0, 1, 2, 3 and 5 give columns 0, 3,
                // 1, 4 and 0. Source and destination so meet in different alignments.
                int sx = off * 3 % 5, sy = off % 2;
                blitcopy16(off, 1, sx, sy, w, h, bw, 64, dst, src.data(), cw, ch);
                blitfill16(off, 1, w, h, bw, fdst, 0x4321, cw, ch);
                for (int r = 0; r < h; r++)
                    for (int c = 0; c < w; c++) {
                        ref[(gy + 1 + r) * bw + gx + off + c] = src[(sy + r) * 64 + sx + c];
                        fref[(gy + 1 + r) * bw + gx + off + c] = 0x4321;
                    }
                // Comparing the whole buffers catches a write outside the rectangle as well as a
                // wrong pixel inside it.
                ASSERT_EQ(buf, ref) << "copy w " << w << " off " << off << " h " << h;
                ASSERT_EQ(fbuf, fref) << "fill w " << w << " off " << off << " h " << h;
            }
}

TEST(Rectangles, ClipToTheTarget)
{
    const int bw = 20, bh = 10, gx = 3, gy = 2, cw = 12, ch = 5;
    std::vector<uint16_t> src(16 * 16);
    for (size_t i = 0; i < src.size(); i++)
        src[i] = uint16_t(i + 1);
    // These cover an overlap at the top left and at the bottom right, three rectangles wholly
    // outside, one larger than the target on every side, and a zero and a negative size, which
    // must draw nothing.
    const struct {
        int x, y, w, h;
    } cases[] = {
        {-3, -2, 8, 4}, {9, 3, 10, 10}, {-20, 0, 5, 5}, {0, ch, 4, 4},
        {cw, 0, 3, 3},  {-1, -1, 16, 9}, {2, 2, 0, 3},  {2, 2, 3, -1},
    };
    for (auto c : cases) {
        std::vector<uint16_t> buf(bw * bh, guard), ref(bw * bh, guard);
        std::vector<uint16_t> fbuf(bw * bh, guard), fref(bw * bh, guard);
        uint16_t* dst = buf.data() + gy * bw + gx;
        blitcopy16(c.x, c.y, 2, 1, c.w, c.h, bw, 16, dst, src.data(), cw, ch);
        blitfill16(c.x, c.y, c.w, c.h, bw, fbuf.data() + gy * bw + gx, 0x0F0F, cw, ch);
        for (int r = 0; r < c.h; r++)
            for (int k = 0; k < c.w; k++) {
                int x = c.x + k, y = c.y + r;
                if (x < 0 || x >= cw || y < 0 || y >= ch)
                    continue;
                // Clipping must skip source pixels too. For the first case the target's corner is
                // column 3, row 2 of the rectangle, so it takes source column 5 of row 3, which is
                // index 53 and value 54.
                ref[(gy + y) * bw + gx + x] = src[(1 + r) * 16 + 2 + k];
                fref[(gy + y) * bw + gx + x] = 0x0F0F;
            }
        EXPECT_EQ(buf, ref) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(fbuf, fref) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

using Pause = screenfixture;

TEST_F(Pause, DimsEveryRowAtAWidePitchAndFreezes)
{
    for (int fmt : {1, 0}) {
        // Only bitmode changes here while the target format stays at 1, so dimscreen has to take
        // its format from bitmode.
        bitmode = fmt;
        for (int y = 0; y < sh; y++)
            for (int x = 0; x < pw; x++)
                pix[y * pw + x] = x < sw ? uint16_t(0x0841 * (x + 1) + y * 3) : guard;
        const std::vector<uint16_t> before = pix;
        dimscreen(pix.data(), pw);
        for (int y = 0; y < sh; y++)
            for (int x = 0; x < sw; x++) {
                uint16_t c = before[y * pw + x];
                ASSERT_EQ(at(x, y), fmt ? dimpix565(c) : dimpix555(c)) << x << "," << y;
            }
        expectmarginuntouched(guard);
        const std::vector<uint16_t> dimmed = pix;
        // the next frames show the same darkened picture, whatever was drawn
        pix.assign(pix.size(), 0x1234);
        // The assignment above also overwrote the margin; the guards go back so that the whole
        // buffer can be compared with the first dimmed one.
        for (int y = 0; y < sh; y++)
            for (int x = sw; x < pw; x++)
                pix[y * pw + x] = guard;
        dimscreen(pix.data(), pw);
        EXPECT_EQ(pix, dimmed);
        // a new pause captures afresh
        freedimcopy();
        pix.assign(pix.size(), 0x1234);
        dimscreen(pix.data(), pw);
        EXPECT_EQ(at(0, 0), fmt ? dimpix565(0x1234) : dimpix555(0x1234));
        // Without this the second format would be shown the picture kept from the first.
        freedimcopy();
    }
}

TEST(Pixels, MmxQueryIsABit)
{
    int m = hasmmx();
    EXPECT_TRUE(m == 0 || m == 1);
#if defined(__x86_64__)
    // Every x86-64 processor has MMX, so the answer is known there.
    EXPECT_EQ(m, 1);
#endif
}

}  // namespace
