// The autorun's own readers (TGA, palette, wave, lang.ins) and its clipped
// blits into the screen bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dsetup.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"
#include "tools/autorun/autodx.h"
#include "tools/autorun/autorun.h"
#include "tools/autorun/autoscreen.h"
#include "tools/autorun/autowave.h"
#include "tools/installer/toolbox.h"

namespace {

using bytes = std::string;

// The low byte comes first, so 60000 (0xEA60) gives 60 EA. Only two bytes are kept, and anything
// above 0xFFFF is lost.
bytes le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
bytes le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A TGA header: width, height, bits, descriptor.
bytes tgahead(int w, int h, int bits, int descriptor) {
    // The pieces add up to the 18 bytes of a TGA header. The third byte is image type 2,
    // uncompressed true colour, and the nine zeros after it cover the colour map and the image
    // origin.
    return bytes(2, '\0') + bytes(1, 2) + bytes(9, '\0') + le16(w) + le16(h) + bytes(1, static_cast<char>(bits)) +
           bytes(1, static_cast<char>(descriptor));
}

// The id must have at least four characters, since exactly four are copied. No pad byte is added
// after an odd body, so a caller that needs one appends it.
bytes chunk(const char* id, const bytes& body) { return bytes(id, 4) + le32(static_cast<uint32_t>(body.size())) + body; }
bytes fmt(int tag, int channels, int rate, int bits) {
    // Bytes in one frame over all channels: 2 channels of 16 bits give 4.
    int align = channels * bits / 8;
    return chunk("fmt ", le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits));
}
// The RIFF size counts the four letters of WAVE and the chunks, but not the eight bytes of the tag
// and the size itself.
bytes riff(const bytes& chunks) { return "RIFF" + le32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks; }

// Runs each test inside its own temporary folder, so the readers can be given bare file names, and
// records message boxes instead of showing them. Both settings are global to the process, so
// TearDown undoes them while the members they refer to still exist.
struct autorunfiles : testing::Test {
    testsupport::tempdir dir;
    plat::transcript_msgbox boxes;
    std::string start;
    void SetUp() override {
        start = plat::currentdir();
        // A failure here skips the test body, but TearDown still runs, which is why the old folder
        // is saved first.
        ASSERT_TRUE(plat::changedir(dir.str().c_str()));
        plat::set_msgbox(&boxes);
    }
    void TearDown() override {
        plat::set_msgbox(nullptr);
        plat::changedir(start.c_str());
    }
};

}  // namespace

