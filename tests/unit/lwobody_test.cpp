// Object to body conversion: mapping, normals, welding, groups, materials,
// and the geometry against OpenSceneGraph's reading of the same files.
#include "scene/lwobody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "engine/window.h"
#include "game/configvars.h"
#include "lwotestfile.h"
#include "scene/body.h"
#include "scene/jpeg.h"
#include "tests/support/testsupport.h"

using namespace lwotest;
namespace fs = std::filesystem;

namespace {

// Writes small LightWave objects to disk, loads them through loadbody and checks the body that
// comes out: welded vertex counts, normals, texture coordinates, groups, materials and the text of
// refusals. The fixture makes a temporary directory the current one, so the relative names of
// objects and pictures resolve there, and it frees the loaded bodies after each test. Mapping and
// seam repair are also called directly, with numbers worked out by hand. The later tests compare
// triangles with what osgconv reads from the same file, and pin a large object's whole conversion
// to a hash.
struct LwobodyTest : ::testing::Test {
    fs::path old;
    testsupport::tempdir dir;
    void SetUp() override {
        // refusal() and the missing-file check catch fatal_error, so a fatal error has to arrive
        // as an exception here.
        setfatalthrows(true);
        old = fs::current_path();
        fs::current_path(dir.path);
    }
    void TearDown() override {
        // The working directory must move away before dir is destroyed, which happens after
        // TearDown returns.
        fs::current_path(old);
        clearbodymark();
        // Bodies sit in a global table and are found by name, so one left over could be picked up
        // by a later test that uses the same file name.
        freebodies();
    }
    // The result refers into the global table and is good only until freebodies runs. A refused
    // file is not caught here: the exception leaves the test body and fails the test.
    const body& load(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return bodies[loadbody(name.c_str())];
    }
    // Gives the text of the fatal error, or an empty string when the object loads. Comparing with
    // "" is therefore how a test states that a file is accepted.
    std::string refusal(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        try {
            loadbody(name.c_str());
        } catch (const fatal_error& e) {
            return e.text;
        }
        return "";
    }
};

// A small uncompressed 24-bit TGA of one colour.
std::string tga(int w, int h) {
    // A TGA header is 18 bytes. The fields left at zero mean no colour map, no identification text
    // and an origin of 0, 0.
    std::string t(18, '\0');
    t[2] = 2;
    // Only the low byte of each dimension is written and the high bytes stay 0, so w and h must be
    // below 256.
    t[12] = char(w), t[14] = char(h), t[16] = 24;
    // Three bytes a pixel with no row padding: an 8 x 8 picture carries 192 bytes of data.
    t += std::string(size_t(w * h * 3), '\x80');
    return t;
}

// Crosses p1 - p0 with p2 - p1, which equals the cross product of the two edges from p0. Corners
// (0,0,0), (1,0,0), (0,1,0) give (0,0,1), so the normal points to the side from which the corners
// run anticlockwise. The length must not be zero: a triangle without area would yield NaN.
vec unitnormal(const vec& p0, const vec& p1, const vec& p2) {
    double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    double bx = p2.x - p1.x, by = p2.y - p1.y, bz = p2.z - p1.z;
    double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {float(nx / l), float(ny / l), float(nz / l), 0};
}

const vec& pos(const body& b, uint32_t v) { return b.verts[0][v]; }

// Compares x, y and z only; a caller that cares about w checks it separately.
void expectvec(const vec& a, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, x, tol);
    EXPECT_NEAR(a.y, y, tol);
    EXPECT_NEAR(a.z, z, tol);
}

// Groups cover the body in order, each with its own mat, and faces stay
// inside their group.
void expectgroups(const body& b) {
    // A failed ASSERT leaves only this helper, and the calling test carries on. The check matters
    // because the loop below uses one index for both groups and mats.
    ASSERT_EQ(b.ngroup, b.nmat);
    // Running totals of the vertices and faces in the groups seen so far. A group must start
    // exactly there, which rules out gaps and overlaps; an empty group passes and moves neither
    // total.
    int v = 0, f = 0;
    for (int g = 0; g < b.ngroup; g++) {
        const group& gr = b.groups[g];
        EXPECT_EQ(gr.matidx, g);
        EXPECT_EQ(gr.vert, v);
        EXPECT_EQ(gr.face, f);
        for (int k = gr.face; k < gr.face + gr.nface; k++) {
            EXPECT_EQ(b.faces[k].surf, uint32_t(g));
            for (uint32_t i : b.faces[k].v) {
                // Face indices count from the start of the body, not from the start of the group,
                // so they are held against gr.vert directly.
                EXPECT_GE(int(i), gr.vert);
                EXPECT_LT(int(i), gr.vert + gr.nvert);
            }
        }
        v += gr.nvert;
        f += gr.nface;
    }
    // The last group must also end where the arrays end, or there would be vertices or faces that
    // belong to no group.
    EXPECT_EQ(v, b.nvert);
    EXPECT_EQ(f, b.nface);
}

}  // namespace

