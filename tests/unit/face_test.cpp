// The face picture's rules on their own: the crop handles' limits, the
// scanner's bitmap becoming the face, and faces too large to resample.
#include "game/face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/screen.h"
#include "game/costume.h"
#include "game/crskater.h"
#include "platform/scanner.h"
#include "scene/picture.h"

namespace {

// The four edges of the crop, in picture pixels from 0 to 127; the tests hold opposite edges at
// least 16 apart.
struct crop {
    int x0, y0, x1, y1;
};

void setcrop(const crop& c) {
    cropsx0 = c.x0, cropsy0 = c.y0, cropsx1 = c.x1, cropsy1 = c.y1;
    // the handles stand where the edges are
    placemovebuts();
}

crop nowcrop() { return crop{cropsx0, cropsy0, cropsx1, cropsy1}; }

bool operator==(const crop& a, const crop& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// Lets a failed comparison print the edges instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const crop& c) {
    return o << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
}

TEST(crophandles, edgesstayapartandinside) {
    // Handles count row by row from the top left, the order movebuts has in the next test.
    enum { lefttop, top, righttop, left, centre, right, leftbottom, bottom, rightbottom };
    struct row {
        const char* what;
        crop before;
        int handle, x, y;
        crop after;
    } rows[] = {
        {"left edge past the right one", {0, 0, 127, 127}, left, 120, 64, {111, 0, 127, 127}},
        {"left edge", {0, 0, 127, 127}, left, 30, 10, {30, 0, 127, 127}},
        {"right edge past the left one", {40, 0, 127, 127}, right, 20, 64, {40, 0, 56, 127}},
        {"bottom edge past the top one", {0, 50, 127, 127}, bottom, 64, 60, {0, 50, 127, 66}},
        {"corner moves both edges", {0, 0, 127, 127}, righttop, 90, 20, {0, 20, 90, 127}},
        {"centre to the far left", {50, 0, 90, 127}, centre, 0, 63, {0, 0, 20, 127}},
        {"centre of a narrow crop to the far left", {10, 0, 30, 127}, centre, 0, 63, {0, 0, 16, 127}},
        {"centre of a narrow crop to the far right", {100, 0, 120, 127}, centre, 127, 63, {111, 0, 127, 127}},
        {"centre down", {20, 20, 60, 60}, centre, 50, 60, {30, 40, 70, 80}},
        {"centre to the bottom", {20, 100, 60, 120}, centre, 40, 127, {20, 111, 60, 127}},
    };
    // An edge dragged too far stops 16 short of its opposite: left to 120 with right at 127 gives
    // 127 - 16 = 111. The centre handle carries the size along and cuts what leaves the picture: a
    // width of 40 centred on 0 spans -20 to 20 and becomes 0 to 20. If the cut leaves less than
    // 16, the crop grows inward: a width of 20 centred on 0 leaves 0 to 10, widened to 0 to 16.
    for (const row& r : rows) {
        setcrop(r.before);
        movecrop(r.handle, r.x, r.y);
        EXPECT_EQ(nowcrop(), r.after) << r.what;
    }
}

TEST(crophandles, placedontheedgestheymove) {
    setcrop({10, 20, 100, 110});
    // The middle handles stand halfway between the edges: (10 + 100) / 2 = 55 across and (20 +
    // 110) / 2 = 65 down.
    const int want[numcrophandles][2] = {{10, 20}, {55, 20}, {100, 20}, {10, 65}, {55, 65},
                                         {100, 65}, {10, 110}, {55, 110}, {100, 110}};
    for (int row = 0; row < numcrophandles; row++) {
        EXPECT_EQ(movebuts[row].x, want[row][0]) << movebuts[row].object;
        EXPECT_EQ(movebuts[row].y, want[row][1]) << movebuts[row].object;
    }
    // The crop is global, so the whole picture is selected again for whatever runs next.
    setcrop({0, 0, 127, 127});
}

// ---- scanning

std::vector<uint8_t> rows24(int w, int h) {
    // Rows are packed without padding. The bytes count upwards and wrap at 256, so in the 5 x 3
    // picture all 45 differ and a swapped row or channel shows.
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < p.size(); i++) p[i] = uint8_t(i);
    return p;
}

