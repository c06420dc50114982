/*
 * Writes pictures as JPEG files into a test folder, reads them back and compares pixels within a
 * tolerance, because the format loses detail. The library is also called directly, to look into a
 * written header and to make a greyscale file. Failed reads return null and leave a box whose text
 * is checked, while failed writes end the program, which the tests catch as text. Pictures that
 * were read belong to the caller and go back through memfree.
 */
#include "scene/jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "engine/memory.h"
#include "scene/imagefile.h"
#include "tests/unit/picturefiles.h"

namespace {

using bytes = std::vector<uint8_t>;

// A smooth R, G, B test picture.
bytes testpicture(int w, int h) {
    bytes p;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Red runs from 0 at the left to 255 at the right, and green does the same from top to
            // bottom. Both sides must be at least 2, since w - 1 and h - 1 are divisors.
            p.push_back(uint8_t(x * 255 / (w - 1)));
            p.push_back(uint8_t(y * 255 / (h - 1)));
            p.push_back(128);
        }
    return p;
}

int maxdiff(const uint8_t* a, const uint8_t* b, size_t n) {
    int d = 0;
    // The bytes are widened to int first, so that a smaller value minus a larger one doesn't wrap.
    for (size_t i = 0; i < n; i++) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

// The first luminance quantiser of a JPEG file at offset.
int firstquant(const std::string& path, long offset) {
    FILE* f = std::fopen(path.c_str(), "rb");
    // The library reads from the file's current position, so the seek has to come before the
    // header is read.
    std::fseek(f, offset, SEEK_SET);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    int q = cinfo.quant_tbl_ptrs[0]->quantval[0];
    // Both values are taken before the destroy call, which frees the tables. A progressive file
    // gives -1, so one comparison checks the quantiser and the baseline format together.
    bool progressive = cinfo.progressive_mode;
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return progressive ? -1 : q;
}

using jpeg = picturefolder;

TEST_F(jpeg, round_trip_size_and_quality) {
    bytes pic = testpicture(40, 30);
    writejpeg("pic.jpg", 90, pic.data(), 40, 30, 0, nullptr);
    // Quality 90 scales the table to 200 - 2 * 90 = 20 percent, and its first entry 16 becomes (16
    // * 20 + 50) / 100 = 3.
    EXPECT_EQ(firstquant(dir.str() + "/pic.jpg", 0), 3);  // the standard table scaled for quality 90, baseline
    int w = 0, h = 0;
    uint8_t* back = readjpeg("pic.jpg", &w, &h, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_LE(maxdiff(back, pic.data(), pic.size()), 12);
    memfree(back);
    // readimage gives the same picture as blue, green, red.
    uint8_t* bgr = readimage("pic.jpg", &w, &h);
    ASSERT_NE(bgr, nullptr);
    // Pixel 39 ends the first row, where red is 39 * 255 / 39 = 255. Red is the third byte here,
    // at 2 + 3 * 39; blue is the first byte and 128 everywhere.
    EXPECT_LE(std::abs(int(bgr[2 + 3 * 39]) - 255), 6);
    EXPECT_LE(std::abs(int(bgr[0]) - 128), 6);
    memfree(bgr);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(jpeg, leading_block_and_costume_offset) {
    bytes head(50);
    // The bytes run from 1 to 50, so a shifted or shortened block would not compare equal.
    for (size_t i = 0; i < head.size(); i++) head[i] = uint8_t(i + 1);
    bytes pic = testpicture(16, 8);
    writejpeg("face.cos", 90, pic.data(), 16, 8, 50, head.data());
    std::string file = testsupport::readfile(dir.path / "face.cos");
    ASSERT_GT(file.size(), 52u);
    EXPECT_EQ(bytes(file.begin(), file.begin() + 50), head);
    EXPECT_EQ(uint8_t(file[50]), 0xFF);  // the JPEG's start of image
    EXPECT_EQ(uint8_t(file[51]), 0xD8);
    int w = 0, h = 0;
    // readimage is given no offset, yet has to find the picture behind the 50 leading bytes.
    uint8_t* face = readimage("face.cos", &w, &h);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    memfree(face);
    uint8_t* fromstart = readjpeg("face.cos", &w, &h, 0);  // not a JPEG at byte 0
    EXPECT_EQ(fromstart, nullptr);
    EXPECT_EQ(lastbox().substr(0, 22), "Error: can't read face");
}

TEST_F(jpeg, refusals_return_to_the_caller) {
    int w = 0, h = 0;
    EXPECT_EQ(readjpeg("none.jpg", &w, &h, 0), nullptr);
    EXPECT_EQ(lastbox(), "hey: can't open none.jpg");

    // A greyscale JPEG (written by the library directly).
    {
        FILE* f = std::fopen((dir.str() + "/grey.jpg").c_str(), "wb");
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = 8;
        c.image_height = 8;
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&c);
        jpeg_start_compress(&c, TRUE);
        uint8_t row[8] = {0, 30, 60, 90, 120, 150, 180, 210};
        JSAMPROW r = row;
        // The same row is written eight times, as the call takes one line at a time and needs all
        // image_height lines before the finish.
        for (int y = 0; y < 8; y++) jpeg_write_scanlines(&c, &r, 1);
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(f);
    }
    EXPECT_EQ(readjpeg("grey.jpg", &w, &h, 0), nullptr);
    EXPECT_EQ(lastbox(), "Error: Image must 24bit");

    // Damaged data comes back through the library's error exit.
    write("junk.jpg", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01});
    EXPECT_EQ(readjpeg("junk.jpg", &w, &h, 0), nullptr);
    EXPECT_EQ(lastbox().substr(0, 26), "Error: can't read junk.jpg");
    EXPECT_EQ(readimage("junk.jpg", &w, &h), nullptr);

    // A picture too large to allocate is refused from its header.
    bytes pic = testpicture(16, 16);
    writejpeg("big.jpg", 90, pic.data(), 16, 16, 0, nullptr);
    std::string big = testsupport::readfile(dir.path / "big.jpg");
    size_t sof = big.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the two marker bytes come two of length, one of precision, then height and width with
    // the high byte first. Offsets 5 and 7 are therefore the high bytes, and 16 (0x0010) becomes
    // 0x7F10 in both directions.
    big[sof + 5] = big[sof + 7] = char(0x7F);  // 32527 x 32527
    dir.write("big.jpg", big);
    EXPECT_EQ(readjpeg("big.jpg", &w, &h, 0), nullptr);
    EXPECT_EQ(lastbox().substr(0, 25), "Error: can't read big.jpg");
}

TEST_F(jpeg, a_file_that_cannot_be_created_ends_the_program) {
    bytes pic = testpicture(4, 4);
    EXPECT_EQ(fatal([&] { writejpeg("nofolder/x.jpg", 90, pic.data(), 4, 4, 0, nullptr); }),
              "Error: can't open nofolder/x.jpg\n");
    // A width of 0 fails only after the file was opened, hence "can't write" instead of "can't
    // open". The file must be gone afterwards.
    EXPECT_EQ(fatal([&] { writejpeg("empty.jpg", 90, pic.data(), 0, 4, 0, nullptr); }).substr(0, 28),
              "Error: can't write empty.jpg");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "empty.jpg"));  // nothing half-written is left
}

