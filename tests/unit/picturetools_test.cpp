// Our picture readers against independent decoders (ImageMagick, netpbm,
// djpeg) on the sample data and on real pictures from elsewhere, through the
// inspect tool as a maintainer would use it; and every picture file of the
// sample data loading.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "scene/imagefile.h"
#include "scene/jpeg.h"
#include "scene/pixconv.h"
#include "scene/texmovie.h"
#include "scene/zed.h"
#include "tests/support/commands.h"
#include "tests/unit/picturefiles.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

using testsupport::parseppm;
using testsupport::quote;
using testsupport::run;
using testsupport::tool;

// ImageMagick's decode of a picture file as R, G, B.
bool magick(const std::string& file, int* w, int* h, bytes& rgb) {
    // tool() gives an empty string for a program that isn't installed. That comes back as false,
    // the same as output that can't be read.
    std::string convert = tool("convert");
    if (convert.empty()) return false;
    return parseppm(run(convert + " " + quote(file) + " -depth 8 ppm:-"), w, h, rgb);
}

// The inspect program from the build folder. It is a separate program, so building these tests
// need not have built it.
std::string inspectpath() { return std::string(DORN_BUILD_DIR) + "/tests/tools/inspect/inspect"; }

// Our decode, through `inspect picture`, read back as R, G, B.
bytes ours(const std::string& file, int* w, int* h, const testsupport::tempdir& dir) {
    // One file name serves all calls, so each decode overwrites the last one's picture.
    std::string png = dir.str() + "/out.png";
    // Starts as a failure, so that only a run which reports success passes the check.
    int status = -1;
    run(quote(inspectpath()) + " picture " + quote(file) + " " + quote(png), &status);
    EXPECT_EQ(status, 0) << file;
    bytes rgb;
    std::string pngtopnm = tool("pngtopnm");
    // netpbm turns our PNG into plain pixels if it is there, and ImageMagick does so otherwise.
    // Both only unpack the PNG; the reading of the original file under test has been done by then.
    bool ok = !pngtopnm.empty() ? parseppm(run(pngtopnm + " " + quote(png)), w, h, rgb) : magick(png, w, h, rgb);
    EXPECT_TRUE(ok) << file;
    return rgb;
}

// Compares whole decodes byte for byte, each in a fresh temporary folder. A missing inspect tool
// fails the test, because it is part of this build, while a missing outside decoder makes a test
// skip or leave out that comparison.
struct picturetools : testing::Test {
    testsupport::tempdir dir;
    void SetUp() override {
        if (!fs::exists(inspectpath())) GTEST_FAIL() << "build the inspect tool first";
    }
    // Compares our decode with the given tool's.
    void compare(const std::string& file, const std::string& name, const std::string& command) {
        SCOPED_TRACE(file + " against " + name);
        int tw = 0, th = 0, ow = 0, oh = 0;
        bytes theirs;
        // Leaves only this function on failure, so the caller goes on with its next file.
        ASSERT_TRUE(parseppm(run(command), &tw, &th, theirs));
        bytes mine = ours(file, &ow, &oh, dir);
        EXPECT_EQ(ow, tw);
        EXPECT_EQ(oh, th);
        // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing both pictures byte
        // by byte.
        EXPECT_TRUE(mine == theirs);
    }
};

// The five named files must exist, since they are added unseen. From the external folder whatever
// ends in .tga is taken, so a picture dropped there is tested without a change here.
std::vector<std::string> tgafiles() {
    std::vector<std::string> files;
    fs::path data = testsupport::sampledata();
    for (const char* f : {"testpic/top24.tga", "testpic/bottom24.tga", "testpic/top32.tga", "testpic/bottom32.tga",
                          "helperobj/maptest.tga"})
        files.push_back((data / f).string());
    for (auto& e : fs::directory_iterator(testsupport::fixtures() / "external/pictures"))
        if (e.path().extension() == ".tga") files.push_back(e.path().string());
    return files;
}

TEST_F(picturetools, tga_against_imagemagick_and_netpbm) {
    std::string convert = tool("convert"), tgatoppm = tool("tgatoppm");
    if (convert.empty() && tgatoppm.empty()) GTEST_SKIP() << "neither ImageMagick nor netpbm is installed";
    for (const std::string& f : tgafiles()) {
        // ImageMagick 6 keeps a bottom-left picture's rows as stored and tags
        // its orientation; -auto-orient gives the picture as shown.
        if (!convert.empty()) compare(f, "ImageMagick", convert + " " + quote(f) + " -auto-orient -depth 8 ppm:-");
        if (!tgatoppm.empty()) compare(f, "netpbm", tgatoppm + " " + quote(f));
    }
}