TEST_F(LwobodyTest, CubeWithoutAngleWeldsEveryCorner) {
    // The cube's surface has neither FLAG nor SMAN, so all edges are smoothed and the 36 triangle
    // corners weld down to the 8 points.
    const body& b = load("cube.lwo", cube().bytes());
    ASSERT_EQ(b.nvert, 8);
    ASSERT_EQ(b.nface, 12);
    expectgroups(b);
    // Each corner's normal is the normalised sum of its triangles' normals.
    std::vector<std::array<double, 3>> sum(8, {0, 0, 0});
    for (int k = 0; k < b.nface; k++) {
        const face& f = b.faces[k];
        vec n = unitnormal(pos(b, f.v[0]), pos(b, f.v[1]), pos(b, f.v[2]));
        // Unit normals are added without weighting by area, so a side counts twice at a corner
        // that both its triangles touch. At point 1, (1,-1,-1), the +x side has two triangles
        // there and the other two sides one each: the sum is (2,-1,-1), not the cube's diagonal.
        for (uint32_t v : f.v) sum[v] = {sum[v][0] + n.x, sum[v][1] + n.y, sum[v][2] + n.z};
    }
    for (int v = 0; v < 8; v++) {
        double l = std::sqrt(sum[v][0] * sum[v][0] + sum[v][1] * sum[v][1] + sum[v][2] * sum[v][2]);
        expectvec(b.norms[0][v], float(sum[v][0] / l), float(sum[v][1] / l), float(sum[v][2] / l));
        const vec& p = pos(b, v);
        // The sum above follows the winding of the loaded faces, so it would still agree if they
        // were all inside out. The dot product with the position settles that the normals point
        // outwards; for point 1 it is 4 / sqrt(6), about 1.63.
        EXPECT_GT(b.norms[0][v].x * p.x + b.norms[0][v].y * p.y + b.norms[0][v].z * p.z, 0.5f);
        EXPECT_FLOAT_EQ(b.norms[0][v].w, 1);
    }
    EXPECT_EQ(b.mats[0].mhflags & USELIGHTS, uint32_t(USELIGHTS));
    EXPECT_EQ(b.mats[0].mtrans, 255);
}

TEST_F(LwobodyTest, CubeWithSmoothingAngleKeepsFaceNormals) {
    // The 0.5 radian limit is well below the 90 degrees between the cube's sides, so no edge is
    // smoothed. The two triangles of a side lie in one plane and still share corners, which leaves
    // 6 sides x 4 corners = 24 vertices.
    const body& b = load("cubesman.lwo", cube(sub("FLAG", be16(4)) + sub("SMAN", f32(0.5f))).bytes());
    ASSERT_EQ(b.nvert, 24);
    for (int k = 0; k < b.nface; k++) {
        const face& f = b.faces[k];
        vec n = unitnormal(pos(b, f.v[0]), pos(b, f.v[1]), pos(b, f.v[2]));
        // For a unit vector this sum is 1 only when it lies along an axis; a corner normal along
        // the diagonal would give about 1.73.
        EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1, 1e-6);
        for (uint32_t v : f.v) expectvec(b.norms[0][v], n.x, n.y, n.z);
    }
}

TEST_F(LwobodyTest, DoubleSidedTriangleGetsAMirroredFace) {
    object o;
    o.point(0, 0, 0);
    o.point(1, 0, 0);
    o.point(0, 1, 0);
    // 0x104 combines the double-sided bit 0x100 with bit 4, which goes with SMAN as in the cube
    // test above.
    o.surface("card", sub("FLAG", be16(0x104)) + sub("SMAN", f32(0.1f)));
    o.tri(0, 1, 2);
    const body& b = load("card.lwo", o.bytes());
    ASSERT_EQ(b.nface, 2);
    // The two sides have opposite normals, far beyond the 0.1 radian limit, so they cannot share
    // vertices although their positions are equal: 3 for each side.
    ASSERT_EQ(b.nvert, 6);
    // The mirrored face keeps the first corner and swaps the other two, so points 0, 1, 2 come
    // back as 0, 2, 1.
    expectvec(pos(b, b.faces[1].v[0]), 0, 0, 0);
    expectvec(pos(b, b.faces[1].v[1]), 0, 1, 0);
    expectvec(pos(b, b.faces[1].v[2]), 1, 0, 0);
    expectvec(b.norms[0][b.faces[0].v[0]], 0, 0, 1);
    expectvec(b.norms[0][b.faces[1].v[0]], 0, 0, -1);
}

