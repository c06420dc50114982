// The scanner stand-in: packed bitmaps, and whole scans from SANE's own
// test device.
#include "platform/scanner.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/sanetest.h"

namespace {

uint32_t u32(const std::vector<uint8_t>& v, size_t at) {
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24;
}
int u16(const std::vector<uint8_t>& v, size_t at) { return v[at] | v[at + 1] << 8; }

TEST(packdib, headerstrideandrowsbottomup) {
    struct row {
        int width, height, bits;
        size_t stride, table;
    } rows[] = {{3, 2, 24, 12, 0}, {4, 3, 24, 12, 0}, {5, 2, 8, 8, 1024}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.width);
        size_t bpp = size_t(r.bits / 8), line = size_t(r.width) * bpp;
        std::vector<uint8_t> pixels(line * size_t(r.height));
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i + 1);
        std::vector<uint8_t> dib = plat::packdib(r.width, r.height, r.bits, pixels.data());
        ASSERT_EQ(dib.size(), 40 + r.table + r.stride * size_t(r.height));
        EXPECT_EQ(u32(dib, 0), 40u);
        EXPECT_EQ(int(u32(dib, 4)), r.width);
        EXPECT_EQ(int(u32(dib, 8)), r.height);
        EXPECT_EQ(u16(dib, 12), 1);
        EXPECT_EQ(u16(dib, 14), r.bits);
        EXPECT_EQ(u32(dib, 16), 0u);
        if (r.table) {
            EXPECT_EQ(u32(dib, 40 + 4 * 200), 200u * 0x010101u);
        }
        // the first row of the picture is the last of the bitmap
        const uint8_t* last = dib.data() + 40 + r.table + r.stride * size_t(r.height - 1);
        EXPECT_EQ(std::vector<uint8_t>(last, last + line), std::vector<uint8_t>(pixels.begin(), pixels.begin() + long(line)));
        for (size_t k = line; k < r.stride; k++) EXPECT_EQ(last[k], 0);
    }
}

// One scan of the test device with the given settings.
std::vector<uint8_t> scan(const std::string& settings) {
    testsupport::sanetestdevice(settings);
    std::vector<uint8_t> dib;
    std::string error;
    EXPECT_TRUE(plat::scanner().available());
    EXPECT_TRUE(plat::scanner().acquire(dib, error, 640, 480)) << error;
    return dib;
}

TEST(sane, colourscanofthewholeareainallframeformats) {
    std::vector<uint8_t> oneframe = scan("");
    ASSERT_GE(oneframe.size(), 40u);
    EXPECT_EQ(u16(oneframe, 14), 24);
    int w = int(u32(oneframe, 4)), h = int(u32(oneframe, 8));
    // the whole area of the test device is square, 200 mm a side: at the
    // resolution that fits 480 rows
    EXPECT_GT(h, 400);
    EXPECT_LE(h, 480);
    EXPECT_NEAR(w, h, 1);
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    EXPECT_EQ(oneframe.size(), 40 + stride * size_t(h));
    // the colour pattern is in colour: some pixel has channels that differ
    bool colour = false;
    for (size_t i = 40; i + 2 < oneframe.size() && !colour; i += 3)
        colour = oneframe[i] != oneframe[i + 1] || oneframe[i + 1] != oneframe[i + 2];
    EXPECT_TRUE(colour);
    // three frames, or a hand scanner's unknown height,
    // give the same picture
    EXPECT_EQ(scan("three-pass true\n"), oneframe);
    EXPECT_EQ(scan("hand-scanner true\n"), scan("hand-scanner true\nthree-pass true\n"));
}

void onterm(int) {}

TEST(sane, theprogramkeepsitssignalhandlers) {
    struct sigaction mine {}, old {}, after {};
    mine.sa_handler = onterm;
    sigaction(SIGTERM, &mine, &old);
    EXPECT_FALSE(scan("").empty());
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, &onterm);
    sigaction(SIGTERM, &old, nullptr);
}

TEST(sane, nodeviceoranunknownnamegivesnothing) {
    testsupport::sanetestdevice("", false);
    EXPECT_FALSE(plat::scanner().available());
    std::vector<uint8_t> dib;
    std::string error;
    EXPECT_FALSE(plat::scanner().acquire(dib, error, 0, 0));
    EXPECT_FALSE(error.empty());

    testsupport::sanetestdevice();
    setenv("DORN_SCANNER", "test:9", 1);
    EXPECT_FALSE(plat::scanner().acquire(dib, error, 0, 0));
    EXPECT_NE(error.find("test:9"), std::string::npos) << error;
    unsetenv("DORN_SCANNER");
}

}  // namespace
