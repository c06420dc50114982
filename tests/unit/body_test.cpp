// The body table and the procedural body builder.
#include "scene/body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/window.h"
#include "lwotestfile.h"
#include "tests/support/testsupport.h"

namespace {

// Both hooks clear the mark before freebodies(), because freebodies() keeps the bodies below the
// mark. Each test therefore starts on an empty table, and the first body it builds has index 0.
// With setfatalthrows(true) a fatal error arrives as an exception, which fatal() below can turn
// into text.
struct BodyTest : ::testing::Test {
    void SetUp() override {
        setfatalthrows(true);
        clearbodymark();
        freebodies();
    }
    void TearDown() override {
        clearbodymark();
        freebodies();
    }
};

// One box takes 8 vertices and 12 triangles, so exactly these targets go to beginbody(); endbody()
// raises a fatal error when the counts differ. The result is the body's index in the table, or the
// index of an existing body when the name is taken.
int onebox(const char* name, float x0, float y0, float z0, float x1, float y1, float z1) {
    beginbody(8, 12, 0, 0, nullptr, name, 0);
    addbodybox(x0, y0, z0, x1, y1, z1);
    return endbody();
}

// Joins title and text with a bar so that one comparison covers both. The result is "" when
// nothing was thrown, so an error that fails to come shows up as a mismatch. The parameter is a
// plain function pointer: only lambdas without captures fit.
std::string fatal(void (*fn)()) {
    try {
        fn();
    } catch (const fatal_error& e) {
        return e.title + "|" + e.text;
    }
    return "";
}

}  // namespace

TEST_F(BodyTest, TwoBoxes) {
    beginbody(16, 24, 3, 2, nullptr, "twoboxes", USELIGHTS);
    addbodybox(-1, -1, -10, 1, 1, 10);
    addbodybox(-1, -10, -1, 1, 10, 1);
    int b = endbody();
    ASSERT_EQ(b, 0);
    EXPECT_EQ(nbodies, 1);
    const body& bd = bodies[b];
    EXPECT_EQ(bd.nvert, 16);
    EXPECT_EQ(bd.nface, 24);
    EXPECT_EQ(bd.nframe, 1);
    ASSERT_EQ(bd.ngroup, 1);
    EXPECT_EQ(bd.groups[0].nvert, 16);
    EXPECT_EQ(bd.groups[0].nface, 24);
    ASSERT_EQ(bd.nmat, 1);
    // The sizes are given as powers of two: 3 and 2 stand for a texture of 8 by 4 texels.
    EXPECT_EQ(bd.mats[0].mlogw, 3);
    EXPECT_EQ(bd.mats[0].mlogh, 2);
    EXPECT_EQ(bd.mats[0].mhflags, uint32_t(USELIGHTS));
    EXPECT_EQ(bd.mats[0].mtrans, 255);
    EXPECT_STREQ(bd.matnames[0], "twoboxes");
    // The second box's faces name its own vertices 8..15.
    EXPECT_EQ(bd.faces[12].v[0], 8u);
    EXPECT_EQ(bd.faces[12].v[1], 9u);
    EXPECT_EQ(bd.faces[12].v[2], 10u);
    for (int f = 12; f < 24; f++)
        for (uint32_t v : bd.faces[f].v) EXPECT_GE(v, 8u);
    // Vertex and texel table of one box corner.
    EXPECT_FLOAT_EQ(bd.verts[0][5].x, 1);
    EXPECT_FLOAT_EQ(bd.verts[0][5].y, -1);
    EXPECT_FLOAT_EQ(bd.verts[0][5].z, 10);
    EXPECT_FLOAT_EQ(bd.texels[5].u, 1.0f);
    EXPECT_FLOAT_EQ(bd.texels[5].v, 0.5f);
    EXPECT_FLOAT_EQ(bd.texels[-12].u, 0);  // the clippers' spare texels exist
    // Boxes over both parts.
    EXPECT_FLOAT_EQ(bd.boxmin.y, -10);
    EXPECT_FLOAT_EQ(bd.boxmax.z, 10);
    EXPECT_FLOAT_EQ(bd.boxmax.w, 1);
    // The bone box is a cube around the origin, a tenth larger than the farthest coordinate on any
    // axis. The boxes reach 10 in y and z, so x gets 11 as well, though no vertex lies beyond 1
    // there.
    EXPECT_FLOAT_EQ(bd.boneboxmax.x, 11);
    // Corner normals point out of the box.
    for (int v = 0; v < 8; v++) {
        // The first box is centred on the origin, so a corner's position also points outwards, and
        // a positive dot product with the normal is enough. An off-centre box would not allow this
        // shortcut.
        const vec& p = bd.verts[0][v];
        const vec& n = bd.norms[0][v];
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-5);
        EXPECT_GT(n.x * p.x + n.y * p.y + n.z * p.z, 0) << v;
        EXPECT_FLOAT_EQ(n.w, 1);
    }
}

