/*
 * Checks the 8 x 8 font from its bitmap up to whole strings of text. The bitmap's layout is tested
 * first and then serves as the reference for the table built from it and for each pixel a glyph
 * should draw. The drawing tests share a small 16-bit buffer and set the global 2D target to its
 * visible size, which gives the clipping its edges, while the pitch goes to each call. Text is
 * compared with the same glyphs drawn one at a time.
 */
#include "engine/font8.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/draw2d.h"

namespace {

// One byte per pixel, eight to a row from the top, so a pixel is at row * 8 + col. The code must
// be 0 or more, which is why 200 is passed as an int and not as a char.
const uint8_t* glyph(int c) { return font8.data() + c * font8glyphbytes; }

int inkcount(int c)
{
    int n = 0;
    for (int i = 0; i < font8glyphbytes; i++)
        n += glyph(c)[i] != 0;
    return n;
}

TEST(Font8, Layout)
{
    for (int c = 0; c < font8glyphs; c++) {
        for (int i = 0; i < font8glyphbytes; i++)
            ASSERT_TRUE(glyph(c)[i] == 0 || glyph(c)[i] == 7) << c;
        if (c == 13 || c == 32) {
            EXPECT_EQ(inkcount(c), 0) << c;
        } else if (c >= 33 && c <= 127) {
            EXPECT_GT(inkcount(c), 2) << c;
        } else {
            // Codes without a shape hold a single dot; the count and the position together fix the
            // whole glyph.
            EXPECT_EQ(inkcount(c), 1) << c;
            EXPECT_NE(glyph(c)[3 * 8 + 3], 0) << c;   // the dot of the fourth row
        }
    }
    // 'I': a bar of three columns at the top row, one column in the middle
    const uint8_t* g = glyph('I');
    for (int col = 0; col < 8; col++) {
        EXPECT_EQ(g[col] != 0, col >= 1 && col <= 4) << col;
        EXPECT_EQ(g[3 * 8 + col] != 0, col >= 2 && col <= 3) << col;
    }
    // '_' is the bottom row only
    for (int i = 0; i < font8glyphbytes; i++)
        EXPECT_EQ(glyph('_')[i] != 0, i >= 56) << i;
}

TEST(Font8, TableCopiesTheBitmap)
{
    auto t = buildfont8();
    ASSERT_TRUE(t);
    // The pointers must lead into the table's own copy of the bits, not into font8.
    for (int c = 0; c < font8glyphs; c++)
        ASSERT_EQ(t->glyph[c], t->bits + c * font8glyphbytes);
    EXPECT_TRUE(std::equal(font8.begin(), font8.end(), t->bits));
}

// A screen of sw x sh pixels at a wider pitch.
struct FontScreen : ::testing::Test {
    // The four columns from 20 to 23 belong to the pitch but not to the screen, so a glyph clipped
    // at the pitch instead of the width is caught there.
    static constexpr int sw = 20, sh = 12, pw = 24;
    std::vector<uint16_t> pix = std::vector<uint16_t>(pw * sh, 0);
    target2d saved;
    void SetUp() override
    {
        saved = get2dtarget();
        draw2d_settarget(sw, sh, 1);
    }
    void TearDown() override { draw2d_settarget(saved.w, saved.h, saved.format); }
    uint16_t at(int x, int y) const { return pix[y * pw + x]; }
    // What glyph c at (x, y) puts at screen pixel (px, py): ink, paper or untouched.
    static bool covers(int c, int x, int y, int px, int py)
    {
        // The range test comes before the lookup, so pixels outside the glyph never index the
        // bitmap.
        int col = px - x, row = py - y;
        return col >= 0 && col < 8 && row >= 0 && row < 8 && glyph(c)[row * 8 + col];
    }
    static bool inside(int x, int y, int px, int py)
    {
        return px - x >= 0 && px - x < 8 && py - y >= 0 && py - y < 8;
    }
};

TEST_F(FontScreen, GlyphsClipAtEveryEdge)
{
    // The first four spots leave part of the glyph's box on the screen, down to a single pixel at
    // (19, -7). The last three lie just outside and must change nothing.
    const struct {
        int x, y;
    } spots[] = {{-3, -2}, {sw - 5, sh - 4}, {-7, 5}, {sw - 1, -7}, {sw, 0}, {0, sh}, {-8, 0}};
    for (auto s : spots) {
        for (bool opaque : {false, true}) {
            pix.assign(pix.size(), 0x5555);
            if (opaque)
                drawglyph8opaque(s.x, s.y, '@', 0x1111, 0x2222, pix.data(), pw);
            else
                drawglyph8(s.x, s.y, '@', 0x1111, pix.data(), pw);
            for (int py = 0; py < sh; py++)
                for (int px = 0; px < pw; px++) {
                    uint16_t want = 0x5555;
                    // Ink is asked first because an ink pixel is also inside the box that gets
                    // paper.
                    if (px < sw && covers('@', s.x, s.y, px, py))
                        want = 0x1111;
                    else if (px < sw && opaque && inside(s.x, s.y, px, py))
                        want = 0x2222;
                    ASSERT_EQ(at(px, py), want) << s.x << "," << s.y << " at " << px << "," << py;
                }
        }
    }
}

TEST_F(FontScreen, TextSetsGlyphsEightApart)
{
    // The glyphs start at 1, 9 and 17. The dot of code 200 sits in column 3, so it would fall on x
    // = 20, the first column off the screen.
    std::vector<uint16_t> ref(pix.size(), 0);
    drawglyph8(1, 2, 'H', 9, ref.data(), pw);
    drawglyph8(9, 2, 'i', 9, ref.data(), pw);
    drawglyph8(17, 2, 200, 9, ref.data(), pw);   // clipped at the right edge
    drawtext8(1, 2, "Hi\xC8", pix.data(), 9, pw);
    EXPECT_EQ(pix, ref);

    std::vector<uint16_t> oref(pix.size(), 0);
    // Starting at -4, the blank keeps only its right half, x 0 to 3, and the X follows at 4.
    drawglyph8opaque(-4, 0, ' ', 1, 2, oref.data(), pw);
    drawglyph8opaque(4, 0, 'X', 1, 2, oref.data(), pw);
    pix.assign(pix.size(), 0);
    drawtext8opaque(-4, 0, " X", pix.data(), 1, 2, pw);
    EXPECT_EQ(pix, oref);
    EXPECT_EQ(at(0, 0), 2);   // the blank's paper
    EXPECT_EQ(at(4, 0), 1);   // 'X' starts with ink in its corner
}

TEST_F(FontScreen, HighCodeDrawsItsDot)
{
    drawtext8(0, 0, "\xC8", pix.data(), 7, pw);   // code 200, a negative char
    // As a signed char 0xC8 is -56, which would index before the first glyph; a single dot at (3,
    // 3) shows it was read as 200.
    int n = 0;
    for (uint16_t p : pix)
        n += p == 7;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(at(3, 3), 7);
}

}  // namespace