TEST_F(LwobodyTest, ZeroAreaTriangleDoesNotSpoilItsNeighbours) {
    object o;
    o.point(0, 0, 0);
    o.point(1, 0, 0);
    o.point(0, 1, 0);
    o.point(2, 0, 0);
    o.surface("flat");
    // Both triangles use points 0 and 1. The second one has a zero cross product, and normalising
    // that would put NaN into the sums of the corners it shares with this one.
    o.tri(0, 1, 2);
    o.tri(0, 1, 3);  // collinear: no area
    const body& b = load("flat.lwo", o.bytes());
    const face& good = b.faces[0];
    for (uint32_t v : good.v) expectvec(b.norms[0][v], 0, 0, 1);
    // The lone point of the flat triangle has no usable normal.
    for (int v = 0; v < b.nvert; v++)
        if (pos(b, v).x == 2) expectvec(b.norms[0][v], 1, 0, 0);
}

TEST_F(LwobodyTest, MapTexUV) {
    surftex t{};
    t.textype = 1;
    // For a cylinder tfp0 multiplies the fraction of a full turn, so u runs from 0 to 2 once
    // round. Along the axis v is 0.5 at the centre and changes by z / 4.
    t.tfp0 = 2;
    t.tsize = {1, 1, 4, 0};
    texel out{};
    struct tcase {
        vec p;
        float u, v;
    };
    // Cylindrical on Z.
    const tcase cyl[] = {{{0, -1, 0, 1}, 0, 0.5f}, {{-1, 0, 1, 1}, 0.5f, 0.25f}, {{1, 0, -2, 1}, 1.5f, 1.0f}};
    // The second point is a quarter turn round and 1 up: u = 0.25 x 2 = 0.5 and v = 0.5 - 1/4 =
    // 0.25. The third is three quarters round and 2 down: u = 0.75 x 2 = 1.5 and v = 0.5 + 2/4 =
    // 1.
    for (const auto& c : cyl) {
        maptexuv(&out, c.p, t);
        EXPECT_NEAR(out.u, c.u, 1e-6);
        EXPECT_NEAR(out.v, c.v, 1e-6);
    }
    // Planar on X, centred.
    t = {};
    // Clearing t has put textype back to 0, the planar map.
    t.tflg = TFLG_AXISX;
    t.tsize = {1, 2, 4, 0};
    t.tctr = {5, 5, 5, 0};
    // Less the centre, y is 1 and z is 2; over the sizes 2 and 4 both give 0.5. So u = 0.5 + 0.5 =
    // 1 and v = 0.5 - 0.5 = 0. The x offset of -5 must not show in either.
    maptexuv(&out, {0, 6, 7, 1}, t);
    EXPECT_FLOAT_EQ(out.u, 1.0f);
    EXPECT_FLOAT_EQ(out.v, 0.0f);
    // Spherical on Y: the north pole is v = 0, the equator v = 0.5 x tfp1.
    t = {};
    t.textype = 2;
    t.tflg = TFLG_AXISY;
    t.tfp0 = 1;
    t.tfp1 = 3;
    // Only v is checked here, since all longitudes meet at the pole and u has no fixed meaning
    // there.
    maptexuv(&out, {0, 1, 0, 1}, t);
    EXPECT_NEAR(out.v, 0, 1e-6);
    maptexuv(&out, {0, 0, 1, 1}, t);
    EXPECT_NEAR(out.u, 0, 1e-6);
    EXPECT_NEAR(out.v, 1.5f, 1e-6);
    // Another type leaves the texel alone.
    t.textype = 7;
    // 9 is a value the mapping would not produce for this point, so finding it again shows that
    // nothing was written.
    out = {9, 9};
    maptexuv(&out, {1, 1, 1, 1}, t);
    EXPECT_EQ(out.u, 9);
}

