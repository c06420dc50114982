/*
 * Checks the conversion of 24-bit blue, green, red pictures to 16-bit texels by exact texel
 * values. The picture cases go through superconvert24to16, either into a buffer the caller already
 * holds or, with the power-of-two option, through a null pointer that the converter fills and the
 * test hands to memfree. The format is either passed in or chosen by the converter and passed
 * back. The code touches two pieces of global state, bitmode and the switch that makes fatal
 * errors throw, so bitmode is restored and the switch turned off for the tests that follow.
 */
#include "scene/pixconv.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/memory.h"
#include "engine/window.h"
#include "game/configvars.h"

namespace {

// The destructor turns throwing off on every way out of the test, including the return inside
// FAIL(). It sets false and not the earlier value, so an inner guard would end an outer one early.
struct fatalthrows {
    fatalthrows() { setfatalthrows(true); }
    ~fatalthrows() { setfatalthrows(false); }
};

// Converts one pixel (b, g, r) with an alpha pixel whose first byte is
// alphabyte (none when -1) through superconvert24to16 in format fmt.
uint16_t convertone(uint32_t fmt, int options, int b, int g, int r, int alphabyte = -1) {
    uint8_t colour[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
    // The three bytes differ, so reading the second or third would give a 4444 alpha of 1 or 2
    // where 0xA0 must give A. For -1 the array is not passed on.
    uint8_t alpha[3] = {uint8_t(alphabyte), 0x11, 0x22};
    uint16_t out = 0xDEAD, *px = &out;
    int w = 1, h = 1;
    // px points at the single local out, so options must leave out convpow2. The count of 0
    // selects the first frame, here one texel.
    superconvert24to16(colour, 1, 1, alphabyte >= 0 ? alpha : nullptr, 1, 1, options, &px, &w, &h, &fmt, nullptr, 0);
    return out;
}

TEST(pixconv, converter_table_over_black_near_black_white_and_mid) {
    struct row {
        uint32_t fmt;
        int options;
        int alpha;  // -1 none
        uint16_t black, nearblack, white, mid;  // mid is b 0x40, g 0x80, r 0xC0
    };
    // Mid in 565 is 0xC0 >> 3 = 24, 0x80 >> 2 = 32 and 0x40 >> 3 = 8, packed as 0xC000 + 0x0400 +
    // 8 = 0xC408. Near-black 1, 1, 1 loses all its bits that way, so it is expected as a small
    // nonzero texel to stay apart from keyed black, which is 0.
    const row rows[] = {
        {texfmt555, 0, -1, 0x0001, 0x0001, 0x7FFF, 0x6208},          // 1 convert888nck2555
        {texfmt555, convcolourkey, -1, 0, 0x0020, 0x7FFF, 0x6208},   // 2 convert888ck2555
        {texfmt555, 0, 0xA0, 0, 0x0020, 0x7FFF, 0x6208},             // 3 alpha ignored
        {texfmt565, 0, -1, 0x0020, 0x0020, 0xFFFF, 0xC408},          // 5
        {texfmt565, convcolourkey, -1, 0, 0x0020, 0xFFFF, 0xC408},   // 6
        {texfmt565, 0, 0xA0, 0, 0x0020, 0xFFFF, 0xC408},             // 7
        {texfmt1555, 0, -1, 0x8000, 0x8000, 0xFFFF, 0xE208},         // 9
        {texfmt1555, convcolourkey, -1, 0, 0x8000, 0xFFFF, 0xE208},  // 10
        {texfmt1555, 0, 0xA0, 0, 0x8000, 0xFFFF, 0xE208},            // 11
        {texfmt4444, 0, -1, 0xF000, 0xF000, 0xFFFF, 0xFC84},         // 13
        {texfmt4444, convcolourkey, -1, 0, 0xF000, 0xFFFF, 0xFC84},  // 14
        {texfmt4444, 0, 0xA0, 0xA000, 0xA000, 0xAFFF, 0xAC84},       // 15 alpha from the first byte
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "format " << r.fmt << " options " << r.options << " alpha " << r.alpha);
        EXPECT_EQ(convertone(r.fmt, r.options, 0, 0, 0, r.alpha), r.black);
        EXPECT_EQ(convertone(r.fmt, r.options, 1, 1, 1, r.alpha), r.nearblack);
        EXPECT_EQ(convertone(r.fmt, r.options, 255, 255, 255, r.alpha), r.white);
        EXPECT_EQ(convertone(r.fmt, r.options, 0x40, 0x80, 0xC0, r.alpha), r.mid);
    }
}

TEST(pixconv, no_picture_gives_16x16_random_texels_of_the_format) {
    struct row {
        uint32_t fmt;
        uint16_t mustset, mustclear;
    };
    for (row r : {row{texfmt555, 0, 0x8000}, row{texfmt565, 0, 0}, row{texfmt1555, 0x8000, 0}, row{texfmt4444, 0, 0}}) {
        uint16_t* px = nullptr;
        int w = 0, h = 0;
        superconvert24to16(nullptr, 0, 0, nullptr, 0, 0, convcolourkey | convpow2, &px, &w, &h, &r.fmt, nullptr, 1);
        ASSERT_EQ(w, 16);
        ASSERT_EQ(h, 16);
        std::vector<uint16_t> v(px, px + 256);
        // Freed as soon as the texels are copied, so a failing check below leaves no buffer
        // behind.
        memfree(px);
        int distinct = 0;
        for (uint16_t t : v) {
            if (r.fmt != texfmt4444) {
                EXPECT_NE(t, 0);
            }
            EXPECT_EQ(t & r.mustset, r.mustset);
            EXPECT_EQ(t & r.mustclear, 0);
            // Counts the texels that differ from the first one; more than 100 of 256 rules out a
            // flat fill.
            distinct += t != v[0];
        }
        EXPECT_GT(distinct, 100);
    }
}

TEST(pixconv, power_of_two_size_and_frame_offset) {
    std::vector<uint8_t> colour(300 * 200 * 3, 0x80);
    uint16_t* px = nullptr;
    int w = 0, h = 0;
    uint32_t fmt = texfmt555;
    // Each side drops to the next lower power of two, 300 to 256 and 200 to 128. The count of 2
    // has to make room for two frames, because the second call writes into the same buffer.
    superconvert24to16(colour.data(), 300, 200, nullptr, 0, 0, convcolourkey | convpow2, &px, &w, &h, &fmt, nullptr, 2);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
    EXPECT_EQ(px[0], 0x4210);
    // Without the power-of-two option frame `count` of the given buffer is written.
    px[256 * 128] = 0;
    // w and h still hold 256 and 128, so frame 1 starts at texel 32768 and the 4x4 white picture
    // is stretched over all of it. This marker in the last texel of frame 0 would show a write
    // that starts too early.
    px[256 * 128 - 1] = 0x1234;
    std::vector<uint8_t> white(4 * 4 * 3, 0xFF);
    superconvert24to16(white.data(), 4, 4, nullptr, 0, 0, 0, &px, &w, &h, &fmt, nullptr, 1);
    EXPECT_EQ(px[256 * 128], 0x7FFF);
    EXPECT_EQ(px[256 * 128 * 2 - 1], 0x7FFF);
    EXPECT_EQ(px[256 * 128 - 1], 0x1234);
    memfree(px);
}

TEST(pixconv, format_choice_without_alpha_textures) {
    // The software device offers neither alpha format.
    int keep = bitmode;
    std::vector<uint8_t> colour(8 * 8 * 3, 0x80);
    for (int mode : {0, 1}) {
        bitmode = mode;
        uint16_t* px = nullptr;
        int w = 0, h = 0;
        uint32_t fmt = 0xFFFF;
        // The null input format leaves the choice to the converter, which reports it through fmt.
        // An alpha picture is supplied, yet the result must be 555 or 565 according to bitmode.
        // Grey 0x80 packs in 565 as 16, 32, 16, which is 0x8410.
        superconvert24to16(colour.data(), 8, 8, colour.data(), 8, 8, 3, &px, &w, &h, nullptr, &fmt, 1);
        EXPECT_EQ(fmt, mode ? texfmt565 : texfmt555);
        EXPECT_EQ(px[0], mode ? 0x8410 : 0x4210);
        memfree(px);
    }
    // Reached even after a failed check, since the loop uses EXPECT and not ASSERT.
    bitmode = keep;
}

TEST(pixconv, fatal_cases) {
    fatalthrows on;
    uint16_t* px = nullptr;
    int w = 0, h = 0;
    uint32_t in = 0, out = 0;
    try {
        // Exactly one of the two format pointers may be given; both null and both set are fatal.
        // FAIL() is reached only when nothing was thrown.
        superconvert24to16(nullptr, 0, 0, nullptr, 0, 0, 3, &px, &w, &h, nullptr, nullptr, 1);
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "err");
        EXPECT_EQ(e.text, "don't null both in and out in superconvert24to16");
    }
    try {
        superconvert24to16(nullptr, 0, 0, nullptr, 0, 0, 3, &px, &w, &h, &in, &out, 1);
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.text, "don't set both in and out in superconvert24to16");
    }
    try {
        texlog2(0);
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "err");
        EXPECT_EQ(e.text, "bad log2 0");
    }
}

TEST(pixconv, texlog2_and_negbytes) {
    // The logarithm rounds down, 3 to 1 and 255 to 7, and stops at 8, so 4096 gives 8 and not 12.
    const int cases[][2] = {{1, 0}, {2, 1}, {3, 1}, {255, 7}, {256, 8}, {257, 8}, {4096, 8}};
    for (auto& c : cases) EXPECT_EQ(texlog2(c[0]), c[1]) << c[0];
    uint8_t b[3] = {0, 0x0F, 0xFF};
    // Each bit is flipped. Arithmetic negation would leave 0 at 0, where 0xFF is expected.
    negbytes(b, 3);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 3), (std::vector<uint8_t>{0xFF, 0xF0, 0}));
}

}  // namespace
