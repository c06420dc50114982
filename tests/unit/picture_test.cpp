/*
 * Exercises the picture routines on tiny pictures whose pixels spell out their own coordinates, so
 * that a copied, scaled or turned pixel tells where it came from. Most 24-bit routines work on an
 * rgbimage that allocrgb fills in and freergb empties; others work on bare buffers, and a few on
 * 16-bit pixels. Requests that don't fit must leave the destination untouched, which the tests
 * check on a separate picture.
 */
#include "scene/picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/memory.h"
#include "game/configvars.h"

namespace {

// A picture whose pixel (x, y) has the bytes (x, y, k).
struct testimage {
    rgbimage image{};
    // putrgbpixel stores the lowest byte of the value first, so x | y << 8 | k << 16 reads back as
    // (x, y, k). This holds while x, y and k stay below 256.
    testimage(int w, int h, int k = 0) {
        allocrgb(&image, w, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) putrgbpixel(&image, x, y, uint32_t(x | y << 8 | k << 16));
    }
    ~testimage() { freergb(&image); }
    std::vector<uint8_t> at(int x, int y) const {
        uint8_t p[3];
        getrgbpixel(p, &image, x, y);
        return {p[0], p[1], p[2]};
    }
};

using px = std::vector<uint8_t>;

TEST(picture, pixels_inside_and_outside) {
    testimage t(3, 2);
    EXPECT_EQ(t.at(2, 1), (px{2, 1, 0}));
    EXPECT_EQ(t.at(3, 0), (px{0x00, 0xFF, 0x00}));  // pure green outside
    EXPECT_EQ(t.at(-1, 0), (px{0x00, 0xFF, 0x00}));
    putrgbpixel(&t.image, 5, 5, 0xFFFFFF);          // outside: nothing
    putrgbpixel(&t.image, 1, 0, 0x030201);
    EXPECT_EQ(t.at(1, 0), (px{1, 2, 3}));
    // freergb clears the pixel pointer but keeps the size. The destructor calls it again on the
    // same picture, so a second call must do no harm.
    freergb(&t.image);
    EXPECT_EQ(t.image.pixels, nullptr);
    EXPECT_EQ(t.image.width, 3);
}

TEST(picture, copyrgbrect_needs_both_rectangles_inside) {
    testimage src(4, 4, 9), dst(4, 4, 1);
    // The numbers are the source corner, the destination corner and the size, so source pixel (1,
    // 1) lands on (0, 0).
    copyrgbrect(&src.image, &dst.image, 1, 1, 0, 0, 2, 2);
    EXPECT_EQ(dst.at(0, 0), (px{1, 1, 9}));
    EXPECT_EQ(dst.at(1, 1), (px{2, 2, 9}));
    EXPECT_EQ(dst.at(2, 2), (px{2, 2, 1}));
    testimage keep(4, 4, 1);
    copyrgbrect(&src.image, &keep.image, 3, 3, 0, 0, 2, 2);   // source rectangle leaves the picture
    copyrgbrect(&src.image, &keep.image, 0, 0, -1, 0, 2, 2);  // negative corner
    copyrgbrect(&src.image, &keep.image, 0, 0, 0, 0, 0, 2);   // empty
    EXPECT_EQ(keep.at(0, 0), (px{0, 0, 1}));
}

TEST(picture, scalergbrect_nearest_and_limits) {
    testimage src(4, 2), dst(8, 4, 7);
    // Both rectangles are given by their first and last pixel. Twice as wide and high, each source
    // pixel fills two by two: columns 2 and 3 come from source column 1.
    scalergbrect(&src.image, &dst.image, 0, 0, 3, 1, 0, 0, 7, 3);
    EXPECT_EQ(dst.at(0, 0), (px{0, 0, 0}));
    EXPECT_EQ(dst.at(1, 0), (px{0, 0, 0}));
    EXPECT_EQ(dst.at(2, 1), (px{1, 0, 0}));
    EXPECT_EQ(dst.at(7, 3), (px{3, 1, 0}));
    testimage keep(8, 4, 7);
    scalergbrect(&src.image, &keep.image, 3, 0, 2, 1, 0, 0, 7, 3);  // reversed
    scalergbrect(&src.image, &keep.image, 0, 0, 4, 1, 0, 0, 7, 3);  // outside
    EXPECT_EQ(keep.at(0, 0), (px{0, 0, 7}));
    testimage wide(2001, 1, 5);  // wider than the scaling tables
    // Columns 0 to 2000 are 2001 pixels, one too many, so nothing is drawn. The call after it
    // stops at 1999 and goes through, taking its last column from source column 3.
    scalergbrect(&src.image, &wide.image, 0, 0, 3, 1, 0, 0, 2000, 0);
    EXPECT_EQ(wide.at(0, 0), (px{0, 0, 5}));
    scalergbrect(&src.image, &wide.image, 0, 0, 3, 1, 0, 0, 1999, 0);
    EXPECT_EQ(wide.at(1999, 0), (px{3, 0, 0}));
}

// One channel of a line picture, resampled along x (or y when the line is a column).
std::vector<int> resample(const std::vector<int>& values, int d, bool columns) {
    int s = int(values.size());
    rgbimage src{}, dst{};
    allocrgb(&src, columns ? 1 : s, columns ? s : 1);
    allocrgb(&dst, columns ? 1 : d, columns ? d : 1);
    for (int i = 0; i < s; i++) putrgbpixel(&src, columns ? 0 : i, columns ? i : 0, uint32_t(values[size_t(i)] * 0x010101));
    columns ? resamplergby(&src, &dst) : resamplergbx(&src, &dst);
    std::vector<int> out;
    for (int i = 0; i < d; i++) out.push_back(dst.pixels[i * 3 + 1]);
    freergb(&src);
    freergb(&dst);
    return out;
}

TEST(picture, resample_shrinks_by_area_and_enlarges_by_interpolation) {
    for (bool columns : {false, true}) {
        // Halving averages pairs: 10 and 20 give 15, 30 and 40 give 35.
        EXPECT_EQ(resample({10, 20, 30, 40}, 2, columns), (std::vector<int>{15, 35}));
        // Enlarging keeps the two end values and places the new pixel halfway, at 50.
        EXPECT_EQ(resample({0, 100}, 3, columns), (std::vector<int>{0, 50, 100}));
        EXPECT_EQ(resample({100, 100, 100}, 2, columns), (std::vector<int>{99, 99}));  // each part rounded down
        EXPECT_EQ(resample({7, 8, 9}, 3, columns), (std::vector<int>{7, 8, 9}));
        EXPECT_EQ(resample({50}, 1, columns), (std::vector<int>{50}));
    }
}

TEST(picture, resamplergbrect_copies_into_the_destination_rectangle) {
    testimage src(4, 4, 0), dst(6, 6, 200);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) putrgbpixel(&src.image, x, y, 0x404040);
    // The source is one flat colour, so the result doesn't depend on how pixels are averaged.
    // Pixels (0, 0) and (3, 3) touch the target rectangle from outside and must keep their bytes.
    resamplergbrect(&src.image, &dst.image, 0, 0, 3, 3, 1, 1, 2, 2);
    EXPECT_EQ(dst.at(1, 1), (px{0x40, 0x40, 0x40}));
    EXPECT_EQ(dst.at(2, 2), (px{0x40, 0x40, 0x40}));
    EXPECT_EQ(dst.at(0, 0), (px{0, 0, 200}));
    EXPECT_EQ(dst.at(3, 3), (px{3, 3, 200}));
}