TEST_F(LwobodyTest, FixUVSeam) {
    struct tcase {
        std::array<float, 3> in, out;
        float p;
    };
    // Values are first brought into one period, then those more than half a period above the
    // smallest move down by one. So 0.95 beside 0.02 becomes -0.05, while 1.2 and -0.3 become 0.2
    // and 0.7 and stay, being only 0.5 apart. In the third row 3.9 moves down by 4, but 2.0 lies
    // 1.9 above 0.1, less than half of 4, and stays. In the last row 1e9 is a whole number of
    // periods and falls to 0.
    const tcase cases[] = {
        {{0.95f, 0.05f, 0.02f}, {-0.05f, 0.05f, 0.02f}, 1.0f},
        {{1.2f, -0.3f, 0.5f}, {0.2f, 0.7f, 0.5f}, 1.0f},
        {{3.9f, 0.1f, 2.0f}, {-0.1f, 0.1f, 2.0f}, 4.0f},
        {{1e9f, 0.25f, 0.5f}, {0.0f, 0.25f, 0.5f}, 1.0f},
    };
    for (const auto& c : cases) {
        texel t[3] = {{c.in[0], 0}, {c.in[1], 0}, {c.in[2], 0}};
        fixuvseam(t, c.p);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(t[i].u, c.out[i], 1e-5) << i;
    }
}

TEST_F(LwobodyTest, CylindricalSeamSplitsVerticesAndKeepsTrianglesInOnePeriod) {
    // The surface names this picture, and a map whose picture is missing is refused, so it has to
    // exist before the load.
    dir.write("bands.tga", tga(8, 8));
    object o;
    const int sides = 8;
    // Each column adds its lower point and then its upper one, so column i owns points 2i and 2i +
    // 1. The triangles below rely on that.
    for (int i = 0; i < sides; i++) {
        float a = float(2 * M_PI * i / sides);
        o.point(std::sin(a), 0, std::cos(a));
        o.point(std::sin(a), 2, std::cos(a));
    }
    o.surface("band", sub("CTEX", str("Cylindrical Image Map")) + sub("TFLG", be16(TFLG_AXISY)) +
                          sub("TSIZ", vec3(2, 2, 2)) + sub("TIMG", str("bands.tga")) + sub("TFP0", f32(1)));
    for (int i = 0; i < sides; i++) {
        // The last side joins column 7 back to column 0, which closes the ring and makes one side
        // cross the seam.
        int j = (i + 1) % sides;
        o.tri(2 * i, 2 * j, 2 * j + 1);
        o.tri(2 * i, 2 * j + 1, 2 * i + 1);
    }
    const body& b = load("band.lwo", o.bytes());
    bool negative = false;
    for (int k = 0; k < b.nface; k++) {
        float lo = 9, hi = -9;
        for (uint32_t v : b.faces[k].v) {
            lo = std::fmin(lo, b.texels[v].u);
            hi = std::fmax(hi, b.texels[v].u);
        }
        // One side covers 1/8 of the turn. If the seam were not repaired, the side across it would
        // run between 0.875 and 0 and stretch nearly the whole picture over one face.
        EXPECT_LT(hi - lo, 0.5f) << k;
        negative |= lo < 0;
    }
    // Some triangle must have been shifted below 0. Without this the spread check could pass on a
    // ring that never met the seam.
    EXPECT_TRUE(negative);
    // The points on the seam carry two u values, so they stay split.
    EXPECT_EQ(b.nvert, 2 * sides + 2);
}

