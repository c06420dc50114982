/*
 * Checks how a numbered run of TGA pictures becomes a texture plus four packed movie files, and
 * how the .555 file plays back into that texture. The tests write small one-colour frames into the
 * fixture's folder, call buildmovie through build(), and then look at the returned mat, the files
 * on disk or the texels after movie_nextframe. bitmode, nobuildmovie and the open movie are global
 * state, so the fixture sets them before each test and puts them back after it. Movie files are
 * written only where a test clears nobuildmovie before building.
 */
#include "scene/texmovie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/memory.h"
#include "engine/texture.h"
#include "game/configvars.h"
#include "scene/zed.h"
#include "tests/unit/picturefiles.h"

namespace {

using bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// A w x h top-down 24-bit TGA of one colour (b, g, r).
bytes solidtga(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    // The 18-byte header is left zero except for type 2 (uncompressed true colour), the size, the
    // depth and the top-down bit 0x20. Only the low bytes of the 16-bit width and height are
    // filled, so w and h must stay below 256.
    bytes f(18, 0);
    f[2] = 2;
    f[12] = uint8_t(w);
    f[14] = uint8_t(h);
    f[16] = 24;
    f[17] = 0x20;
    for (int i = 0; i < w * h; i++) {
        f.push_back(b);
        f.push_back(g);
        f.push_back(r);
    }
    return f;
}

// Frame k's colour: blue k x 8.
uint16_t frame555(int k) { return uint16_t(k); }

// The surface starts zeroed, and an empty alpha name means it has no alpha picture. snprintf cuts
// names that are too long for their fields.
surf surface(const char* name, const char* colour, const char* alpha = "") {
    surf s{};
    std::snprintf(s.name, sizeof s.name, "%s", name);
    std::snprintf(s.ctex.image, sizeof s.ctex.image, "%s", colour);
    std::snprintf(s.ttex.image, sizeof s.ttex.image, "%s", alpha);
    return s;
}

struct texmovie : picturefolder {
    // Read when the fixture is constructed, before SetUp changes the globals, so TearDown can
    // restore the values found.
    int keepbuild = nobuildmovie, keepmode = bitmode;
    std::vector<int> textures;
    void SetUp() override {
        picturefolder::SetUp();
        bitmode = 0;
        nobuildmovie = 1;
    }
    void TearDown() override {
        // Closed first, while the textures the movie plays into still exist.
        movie_close();
        // One entry per build() call, so a texture shared by two builds is listed twice and loses
        // both of its references.
        for (int id : textures) freetex(id);
        nobuildmovie = keepbuild;
        bitmode = keepmode;
        picturefolder::TearDown();
    }
    // n is the number of the last frame, not a count. Blue is k x 8 in one byte, so frames stay
    // distinct only below k = 32; frame 3 has blue 24, which is 3 in the 5-bit field.
    void frames(const char* base, int n, int first = 1) {
        for (int k = first; k <= n; k++) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%03d.tga", base, k);
            write(name, solidtga(4, 4, uint8_t(k * 8), 0, 0));
        }
    }
    mat build(const surf& s) {
        mat m{};
        buildmovie(&s, &m);
        textures.push_back(m.mid);
        return m;
    }
    // Lets the next build convert afresh instead of sharing the cached texture.
    void freetextures() {
        // The list must be emptied as well, or TearDown would free the same ids again, and freetex
        // treats freeing an unused slot as fatal.
        for (int id : textures) freetex(id);
        textures.clear();
    }
    // A larger secondsago makes the file older. Setting times outright avoids waiting and does not
    // depend on how fine the file system's clock is.
    void settime(const char* name, int secondsago) {
        fs::last_write_time(dir.path / name, fs::file_time_type::clock::now() - std::chrono::seconds(secondsago));
    }
};