TEST_F(BodyTest, BoneCubeAndBox) {
    // The box lies off the origin to tell the two kinds of bounds apart. The farthest coordinate
    // is -5, which makes the bone cube run from -5.5 to 5.5 on each axis, while bodybox() gives
    // the tight bounds.
    int b = onebox("cube", 1, 2, -5, 3, 4, 0);
    EXPECT_FLOAT_EQ(bodies[b].boneboxmin.x, -5.5f);
    EXPECT_FLOAT_EQ(bodies[b].boneboxmin.y, -5.5f);
    EXPECT_FLOAT_EQ(bodies[b].boneboxmax.z, 5.5f);
    vec lo, hi;
    bodybox(b, &lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, 1);
    EXPECT_FLOAT_EQ(lo.z, -5);
    EXPECT_FLOAT_EQ(hi.y, 4);
    EXPECT_FLOAT_EQ(hi.z, 0);
}

TEST_F(BodyTest, EmptyBodyHasEmptyBoxes) {
    beginbody(0, 0, 0, 0, nullptr, "empty", 0);
    int b = endbody();
    // The nines make sure that the zeros checked below were written by bodybox() and were not
    // there before.
    vec lo{9, 9, 9, 9}, hi{9, 9, 9, 9};
    bodybox(b, &lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, 0);
    EXPECT_FLOAT_EQ(hi.z, 0);
    bodycube(b, &lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, 0);
    EXPECT_FLOAT_EQ(hi.y, 0);
}