TEST_F(LwobodyTest, SurfacesBecomeGroupsAndMaterials) {
    // The object is loaded from its own folder, where its pictures are looked up; TearDown
    // restores the directory.
    fs::current_path(testsupport::sampledata() / "testobj");
    const body& b = bodies[loadbody("specials.lwo")];
    expectgroups(b);
    ASSERT_EQ(b.nmat, 6);
    // Materials are looked up by name, so the checks below do not depend on the order of the
    // surfaces.
    std::map<std::string, int> idx;
    for (int m = 0; m < b.nmat; m++) idx[b.matnames[m]] = m;
    ASSERT_EQ(idx.size(), 6u);
    // at() throws on an unknown name, where operator[] would quietly add index 0 and test the
    // wrong material.
    auto mt = [&](const char* n) { return b.mats[idx.at(n)]; };
    auto gr = [&](const char* n) { return b.groups[idx.at(n)]; };
    EXPECT_EQ(gr("twoside").nface, 4);
    EXPECT_EQ(gr("glass").nface, 12);
    // A surface that no polygon uses still gets its group and material, which keeps group and
    // material numbers equal.
    EXPECT_EQ(gr("unused").nface, 0);
    EXPECT_EQ(gr("unused").nvert, 0);
    // The mask names two flags and the expected value one, so this demands that HASENVMAP is set
    // and also that HASNOZBUFF is clear. The other masked checks work the same way.
    EXPECT_EQ(mt("chrome").mhflags & (HASENVMAP | HASNOZBUFF), uint32_t(HASENVMAP));
    EXPECT_EQ(mt("glass").mtrans, 128);
    EXPECT_EQ(mt("glow").mhflags & (HASNOZBUFF | USELIGHTS | HASENVMAP), uint32_t(HASNOZBUFF));
    EXPECT_EQ(mt("fade").mtrans, 127);
    EXPECT_EQ(mt("twoside").mtrans, 255);
    EXPECT_EQ(mt("twoside").mhflags & (USELIGHTS | HASCLAMP), uint32_t(USELIGHTS));
    for (int m = 0; m < b.nmat; m++) {
        EXPECT_NE(b.mats[m].mpixels, nullptr) << m;
        EXPECT_EQ(b.mats[m].nseq, 1);
    }
    const body& s = bodies[loadbody("planar.lwo")];
    EXPECT_EQ(s.mats[0].mhflags & HASCLAMP, uint32_t(HASCLAMP));
    // The sizes are stored as powers of two: 7 and 6 stand for 128 x 64.
    EXPECT_EQ(s.mats[0].mlogw, 7);
    EXPECT_EQ(s.mats[0].mlogh, 6);
}

TEST_F(LwobodyTest, LongSurfaceNamesAreCut) {
    object o = cube();
    // bytes() writes this name into both the SRFS list and the SURF chunk, so changing it here
    // keeps the two in step. Of its 20 letters the first 15 remain, a to o.
    o.names[0] = "abcdefghijklmnopqrst";
    const body& b = load("long.lwo", o.bytes());
    EXPECT_STREQ(b.matnames[0], "abcdefghijklmno");
}

TEST_F(LwobodyTest, UnusableMapsAreRefused) {
    // The picture exists, so the refusals that use it can only come from the mapping values.
    dir.write("m.tga", tga(4, 4));
    auto mapped = [](const std::string& subs) {
        return cube(sub("CTEX", str("Cylindrical Image Map")) + sub("TIMG", str("m.tga")) + subs).bytes();
    };
    EXPECT_EQ(refusal("a.lwo", mapped(sub("TSIZ", vec3(1, 1, 1)) + sub("TFP0", f32(0)))),
              "bad TFP0 0 lwo 'a.lwo', surf 'cube'");
    EXPECT_EQ(refusal("b.lwo", mapped(sub("TSIZ", vec3(1, 1, 1)) + sub("TFP0", f32(-2)))),
              "bad TFP0 -2 lwo 'b.lwo', surf 'cube'");
    EXPECT_EQ(refusal("c.lwo", mapped(sub("TSIZ", vec3(1, 1, 0)))), "zero TSIZ lwo 'c.lwo', surf 'cube'");
    // A planar map on Z does not use the Z size.
    std::string flat = cube(sub("CTEX", str("Planar Image Map")) + sub("TIMG", str("m.tga")) +
                            sub("TSIZ", vec3(2, 2, 0))).bytes();
    // An empty string means the object loaded.
    EXPECT_EQ(refusal("d.lwo", flat), "");
    EXPECT_EQ(refusal("e.lwo", cube(sub("CTEX", str("Planar Image Map")) + sub("TIMG", str("m.tga")) +
                                    sub("TSIZ", vec3(0, 2, 2))).bytes()),
              "zero TSIZ lwo 'e.lwo', surf 'cube'");
    // A missing picture is the picture reader's refusal.
    EXPECT_NE(refusal("f.lwo", cube(sub("CTEX", str("Planar Image Map")) + sub("TIMG", str("gone.tga")) +
                                    sub("TSIZ", vec3(1, 1, 1))).bytes()),
              "");
    try {
        loadbody("missing.lwo");
        // Reached only when loadbody returns without throwing.
        ADD_FAILURE();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "err");
        EXPECT_EQ(e.text, "Couldn't read 'lwo' file 'missing.lwo'");
    }
}