// Pictures with an image ID field, made here by ImageMagick (which writes the
// picture's comment there) and by hand with a colour map as well.
TEST_F(picturetools, tga_with_an_id_field_against_imagemagick_and_netpbm) {
    std::string convert = tool("convert"), tgatoppm = tool("tgatoppm");
    if (convert.empty()) GTEST_SKIP() << "ImageMagick is not installed";
    // The options vary the row order and the pixel size, because the ID field must be skipped
    // correctly in each layout. Half-transparent alpha makes the third file a true 32-bit one.
    struct made {
        const char* name;
        const char* options;
    } files[] = {
        {"bottom24.tga", "-type TrueColor"},
        {"top24.tga", "-type TrueColor -orient TopLeft"},
        {"bottom32.tga", "-alpha set -channel A -evaluate set 50% +channel -type TrueColorAlpha"},
    };
    for (const made& m : files) {
        std::string f = dir.str() + "/" + m.name;
        int status = -1;
        run(convert + " -size 7x5 gradient:orange-navy -set comment 'made for the test' " + m.options +
                " -compress none " + quote(f), &status);
        ASSERT_EQ(status, 0) << m.name;
        // The first byte of a TGA header is the length of the ID field, and "made for the test"
        // has 17 characters. Without this check a file with no ID would pass and prove nothing.
        ASSERT_EQ(testsupport::readfile(f)[0], char(17)) << m.name << ": no ID field written";
        // The comment is removed on output because ImageMagick would otherwise write it into the
        // PPM header.
        compare(f, "ImageMagick", convert + " " + quote(f) + " -auto-orient +set comment -depth 8 ppm:-");
        if (!tgatoppm.empty()) compare(f, "netpbm", tgatoppm + " " + quote(f));
    }
    // An ID and a colour map before true-colour pixels: netpbm skips both
    // (ImageMagick reads such a map as pixels).
    bytes b = {4, 1, 2, 0, 0, 2, 0, 24, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20, 'I', 'D', 'I', 'D', 9, 9, 9, 9, 9, 9};
    // Eighteen bytes make six pixels of three bytes. The step of 13 reaches 17 * 13 = 221, so no
    // two bytes are alike and a reader that starts at the wrong place is caught.
    for (int i = 0; i < 18; i++) b.push_back(uint8_t(i * 13));
    std::string f = dir.str() + "/mapped.tga";
    dir.write("mapped.tga", std::string(b.begin(), b.end()));
    if (!tgatoppm.empty()) compare(f, "netpbm", tgatoppm + " " + quote(f));
    // Run-length pictures, which both tools read, are refused.
    std::string rle = dir.str() + "/rle.tga";
    run(convert + " -size 7x5 gradient:orange-navy -compress RLE " + quote(rle));
    // Byte 2 of a TGA header is the picture type, and 10 means run-length true colour. This makes
    // sure the file really is of the kind that should be refused.
    ASSERT_EQ(testsupport::readfile(rle)[2], char(10));
    // Starts as a success here, so that the failure has to come from the tool.
    int status = 0;
    run(quote(inspectpath()) + " picture " + quote(rle) + " " + quote(dir.str() + "/x.png"), &status);
    EXPECT_NE(status, 0);
}

TEST_F(picturetools, pcx_against_netpbm_and_imagemagick) {
    std::string convert = tool("convert"), pcxtoppm = tool("pcxtoppm");
    if (convert.empty() && pcxtoppm.empty()) GTEST_SKIP() << "neither ImageMagick nor netpbm is installed";
    // palgap.pcx is pal.pcx with its palette marker 769 bytes before the end
    // rather than right after the picture, which neither tool reads: ours must
    // give the same picture from both.
    std::string pal = (testsupport::sampledata() / "testpic/pal.pcx").string();
    // Only our reader opens the second file; the other tools are given pal.pcx both times.
    for (const char* name : {"testpic/pal.pcx", "testpic/palgap.pcx"}) {
        std::string f = (testsupport::sampledata() / name).string();
        if (!pcxtoppm.empty()) compare(f, "netpbm", pcxtoppm + " " + quote(pal));
        if (!convert.empty()) compare(f, "ImageMagick", convert + " " + quote(pal) + " -depth 8 ppm:-");
    }
}