TEST_F(texmovie, sequences_are_recognised_and_counted) {
    std::string base;
    int digits = -1, n = -1;
    parsesequence("still.tga", base, &digits, &n, 1);
    EXPECT_EQ(base, "still.tga");
    EXPECT_EQ(digits, 0);
    EXPECT_EQ(n, 1);
    // No glam file has been written yet, so with a last argument of 0 the name alone decides the
    // result.
    parsesequence("glam001.tga (sequence)", base, &digits, &n, 0);
    EXPECT_EQ(base, "glam");
    EXPECT_EQ(digits, 3);
    EXPECT_EQ(n, 2);  // "more than one" without counting

    frames("glam", 12);
    fs::remove(dir.path / "glam005.tga");
    write("glam005.zed", {});  // a frame also exists as .zed alone
    parsesequence("glam001.tga (sequence)", base, &digits, &n, 1);
    EXPECT_EQ(n, 12);
    // Counting stops at the first gap: frames 8 to 12 are still there, but without frame 7 the
    // sequence has 6.
    fs::remove(dir.path / "glam007.tga");
    parsesequence("glam001.tga (sequence)", base, &digits, &n, 1);
    EXPECT_EQ(n, 6);

    EXPECT_EQ(seqdigits("ab12345.tga"), 5);
    // The digit count is a minimum width: 7 is padded to 007, while 12 with one digit stays 12.
    // With 0 digits the name is a still picture and comes back unchanged.
    EXPECT_EQ(seqframename("glam", 3, 7), "glam007.tga");
    EXPECT_EQ(seqframename("x", 1, 12), "x12.tga");
    EXPECT_EQ(seqframename("pic.tga", 0, 3), "pic.tga");
    EXPECT_EQ(fatal([] { seqdigits("abc.tga"); }), "err: sequence 'abc.tga' needs digits");
    EXPECT_EQ(fatal([] { seqdigits(""); }), "err: sequence '' needs digits");
    EXPECT_EQ(fatal([&] { parsesequence("none01.tga (sequence)", base, &digits, &n, 1); }),
              "err: trouble reading sequence 'none01.tga (sequence)' 'none01.tga'");
}

TEST_F(texmovie, still_textures_and_sharing) {
    // Red 0xF8 keeps its top five bits, 31, and 31 << 10 is the 0x7C00 expected below. The 4 x 2
    // size gives logs 2 and 1.
    write("pic.tga", solidtga(4, 2, 0, 0, 0xF8));
    mat a = build(surface("one", "pic.tga"));
    EXPECT_EQ(a.mlogw, 2);
    EXPECT_EQ(a.mlogh, 1);
    EXPECT_EQ(a.nseq, 1);
    EXPECT_EQ(a.mhflags, texfmt555);
    ASSERT_NE(a.mpixels, nullptr);
    EXPECT_EQ(a.mpixels, a.mtexdata);
    EXPECT_EQ(a.mpixels[0], 0x7C00);
    mat b = build(surface("two", "pic.tga"));  // same picture names: one texture
    EXPECT_EQ(b.mid, a.mid);
    EXPECT_EQ(b.mpixels, a.mpixels);

    mat none = build(surface("blank", ""));  // no picture: 16 x 16 random texels
    EXPECT_EQ(none.mlogw, 4);
    EXPECT_EQ(none.mlogh, 4);
    EXPECT_NE(none.mid, a.mid);
}