// The fallback face is 320 x 200 with every byte 255. The size is checked first, which keeps the
// loop inside the picture's memory.
bool whiteface() {
    if (facepicture.width != 320 || facepicture.height != 200 || !facepicture.pixels) return false;
    for (size_t i = 0; i < size_t(320) * 200 * 3; i++)
        if (facepicture.pixels[i] != 255) return false;
    return true;
}

struct scanning : testing::Test {
    plat::scripted_scanner scanner;
    void SetUp() override {
        plat::set_scanner(&scanner);
        // The screen size is the limit for a scan, so widths of 641 and heights of 481 are one too
        // many.
        xres = 640, yres = 480;
    }
    void TearDown() override {
        // The scanner is a member of the fixture and must be unhooked before it is destroyed.
        plat::set_scanner(nullptr);
        freefacepicture();
    }
};

TEST_F(scanning, atwentyfourbitpicturebecomesthefacetopdown) {
    std::vector<uint8_t> pixels = rows24(5, 3);
    // A row of 5 pixels takes 15 bytes and is padded to 16 in the bitmap, so equal bytes show that
    // the padding is dropped as well as the rows turned.
    scanner.picture = plat::packdib(5, 3, 24, pixels.data());
    scanface();
    EXPECT_EQ(scanner.scans, 1);
    ASSERT_EQ(facepicture.width, 5);
    ASSERT_EQ(facepicture.height, 3);
    EXPECT_EQ(std::memcmp(facepicture.pixels, pixels.data(), pixels.size()), 0);
}

TEST_F(scanning, anythingelsegivesthewhiteface) {
    std::vector<uint8_t> grey(6 * 4, 90), colour = rows24(6, 4), wide = rows24(641, 2), tall = rows24(2, 481);
    std::vector<uint8_t> compressed = plat::packdib(6, 4, 24, colour.data());
    // Byte 16 starts the compression field of the bitmap header, where 0 means plain pixels.
    compressed[16] = 1;
    std::vector<uint8_t> cut = plat::packdib(6, 4, 24, colour.data());
    cut.resize(cut.size() - 1);
    // The last two rows hold a good picture, so only the failing or absent scanner can bring the
    // white face.
    struct row {
        const char* what;
        std::vector<uint8_t> dib;
        bool present, fail;
    } rows[] = {
        {"8 bits", plat::packdib(6, 4, 8, grey.data()), true, false},
        {"compressed", compressed, true, false},
        {"cut short", cut, true, false},
        {"wider than the screen", plat::packdib(641, 2, 24, wide.data()), true, false},
        {"taller than the screen", plat::packdib(2, 481, 24, tall.data()), true, false},
        {"a header alone", std::vector<uint8_t>(20, 0), true, false},
        {"the scan fails", plat::packdib(6, 4, 24, colour.data()), true, true},
        {"no scanner", plat::packdib(6, 4, 24, colour.data()), false, false},
    };
    for (const row& r : rows) {
        scanner.picture = r.dib;
        scanner.present = r.present;
        scanner.fail = r.fail;
        scanface();
        EXPECT_TRUE(whiteface()) << r.what;
    }
}

TEST(dibtorgb, rowsturnoverwithinthestride) {
    // two rows of one pixel, each row padded to four bytes
    const uint8_t dib[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    // The second row, 4 5 6, comes out first; the padding byte is gone and the bytes of a pixel
    // keep their order.
    uint8_t out[6];
    dibtorgb(dib, out, 1, 2, 4);
    const uint8_t want[6] = {4, 5, 6, 1, 2, 3};
    EXPECT_EQ(std::memcmp(out, want, 6), 0);
}

TEST(fitfacepicture, halvesuntilitfits) {
    // 4100 x 1000 becomes 2050 x 500, still too large, and then 1025 x 250. The corner pixel is
    // averaged with three black ones each time: 200 / 4 = 50, then 50 / 4 = 12 rounded down.
    allocrgb(&facepicture, 4100, 1000);
    std::memset(facepicture.pixels, 0, size_t(4100) * 1000 * 3);
    facepicture.pixels[0] = 200;  // the top left pixel of four
    fitfacepicture();
    EXPECT_EQ(facepicture.width, 1025);
    EXPECT_EQ(facepicture.height, 250);
    EXPECT_EQ(facepicture.pixels[0], 12);  // 200 / 16, over two halvings
    freefacepicture();
}

}  // namespace