TEST_F(picturetools, jpeg_against_djpeg) {
    std::string djpeg = tool("djpeg");
    if (djpeg.empty()) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
    std::string f = (testsupport::sampledata() / "testpic/photo.jpg").string();
    // Decoding the same JPEG must give the very bytes djpeg gives. Only the picture we write
    // ourselves, further down, is allowed a difference.
    compare(f, "djpeg", djpeg + " -ppm " + quote(f));
    // A JPEG of ours, read by djpeg.
    bytes rgb(64 * 32 * 3);
    // Red grows by 4 with each column and green by 8 with each row, and blue stays at 128. With 64
    // columns and 32 rows they reach 252 and 248, so nothing wraps. Such smooth slopes lose little
    // in a JPEG.
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = uint8_t(i / 3 % 64 * 4);
        rgb[i + 1] = uint8_t(i / 3 / 64 * 8);
        rgb[i + 2] = 128;
    }
    // The file is written under a bare name, so the current folder is changed for the call and set
    // back at once.
    std::string home = plat::currentdir();
    plat::changedir(dir.str().c_str());
    writejpeg("own.jpg", 90, rgb.data(), 64, 32, 0, nullptr);
    plat::changedir(home.c_str());
    int w = 0, h = 0;
    bytes theirs;
    ASSERT_TRUE(parseppm(run(djpeg + " -ppm " + quote(dir.str() + "/own.jpg")), &w, &h, theirs));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); i++) worst = std::max(worst, std::abs(int(rgb[i]) - int(theirs[i])));
    // JPEG loses detail, so each byte may be off by up to 16. A mix-up of red and blue or of the
    // row order would go far beyond that.
    EXPECT_LE(worst, 16);
}

TEST_F(picturetools, malformed_files_give_the_game_message_and_fail) {
    struct row {
        const char* name;
        std::string content;
        const char* message;
    };
    // A PCX header is 128 bytes long and starts with 10. This one has the full length, so just the
    // wrong first byte can be the reason for refusing it.
    std::string pcx(128, '\0');
    pcx[0] = 9;
    // Contents with zero bytes are given with their length, since a plain literal would end at the
    // first zero.
    const row rows[] = {
        {"bad.pcx", pcx, "err: bad manufacturer, should be 10"},
        {"bad.zed", std::string("\2\0\0\0\1\0\0\0", 8), "err: hey what's goin on here!, 'bad.zed'"},
        {"bad.tsp", std::string("\xff\0\0\0", 4), "err: bad sprite file 'bad.tsp'"},
        {"bad.jpg", "not a jpeg", "can't read bad.jpg"},
    };
    for (const row& r : rows) {
        dir.write(r.name, r.content);
        int status = 0;
        // The message may go to standard error, so that is joined to the output the pipe reads.
        std::string cmd = quote(inspectpath()) + " picture " + quote(dir.str() + "/" + r.name) + " " +
                          quote(dir.str() + "/x.png") + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // pclose gives a wait status, from which WEXITSTATUS takes the exit code. The pipe is read
        // to its end before this, or the tool could be cut off while writing.
        status = pclose(p);
        EXPECT_NE(WEXITSTATUS(status), 0) << r.name;
        EXPECT_NE(out.find(r.message), std::string::npos) << r.name << ": " << out;
    }
}

