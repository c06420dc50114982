/*
 * Builds picture files byte by byte, writes them to the fixture's folder and compares what the
 * readers return with pixels worked out by hand. It covers TGA pictures with their zed fallback,
 * PCX, sprite sets, and the conversions to 16-bit screen and texture formats. Refusals come in two
 * kinds: some TGA files just give no picture, while damaged zed, PCX and sprite files raise a
 * fatal error whose text is compared. Files that claim huge sizes are also read under a memory
 * measurement, so a refusal that comes only after a large allocation fails the test.
 */
#include "scene/imagefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/draw2d.h"
#include "engine/memory.h"
#include "game/configvars.h"
#include "scene/pixconv.h"
#include "scene/zed.h"
#include "tests/unit/picturefiles.h"

namespace {

using bytes = std::vector<uint8_t>;

// A TGA of w x h whose pixel rows are given in file order; each pixel's
// first byte is the row number in the file, the second its column.
bytes tgafile(int w, int h, int depth, int descriptor) {
    // An 18-byte header with the sizes stored low byte first. Type 2 is uncompressed true colour,
    // and the ID length and colour map fields stay zero, so the pixels start at byte 18.
    bytes b(18, 0);
    b[2] = 2;
    b[12] = uint8_t(w);
    b[13] = uint8_t(w >> 8);
    b[14] = uint8_t(h);
    b[15] = uint8_t(h >> 8);
    b[16] = uint8_t(depth);
    b[17] = uint8_t(descriptor);
    for (int r = 0; r < h; r++)
        for (int x = 0; x < w; x++) {
            b.push_back(uint8_t(r));
            b.push_back(uint8_t(x));
            b.push_back(0x77);
            // The fourth byte is a marker that must not reach the result: readers return three
            // bytes a pixel at either depth.
            if (depth == 32) b.push_back(0xAA);
        }
    return b;
}

struct imagefile : picturefolder {
    // Reads a picture; returns its pixels (empty when it gives 0).
    bytes read(const char* name, int* w = nullptr, int* h = nullptr) {
        int pw = -1, ph = -1;
        picture24* p = readimage(name, &pw, &ph);
        if (!p) return {};
        // The buffer belongs to the caller and is released with memfree, so the pixels are copied
        // out first. On a refusal w and h keep the values the caller gave them.
        bytes out(p, p + size_t(pw) * size_t(ph) * 3);
        memfree(p);
        if (w) *w = pw;
        if (h) *h = ph;
        return out;
    }
};

TEST_F(imagefile, tga_origins_and_depths) {
    struct row {
        int depth, descriptor;
        bool topdown;
    };
    // Bit 0x20 of the descriptor says that the top row comes first in the file. The 8 in the
    // 32-bit cases is the number of alpha bits and does not affect the row order.
    for (row r : {row{24, 0x00, false}, row{24, 0x20, true}, row{32, 0x08, false}, row{32, 0x28, true}}) {
        SCOPED_TRACE(testing::Message() << r.depth << " bits, descriptor " << r.descriptor);
        write("pic.tga", tgafile(3, 2, r.depth, r.descriptor));
        int w = 0, h = 0;
        bytes p = read("pic.tga", &w, &h);
        ASSERT_EQ(w, 3);
        ASSERT_EQ(h, 2);
        // Top row: file row 0 when stored top-down, else file row 1.
        EXPECT_EQ(p, (r.topdown ? bytes{0, 0, 0x77, 0, 1, 0x77, 0, 2, 0x77, 1, 0, 0x77, 1, 1, 0x77, 1, 2, 0x77}
                                : bytes{1, 0, 0x77, 1, 1, 0x77, 1, 2, 0x77, 0, 0, 0x77, 0, 1, 0x77, 0, 2, 0x77}));
    }
}

// The image ID field and a colour map come before the pixels and are skipped.
TEST_F(imagefile, tga_id_field_and_colour_map_are_skipped) {
    struct layout {
        const char* what;
        int idlength, maptype, maplength, mapbits;
    } layouts[] = {
        {"ID field", 12, 0, 0, 0},
        {"ID field of 255 bytes", 255, 0, 0, 0},
        {"colour map of 24-bit entries", 0, 1, 4, 24},
        {"ID and a colour map of 15-bit entries", 5, 1, 3, 15},
        {"colour map length without a map", 0, 0, 9, 24},
    };
    bytes plain = tgafile(3, 2, 24, 0x20);
    for (const layout& l : layouts) {
        SCOPED_TRACE(l.what);
        bytes b = plain;
        b[0] = uint8_t(l.idlength);
        b[1] = uint8_t(l.maptype);
        b[5] = uint8_t(l.maplength);
        b[7] = uint8_t(l.mapbits);
        // Map entries take whole bytes: 15 bits round up to 2, so three entries after a 5-byte ID
        // make 11 bytes to skip. In the last layout the map type is 0, so its length of 9 has to
        // be ignored and nothing is skipped.
        size_t skip = size_t(l.idlength) + (l.maptype ? size_t(l.maplength) * size_t((l.mapbits + 7) / 8) : 0);
        // The filler value occurs nowhere in the pixels, so a reader that skips too little returns
        // visibly different data.
        b.insert(b.begin() + 18, skip, 0xEE);
        write("id.tga", b);
        int w = 0, h = 0;
        write("plain.tga", plain);
        EXPECT_EQ(read("id.tga", &w, &h), read("plain.tga"));
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        // The same file one byte short of its last pixel.
        b.pop_back();
        write("id.tga", b);
        EXPECT_TRUE(read("id.tga").empty());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// Only uncompressed true colour is read; the others are refused as another
// depth is.
TEST_F(imagefile, tga_image_types_other_than_true_colour_are_refused) {
    // Everything but the type byte is valid here, so the type alone causes the refusal. Types 9 to
    // 11 are the run-length coded forms.
    for (int type : {0, 1, 3, 9, 10, 11, 32, 33}) {
        bytes b = tgafile(2, 2, 24, 0);
        b[2] = uint8_t(type);
        write("type.tga", b);
        EXPECT_TRUE(read("type.tga").empty()) << "type " << type;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(imagefile, tga_that_is_not_read) {
    write("d16.tga", tgafile(2, 2, 16, 0));
    EXPECT_TRUE(read("d16.tga").empty());
    bytes shortfile = tgafile(4, 4, 24, 0x20);
    // The whole file is 18 + 4 * 4 * 3 = 66 bytes, so at 65 only the last byte of the last pixel
    // is absent.
    shortfile.resize(shortfile.size() - 1);
    write("short.tga", shortfile);
    EXPECT_TRUE(read("short.tga").empty());
    bytes huge = tgafile(1, 1, 24, 0);
    // 65535 * 65535 * 3 does not fit in 32 bits, so the size has to be compared with the file
    // length in a wider type.
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;  // 65535 x 65535 from a 21-byte file
    write("huge.tga", huge);
    EXPECT_TRUE(read("huge.tga").empty());
    write("empty.tga", tgafile(0, 5, 24, 0));
    EXPECT_TRUE(read("empty.tga").empty());
    EXPECT_TRUE(boxes.shown.empty());
    // Right-to-left origins are refused with a box, never returned unfilled.
    for (int descriptor : {0x10, 0x30}) {
        // Bit 0x10 marks the right-to-left origin. The box shows the descriptor shifted down by
        // four, so 0x10 is reported as 1 and 0x30 as 3.
        write("rtl.tga", tgafile(2, 2, 24, descriptor));
        EXPECT_TRUE(read("rtl.tga").empty());
        EXPECT_EQ(lastbox(), "Error: can't read 'rtl.tga': right-to-left tga origin " + std::to_string(descriptor >> 4));
    }
}

TEST_F(imagefile, names_and_the_zed_fallback) {
    write("upper.JPG", tgafile(1, 1, 24, 0));  // the extension test is case-sensitive: a TGA
    EXPECT_EQ(read("upper.JPG"), (bytes{0, 0, 0x77}));
    // The two files differ in width, 1 in the subfolder and 2 in the current folder, so the width
    // alone tells which one was opened.
    write("folder/inner.tga", tgafile(1, 1, 24, 0));
    write("inner.tga", tgafile(2, 1, 24, 0));
    int w = 0;
    read("folder/inner.tga", &w);  // opened by its bare name in the current folder
    EXPECT_EQ(w, 2);

    bytes pixels = {1, 2, 3, 4, 5, 6};
    // A zed picture is the width and the height as 4-byte little-endian numbers, followed by one
    // packed block of width * height * 3 bytes.
    bytes zed;
    putle(zed, 2);
    putle(zed, 1);
    bytes block = zed_pack(pixels.data(), 6);
    zed.insert(zed.end(), block.begin(), block.end());
    write("only.zed", zed);
    // There is no only.tga, so the reader turns to only.zed. A folder before the name, here with a
    // backslash, is dropped for this lookup as well.
    EXPECT_EQ(read("only.tga"), pixels);
    EXPECT_EQ(read("dir\\only.tga"), pixels);

    EXPECT_EQ(fatal([&] { read("nothing.tga"); }), "err: Error opening script file 'nothing.zed'");
}

TEST_F(imagefile, damaged_zed_pictures) {
    bytes pixels(12, 9);
    bytes block = zed_pack(pixels.data(), 12);
    auto zedfile = [&](uint32_t w, uint32_t h, bytes b) {
        bytes z;
        putle(z, w);
        putle(z, h);
        z.insert(z.end(), b.begin(), b.end());
        return z;
    };
    bytes damaged = block;
    damaged[16 + 4] = 0xFF;  // the first item becomes a reference beyond the output
    // The four header words take 16 bytes and the flag bits follow. The top bit of the first flag
    // byte belongs to the first item and turns it from a literal into a reference.
    damaged[16] |= 0x80;
    // 26,754 x 26,754 pixels claimed by 136 KB of codes that fail at once.
    bytes hostile;
    uint32_t items = 65528;
    putle(hostile, 1);
    putle(hostile, items * 2);
    // This is 2,147,329,548 bytes, just below the signed 32-bit limit, so the claim cannot be
    // caught by looking for an overflow.
    putle(hostile, 26754u * 26754u * 3);
    putle(hostile, items);
    // One flag bit and two code bytes for each item: 65528 / 8 + 65528 * 2 = 139,247 bytes, all
    // set to 0xFF.
    hostile.resize(hostile.size() + items / 8 + items * 2, 0xFF);
    // A sound block of a picture wider than the game draws.
    bytes wide(2001 * 3, 5);
    // The block unpacks to 12 bytes. A size of 2 x 1 asks for only 6, and 0x80000000 * 2 wraps to
    // 0 in 32 bits, so each needs its own check.
    const std::pair<const char*, bytes> cases[] = {
        {"wrong size", zedfile(2, 1, block)},
        {"zero size", zedfile(0, 0, zed_pack(nullptr, 0))},
        {"cut header", bytes{2, 0, 0}},
        {"damaged block", zedfile(2, 2, damaged)},
        {"overflowing size", zedfile(0x80000000u, 2, block)},
        {"gigabytes from a small file", zedfile(26754, 26754, hostile)},
        {"wider than the game draws", zedfile(2001, 1, zed_pack(wide.data(), int(wide.size())))},
    };
    for (auto& c : cases) {
        write("bad.zed", c.second);
        EXPECT_EQ(fatal([&] { read("bad.tga"); }), "err: hey what's goin on here!, 'bad.zed'") << c.first;
        long kb = testsupport::childmemorykb([&] { read("bad.tga"); });
        EXPECT_GE(kb, 0) << c.first;
        // 16 MB is far below the two gigabytes one case claims, so the reader cannot have filled
        // the claimed picture before giving up.
        EXPECT_LT(kb, 16 * 1024) << c.first;
    }
    // The same block with its true size of 2 x 2 reads correctly, which ties the failures above to
    // the sizes and the damage.
    write("good.zed", zedfile(2, 2, block));
    int w = 0, h = 0;
    EXPECT_EQ(read("good.tga", &w, &h), pixels);
}

// ---- PCX

bytes pcxfile(int w, int h, int bpl, const bytes& data, bool markerafter = true) {
    // The header takes 128 bytes. Its corner coordinates are inclusive, hence w - 1 and h - 1, and
    // bpl is the stored length of a line, which may be longer than the width because of padding.
    bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    b[8] = uint8_t(w - 1);
    b[9] = uint8_t((w - 1) >> 8);
    b[10] = uint8_t(h - 1);
    b[11] = uint8_t((h - 1) >> 8);
    b[65] = 1;
    b[66] = uint8_t(bpl);
    b[67] = uint8_t(bpl >> 8);
    for (uint8_t v : data) b.push_back(v);
    // Filler between the pixel data and the marker means the palette can only be found by counting
    // 769 bytes back from the end of the file.
    if (!markerafter) b.insert(b.end(), 5, 0x55);
    b.push_back(12);
    // The three channels of an entry follow different rules, so swapped channels show up: entry 10
    // is red 10, green 245, blue 5.
    for (int i = 0; i < 256; i++) {
        b.push_back(uint8_t(i));        // red
        b.push_back(uint8_t(255 - i));  // green
        b.push_back(uint8_t(i / 2));    // blue
    }
    return b;
}

struct pcxfolder : picturefolder {
    bytes read(const char* name, int* w = nullptr, int* h = nullptr, uint8_t* palette = nullptr) {
        uint8_t pal[768];
        int pw = 0, ph = 0;
        // The result holds one palette index a pixel, and the palette needs room for 256 * 3
        // bytes. There is no null check as in the TGA reader, because bad files end in the fatal
        // error instead.
        uint8_t* p = readpcx(name, palette ? palette : pal, &pw, &ph);
        bytes out(p, p + size_t(pw) * size_t(ph));
        memfree(p);
        if (w) *w = pw;
        if (h) *h = ph;
        return out;
    }
};

TEST_F(pcxfolder, runs_literals_and_palette) {
    // Line 1: 0xC0 is a plain byte, 0xC3 0x07 a run of three; line 2 a run of
    // one 0xC5 and a literal. The padding byte of each line is dropped.
    write("hand.pcx", pcxfile(5, 2, 6, {0xC0, 0xC3, 0x07, 0x01, 0x00, 0xC1, 0xC5, 0x02, 0x03, 0x04, 0x05, 0x06}));
    int w = 0, h = 0;
    uint8_t pal[768];
    EXPECT_EQ(read("hand.pcx", &w, &h, pal), (bytes{0xC0, 7, 7, 7, 1, 0xC5, 2, 3, 4, 5}));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(pal[3 * 10 + 0], 5);    // stored as blue, green, red
    EXPECT_EQ(pal[3 * 10 + 1], 245);
    EXPECT_EQ(pal[3 * 10 + 2], 10);

    uint8_t idx[2] = {10, 0};
    uint8_t rgb[6];
    // Entries are copied in their stored order of blue, green, red, the order TGA pixels have too,
    // so index 10 becomes 5, 245, 10.
    pal8to24(idx, pal, 2, 1, rgb);
    EXPECT_EQ(bytes(rgb, rgb + 6), (bytes{5, 245, 10, 0, 255, 0}));
}

TEST_F(pcxfolder, palette_marker_769_before_the_end_and_runs_across_lines) {
    // A run of 5 crosses the 3-byte lines: its rest begins the next line.
    write("gap.pcx", pcxfile(3, 2, 3, {0xC5, 0x09, 0x04}, false));
    // 0xC5 0x09 stands for five nines: three fill the first line, two open the second, and the
    // literal 4 completes it.
    EXPECT_EQ(read("gap.pcx"), (bytes{9, 9, 9, 9, 9, 4}));
}

TEST_F(pcxfolder, malformed_files_end_the_program) {
    // Two pixels at bytes 128 and 129 put the palette marker at byte 130, which the last row below
    // overwrites.
    const bytes ok = pcxfile(2, 1, 2, {1, 2});
    struct row {
        size_t at;
        uint8_t value;
        const char* text;
    };
    const row rows[] = {
        {0, 9, "err: bad manufacturer, should be 10"},
        {2, 0, "err: bad encoding, should be 1"},
        {3, 4, "err: bad bits per pixel, should be 8"},
        {65, 3, "err: bad color planes, should be 1"},
        {66, 1, "err: unsupported pcx layout 2x1, 1 bytes a line, 'x.pcx'"},   // lines shorter than the width
        {8, 0xFE, "err: unsupported pcx layout -1x1, 2 bytes a line, 'x.pcx'"},  // xmax before xmin
        {130, 0, "err: unknown palette format, should be 12"},
    };
    for (const row& r : rows) {
        bytes b = ok;
        b[r.at] = r.value;
        // With the high byte set as well, xmax is 0xFFFE, or -2 as a signed 16-bit number, and the
        // width comes out as -2 - 0 + 1 = -1.
        if (r.at == 8) b[9] = 0xFF;
        write("x.pcx", b);
        EXPECT_EQ(fatal([&] { read("x.pcx"); }), r.text);
    }
    bytes huge = ok;
    huge[10] = huge[11] = 0x7F;  // 32768 lines from a 900-byte file
    write("x.pcx", huge);
    EXPECT_EQ(fatal([&] { read("x.pcx"); }), "err: pcx file too short 'x.pcx'");
    // The header and the first of two pixels remain, with no palette behind them.
    write("x.pcx", bytes(ok.begin(), ok.begin() + 129));
    EXPECT_EQ(fatal([&] { read("x.pcx"); }), "err: pcx file too short 'x.pcx'");
    EXPECT_EQ(fatal([&] { read("none.pcx"); }), "err: can't open pcx file 'none.pcx'");
}

// ---- sprite sets

bytes tspfile(const std::vector<std::pair<int, int>>& sizes) {
    bytes b;
    putle(b, uint32_t(sizes.size()));
    // Offsets count from the start of the file, so the first record follows the count and the
    // offset table. For three sprites that is 4 + 4 * 3 = 16, and a 2 x 1 sprite of 8 + 6 bytes
    // puts the next one at 30.
    uint32_t at = 4 + 4 * uint32_t(sizes.size());
    for (auto& s : sizes) {
        putle(b, at);
        at += 8 + uint32_t(s.first * s.second * 3);
    }
    // The value runs on from sprite to sprite, so a sprite's first byte shows where its pixels
    // came from: after the 6 bytes of a 2 x 1 sprite the second starts with 6.
    uint8_t v = 0;
    for (auto& s : sizes) {
        putle(b, uint32_t(s.first));
        putle(b, uint32_t(s.second));
        for (int i = 0; i < s.first * s.second * 3; i++) b.push_back(v++);
    }
    return b;
}

TEST_F(picturefolder, sprite_sets) {
    write("set.tsp", tspfile({{2, 1}, {1, 2}, {0, 0}}));
    tspsprite* s = nullptr;
    ASSERT_EQ(readtsp(&s, "set.tsp"), 3);
    EXPECT_EQ(s[0].width, 2);
    EXPECT_EQ(s[1].height, 2);
    EXPECT_EQ(static_cast<uint8_t*>(s[1].pixels)[0], 6);
    freetsp(s, 3);
    // A file that does not exist is no fatal error: the count is 0 and the pointer is reset to
    // null.
    EXPECT_EQ(readtsp(&s, "none.tsp"), 0);
    EXPECT_EQ(s, nullptr);

    bytes good = tspfile({{2, 1}, {1, 2}});
    struct row {
        const char* what;
        size_t at;
        uint32_t value;
        size_t cut;
    };
    // In the good file the offsets are at 4 and 8 and the records at 12 and 26. Position 12 + 8 +
    // 6 is therefore the second sprite's width, and 100 x 2 pixels need 600 bytes of a 40-byte
    // file. The rows that cut the file rewrite the count with its own value, 2, so only the cut
    // matters.
    const row rows[] = {
        {"count beyond the file", 0, 1000, 0},
        {"offset beyond the file", 8, 5000, 0},
        {"sprite larger than the file", 12 + 8 + 6, 100, 0},
        {"sprite cut short", 0, 2, good.size() - 1},
        {"offsets cut short", 0, 2, 6},
    };
    for (const row& r : rows) {
        bytes b = good;
        for (int i = 0; i < 4; i++) b[r.at + size_t(i)] = uint8_t(r.value >> (8 * i));
        if (r.cut) b.resize(r.cut);
        write("bad.tsp", b);
        EXPECT_EQ(fatal([&] { readtsp(&s, "bad.tsp"); }), "err: bad sprite file 'bad.tsp'") << r.what;
    }
}

// Sprite sets whose offsets name one record many times, claiming far more
// pixels than the file holds: refused before anything is allocated.
TEST_F(picturefolder, sprite_sets_that_claim_more_than_they_hold) {
    // 23,000 offsets all naming a 168 x 168 record inside the offset table.
    bytes intable;
    putle(intable, 23000);
    // Read as a record, the table at 168 gives width 168 and height 168, and its 84,672 bytes of
    // pixels still lie inside the table. Each sprite passes on its own; only the sum of about 1.9
    // GB shows the false claim.
    for (int i = 0; i < 23000; i++) putle(intable, 168);
    // 11,000 offsets all naming one 128 x 120 record after the table.
    bytes shared;
    putle(shared, 11000);
    for (int i = 0; i < 11000; i++) putle(shared, 4 + 11000 * 4);
    putle(shared, 128);
    putle(shared, 120);
    // One record holds 46,080 bytes of pixels, so 11,000 sprites claim about 507 MB from a file of
    // roughly 90 KB.
    shared.resize(shared.size() + 128 * 120 * 3, 0x40);
    for (const bytes* b : {&intable, &shared}) {
        SCOPED_TRACE(b->size());
        write("many.tsp", *b);
        tspsprite* s = nullptr;
        EXPECT_EQ(fatal([&] { readtsp(&s, "many.tsp"); }), "err: bad sprite file 'many.tsp'");
        long kb = testsupport::childmemorykb([&] { readtsp(&s, "many.tsp"); });
        EXPECT_GE(kb, 0);
        EXPECT_LT(kb, 16 * 1024);
    }
    // One record named twice is fine while the pixels fit in the file.
    bytes twice = tspfile({{1, 2}});
    twice[0] = 2;
    // Two offsets end at 4 + 2 * 4 = 12, so the record moves there from byte 8. The two sprites
    // claim 12 bytes of pixels in a 26-byte file, which is within the limit.
    uint32_t at = 12;
    bytes body(twice.begin() + 8, twice.end());
    twice.resize(4);
    putle(twice, at);
    putle(twice, at);
    twice.insert(twice.end(), body.begin(), body.end());
    write("twice.tsp", twice);
    tspsprite* s = nullptr;
    ASSERT_EQ(readtsp(&s, "twice.tsp"), 2);
    EXPECT_EQ(s[1].height, 2);
    freetsp(s, 2);
}

TEST_F(picturefolder, sprites_to_16_bits_by_texture_format) {
    struct row {
        uint32_t flags;
        uint16_t nearblack, white;
    };
    // Colour 1, 1, 1 would round down to 0 and turn transparent. Formats without alpha raise it to
    // 0x0020, the lowest green bit, while the others set their alpha bits. When both 4444 and 565
    // are given, 4444 wins.
    for (row r : {row{0, 0x0020, 0x7FFF}, row{texfmt565, 0x0020, 0xFFFF}, row{texfmt1555, 0x8000, 0xFFFF},
                  row{texfmt4444, 0xF000, 0xFFFF}, row{texfmt4444 | texfmt565, 0xF000, 0xFFFF}}) {
        // The set and its pixels come from memalloc because freetsp releases them at the end of
        // the pass.
        tspsprite* s = static_cast<tspsprite*>(memalloc(sizeof(tspsprite)));
        s->width = 3;
        s->height = 1;
        s->pixels = memalloc(9);
        uint8_t px[9] = {0, 0, 0, 1, 1, 1, 255, 255, 255};
        std::memcpy(s->pixels, px, 9);
        tsp_to16(s, 1, r.flags);
        const uint16_t* t = static_cast<const uint16_t*>(s->pixels);
        EXPECT_EQ(t[0], 0);  // black stays transparent
        EXPECT_EQ(t[1], r.nearblack);
        EXPECT_EQ(t[2], r.white);
        freetsp(s, 1);
    }
}

// ---- backdrops and movie frames

TEST_F(picturefolder, loadscreenimage_fits_and_converts) {
    // The screen size and bitmode are globals that other tests use too, so they are kept here and
    // put back at the end.
    int keepx = xres, keepy = yres, keepmode = bitmode;
    xres = 4;
    yres = 2;
    write("back.tga", tgafile(2, 1, 24, 0x20));  // pixels (0, 0, 0x77) and (0, 1, 0x77)
    bitmode = 1;
    int w = 0, h = 0;
    // The last argument asks for scaling to the screen, so 2 x 1 becomes 4 x 2; with 0 the picture
    // keeps its own size.
    uint16_t* p = loadscreenimage("back.tga", &w, &h, 1);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(p[0], rgbto565(0x77, 0, 0));
    EXPECT_EQ(p[7], rgbto565(0x77, 1, 0));
    memfree(p);
    bitmode = 0;
    p = loadscreenimage("back.tga", &w, &h, 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(p[0], rgbto555(0x77, 0, 0));
    memfree(p);
    // Only 0 and 1 name a pixel layout in these tests, 555 and 565; for 2 the loader has to stop
    // instead of guessing.
    bitmode = 2;
    EXPECT_EQ(fatal([&] { loadscreenimage("back.tga", nullptr, nullptr, 0); }),
              "Error: don't know how to convert 'back.tga' bitmode:2");
    // The picture reader refuses this depth without a box, and the backdrop loader turns that into
    // a fatal error.
    write("d16.tga", tgafile(2, 2, 16, 0));
    EXPECT_EQ(fatal([&] { loadscreenimage("d16.tga", nullptr, nullptr, 0); }), "Error: Couldn't Load tga:d16.tga");
    xres = keepx;
    yres = keepy;
    bitmode = keepmode;
}

TEST(blit32to16centred, centres_converts_and_clips) {
    int keepx = xres, keepy = yres, keepmode = bitmode;
    xres = 4;
    yres = 4;
    std::vector<uint16_t> screen(6 * 4, 0xEEEE);  // pitch 6
    // Four bytes a pixel with red first, unlike the blue-first picture files. Centred on a 4 x 4
    // screen, the 2 x 2 picture starts at (4 - 2) / 2 = 1 in both directions.
    uint8_t one[2 * 2 * 4] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0};
    bitmode = 0;
    blit32to16centred(one, screen.data(), 2, 2, 6);
    EXPECT_EQ(screen[1 * 6 + 1], 0x7C00);  // red
    EXPECT_EQ(screen[1 * 6 + 2], 0x03E0);  // green
    EXPECT_EQ(screen[2 * 6 + 1], 0x001F);  // blue
    EXPECT_EQ(screen[2 * 6 + 2], 0x7FFF);
    EXPECT_EQ(screen[0], 0xEEEE);
    bitmode = 1;
    blit32to16centred(one, screen.data(), 2, 2, 6);
    EXPECT_EQ(screen[1 * 6 + 2], 0x07E0);

    // A picture larger than the screen is cut to it.
    std::vector<uint8_t> big(8 * 6 * 4, 255);
    std::fill(screen.begin(), screen.end(), 0);
    blit32to16centred(big.data(), screen.data(), 8, 6, 6);
    // Columns 4 and 5 are within the pitch of 6 but beyond the screen width, so they have to stay
    // 0.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) EXPECT_EQ(screen[size_t(y * 6 + x)], x < 4 ? 0xFFFF : 0) << x << "," << y;
    blit32to16centred(nullptr, screen.data(), 8, 6, 6);
    xres = keepx;
    yres = keepy;
    bitmode = keepmode;
}

}  // namespace