// The geometry against OpenSceneGraph's reading of the same file.

namespace {

using tri = std::array<std::array<long, 3>, 3>;

// Rounds to steps of 1/10000, so coordinates printed as text and floats held in memory can be
// compared as integers: 0.70711 and 0.7071068 both give 7071. It also makes -0 and +0 the same
// key.
std::array<long, 3> key(double x, double y, double z) {
    return {std::lround(x * 10000), std::lround(y * 10000), std::lround(z * 10000)};
}

// With the corners in order, neither the starting corner nor the winding matters. A face and its
// mirrored copy therefore fall on the same key and raise its count to 2.
tri sorted(tri t) {
    std::sort(t.begin(), t.end());
    return t;
}

// Triangles of osgconv's OBJ output, back in the object's axes (osg's
// x, y, z are the object's x, z, y).
std::map<tri, int> osgtriangles(const fs::path& obj, std::set<std::array<long, 3>>* points) {
    std::ifstream in(obj);
    std::vector<std::array<long, 3>> v;
    std::map<tri, int> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "v") {
            double x, y, z;
            s >> x >> y >> z;
            // Swaps the last two coordinates back: a line "v 1 2 3" is stored as the point (1, 3,
            // 2).
            v.push_back(key(x, z, y));
            points->insert(v.back());
        } else if (tag == "f") {
            // A corner may read "12/5/7"; stoi stops at the slash and keeps the position number
            // 12. OBJ counts from 1, hence the - 1.
            std::vector<int> idx;
            std::string w;
            while (s >> w) idx.push_back(std::stoi(w) - 1);
            // Splits a polygon into a fan round its first corner, so 0 1 2 3 gives 0 1 2 and 0 2
            // 3. The map counts, so repeated triangles are not lost.
            for (size_t i = 1; i + 1 < idx.size(); i++) out[sorted({v[idx[0]], v[idx[i]], v[idx[i + 1]]})]++;
        }
    }
    return out;
}

void comparewithosg(const fs::path& folder, const std::string& file, const fs::path& work) {
    SCOPED_TRACE(file);
    fs::path out = work / (file + ".obj");
    std::string cmd = "osgconv '" + (folder / file).string() + "' '" + out.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "osgconv (Debian package openscenegraph) failed";
    std::set<std::array<long, 3>> osgpoints;
    std::map<tri, int> osg = osgtriangles(out, &osgpoints);

    // The object's own triangles tell which ones are double sided.
    lwo o{};
    auto old = fs::current_path();
    // Both readers get a bare file name, so the object's folder has to be the current one while
    // they run.
    fs::current_path(folder);
    ASSERT_EQ(readlwo(file.c_str(), &o), 1);
    int b = loadbody(file.c_str());
    fs::current_path(old);
    std::map<tri, int> twosided;
    for (int k = 0; k < o.npols; k++)
        if (o.surfs[o.pols[k].surf].twosided) {
            tri t;
            for (int c = 0; c < 3; c++) {
                const vec& p = o.points[o.pols[k].i[c]];
                t[c] = key(p.x, p.y, p.z);
            }
            twosided[sorted(t)]++;
        }
    // The points were read above to build the keys, so the object may go only now.
    freelwo(&o);

    const body& bd = bodies[b];
    std::map<tri, int> game;
    std::set<std::array<long, 3>> gamepoints;
    for (int k = 0; k < bd.nface; k++) {
        tri t;
        for (int c = 0; c < 3; c++) {
            const vec& p = bd.verts[0][bd.faces[k].v[c]];
            t[c] = key(p.x, p.y, p.z);
            gamepoints.insert(t[c]);
        }
        game[sorted(t)]++;
    }
    // The body holds a mirrored face for each double-sided triangle, while osgconv's output has
    // the triangle once. Adding the count brings 1 up to 2 before the maps are compared.
    for (auto& [t, n] : twosided) osg[t] += n;
    // The equality below prints no contents when it fails; the two sizes at least tell which side
    // has more triangles.
    EXPECT_EQ(game.size(), osg.size());
    EXPECT_TRUE(game == osg);
    EXPECT_TRUE(gamepoints == osgpoints);
    // Two empty maps would compare equal, so an object without faces has to fail here.
    EXPECT_GT(bd.nface, 0);
}

}  // namespace