TEST_F(picturetools, zed_tool_round_trip_and_damage) {
    std::string in = dir.str() + "/in", packed = dir.str() + "/in.z", back = dir.str() + "/back";
    dir.write("in", "abcabcabc");
    int status = -1;
    run(quote(inspectpath()) + " zed pack " + quote(in) + " " + quote(packed), &status);
    ASSERT_EQ(status, 0);
    // Nine bytes grow to 28 in the packed file; the exact size pins the format down.
    EXPECT_EQ(testsupport::readfile(packed).size(), 28u);
    run(quote(inspectpath()) + " zed unpack " + quote(packed) + " " + quote(back), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(testsupport::readfile(back), "abcabcabc");
    // Takes the last 6 of the 28 bytes away, so the packed data ends too early. The tool must
    // report that instead of passing a partial result off as good.
    dir.write("in.z", testsupport::readfile(packed).substr(0, 22));
    run(quote(inspectpath()) + " zed unpack " + quote(packed) + " " + quote(back), &status);
    EXPECT_NE(status, 0);
}

// ---- the sample data, read in-process

struct sampledata : picturefolder {};

// Reads a picture file from inside its folder; its pixels as B, G, R.
bytes load(const fs::path& file, int* w, int* h) {
    // Returns an empty vector when the reader gives no picture. The current folder is set back
    // before that check, so a failed read doesn't leave the next one in the wrong place.
    std::string home = plat::currentdir();
    plat::changedir(file.parent_path().c_str());
    std::string name = file.filename().string();
    // .zed files have a reader of their own; readimage takes the other kinds.
    picture24* p = file.extension() == ".zed" ? readzed(name.c_str(), w, h) : readimage(name.c_str(), w, h);
    plat::changedir(home.c_str());
    if (!p) return {};
    // The pixels are copied out so that the reader's buffer can be freed here and callers have
    // nothing to release.
    bytes out(p, p + size_t(*w) * size_t(*h) * 3);
    memfree(p);
    return out;
}

TEST_F(sampledata, every_picture_file_loads) {
    // The counts are checked at the end, because a walk that found no files would otherwise pass.
    int pictures = 0, sets = 0, movies = 0;
    for (auto& e : fs::recursive_directory_iterator(testsupport::sampledata())) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        SCOPED_TRACE(e.path().string());
        int w = 0, h = 0;
        if (ext == ".tga" || ext == ".zed" || ext == ".jpg") {
            if (e.path().filename() == "grey.jpg") continue;  // refused on purpose
            EXPECT_FALSE(load(e.path(), &w, &h).empty());
            EXPECT_GT(w, 0);
            pictures++;
        } else if (ext == ".tsp") {
            plat::changedir(e.path().parent_path().c_str());
            tspsprite* s = nullptr;
            int n = readtsp(&s, e.path().filename().c_str());
            EXPECT_GT(n, 0);
            freetsp(s, n);
            // Goes back to the fixture's temporary folder, where the test started.
            plat::changedir(dir.str().c_str());
            sets++;
        } else if (ext == ".555" || ext == ".565" || ext == ".1ba" || ext == ".4ba") {
            std::string f = testsupport::readfile(e.path());
            const uint8_t* b = reinterpret_cast<const uint8_t*>(f.data());
            ASSERT_GE(f.size(), 20u);
            // The numbers are stored low byte first: the frame count at 0, the frame width at 12
            // and the height at 16. The frames begin after 20 bytes.
            uint32_t n = b[0] | b[1] << 8, fw = b[12] | b[13] << 8, fh = b[16] | b[17] << 8;
            size_t at = 20;
            for (uint32_t k = 0; k < n; k++) {
                // The four size bytes must lie inside the file before they are read, and the
                // packed data they announce is checked the same way below.
                ASSERT_LE(at + 4, f.size());
                // The top byte is made unsigned before the shift, since 128 or more shifted by 24
                // doesn't fit an int.
                uint32_t size = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
                // A texel has 16 bits, hence two bytes each. The buffer has exactly the size one
                // frame should unpack to, and zed_size must name the same number.
                bytes texels(size_t(fw) * fh * 2);
                ASSERT_LE(at + 4 + size, f.size());
                EXPECT_EQ(zed_unpack(b + at + 4, size, texels.data(), texels.size()), 1);
                EXPECT_EQ(zed_size(b + at + 4, size), long(texels.size()));
                at += 4 + size;
            }
            // The last frame must end exactly where the file does.
            EXPECT_EQ(at, f.size());
            movies++;
        }
    }
    EXPECT_GE(pictures, 20);
    EXPECT_GE(sets, 5);
    // Each movie comes in the four texel formats, so the number of files is a multiple of four.
    EXPECT_EQ(movies % 4, 0);
    EXPECT_GE(movies, 4);
}

TEST_F(sampledata, cursor_and_glyph_sets) {
    const std::pair<const char*, int> sets[] = {{"cursor.tsp", 12}, {"ten24.tsp", 128}, {"twelve24.tsp", 128},
                                               {"num24.tsp", 11}, {"num24a.tsp", 11}};
    // Not set back here; the fixture's TearDown returns to the folder it started from.
    plat::changedir((testsupport::sampledata() / "helperobj").c_str());
    for (auto& s : sets) {
        tspsprite* sp = nullptr;
        int n = readtsp(&sp, s.first);
        EXPECT_GE(n, s.second) << s.first;
        if (n > 0) {
            // Only the cursor set's name begins with c. Its pictures are 32 rows high, those of
            // the glyph sets 24.
            EXPECT_EQ(sp[0].height, s.first[0] == 'c' ? 32 : 24) << s.first;
        }
        freetsp(sp, n);
    }
}