TEST_F(texmovie, movie_plays_every_frame_in_order) {
    frames("run", 3);
    nobuildmovie = 0;
    mat m = build(surface("movie", "run001.tga (sequence)"));
    EXPECT_EQ(m.nseq, 3);
    for (const char* ext : {".4ba", ".1ba", ".565", ".555"}) EXPECT_TRUE(fs::exists(dir.path / (std::string("run") + ext)));
    ASSERT_EQ(movie_open(), 3);
    const mat* tex = texheader(&m);
    ASSERT_NE(tex, nullptr);
    std::vector<int> shown;
    // Seven calls on three frames go past the end twice: i = 3 and i = 6 both give counter 1
    // again.
    for (int i = 0; i < 7; i++) {
        int counter = movie_nextframe();
        EXPECT_EQ(counter, i % 3 + 1);
        // The frames are one flat colour, so one texel is enough to identify the frame.
        shown.push_back(tex->mpixels[5]);
    }
    EXPECT_EQ(shown, (std::vector<int>{frame555(1), frame555(2), frame555(3), frame555(1), frame555(2), frame555(3),
                                       frame555(1)}));
    movie_close();
    EXPECT_EQ(movie_nextframe(), 0);  // closed: nothing
    ASSERT_EQ(movie_open(), 3);       // the name stays until cleared
    movie_close();
    movie_clearname();
    EXPECT_EQ(fatal([] { movie_open(); }), "err: can't open moviefile ''");
}

TEST_F(texmovie, rebuild_rules_follow_file_times) {
    frames("seq", 2);
    for (const char* ext : {".4ba", ".1ba", ".565", ".555"}) write(std::string("seq") + ext, {'o', 'l', 'd'});
    // Tells a rebuild by content, not by time: a file still holding the three letters "old" was
    // left alone.
    auto rebuilt = [&](const char* ext) { return testsupport::readfile(dir.path / (std::string("seq") + ext)) != "old"; };

    // nobuildmovie (the default) never rebuilds.
    settime("seq001.tga", 10);
    // Frame 1 is 10 seconds old and the movie files 100, so they are out of date and only
    // nobuildmovie holds the rebuild back.
    for (const char* ext : {".4ba", ".1ba", ".565", ".555"}) settime((std::string("seq") + ext).c_str(), 100);
    build(surface("movie", "seq001.tga (sequence)"));
    EXPECT_FALSE(rebuilt(".4ba"));

    // The .4ba file up to date: none of the others is checked.
    freetextures();
    nobuildmovie = 0;
    // Only the .4ba file is now newer than frame 1 (1 second against 10); the other three are
    // still 100 seconds old and yet stay as they are.
    settime("seq.4ba", 1);
    build(surface("movie", "seq001.tga (sequence)"));
    for (const char* ext : {".4ba", ".1ba", ".565", ".555"}) EXPECT_FALSE(rebuilt(ext)) << ext;

    // After a file is built its last colour frame is compared: frame 2 is
    // older than the .1ba file, so only the .4ba file is rebuilt.
    freetextures();
    // Ages are now .4ba 100, frame 2 80, .1ba 50 and frame 1 still 10. Frame 1 would make the .1ba
    // file out of date too, so its survival shows that frame 2 was the one compared.
    settime("seq.4ba", 100);
    settime("seq.1ba", 50);
    settime("seq002.tga", 80);
    build(surface("movie", "seq001.tga (sequence)"));
    EXPECT_TRUE(rebuilt(".4ba"));
    EXPECT_FALSE(rebuilt(".1ba"));

    // Frame 1 newer than every file: all four are rebuilt.
    freetextures();
    for (const char* ext : {".4ba", ".1ba", ".565", ".555"}) write(std::string("seq") + ext, {'o', 'l', 'd'});
    for (const char* ext : {".4ba", ".1ba", ".565", ".555"}) settime((std::string("seq") + ext).c_str(), 100);
    // Frame 2 has to be newer than the files as well, since it is compared after the first
    // rebuild; at 5 seconds against 100 it carries the rebuild through all four.
    settime("seq002.tga", 5);
    build(surface("movie", "seq001.tga (sequence)"));
    for (const char* ext : {".4ba", ".1ba", ".565", ".555"}) EXPECT_TRUE(rebuilt(ext)) << ext;
    // Each file holds its own format's texels.
    std::string f4 = testsupport::readfile(dir.path / "seq.4ba");
    ASSERT_GT(f4.size(), 24u);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(f4.data());
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[12], 4);
    EXPECT_EQ(b[16], 4);
    // One frame is 4 x 4 texels of 2 bytes. Its packed data starts at byte 24, after the 20-byte
    // header and the frame's own size word.
    bytes texels(32);
    ASSERT_EQ(zed_unpack(b + 24, f4.size() - 24, texels.data(), texels.size()), 1);
    EXPECT_EQ(texels[0] | texels[1] << 8, 0xF000);  // blue 8 >> 4 = 0
}