TEST(picture, rotate_flip_crop) {
    testimage t(3, 2);
    // A quarter turn clockwise, which swaps width and height.
    rotatergb90(&t.image);
    ASSERT_EQ(t.image.width, 2);
    ASSERT_EQ(t.image.height, 3);
    EXPECT_EQ(t.at(1, 0), (px{0, 0, 0}));  // the old top-left is the new top-right
    EXPECT_EQ(t.at(0, 0), (px{0, 1, 0}));  // the old bottom-left is the new top-left
    EXPECT_EQ(t.at(0, 2), (px{2, 1, 0}));

    // Turns the picture upside down: the pixel that was at (0, 2) is now at (0, 0).
    fliprgb(&t.image);
    EXPECT_EQ(t.at(0, 0), (px{2, 1, 0}));

    int w = 641;
    picture24* p = newpicture(w, 2);
    p[640 * 3] = 1;
    // The width is cut to a multiple of four, so 641 becomes 640 and w is changed to match. A cut
    // gives a different buffer, and the caller goes on with the returned one only.
    picture24* q = croprgbwidth4(p, &w, 2);
    EXPECT_EQ(w, 640);
    EXPECT_NE(q, p);
    memfree(q);
    w = 640;
    p = newpicture(w, 2);
    // Nothing to cut at 640: the same buffer comes back, so it must be freed just once.
    EXPECT_EQ(croprgbwidth4(p, &w, 2), p);
    EXPECT_EQ(w, 640);
    memfree(p);
}

TEST(picture, scale24_swaprb_and_16_bit_helpers) {
    uint8_t src[2 * 3] = {1, 2, 3, 4, 5, 6}, dst[4 * 3];
    // The destination size comes before the source size; each source pixel is written twice.
    scale24(dst, src, 4, 1, 2, 1);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 12), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
    swaprb(src, 2, 1);
    EXPECT_EQ(std::vector<uint8_t>(src, src + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));

    int keepxres = xres;
    // scale16 takes the width to fill from the global xres, while 6 is the length of a destination
    // row. With xres at 4, the last two pixels of each row stay 0. The old value is put back
    // below.
    xres = 4;
    uint16_t s16[2] = {10, 20}, d16[2 * 6] = {};
    scale16(d16, s16, 6, 2, 2, 1);
    EXPECT_EQ(std::vector<uint16_t>(d16, d16 + 12), (std::vector<uint16_t>{10, 10, 20, 20, 0, 0, 10, 10, 20, 20, 0, 0}));
    xres = keepxres;

    uint16_t box[5 * 4] = {};
    rgbimage16 b{5, 4, box};
    drawbox16(&b, 0, 0, 4, 3, 7);
    // The corner (9, 9) lies off the picture. Only the left side at x = 3 and the top at y = 2 are
    // drawn; the missing sides aren't moved to the picture's edge, so (4, 3) keeps its 7.
    drawbox16(&b, 3, 2, 9, 9, 9);  // clipped
    std::vector<uint16_t> want = {7, 7, 7, 7, 7,
                                  7, 0, 0, 0, 7,
                                  7, 0, 0, 9, 9,
                                  7, 7, 7, 9, 7};
    EXPECT_EQ(std::vector<uint16_t>(box, box + 20), want);
}

}  // namespace
