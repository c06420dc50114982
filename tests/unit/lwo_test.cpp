// The LightWave object reader: chunk and sub-chunk handlers, malformed files.
#include "scene/lwo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/window.h"
#include "lwotestfile.h"
#include "tests/support/testsupport.h"

using namespace lwotest;

namespace {

// Holds one object that read fills and TearDown frees. It starts zeroed because freelwo is also
// called on it before anything was read. Tests that read several files into it call freelwo in
// between.
struct LwoTest : ::testing::Test {
    lwo o{};
    void SetUp() override { setfatalthrows(true); }
    void TearDown() override { freelwo(&o); }

    void read(const std::string& bytes) {
        auto b = asbytes(bytes);
        // A failed ASSERT leaves just this helper, not the test that called it, so the caller's
        // next lines still run.
        ASSERT_EQ(readlwodata(b.data(), b.size(), "t.lwo", &o), 1);
    }
    // The text of the fatal box that reading gives; "" when none.
    std::string refusal(const std::string& bytes) {
        // Reads into an object of its own, so the fixture's o keeps what an earlier read put
        // there.
        auto b = asbytes(bytes);
        try {
            lwo r{};
            readlwodata(b.data(), b.size(), "t.lwo", &r);
            freelwo(&r);
        } catch (const fatal_error& e) {
            return e.text;
        }
        return "";
    }
};

// One triangle on one surface with the given sub-chunks.
std::string onesurface(const std::string& subs) {
    object ob;
    ob.point(0, 0, 0);
    ob.point(1, 0, 0);
    ob.point(0, 1, 0);
    ob.surface("s", subs);
    ob.tri(0, 1, 2);
    return ob.bytes();
}

}  // namespace

TEST_F(LwoTest, ReadsPointsTrianglesAndSurfaces) {
    object ob = cube();
    ob.surface("second");
    // Surface numbers in the file count from 1. The 2 given here comes back as index 1 in
    // pols[12], the triangle after the cube's twelve.
    ob.tri(0, 1, 2, 2);
    read(ob.bytes());
    ASSERT_EQ(o.npoints, 8);
    ASSERT_EQ(o.npols, 13);
    ASSERT_EQ(o.nsurf, 2);
    EXPECT_FLOAT_EQ(o.points[7].x, 1);
    EXPECT_FLOAT_EQ(o.points[6].x, -1);
    EXPECT_FLOAT_EQ(o.points[6].z, 1);
    // Points are given as x, y and z; the reader adds w as 1.
    EXPECT_FLOAT_EQ(o.points[3].w, 1);
    EXPECT_EQ(o.pols[0].i[1], 2u);
    EXPECT_EQ(o.pols[0].surf, 0);
    EXPECT_EQ(o.pols[12].surf, 1);
    EXPECT_STREQ(o.surfs[1].name, "second");
    // A SURF resets its surface: no angle, wraps 1 in the colour texture.
    EXPECT_FLOAT_EQ(o.surfs[0].smoothdot, -2.0f);
    EXPECT_FLOAT_EQ(o.surfs[0].ctex.tfp0, 1.0f);
    EXPECT_FLOAT_EQ(o.surfs[0].ctex.tfp1, 1.0f);
}