TEST_F(texmovie, alpha_sequences_and_unequal_lengths) {
    frames("col", 3);
    frames("alf", 2);
    nobuildmovie = 0;
    EXPECT_EQ(fatal([&] { build(surface("movie", "col001.tga (sequence)", "alf001.tga (sequence)")); }),
              "err: nseq1 3 != nseq2 2");
    // A still colour picture with an alpha sequence: the movie takes both names.
    write("still.tga", solidtga(4, 4, 10, 20, 30));
    mat m = build(surface("movie2", "still.tga", "alf001.tga (sequence)"));
    EXPECT_EQ(m.nseq, 2);
    // The movie's name joins both bases: a still picture keeps its whole name, extension included,
    // while a sequence loses its digits and extension.
    EXPECT_TRUE(fs::exists(dir.path / "still.tgaalf.555"));
    EXPECT_EQ(movie_open(), 2);
}

TEST_F(texmovie, damaged_movie_files_are_refused) {
    frames("dm", 2);
    nobuildmovie = 0;
    // Besides writing the files, this build sets the name that each movie_open below uses.
    mat m = build(surface("movie", "dm001.tga (sequence)"));
    (void)m;
    std::string good = testsupport::readfile(dir.path / "dm.555");
    // Overwrites four bytes at an offset with v, low byte first. s is taken by value, so good
    // stays intact for the next row.
    auto put = [&](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) s[at + size_t(i)] = char(v >> (8 * i));
        return s;
    };
    struct row {
        const char* what;
        std::string file;
        const char* text;
    };
    std::string wrongframe = good;
    {  // frame 1 packs 8 x 4 texels, not 4 x 4
        // 8 x 4 texels of 2 bytes are 64 bytes, where the texture's frame holds 32. The header is
        // kept, so the mismatch shows only in the frame itself.
        bytes big(64, 0);
        bytes block = zed_pack(big.data(), 64);
        wrongframe = good.substr(0, 20) + put(std::string(4, 0), 0, uint32_t(block.size())) +
                     std::string(block.begin(), block.end());
    }
    const row rows[] = {
        {"width", put(good, 12, 8), "its frames do not fit the texture"},
        {"frame count", put(good, 0, 1000), "too many frames"},
        {"frame size", wrongframe, "a frame does not fit the texture"},
        {"cut", good.substr(0, good.size() - 3), "short frame"},
        {"size word", put(good, 20, 0x7FFFFFFF), "short frame"},
        {"header", good.substr(0, 10), "no header"},
    };
    for (const row& r : rows) {
        dir.write("dm.555", r.file);
        EXPECT_EQ(fatal([&] {
                      int n = movie_open();
                      // Some damage shows on opening, some only when a frame is read. The cut file
                      // loses the end of its last frame, so the loop must get that far; it asks
                      // for n + 1 frames.
                      for (int i = 0; i <= n; i++) movie_nextframe();
                  }),
                  std::string("err: bad moviefile 'dm.555': ") + r.text)
            << r.what;
    }
    // A movie of 0 frames opens and never reads past its header.
    dir.write("dm.555", put(good, 0, 0).substr(0, 20));
    EXPECT_EQ(movie_open(), 0);
    EXPECT_EQ(movie_nextframe(), 0);
    fs::remove(dir.path / "dm.555");
    EXPECT_EQ(fatal([] { movie_open(); }), "err: can't open moviefile 'dm.555'");
}

}  // namespace