TEST_F(LwobodyTest, GeometryMatchesOpenSceneGraph) {
    // Every object of the sample data. Movie files are never rebuilt here:
    // other tests read them at the same time.
    int keep = nobuildmovie;
    nobuildmovie = 1;
    std::vector<fs::path> objects;
    for (auto& e : fs::recursive_directory_iterator(testsupport::sampledata()))
        if (e.is_regular_file() && e.path().extension() == ".lwo") objects.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes each run visit the objects in the same
    // one.
    std::sort(objects.begin(), objects.end());
    // Keeps the test from passing on missing sample data, when the loop would do nothing.
    EXPECT_GE(objects.size(), 20u);
    clearbodymark();
    for (const fs::path& p : objects) {
        comparewithosg(p.parent_path(), p.filename().string(), dir.path);
        freebodies();  // screens hold objects of the same name in their own folders
    }
    nobuildmovie = keep;

    // The real objects: the box's texture lies beside a copy of it.
    fs::path real = testsupport::fixtures() / "external" / "lightwave";
    fs::path copy = dir.path / "real";
    fs::create_directories(copy);
    for (const char* f : {"sphere_with_mat_gloss_10pc.tri.lwo", "bluewithcylindrictexz.tri.lwo"})
        fs::copy_file(real / f, copy / f);
    std::vector<uint8_t> rgb(16 * 16 * 3, 200);
    writejpeg((copy / "IMAGE2.jpg").c_str(), 90, rgb.data(), 16, 16, 0, nullptr);
    comparewithosg(copy, "sphere_with_mat_gloss_10pc.tri.lwo", dir.path);
    comparewithosg(copy, "bluewithcylindrictexz.tri.lwo", dir.path);
    // No freebodies call follows these two comparisons, so the bodies they loaded can still be
    // found by name.
    const body& sphere = bodies[findbody("sphere_with_mat_gloss_10pc.tri.lwo")];
    EXPECT_EQ(sphere.nface, 528);
    const body& box = bodies[findbody("bluewithcylindrictexz.tri.lwo")];
    EXPECT_EQ(box.nface, 12);
    bool wraps = false;
    // One u other than 0 is enough to show that the mapping ran; the comparison above looks at
    // positions only.
    for (int v = 0; v < box.nvert; v++) wraps |= box.texels[v].u != 0;
    EXPECT_TRUE(wraps);
}

// The weld on an object whose bounding box is stretched far beyond its
// bulk, pinned to the conversion's output before the weld was rewritten.

namespace {

// Takes the running hash as h and returns the new one, so calls chain over several blocks as if
// they were one. The product wraps modulo 2 to the 64th, which unsigned arithmetic defines.
uint64_t fnvbytes(uint64_t h, const void* p, size_t n) {
    auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ c[i]) * 1099511628211ull;
    return h;
}

// Hashes raw memory, so it depends on the order of vertices and faces, on the exact bits of each
// float, where -0 differs from +0, and on the layout of vec, texel, face and group. A change in
// any of these gives another value.
uint64_t bodyhash(const body& b) {
    uint64_t h = 1469598103934665603ull;
    h = fnvbytes(h, &b.nvert, sizeof b.nvert);
    h = fnvbytes(h, &b.nface, sizeof b.nface);
    h = fnvbytes(h, &b.ngroup, sizeof b.ngroup);
    h = fnvbytes(h, b.verts[0], sizeof(vec) * size_t(b.nvert));
    h = fnvbytes(h, b.norms[0], sizeof(vec) * size_t(b.nvert));
    h = fnvbytes(h, b.texels, sizeof(texel) * size_t(b.nvert));
    h = fnvbytes(h, b.faces, sizeof(face) * size_t(b.nface));
    return fnvbytes(h, b.groups, sizeof(group) * size_t(b.ngroup));
}

