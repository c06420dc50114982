/*
 * Packs byte runs with zed_pack, unpacks them with zed_unpack and checks both the exact blocks and
 * the bytes that come back. A block is a header of four little-endian words (offset bits, padded
 * data size, unpacked size, item count), then flag bits in whole 32-bit words, then the data of
 * literals and two-byte references. checklimits walks that layout on its own, so packer and
 * unpacker cannot agree on a mistake unnoticed. The later tests damage single bytes at fixed
 * offsets, so they depend on this layout and on the block of "abcabcabc".
 */
#include "scene/zed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/testsupport.h"

namespace {

std::vector<uint8_t> bytesof(const std::string& s) { return {s.begin(), s.end()}; }

// Reads a little-endian word at any byte offset. The casts come before the shifts so that a high
// top byte does not land in the sign bit of an int.
uint32_t word(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<uint8_t> roundtrip(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> block = zed_pack(in.data(), int(in.size())), out;
    EXPECT_TRUE(zed_unpack(block.data(), block.size(), out));
    return out;
}

TEST(zed, worked_example_abcabcabc) {
    std::vector<uint8_t> block = zed_pack(bytesof("abcabcabc").data(), 9);
    // Four items: three literals and one reference. The flags run from the top bit down, so 0x10
    // marks the fourth. The reference 0x0C03 is stored high byte first: its low 10 bits give
    // distance 3, and its upper 6 bits give 3, plus 3 makes length 6. Five data bytes are padded
    // to 8.
    std::vector<uint8_t> want = {10, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0,  // header
                                 0x10, 0, 0, 0,                                   // flags
                                 0x61, 0x62, 0x63, 0x0C, 0x03, 0, 0, 0};          // data, padding
    EXPECT_EQ(block, want);
}

TEST(zed, run_of_100_takes_earliest_of_equal_matches) {
    std::vector<uint8_t> in(100, 'x');
    std::vector<uint8_t> block = zed_pack(in.data(), 100);
    // 0x60 marks items two and three as references. 0xFC01 is 63 + 3 = 66 bytes from 1 back. At
    // output 67, 0x7843 is 30 + 3 = 33 bytes from 67 back, which is the very first byte, although
    // every nearer distance would match as well. 1 + 66 + 33 = 100.
    std::vector<uint8_t> want = {10, 0, 0, 0, 8, 0, 0, 0, 100, 0, 0, 0, 3, 0, 0, 0,
                                 0x60, 0, 0, 0,
                                 'x', 0xFC, 0x01, 0x78, 0x43, 0, 0, 0};  // len 66 at 1, len 33 at 67
    EXPECT_EQ(block, want);
}

TEST(zed, short_and_empty_inputs) {
    std::vector<uint8_t> empty = zed_pack(nullptr, 0);
    // No items means no flag word either: the block is the bare header, with only the offset bits
    // set.
    EXPECT_EQ(empty, (std::vector<uint8_t>{10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The shortest reference covers three bytes, so the second "a" has to be a literal.
    std::vector<uint8_t> two = zed_pack(bytesof("aa").data(), 2);
    EXPECT_EQ(word(two, 12), 2u);          // two literals
    EXPECT_EQ(two[16], 0);                 // no reference flags
    EXPECT_EQ(word(two, 4), 4u);           // two data bytes padded to 4
    EXPECT_EQ(two.size(), 16u + 4 + 4);
    EXPECT_EQ(roundtrip(bytesof("aa")), bytesof("aa"));
}

// Decodes a block's items and checks every reference against the limits.
void checklimits(const std::vector<uint8_t>& block, size_t n) {
    uint32_t items = word(block, 12);
    // The flags take whole words, rounded up: 33 items need two words, and the data then starts at
    // 16 + 8.
    size_t data = 16 + 4 * ((items + 31) / 32), out = 0;
    for (uint32_t i = 0; i < items; i++) {
        if (block[16 + i / 8] & (0x80 >> (i % 8))) {
            uint32_t t = uint32_t(block[data]) << 8 | block[data + 1];
            // A reference may be longer than its distance, which repeats bytes it has just made,
            // but it may not start before the output does. Hence dist is compared with out, not
            // with len.
            size_t dist = t & 1023, len = (t >> 10) + 3;
            EXPECT_GE(dist, 1u);
            EXPECT_LE(dist, 1023u);
            EXPECT_LE(dist, out);
            EXPECT_LE(len, 66u);
            EXPECT_LE(out + len, n);
            data += 2;
            out += len;
        } else {
            data++;
            out++;
        }
    }
    // The items must give exactly n bytes, and header, flags and padded data must together fill
    // the block with nothing left over.
    EXPECT_EQ(out, n);
    EXPECT_EQ(word(block, 4) % 4, 0u);
    EXPECT_EQ(block.size(), 16 + 4 * ((items + 31) / 32) + word(block, 4));
}

TEST(zed, round_trips_across_distance_and_length_boundaries) {
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 rng(5);
    auto noise = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v) b = uint8_t(rng());
        return v;
    };
    std::vector<std::vector<uint8_t>> cases;
    // The first 80 bytes are repeated after gap bytes, so gap is also the distance. Ten bits reach
    // 1023 at most. The order of the gaps matters, as cases[1] and cases[2] are used by position
    // below.
    for (size_t gap : {1022u, 1023u, 1024u, 1025u}) {  // a repeat just inside and outside the window
        std::vector<uint8_t> v = noise(gap);
        std::vector<uint8_t> head(v.begin(), v.begin() + 80);
        v.insert(v.end(), head.begin(), head.end());
        cases.push_back(v);
    }
    // A run is one literal plus references of up to 66: 67 is exactly 1 + 66 and 133 is 1 + 66 +
    // 66, while 68 and 69 leave one and two bytes, too few for a further reference.
    for (size_t len : {65u, 66u, 67u, 68u, 69u, 132u, 133u}) cases.push_back(std::vector<uint8_t>(len, 7));
    std::vector<uint8_t> pattern;
    // The seven letters move up by one every 700 bytes. 700 is a multiple of 7, so the order goes
    // on unbroken while the old matches stop fitting.
    for (int i = 0; i < 5000; i++) pattern.push_back(uint8_t("abcdefg"[i % 7] + (i / 700)));
    cases.push_back(pattern);
    cases.push_back(noise(3000));
    for (const auto& c : cases) {
        std::vector<uint8_t> block = zed_pack(c.data(), int(c.size()));
        checklimits(block, c.size());
        EXPECT_EQ(roundtrip(c), c);
    }
    // A repeat exactly 1023 back is found; one 1024 back is not.
    std::vector<uint8_t> in1023 = cases[1], in1024 = cases[2];
    // Within reach, the 80 repeated bytes can be two references (66 + 14), four bytes in all; out
    // of reach they stay literals. That far outweighs the one byte by which the inputs differ.
    EXPECT_LT(zed_pack(in1023.data(), int(in1023.size())).size(), zed_pack(in1024.data(), int(in1024.size())).size());
}

TEST(zed, padding_is_zero) {
    std::vector<uint8_t> in = bytesof("abcde");  // five literals, three bytes of padding
    std::vector<uint8_t> block = zed_pack(in.data(), 5);
    ASSERT_EQ(block.size(), 16u + 4 + 8);
    EXPECT_EQ(block[16 + 4 + 5], 0);
    EXPECT_EQ(block[16 + 4 + 6], 0);
    EXPECT_EQ(block[16 + 4 + 7], 0);
}

TEST(zed, unpack_into_a_buffer_ignores_the_packed_size) {
    std::vector<uint8_t> block = zed_pack(bytesof("abcabcabc").data(), 9);
    block[4] = 0x77;  // the packed-size word is not needed
    uint8_t out[9];
    ASSERT_EQ(zed_unpack(block.data(), block.size(), out, sizeof out), 1);
    EXPECT_EQ(std::string(out, out + 9), "abcabcabc");
    uint8_t small[8];
    // The announced size is 9, one more than the buffer holds.
    EXPECT_EQ(zed_unpack(block.data(), block.size(), small, sizeof small), 0);  // does not fit
}

TEST(zed, damaged_blocks_are_refused) {
    const std::vector<uint8_t> good = zed_pack(bytesof("abcabcabc").data(), 9);
    // Sets the byte at "at" to value, then shortens the block to cut bytes; a cut of 0 leaves the
    // length alone. The two cut cases write the 10 that is already there.
    struct damage {
        const char* what;
        size_t at;
        uint8_t value;
        size_t cut;
    };
    // Offsets in the good block: the flags are at 16, the literals at 20 to 22 and the reference
    // at 23 and 24. A 0x10 at 23 makes 0x1003, so the length is 4 + 3 = 7.
    const damage cases[] = {
        {"distance beyond the output", 24, 0x04, 0},   // word 0x0C04: 4 back after 3 bytes
        {"distance zero", 24, 0x00, 0},
        {"length past the end", 23, 0x10, 0},         // length 7 where 6 are left
        {"item count beyond the data", 12, 40, 0},
        {"huge item count", 15, 0x7F, 0},
        {"size larger than the items give", 8, 10, 0},
        {"offset bits 0", 0, 0, 0},
        {"offset bits 40", 0, 40, 0},
        {"data cut short", 0, 10, 24},
        {"header cut short", 0, 10, 12},
    };
    for (const damage& d : cases) {
        std::vector<uint8_t> b = good;
        b[d.at] = d.value;
        if (d.cut) b.resize(d.cut);
        std::vector<uint8_t> out;
        EXPECT_FALSE(zed_unpack(b.data(), b.size(), out)) << d.what;
    }
    // An announced size no block of this length can give is refused before allocating.
    std::vector<uint8_t> b = good;
    // The top byte of the unpacked size: the block now announces 0x7F000009 bytes, about 2 GB,
    // while being 28 bytes long.
    b[11] = 0x7F;
    std::vector<uint8_t> out;
    EXPECT_FALSE(zed_unpack(b.data(), b.size(), out));
    EXPECT_EQ(zed_size(b.data(), 15), -1);
}

TEST(zed, the_size_the_items_make_is_known_before_unpacking) {
    std::vector<uint8_t> run(100, 'x');
    struct sample {
        std::vector<uint8_t> block;
        int64_t made;
    } samples[] = {
        {zed_pack(bytesof("abcabcabc").data(), 9), 9},
        {zed_pack(run.data(), 100), 100},
        {zed_pack(nullptr, 0), 0},
    };
    for (const sample& s : samples) EXPECT_EQ(zed_producedsize(s.block.data(), s.block.size()), s.made);
    std::vector<uint8_t> b = zed_pack(bytesof("abcabcabc").data(), 9);
    b[24] = 0x04;  // a reference 4 back after 3 bytes
    EXPECT_EQ(zed_producedsize(b.data(), b.size()), -1);
    b = zed_pack(bytesof("abcabcabc").data(), 9);
    EXPECT_EQ(zed_producedsize(b.data(), 22), -1);  // the reference cut off
    EXPECT_EQ(zed_producedsize(b.data(), 15), -1);
    // Gigabytes announced by a short block whose first code fails: refused
    // without allocating.
    std::vector<uint8_t> hostile(16 + 8191 + 131056, 0xFF);
    // With one offset bit and all data 0xFF, the first item is a reference 1 back before there is
    // any output. The announced size is just under 2 GB for a block of about 136 KB.
    const uint32_t header[] = {1, 131056, 0x7FFE0000u, 65528};
    for (int i = 0; i < 16; i++) hostile[size_t(i)] = uint8_t(header[i / 4] >> (8 * (i % 4)));
    EXPECT_EQ(zed_producedsize(hostile.data(), hostile.size()), -1);
    // Unpacks in a child process so that its memory use can be measured apart from this one's. The
    // limit below is 16 MB, in KB.
    long kb = testsupport::childmemorykb([&] {
        std::vector<uint8_t> out;
        if (zed_unpack(hostile.data(), hostile.size(), out)) std::abort();
    });
    EXPECT_GE(kb, 0);
    EXPECT_LT(kb, 16 * 1024);
}

TEST(zed, helpers) {
    const uint8_t a[] = "abcdx", b[] = "abcdy";
    EXPECT_EQ(zed_matchlen(a, b, 5), 4);
    EXPECT_EQ(zed_matchlen(a, b, 2), 2);
    EXPECT_EQ(zed_scanbyte(a, 5, 'd'), 3);
    EXPECT_EQ(zed_scanbyte(a, 3, 'd'), 3);  // none in the first three
    uint8_t buf[8] = {1, 2};
    // The copy has to run forward byte by byte, reading what it has just written. memmove would
    // give 1 2 1 2 0 0 0 0.
    zed_copybytes(buf + 2, buf, 6);  // overlapping: repeats the pattern
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8), (std::vector<uint8_t>{1, 2, 1, 2, 1, 2, 1, 2}));
}

}  // namespace