TEST_F(LwoTest, SurfaceSubChunks) {
    struct tcase {
        const char* what;
        std::string subs;
        // A plain function pointer, so the lambdas in the table can't capture anything and must
        // judge by the surface they are handed.
        void (*check)(const surf&);
    };
    // Sub-chunks take effect in file order, which is why several cases depend on what comes first.
    // SMAN is an angle in radians kept as its cosine, cos 0.5 = 0.87758, and it counts just when a
    // FLAG with bit 4 came earlier. TWRP repeats the picture for 2 2, while 2 1 and 0 0 both
    // clamp.
    const tcase cases[] = {
        {"LUMI 300 clamps", sub("LUMI", be16(300)), [](const surf& s) { EXPECT_EQ(s.lumi, 255); }},
        {"TRAN 256 clamps", sub("TRAN", be16(256)), [](const surf& s) { EXPECT_EQ(s.tran, 255); }},
        {"TRAN 255 kept", sub("TRAN", be16(255)), [](const surf& s) { EXPECT_EQ(s.tran, 255); }},
        {"FLAG double sided and no 4-bit alpha", sub("FLAG", be16(0x180)),
         [](const surf& s) {
             // 0x180 is 0x100 plus 0x80. The next case gets twosided from 0x100 alone, which
             // leaves 0x80 for no4ba.
             EXPECT_EQ(s.twosided, 1);
             EXPECT_EQ(s.no4ba, 1);
         }},
        {"FLAG bits are never cleared", sub("FLAG", be16(0x100)) + sub("FLAG", be16(0)),
         [](const surf& s) { EXPECT_EQ(s.twosided, 1); }},
        {"TWRP 2 2 repeats", sub("CTEX", str("Planar Image Map")) + sub("TWRP", be16(2) + be16(2)),
         [](const surf& s) { EXPECT_EQ(s.ctex.clamp, 0); }},
        {"TWRP 2 1 clamps", sub("CTEX", str("Planar Image Map")) + sub("TWRP", be16(2) + be16(1)),
         [](const surf& s) { EXPECT_EQ(s.ctex.clamp, 1); }},
        {"TWRP 0 0 clamps", sub("CTEX", str("Planar Image Map")) + sub("TWRP", be16(0) + be16(0)),
         [](const surf& s) { EXPECT_EQ(s.ctex.clamp, 1); }},
        {"TIMG keeps the last path part",
         sub("CTEX", str("Cylindrical Image Map")) + sub("TIMG", str("C:\\pics\\rink/ice.tga")),
         [](const surf& s) {
             // Backslash and slash both end a folder name, so C:\pics\rink/ice.tga is cut down to
             // ice.tga.
             EXPECT_STREQ(s.ctex.image, "ice.tga");
             EXPECT_EQ(s.ctex.textype, 1);
         }},
        {"TIMG (none) is no picture",
         sub("CTEX", str("Planar Image Map")) + sub("TIMG", str("a.tga")) + sub("TIMG", str("(none)")),
         [](const surf& s) { EXPECT_STREQ(s.ctex.image, ""); }},
        {"SMAN after smoothing FLAG", sub("FLAG", be16(4)) + sub("SMAN", f32(0.5f)),
         [](const surf& s) { EXPECT_NEAR(s.smoothdot, 0.87758f, 1e-5); }},
        {"SMAN without smoothing FLAG", sub("FLAG", be16(0x100)) + sub("SMAN", f32(0.5f)),
         [](const surf& s) { EXPECT_FLOAT_EQ(s.smoothdot, -2.0f); }},
        {"unknown and longer sub-chunks are skipped by size",
         sub("COLR", std::string("\x10\x20\x30\x00", 4)) + sub("LUMI", be16(7) + be16(99)) +
             sub("VDIF", f32(1)) + sub("TRAN", be16(9)),
         [](const surf& s) {
             // LUMI carries four bytes here but its value is the first two. The 99 must be skipped
             // by the stored size, or TRAN would be looked for in the wrong place.
             EXPECT_EQ(s.lumi, 7);
             EXPECT_EQ(s.tran, 9);
         }},
        {"texture settings follow the latest CTEX or TTEX",
         sub("CTEX", str("Spherical Image Map")) + sub("TFLG", be16(1)) + sub("TSIZ", vec3(1, 2, 3)) +
             sub("TCTR", vec3(4, 5, 6)) + sub("TFP0", f32(3)) + sub("TFP1", f32(4)) + sub("TIMG", str("c.tga")) +
             sub("TTEX", str("Planar Image Map")) + sub("TFLG", be16(0x12)) + sub("TSIZ", vec3(7, 8, 9)) +
             sub("TIMG", str("a.tga")),
         [](const surf& s) {
             // The types are numbered planar 0, cylindrical 1 and spherical 2. The colour texture
             // must still hold its own values after TTEX has redirected the later settings to the
             // other texture.
             EXPECT_EQ(s.ctex.textype, 2);
             EXPECT_EQ(s.ctex.tflg, 1);
             EXPECT_FLOAT_EQ(s.ctex.tsize.y, 2);
             EXPECT_FLOAT_EQ(s.ctex.tctr.z, 6);
             EXPECT_FLOAT_EQ(s.ctex.tfp0, 3);
             EXPECT_FLOAT_EQ(s.ctex.tfp1, 4);
             EXPECT_STREQ(s.ctex.image, "c.tga");
             EXPECT_EQ(s.ttex.textype, 0);
             EXPECT_EQ(s.ttex.tflg, 0x12);
             EXPECT_FLOAT_EQ(s.ttex.tsize.z, 9);
             EXPECT_STREQ(s.ttex.image, "a.tga");
         }},
        {"texture settings before any CTEX or TTEX are dropped",
         sub("TIMG", str("lost.tga")) + sub("TSIZ", vec3(1, 1, 1)),
         [](const surf& s) {
             // With no texture chosen yet there is nowhere to store the settings, so both fields
             // keep their empty state.
             EXPECT_STREQ(s.ctex.image, "");
             EXPECT_FLOAT_EQ(s.ctex.tsize.x, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Releases the object of the previous case before o is filled again; in the first round o
        // is still zeroed.
        freelwo(&o);
        read(onesurface(c.subs));
        c.check(o.surfs[0]);
    }
}

TEST_F(LwoTest, SmoothingFlagCarriesToLaterSurfacesButNotToLaterFiles) {
    object ob;
    ob.point(0, 0, 0);
    ob.point(1, 0, 0);
    ob.point(0, 1, 0);
    ob.surface("a", sub("FLAG", be16(4)));
    // Surface b has no FLAG of its own, so its angle counts only because the smoothing bit from
    // surface a is still in force.
    ob.surface("b", sub("SMAN", f32(1.0f)));
    ob.tri(0, 1, 2, 2);
    read(ob.bytes());
    EXPECT_NEAR(o.surfs[1].smoothdot, std::cos(1.0f), 1e-6);
    freelwo(&o);
    // The same SMAN in a new file, without any FLAG before it. If the smoothing state outlived a
    // reading, the result would depend on which file was loaded earlier.
    read(onesurface(sub("SMAN", f32(1.0f))));
    // Cosines lie between -1 and 1, so -2 can't be confused with a real angle.
    EXPECT_FLOAT_EQ(o.surfs[0].smoothdot, -2.0f);
}

TEST_F(LwoTest, UnknownChunksAreSkipped) {
    object ob = cube();
    // Neither chunk is one the reader uses. It has to step over them by their stored size and
    // still find all twelve triangles of the cube.
    ob.extra = chunk("CRAP", std::string(10, 'x')) + chunk("BBOX", vec3(0, 0, 0) + vec3(1, 1, 1));
    read(ob.bytes());
    EXPECT_EQ(o.npols, 12);
}

TEST_F(LwoTest, MalformedFilesAreRefused) {
    // Gives four points and one surface and leaves the polygons to the case. Valid point indices
    // are therefore 0 to 3, and 1 is the one valid surface number.
    auto withpols = [](auto fill) {
        object ob;
        ob.point(0, 0, 0);
        ob.point(1, 0, 0);
        ob.point(0, 1, 0);
        ob.point(1, 1, 0);
        ob.surface("s");
        fill(ob);
        return ob.bytes();
    };
    std::string valid = onesurface("");
    struct tcase {
        const char* what;
        std::string bytes;
        std::string text;
    };
    std::string notform = valid;
    notform[0] = 'X';
    std::string pastform = valid;
    // Bytes 4 to 7 hold the form size with the highest byte first, so adding 2 to byte 7 claims
    // two bytes more than the file has.
    pastform[7] = char(pastform[7] + 2);  // form size beyond the file
    object longchunk = cube();
    // The chunk header promises 1000 bytes, but far fewer follow before the form ends.
    longchunk.extra = "SRFS" + be32(1000) + str("x");
    object longsurfname = cube();
    // 63 characters are the limit, so 64 is the shortest name that must be refused. The message
    // shows the first 63.
    longsurfname.names[0] = std::string(64, 'n');
    object nonames = cube();
    nonames.extra = chunk("SRFS", "");
    object strangesurf = cube();
    // A SURF chunk is matched by name against the SRFS list, and this name is not in it.
    strangesurf.extra = chunk("SURF", str("nothere"));
    // The texts are compared whole, so a change of wording in the reader has to be repeated here.
    // The two-point polygon also ends in a fatal box, although its text begins with WARNING.
    const tcase cases[] = {
        {"not a FORM", notform, "ERROR:    't.lwo' is not a valid LWO file"},
        {"empty file", "", "ERROR:    't.lwo' is not a valid LWO file"},
        {"form past the file end", pastform, "ERROR:    't.lwo' is not a valid LWO file"},
        {"chunk past the form", longchunk.bytes(), "ERROR:    't.lwo' is not a valid LWO file"},
        {"two quads",
         withpols([](object& ob) {
             // A quad on each side of a valid triangle shows that the reader counts them all
             // before it refuses, instead of stopping at the first.
             ob.poly({0, 1, 3, 2}, 1);
             ob.tri(0, 1, 2);
             ob.poly({0, 1, 3, 2}, 1);
         }),
         "ERROR:    2 non-triangles found in t.lwo; triangulate object prior to conversion"},
        {"a degenerate polygon", withpols([](object& ob) { ob.poly({0, 1}, 1); }),
         "WARNING:  1 degenerate faces found and skipped in 't.lwo'"},
        {"a point index out of range", withpols([](object& ob) { ob.tri(0, 1, 4); }),
         "ERROR:    triangle 0 uses point 4 of 4 in 't.lwo'"},
        {"surface number 0", withpols([](object& ob) { ob.tri(0, 1, 2, 0); }),
         "ERROR:    triangle 0 has surface number 0 of 1 in 't.lwo'"},
        {"surface number beyond the surfaces",
         withpols([](object& ob) {
             // The first triangle is valid, so the message must name triangle 1: triangles count
             // from 0 while surface numbers count from 1.
             ob.tri(0, 1, 2, 1);
             ob.tri(0, 1, 2, 2);
         }),
         "ERROR:    triangle 1 has surface number 2 of 1 in 't.lwo'"},
        {"a detail polygon's negative surface number", withpols([](object& ob) { ob.tri(0, 1, 2, 0xffff); }),
         "ERROR:    triangle 0 has surface number 65535 of 1 in 't.lwo'"},
        {"a polygon running past its chunk",
         withpols([](object& ob) {
             ob.tri(0, 1, 2);
             // Written by hand as a polygon that announces three points but ends after two, so the
             // third index and the surface number would have to come from beyond the chunk.
             ob.pols += be16(3) + be16(0) + be16(1);
         }),
         "ERROR:    polygon 1 runs past the end of its chunk in 't.lwo'"},
        {"SRFS without names", nonames.bytes(), "ERROR:    Failed to read chunk 'SRFS'"},
        {"SURF of a surface SRFS lacks", strangesurf.bytes(), "ERROR:    Failed to read chunk 'SURF'"},
        {"surface name of 64 characters", longsurfname.bytes(),
         "ERROR:    surface name '" + std::string(63, 'n') + "...' longer than 63 characters in 't.lwo'"},
        {"unterminated string", onesurface(sub("TIMG", "abcd")),
         "ERROR:    unterminated or overlong string (limit 259) in 't.lwo'"},
        {"overlong string",
         onesurface(sub("CTEX", str("Planar Image Map")) + sub("TIMG", str(std::string(300, 'p')))),
         "ERROR:    unterminated or overlong string (limit 259) in 't.lwo'"},
        {"picture name of 64 characters",
         onesurface(sub("CTEX", str("Planar Image Map")) + sub("TIMG", str("dir/" + std::string(64, 'p')))),
         "ERROR:    picture name '" + std::string(63, 'p') + "...' longer than 63 characters in 't.lwo'"},
        {"sub-chunk past its SURF", onesurface("LUMI" + be16(40) + be16(1)), "ERROR:    Failed to read chunk 'SURF'"},
        {"sub-chunk shorter than its handler reads", onesurface(sub("TSIZ", f32(1))),
         "ERROR:    Failed to read chunk 'SURF'"},
        {"unknown texture type", onesurface(sub("CTEX", str("Cubic Image Map"))),
         "bad type: 'Cubic Image Map' lwo 't.lwo', surf 's'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal(c.bytes), c.text);
    }
}

TEST_F(LwoTest, EveryPrefixOfAValidFileIsRefused) {
    object ob = cube(sub("CTEX", str("Planar Image Map")) + sub("TIMG", str("x.tga")) + sub("FLAG", be16(4)) +
                     sub("SMAN", f32(0.3f)));
    std::string full = ob.bytes();
    // The complete file has to load first; otherwise the refusals below would prove nothing about
    // cutting it short.
    read(full);
    // Runs from 0 bytes to one byte less than the full file. The stored form size is then larger
    // than what is left, so each cut gives the same message, even one in the middle of a string or
    // sub-chunk.
    for (size_t n = 0; n < full.size(); n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ(refusal(full.substr(0, n)), "ERROR:    't.lwo' is not a valid LWO file");
    }
}

TEST_F(LwoTest, RealObjects) {
    auto dir = testsupport::fixtures() / "external" / "lightwave";
    // The files are opened by bare name, and the expected messages repeat the name just as it was
    // passed.
    std::filesystem::current_path(dir);
    struct tcase {
        const char* file;
        // Null means the file must load, and then the two counts are checked. Otherwise this is
        // the expected text and the counts are not looked at.
        const char* refusal;
        int npoints, npols;
    };
    const tcase cases[] = {
        {"sphere_with_mat_gloss_10pc.lwo",
         "ERROR:    240 non-triangles found in sphere_with_mat_gloss_10pc.lwo; triangulate object prior to conversion",
         0, 0},
        {"bluewithcylindrictexz.lwo",
         "ERROR:    6 non-triangles found in bluewithcylindrictexz.lwo; triangulate object prior to conversion", 0, 0},
        {"ConcavePolygon.lwo",
         "ERROR:    1 non-triangles found in ConcavePolygon.lwo; triangulate object prior to conversion", 0, 0},
        {"sphere_with_mat_gloss_10pc.tri.lwo", nullptr, 266, 528},
        {"bluewithcylindrictexz.tri.lwo", nullptr, 8, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        freelwo(&o);
        if (c.refusal) {
            try {
                readlwo(c.file, &o);
                // Records the failure without leaving the test, so the remaining files are still
                // tried.
                ADD_FAILURE() << "loaded";
            } catch (const fatal_error& e) {
                EXPECT_EQ(e.text, c.refusal);
            }
            continue;
        }
        ASSERT_EQ(readlwo(c.file, &o), 1);
        EXPECT_EQ(o.npoints, c.npoints);
        EXPECT_EQ(o.npols, c.npols);
    }
    // These checks look at the object left by the last row of the table, the triangulated
    // cylinder-mapped file. A row added after it would change what they see.
    EXPECT_STREQ(o.surfs[0].name, "Test");
    EXPECT_EQ(o.surfs[0].ctex.textype, 1);
    EXPECT_STREQ(o.surfs[0].ctex.image, "IMAGE2.jpg");
    // Just the two lowest bits are compared, so other flags may be set in the file.
    EXPECT_EQ(o.surfs[0].ctex.tflg & 3, 0);  // axis Z
    // A file that can't be found is reported by the return value 0. A fatal box would throw here
    // and fail the test.
    EXPECT_EQ(readlwo("missing.lwo", &o), 0);
}