TEST_F(BodyTest, FindByNameIgnoresCaseAndLooksAt63Characters) {
    // Both names have 64 characters. They differ in case over the first 63 and in the letter at
    // the end, which must not count.
    std::string a = std::string(63, 'k') + "A", b = std::string(63, 'K') + "B";
    int i = onebox(a.c_str(), 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(findbody(b.c_str()), i);
    EXPECT_EQ(findbody(nullptr), -1);
    EXPECT_EQ(findbody("other"), -1);
    // Building a body of a name that exists gives the existing one.
    beginbody(8, 12, 0, 0, nullptr, b.c_str(), 0);
    addbodybox(0, 0, 0, 2, 2, 2);
    EXPECT_EQ(endbody(), i);
    EXPECT_EQ(nbodies, 1);
    // The stored name is the first one given, cut to 63 characters with its case kept.
    EXPECT_EQ(std::string(bodies[i].name), std::string(63, 'k'));
}

TEST_F(BodyTest, MarkAndFree) {
    onebox("longlived", 0, 0, 0, 1, 1, 1);
    markbodies();
    EXPECT_EQ(bodymark, 1);
    onebox("screen1", 0, 0, 0, 1, 1, 1);
    onebox("screen2", 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(nbodies, 3);
    freebodies();
    EXPECT_EQ(nbodies, 1);
    EXPECT_EQ(findbody("screen1"), -1);
    EXPECT_EQ(findbody("longlived"), 0);
    // Index 1 belonged to screen1 before; after freebodies() new bodies are placed right behind
    // the marked ones again.
    EXPECT_EQ(onebox("screen2", 0, 0, 0, 1, 1, 1), 1);
    clearbodymark();
    freebodies();
    EXPECT_EQ(nbodies, 0);
}

TEST_F(BodyTest, FatalBoxes) {
    EXPECT_EQ(fatal([] {
                  // The target is one face too many: the box brings 12, and endbody() accepts
                  // neither too few nor too many.
                  beginbody(8, 13, 0, 0, nullptr, "short", 0);
                  addbodybox(0, 0, 0, 1, 1, 1);
                  endbody();
              }),
              "err|body not built right nvert 8, nface 13, curvert 8, curface 12");
    // Vertices past the target are counted, not stored.
    EXPECT_EQ(fatal([] {
                  beginbody(4, 12, 0, 0, nullptr, "over", 0);
                  addbodybox(0, 0, 0, 1, 1, 1);
                  endbody();
              }),
              "err|body not built right nvert 4, nface 12, curvert 8, curface 12");
    freebodies();
    // A name has to end in ".lwo" with its dot, so a bare "lwo" is refused too. A null name is no
    // error and gives -1.
    EXPECT_EQ(fatal([] { loadbody("thing.obj"); }), "err|no more nibs 'thing.obj'");
    EXPECT_EQ(fatal([] { loadbody("lwo"); }), "err|no more nibs 'lwo'");
    EXPECT_EQ(loadbody(nullptr), -1);
}

TEST_F(BodyTest, TableHolds2048Bodies) {
    // Empty bodies are enough, as only the table's rows count here. The failed extra one leaves
    // nbodies at its limit.
    for (int i = 0; i < maxbodies; i++) {
        beginbody(0, 0, 0, 0, nullptr, ("b" + std::to_string(i)).c_str(), 0);
        ASSERT_EQ(endbody(), i);
    }
    EXPECT_EQ(fatal([] { beginbody(0, 0, 0, 0, nullptr, "onemore", 0); }), "err|too many bodies (2048) 'onemore'");
    EXPECT_EQ(nbodies, maxbodies);
}

TEST_F(BodyTest, LoadbodyConvertsEachFileOnce) {
    testsupport::tempdir dir;
    dir.write("skater2.lwo", lwotest::cube().bytes());
    auto old = std::filesystem::current_path();
    // The file is named without a folder, so the working directory has to be the temporary one
    // during the loads. It is set back before the checks and before the folder goes away.
    std::filesystem::current_path(dir.path);
    int a = loadbody("skater2.lwo");
    int b = loadbody("SKATER2.LWO");
    std::filesystem::current_path(old);
    EXPECT_EQ(a, b);
    EXPECT_EQ(nbodies, 1);
    const body& bd = bodies[a];
    EXPECT_STREQ(bd.name, "skater2.lwo");
    EXPECT_EQ(bd.nvert, 8);
    EXPECT_FLOAT_EQ(bd.boxmin.x, -1);
    EXPECT_FLOAT_EQ(bd.boneboxmax.y, 1.1f);
    EXPECT_FLOAT_EQ(bd.texels[-12].v, 0);
    EXPECT_EQ(bodynmat(a), 1);
}

// 2,000 triangles whose corners all lie on one point: a 20 KB object that
// loads as a body of that many faces, every vertex on the point.
TEST_F(BodyTest, TwoThousandTrianglesOnOnePointLoad) {
    lwotest::object o;
    o.point(0.5f, 0.5f, 0.5f);
    o.surface("dot");
    for (int i = 0; i < 2000; i++) o.tri(0, 0, 0);
    testsupport::tempdir dir;
    dir.write("dot.lwo", o.bytes());
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    int id = loadbody("dot.lwo");
    std::filesystem::current_path(old);
    ASSERT_GE(id, 0);
    const body& b = bodies[id];
    EXPECT_EQ(b.nface, 2000);
    // The number of vertices is left open, since the loader may or may not merge equal corners;
    // the test only needs every face to name an existing one.
    ASSERT_GE(b.nvert, 1);
    for (int v = 0; v < b.nvert; v++) {
        EXPECT_FLOAT_EQ(b.verts[0][v].x, 0.5f);
        EXPECT_FLOAT_EQ(b.verts[0][v].z, 0.5f);
    }
    for (int f = 0; f < b.nface; f++)
        for (uint32_t v : b.faces[f].v) EXPECT_LT(int(v), b.nvert);
}

TEST_F(BodyTest, Accessors) {
    static uint16_t pixels[8 * 4];
    beginbody(0, 0, 3, 2, pixels, "tex", 0);
    int b = endbody();
    int w = 0, h = 0;
    getmatsize(b, 0, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    // Column 5 of row 3 in a texture 8 wide is element 3 * 8 + 5 = 29 of the caller's own array.
    setmattexel(b, 0, 5, 3, 0x1234);
    EXPECT_EQ(pixels[3 * 8 + 5], 0x1234);
    EXPECT_EQ(bodystub(), 1);
    EXPECT_EQ(bodynmat(b), 1);
    // The texels belong to the caller here, not to a texture slot.
    bodies[b].mats[0].mtexdata = nullptr;
}