// A jagged cone of 2,000 triangles on one apex (its rim alternates between
// two heights, so neighbouring faces differ by more than the smoothing angle
// of "jag" while every second one agrees), a fine smooth cone sharing the
// apex, a wrapped cylinder with a texture seam, a double-sided panel with
// points at -0 and +0, and two triangles far off that stretch the box.
object stretched() {
    object o;
    // surface() returns the 1-based number that tri() expects as its last argument.
    int plain = o.surface("plain");
    int jag = o.surface("jag", sub("FLAG", be16(4)) + sub("SMAN", f32(0.35f)));
    int fine = o.surface("fine", sub("FLAG", be16(4)) + sub("SMAN", f32(0.004f)));
    int band = o.surface("band", sub("CTEX", str("Cylindrical Image Map")) + sub("TFLG", be16(TFLG_AXISY)) +
                                     sub("TSIZ", vec3(2, 2, 2)) + sub("TIMG", str("bands.tga")) + sub("TFP0", f32(1)));
    int panel = o.surface("panel", sub("FLAG", be16(0x100)));
    int apex = o.point(0, 3, 0);
    const int n = 2000;
    std::vector<int> rim;
    for (int i = 0; i < n; i++) {
        float a = float(2 * M_PI * i / n);
        // Odd points are raised by 0.5, which tilts neighbouring faces to different sides; the
        // faces two apart have the same pattern.
        rim.push_back(o.point(std::sin(a), i % 2 ? 0.5f : 0.0f, std::cos(a)));
    }
    for (int i = 0; i < n; i++) {
        // Runs of 7 triangles on "plain" among the jagged ones: where two
        // surfaces meet, their thresholds are averaged.
        o.tri(apex, rim[i], rim[(i + 1) % n], (i / 7) % 5 == 0 ? plain : jag);
    }
    std::vector<int> low;
    for (int i = 0; i < 600; i++) {
        float a = float(2 * M_PI * i / 600);
        low.push_back(o.point(2 * std::sin(a), -1, 2 * std::cos(a)));
    }
    for (int i = 0; i < 600; i++) o.tri(apex, low[(i + 1) % 600], low[i], fine);
    const int sides = 12;
    for (int i = 0; i < sides; i++) {
        float a = float(2 * M_PI * i / sides);
        o.point(3 + std::sin(a), 0, std::cos(a));
        o.point(3 + std::sin(a), 2, std::cos(a));
    }
    // Points are numbered in the order they were added: the apex is 0, the rim 1 to 2000, the low
    // ring 2001 to 2600, so the cylinder starts at 2601. Adding a point earlier would shift this.
    int c0 = apex + n + 600 + 1;
    for (int i = 0; i < sides; i++) {
        int j = (i + 1) % sides;
        o.tri(c0 + 2 * i, c0 + 2 * j, c0 + 2 * j + 1, band);
        o.tri(c0 + 2 * i, c0 + 2 * j + 1, c0 + 2 * i + 1, band);
    }
    // p0 and p1 are the same place written with different signs of zero, so a weld that compared
    // bits would keep them apart.
    int p0 = o.point(-0.0f, -2, 0), p1 = o.point(0.0f, -2, -0.0f), p2 = o.point(1, -2, 0), p3 = o.point(0, -2, 1);
    o.tri(p0, p2, p3, panel);
    // Covers the same area as the triangle before it with the opposite winding. Both are double
    // sided, so four faces come out of the two.
    o.tri(p1, p3, p2, panel);
    int f0 = o.point(900, 800, -700), f1 = o.point(901, 800, -700), f2 = o.point(900, 801, -700);
    o.tri(f0, f1, f2, plain);
    int g0 = o.point(-600, -900, 800), g1 = o.point(-600, -901, 800), g2 = o.point(-601, -900, 800);
    o.tri(g0, g1, g2, plain);
    return o;
}

}  // namespace

TEST_F(LwobodyTest, StretchedObjectWeldsAsBefore) {
    dir.write("bands.tga", tga(8, 8));
    const body& b = load("stretched.lwo", stretched().bytes());
    expectgroups(b);
    ASSERT_EQ(b.ngroup, 5);
    // In order: the jagged cone, the fine cone, 12 cylinder sides of two triangles, the panel with
    // its mirrored faces, and the two far triangles.
    EXPECT_EQ(b.nface, 2000 + 600 + 24 + 4 + 2);
    std::map<std::string, group> gr;
    for (int g = 0; g < b.ngroup; g++) gr[b.matnames[g]] = b.groups[g];
    // The cylinder stands off its map's centre, so it has no seam: one
    // vertex per point.
    EXPECT_EQ(gr["band"].nvert, 24);
    // -0 and +0 are one position; the panel's two sides cancel each other's
    // normals, so every corner takes (1, 0, 0) and welds across the sides.
    EXPECT_EQ(gr["panel"].nvert, 3);
    EXPECT_EQ(b.nvert, 4889);
    // Stands for the exact bytes of the conversion of stretched(), so editing that object changes
    // it as well. The counts checked before it help to show where a difference lies.
    const uint64_t pinned = 0x2eac499875cbf9e5ull;
    EXPECT_EQ(bodyhash(b), pinned);
}