TEST_F(jpeg, writetga16_writes_the_rectangle_as_jpeg) {
    // 565: a 4 x 2 rectangle at (1, 1) of a pitch-6 picture, all pure red.
    std::vector<uint16_t> px(6 * 4, 0);
    // The rectangle covers columns 1 to 4 of rows 1 and 2, starting at index 1 * 6 + 1 = 7.
    // Everything around it is black, so a wrong origin or pitch would mix dark pixels into the
    // result.
    for (int y = 1; y < 3; y++)
        for (int x = 1; x < 5; x++) px[size_t(y * 6 + x)] = 0xF800;
    writetga16("snap.jpg", px.data(), 6, 1, 1, 4, 2, 1);
    int w = 0, h = 0;
    uint8_t* p = readjpeg("snap.jpg", &w, &h, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    // The five red bits of 0xF800 give 0xF8, which is 248, so the limit leaves 18 for compression
    // loss.
    EXPECT_GE(p[0], 230);  // red 0xF8
    EXPECT_LE(p[1], 20);
    EXPECT_LE(p[2], 20);
    memfree(p);
    // 555 blue.
    std::fill(px.begin(), px.end(), uint16_t(0x001F));
    // The last argument picks the pixel layout, 1 for 565 and 0 for 555. The call replaces the
    // snap.jpg written before.
    writetga16("snap.jpg", px.data(), 6, 0, 0, 2, 2, 0);
    p = readjpeg("snap.jpg", &w, &h, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_LE(p[0], 20);
    EXPECT_GE(p[2], 230);
    memfree(p);
}

}  // namespace