TEST_F(autorunfiles, tgareadsbothoriginsandrefuseswhatdoesnotfit) {
    // Rows top-down: (1,2,3) (4,5,6) over (7,8,9) (10,11,12).
    const bytes top = "\1\2\3\4\5\6\7\10\11\12\13\14", bottom = "\7\10\11\12\13\14\1\2\3\4\5\6";
    // Descriptor bit 0x20 marks rows stored top-down; without it they are stored bottom-up. The
    // two files hold the same picture, so both must come back in the order of top.
    dir.write("top.tga", tgahead(2, 2, 24, 0x20) + top);
    dir.write("bottom.tga", tgahead(2, 2, 24, 0) + bottom + "trailing");
    // One byte less than the 2 x 2 x 3 = 12 that the header promises.
    dir.write("short.tga", tgahead(2, 2, 24, 0) + bottom.substr(0, 11));
    // 60000 x 60000 x 3 is 10,800,000,000 bytes, more than 32 bits can hold, so a size that
    // wrapped round could pass for one that fits.
    dir.write("wide.tga", tgahead(60000, 60000, 24, 0) + bottom);
    dir.write("rgba.tga", tgahead(1, 1, 32, 0x28) + "\1\2\3\4");
    dir.write("eight.tga", tgahead(2, 2, 8, 0) + "\1\2\3\4");
    // A refused file gives no pixels but still reports the sizes from its header; only the missing
    // file reports zeros.
    struct {
        const char* file;
        bytes pixels;
        int width, height, bits;
    } cases[] = {
        {"top.tga", top, 2, 2, 24},       {"bottom.tga", top, 2, 2, 24}, {"short.tga", "", 2, 2, 24},
        {"wide.tga", "", 60000, 60000, 24}, {"rgba.tga", "\1\2\3\4", 1, 1, 32}, {"eight.tga", "", 2, 2, 8},
        {"missing.tga", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the zeros for the missing file are written by readtga.
        int w = -1, h = -1, bits = -1;
        std::vector<uint8_t> px = readtga(c.file, w, h, bits);
        EXPECT_EQ(bytes(px.begin(), px.end()), c.pixels) << c.file;
        EXPECT_EQ(w, c.width) << c.file;
        EXPECT_EQ(h, c.height) << c.file;
        EXPECT_EQ(bits, c.bits) << c.file;
    }
}

TEST_F(autorunfiles, thepaletteisthelast768bytes) {
    bytes pal;
    // Each entry differs from its neighbours: entry 200 is 200, 55, 7. A palette read from the
    // wrong offset would therefore show up in the checks.
    for (int i = 0; i < 256; i++) pal += bytes{static_cast<char>(i), static_cast<char>(255 - i), 7};
    // The 21 characters in front must be skipped by counting 768 bytes back from the end of the
    // file.
    dir.write("pal.act", "a header of some kind" + pal);
    dir.write("short.act", pal.substr(1));
    // Left uninitialised on purpose of the checks below: the fourth byte of an entry is not in the
    // file, so its zero has to come from readact.
    uint8_t p[256][4];
    ASSERT_EQ(readact("pal.act", p), 1);
    EXPECT_EQ(p[0][0], 0);
    EXPECT_EQ(p[0][1], 255);
    EXPECT_EQ(p[200][0], 200);
    EXPECT_EQ(p[200][2], 7);
    EXPECT_EQ(p[200][3], 0);
    EXPECT_EQ(readact("short.act", p), 0);
    EXPECT_EQ(readact("missing.act", p), 0);
}

TEST_F(autorunfiles, wavesofpcmarereadandothersrefused) {
    const bytes samples = "\1\2\3\4\5\6\7\10";
    // The LIST body has 3 bytes, so a pad byte follows it and the next chunk starts on an even
    // offset. The cut case has 6 bytes of data at 4 bytes a frame, which leaves one whole frame of
    // 4.
    struct {
        const char* what;
        bytes file;
        int channels, bits;
        size_t size;  // 0: refused
    } cases[] = {
        {"mono 16", riff(fmt(1, 1, 22050, 16) + chunk("data", samples)), 1, 16, 8},
        {"stereo 8 after an odd chunk", riff(chunk("LIST", "abc") + bytes(1, '\0') + fmt(1, 2, 11025, 8) + chunk("data", samples)), 2, 8, 8},
        {"a part frame is cut", riff(fmt(1, 2, 22050, 16) + chunk("data", samples.substr(0, 6))), 2, 16, 4},
        {"data before its format", riff(chunk("data", samples) + fmt(1, 1, 22050, 16)), 0, 0, 0},
        {"not PCM", riff(fmt(2, 1, 22050, 16) + chunk("data", samples)), 0, 0, 0},
        {"24 bits", riff(fmt(1, 1, 22050, 24) + chunk("data", samples)), 0, 0, 0},
        {"a chunk past the end", riff(fmt(1, 1, 22050, 16) + "data" + le32(1000) + samples), 0, 0, 0},
        {"no data", riff(fmt(1, 1, 22050, 16)), 0, 0, 0},
        {"not RIFF", "RIFX" + riff("").substr(4), 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::optional<wavefile> w = parsewave(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size());
        ASSERT_EQ(w.has_value(), c.size > 0) << c.what;
        // A refused wave has no format to look at, so the channels and bits in its row are only
        // fillers.
        if (!w) continue;
        EXPECT_EQ(w->format.channels, c.channels) << c.what;
        EXPECT_EQ(w->format.bits, c.bits) << c.what;
        EXPECT_EQ(w->samples.size(), c.size) << c.what;
    }
    dir.write("tune.wav", cases[0].file);
    EXPECT_TRUE(readwave("tune.wav").has_value());
    EXPECT_FALSE(readwave("missing.wav").has_value());
}

TEST_F(autorunfiles, langinspairscountonacrosslines) {
    // The # separates captions from texts, and the second line holds two pairs. The line with a
    // lone # adds no pair, so the long caption lands at index 3 and the count is 4.
    dir.write("lang.ins", "Setup#Install now?\r\nOops#It failed.#Restart#Restart now?\n#\n" + bytes(80, 'c') + "#t\n");
    ASSERT_EQ(readlangins("lang.ins"), 4);
    EXPECT_EQ(langins[0].caption, "Setup");
    EXPECT_EQ(langins[0].text, "Install now?\n");  // the last text of a line keeps its line feed
    EXPECT_EQ(langins[1].caption, "Oops");
    EXPECT_EQ(langins[1].text, "It failed.");
    EXPECT_EQ(langins[2].text, "Restart now?\n");
    // The caption of 80 characters is cut to 63.
    EXPECT_EQ(langins[3].caption, bytes(63, 'c'));
    bytes many;
    // Offers 20 pairs on a single line; the count has to stop at langpairs instead of running past
    // the table.
    for (int i = 0; i < 20; i++) many += "c" + std::to_string(i) + "#t" + std::to_string(i) + "#";
    dir.write("many.ins", many + "\n");
    EXPECT_EQ(readlangins("many.ins"), langpairs);
    EXPECT_EQ(langins[15].caption, "c15");
    // Checked before the missing file is read, so the one box found afterwards can only come from
    // that read.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(readlangins("missing.ins"), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title + "|" + boxes.shown[0].text, "Error|Error Opening Script File missing.ins\n");
}

TEST_F(autorunfiles, langinstextsareshownastheystand) {
    plat::dsetup::scripted dx;
    plat::dsetup::set_backend(&dx);
    // Makes the end of the autorun arrive as an exception that carries the exit code, so the test
    // can go on after it.
    setautorunendthrows(true);
    // If these texts were used as a format string, %s and %n would reach for arguments that nobody
    // passed. dxsetup has to read the file itself, as the test never calls readlangins.
    dir.write("lang.ins", "Ask %s#Install %s%n%x now?\n");
    boxes.script.assign({plat::box_answer::no});
    // Stays -1 if dxsetup returns without ending the autorun, which the check for 0 then reports.
    int code = -1;
    try {
        dxsetup();
    } catch (const autorun_ended& e) {
        code = e.code;
    }
    // Both globals are put back before the checks, because a failed ASSERT leaves the function at
    // once and dx is a local that the backend pointer must not outlive.
    setautorunendthrows(false);
    plat::dsetup::set_backend(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dx.setups, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Ask %s");
    EXPECT_EQ(boxes.shown[0].text, "Install %s%n%x now?\n");
}

TEST_F(autorunfiles, blitsareclippedtothebitmap) {
    // A 3 x 2 source into a 4 x 3 bitmap; the source's middle pixel of the
    // top row has a zero byte (skipped when keyed).
    const std::vector<uint8_t> src = {1, 1, 1, 2, 0, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6};
    // At -1,-1 only the lower right part of the source remains: its pixels 5 and 6 land at the top
    // left, giving 5600. Keyed at 1,1 the pixel 2,0,2 is left out, so the row reads 0103: a single
    // zero byte is enough to skip a pixel.
    struct {
        int x, y;
        bool keyed;
        const char* rows;  // the bitmap's first byte of each pixel, row by row
    } cases[] = {
        {0, 0, false, "1230|4560|0000"},  {1, 1, true, "0000|0103|0456"}, {-1, -1, false, "5600|0000|0000"},
        {2, 2, false, "0000|0000|0012"},  {3, 0, true, "0001|0004|0000"}, {4, 3, false, "0000|0000|0000"},
        {-5, 0, false, "0000|0000|0000"}, {1, 0, true, "0103|0456|0000"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> dst(4 * 3 * 3, 0);
        (c.keyed ? blitkeyed : blitrows)(c.x, c.y, 3, 2, 4, 3, src.data(), dst.data());
        std::string got;
        // A bar goes in before pixels 4 and 8, where a new row of the bitmap starts.
        for (int p = 0; p < 12; p++) got += (p && p % 4 == 0 ? "|" : "") + std::string(1, static_cast<char>('0' + dst[p * 3]));
        EXPECT_EQ(got, c.rows) << c.x << "," << c.y;
    }
}