// The name glyphs are shown at two thirds of their size on the scoreboards:
// no stroke of a capital is a single row, which that scale could drop.
TEST_F(sampledata, name_glyph_strokes_are_two_rows_thick) {
    plat::changedir((testsupport::sampledata() / "helperobj").c_str());
    tspsprite* sp = nullptr;
    int n = readtsp(&sp, "ten24.tsp");
    // Glyphs are found by character code, so the set must reach past the code of Z before sp[c]
    // may be used.
    ASSERT_GT(n, 'Z');
    // Turns the pixels into 16-bit values, which the cast below relies on. A pixel other than 0
    // counts as part of a stroke.
    tsp_to16(sp, n, 0x400);
    for (int c = 'A'; c <= 'Z'; c++) {
        const tspsprite& g = sp[c];
        const uint16_t* px = static_cast<const uint16_t*>(g.pixels);
        int lit = 0;
        for (int x = 0; x < g.width; x++) {
            int run = 0;
            // Goes one row past the glyph, so that a stroke touching the bottom row is ended and
            // checked as well. For that extra row the test of y comes first, and no pixel is read.
            for (int y = 0; y <= g.height; y++) {
                bool on = y < g.height && px[y * g.width + x] != 0;
                lit += on;
                if (on) {
                    run++;
                } else {
                    // A run of 0 is just one blank row after another and passes; only a run of
                    // exactly 1 is a stroke too thin.
                    EXPECT_NE(run, 1) << char(c) << " column " << x << " row " << y - 1;
                    run = 0;
                }
            }
        }
        // Without this an empty glyph would pass, having no strokes to measure.
        EXPECT_GT(lit, 10) << char(c);
    }
    freetsp(sp, n);
}

// The menu movie: written by the generator's own packer and converters; ours
// must give the same bytes from the same frames.
TEST_F(sampledata, menu_movie_matches_our_converters_and_packer) {
    fs::path home = testsupport::sampledata() / "home";
    struct fmt {
        const char* ext;
        uint32_t flags;
    };
    // Each format is copied into f because the converter is given the address of its flags and may
    // change them.
    for (fmt f : {fmt{".4ba", texfmt4444}, fmt{".1ba", texfmt1555}, fmt{".565", texfmt565}, fmt{".555", texfmt555}}) {
        SCOPED_TRACE(f.ext);
        std::string file = testsupport::readfile(home / (std::string("glam") + f.ext));
        const uint8_t* b = reinterpret_cast<const uint8_t*>(file.data());
        ASSERT_GE(file.size(), 20u);
        int n = b[0], fw = b[12] | b[13] << 8, fh = b[16] | b[17] << 8;
        EXPECT_EQ(n, 12);
        size_t at = 20;
        for (int k = 1; k <= n; k++) {
            int w = 0, h = 0;
            char name[32];
            // The frames are numbered from 1, so the loop starts at 1 and opens glam001.zed up to
            // glam012.zed.
            std::snprintf(name, sizeof name, "glam%03d.zed", k);
            bytes pic = load(home / name, &w, &h);
            ASSERT_EQ(w, fw);
            ASSERT_EQ(h, fh);
            uint16_t* texels = nullptr;
            int tw = 0, th = 0;
            // The result's size comes back in tw and th, and the packing below uses those and not
            // the picture's own w and h.
            superconvert24to16(pic.data(), w, h, nullptr, 0, 0, convcolourkey | convpow2, &texels, &tw, &th, &f.flags,
                               nullptr, 1);
            bytes packed = zed_pack(reinterpret_cast<const uint8_t*>(texels), tw * th * 2);
            // The converter allocated the texels, so they are freed here once they are packed.
            memfree(texels);
            uint32_t size = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
            // Compares length and content together: a packer that finds a shorter way to store the
            // same frame fails here too.
            EXPECT_TRUE(bytes(b + at + 4, b + at + 4 + size) == packed) << "frame " << k;
            at += 4 + size;
        }
    }
    // The generator's .zed pictures are packed exactly as ours would be.
    std::string z = testsupport::readfile(home / "glam001.zed");
    int w = 0, h = 0;
    bytes pic = load(home / "glam001.zed", &w, &h);
    bytes packed = zed_pack(pic.data(), int(pic.size()));
    // The packed pixels of a .zed file start after its first 8 bytes. pic holds them in the order
    // they were stored, so packing it again must give the rest of the file.
    EXPECT_TRUE(bytes(z.begin() + 8, z.end()) == packed);
}

}  // namespace
