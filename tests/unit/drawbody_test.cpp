/*
 * Checks body drawing from the bottom up: point and box outcodes, the two triangle clippers, the
 * software drawers, and the batches sent to a 3D device. A testbody gathers geometry, place() puts
 * its record into the shared body table and sizes a testnode's work buffers, and drawboth() makes
 * that node current and calls drawbody for pass 1, then pass 2. The engine takes its settings from
 * globals, so the fixtures set these before a test and put the shared table entry and buffer
 * pointers back afterwards. Software results are read from the pixels of a guarded frame, device
 * results from a fake device that keeps the vertices it is handed.
 */
#include "engine/drawbody.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "engine/d3d.h"
#include "engine/draw2d.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "platform/ddraw.h"
#include "platform/msgbox.h"
#include "scene/scenedraw.h"
#include "tests/support/testsupport.h"
#include "tests/unit/drawtestscene.h"

using drawtest::testbody;
using drawtest::testframe;
using drawtest::testnode;

namespace {

// TearDown empties this entry, so a test must not expect a body placed by an earlier one.
constexpr int slot = maxbodies - 1;  // the body table entry the tests use
// Negates y, so that scene y pointing up becomes screen y pointing down. With it a point at y =
// 0.5, z = 2 lands above the middle row.
constexpr mat34 flipy = {{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0}};

// The default of four texels fits the 2 x 2 textures made with logw = logh = 1; another size needs
// its own n.
std::vector<uint16_t> solid(uint16_t c, int n = 4) { return std::vector<uint16_t>(static_cast<size_t>(n), c); }

struct drawbodytest : ::testing::Test {
    plat::transcript_msgbox boxes;
    // The pitch of 72 leaves 8 unused words after the 64 pixels of a row, so a drawer that steps
    // rows by the width goes wrong visibly. The z-buffer has no such gap: its rows are 64 words
    // apart.
    testframe frame{64, 48, 72};

    void SetUp() override
    {
        plat::set_msgbox(&boxes);
        // A fatal error now arrives as a fatal_error exception, which lets a test check its title
        // and text and carry on.
        setfatalthrows(true);
        xres = 64;
        yres = 48;
        bitmode = 1;
        use3d = 0;
        usegdi = 0;
        usesysmembuffer = 0;
        disabletrans = 0;
        doshadows = 1;
        uselighting = 1;
        showdrawpass1 = showdrawpass2 = 1;
        drawpass = 1;
        camspace = 0;
        cammat = flipy;
        fixedcammat = flipy;
        halfanglemat = matidentity;
        // These point into the frame's vectors. They stay valid through a test because
        // frame.clear() writes in place and does not resize.
        drawbuffer = frame.frame();
        src16pitch = frame.pitch;
        swzbuffer = frame.zbuf();
    }
    void TearDown() override
    {
        // The entry still points at arrays owned by the testbody, a local of the test that has
        // been destroyed by now.
        bodies[slot] = {};
        drawbuffer = nullptr;
        swzbuffer = nullptr;
        src16pitch = 0;
        drawnode = nullptr;
        xres = 640;
        yres = 480;
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
    // Both passes of one node, as the scene walk draws it.
    void drawboth(testnode& n)
    {
        // drawbody receives just a body number and finds its node through this global, so it must
        // be set before the first pass.
        drawnode = &n.t;
        for (int pass : {1, 2}) {
            drawpass = pass;
            drawbody(n.t.bodyid);
        }
    }
    // The record is copied but not its arrays: bodies[slot] shares vertices, texels and materials
    // with b. So b must outlive the drawing, and adding to it after this call could move the
    // arrays. The sharing also lets tests read back what drawing wrote to a material.
    void place(testbody& b, testnode& n)
    {
        bodies[slot] = *b.make();
        n.fit(slot, bodies[slot]);
    }
};

// ---- outcodes and the box test

TEST(outcodes, perpointandpointset)
{
    // The two columns differ just on the right and bottom planes: outcodes accepts x = z, while
    // outcodestl counts it as outside. For the point (0, 0, -1) the four tests are 0 < 1 on the
    // left and top and 0 > -1 on the right and bottom, so the four bits are set together.
    struct tc {
        vec p;
        int code, codetl;
    } cases[] = {
        {{0, 0, 1, 1}, 0, 0},
        {{-2, 0, 1, 1}, oc_left, oc_left},
        {{0, -2, 1, 1}, oc_top, oc_top},
        {{2, 0, 1, 1}, oc_right, oc_right},
        {{0, 2, 1, 1}, oc_bottom, oc_bottom},
        {{2, 2, 1, 1}, oc_right | oc_bottom, oc_right | oc_bottom},
        {{1, 1, 1, 1}, 0, oc_right | oc_bottom},  // on the planes x = z, y = z
        {{-1, -1, 1, 1}, 0, 0},                   // on the planes x = -z, y = -z
        {{0, 0, -1, 1}, oc_left | oc_top | oc_right | oc_bottom, oc_left | oc_top | oc_right | oc_bottom},
    };
    for (const tc& c : cases) {
        uint8_t code = 0xFF;
        outcodes(&c.p, &code, 1);
        EXPECT_EQ(code, c.code) << c.p.x << "," << c.p.y << "," << c.p.z;
        // Starting o at -1 shows that the result is written afresh: bits merely or-ed into the
        // caller's value would leave it at -1. For a single point the and and the or are the same
        // code.
        int a = -1, o = -1;
        outcodestl(&c.p, &a, &o, 1);
        EXPECT_EQ(o, c.codetl) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(a, c.codetl);
    }
    // The first point is left, the second right and below. They share no outside plane, so the and
    // is 0 and the pair can't be rejected outright, while the or names the three planes that need
    // clipping.
    const vec pair[2] = {{-2, 0, 1, 1}, {2, 2, 1, 1}};
    int a = 0, o = 0;
    outcodestl(pair, &a, &o, 2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(o, oc_left | oc_right | oc_bottom);

    // Two bytes come out per face: the and of its corner codes, then the or. Face 0 has left, left
    // + top and left, giving left and left + top. Face 1 shares vertex 2 and has left, 0 and
    // right, giving 0 and left + right.
    const face f[2] = {{{0, 1, 2}, 0}, {{2, 3, 4}, 0}};
    const uint8_t codes[5] = {oc_left, oc_left | oc_top, oc_left, 0, oc_right};
    uint8_t out[4];
    faceclipflags(f, codes, out, 2);
    EXPECT_EQ(out[0], oc_left);
    EXPECT_EQ(out[1], oc_left | oc_top);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], oc_left | oc_right);
}

TEST(outcodes, boxvisible)
{
    // The result is 1 for a box wholly inside, -1 when one plane has the whole box outside, and 0
    // otherwise. In the second case even the corner nearest the view, x = -7 at z = 6, is beyond x
    // = -6.
    struct tc {
        vec lo, hi;
        int result;
    } cases[] = {
        {{-1, -1, 5, 0}, {1, 1, 6, 0}, 1},       // inside
        {{-12, -1, 5, 0}, {-7, 1, 6, 0}, -1},    // left of the view
        {{-1, 7, 5, 0}, {1, 9, 6, 0}, -1},       // below
        {{-1, -1, -6, 0}, {1, 1, -5, 0}, -1},    // behind the eye
        {{3, -1, 5, 0}, {7, 1, 6, 0}, 0},        // across the right plane
        {{-1, -1, -1, 0}, {1, 1, 6, 0}, 0},      // through the eye
        {{-1, -1, 5, 0}, {5, 1, 6, 0}, 0},       // touching x = z counts as outside
    };
    for (const tc& c : cases)
        EXPECT_EQ(boxvisible(matidentity, c.lo, c.hi), c.result) << c.lo.x << "," << c.lo.y << "," << c.lo.z;
    // The corners carry a fourth component of 0, yet the translation must still count: x = -1
    // becomes 99, far past z = 6.
    mat34 away = matidentity;
    away.m[3] = 100;  // the matrix is applied to the corners
    EXPECT_EQ(boxvisible(away, cases[0].lo, cases[0].hi), -1);
}

// ---- the clippers

struct clippertest : ::testing::Test {
    // The clippers write their corners into the 12 entries in front of the array, at indices -12
    // to -1, so the three arrays start with that many spare elements. Copies of the face's corners
    // take -12 to -10 and new crossings follow from -9.
    std::vector<vec> verts = std::vector<vec>(12);
    std::vector<texel> texels = std::vector<texel>(12);
    std::vector<uint32_t> colours = std::vector<uint32_t>(12);
    uint32_t add(float x, float y, float w, float u = 0, float v = 0, uint32_t c = 0)
    {
        verts.push_back({x, y, w, 1});
        texels.push_back({u, v});
        colours.push_back(c);
        // The size already includes the new corner and the 12 spare ones, so the first corner gets
        // 13 - 13 = 0.
        return static_cast<uint32_t>(verts.size() - 13);
    }
    // Computed afresh at each call, since add() can make the vectors grow and move.
    vec* vbase() { return verts.data() + 12; }
    texel* tbase() { return texels.data() + 12; }
    uint32_t* cbase() { return colours.data() + 12; }
    struct corner {
        int32_t slot;
        float x, y;
    };
    void expectpolygon(const clipnode* p, std::vector<corner> want)
    {
        size_t i = 0;
        for (; p; p = p->next, i++) {
            // Checked before want[i] is read, so a list that is too long, or loops, ends the walk
            // here. The count after the loop catches one that is too short.
            ASSERT_LT(i, want.size());
            EXPECT_EQ(p->vert, want[i].slot) << "corner " << i;
            EXPECT_FLOAT_EQ(vbase()[p->vert].x, want[i].x) << "corner " << i;
            EXPECT_FLOAT_EQ(vbase()[p->vert].y, want[i].y) << "corner " << i;
        }
        EXPECT_EQ(i, want.size());
    }
};

TEST_F(clippertest, oneedgemakesaquadrilateral)
{
    // The edge a-b runs from x = 0 to 20 and meets the limit 10 halfway, at (10, 0); b-c meets it
    // at (10, 4). As w is equal at the three corners, halfway on the screen is also halfway in the
    // texture, hence 0.5.
    uint32_t a = add(0, 0, 0.5f, 0, 0), b = add(20, 0, 0.5f, 1, 0), c = add(0, 8, 0.5f, 0, 1);
    clip_setarrays(vbase(), tbase(), 10, 10);
    face f{{a, b, c}, 0};
    clippool pool;
    const clipnode* p = clip_triangle(&f, &pool, oc_right);
    ASSERT_NE(p, nullptr);
    // The corner after the cut, the first corner, the new crossing, and the
    // moved outside corner.
    expectpolygon(p, {{-10, 0, 8}, {-12, 0, 0}, {-9, 10, 0}, {-11, 10, 4}});
    EXPECT_FLOAT_EQ(tbase()[-9].u, 0.5f);
    EXPECT_FLOAT_EQ(tbase()[-11].u, 0.5f);
    EXPECT_FLOAT_EQ(tbase()[-11].v, 0.5f);
    EXPECT_FLOAT_EQ(vbase()[-11].z, 0.5f);
}

TEST_F(clippertest, acornermakesapentagon)
{
    // Clipping runs right first, then bottom. The right cut makes (10, 14/3) in slot -9 and moves
    // c, slot -10, to (10, 12.29). That point is still below 10, so the bottom cut adds (10, 10)
    // in slot -8 and moves slot -10 again, to (14/3, 10).
    uint32_t a = add(0, 8, 1), b = add(8, 0, 1), c = add(14, 14, 1);
    clip_setarrays(vbase(), tbase(), 10, 10);
    face f{{a, b, c}, 0};
    clippool pool;
    const clipnode* p = clip_triangle(&f, &pool, oc_right | oc_bottom);
    ASSERT_NE(p, nullptr);
    expectpolygon(p, {{-12, 0, 8}, {-11, 8, 0}, {-9, 10, 14.0f / 3}, {-8, 10, 10}, {-10, 14.0f / 3, 10}});
}

TEST_F(clippertest, cornersatorbehindtheeyedroptheface)
{
    for (float w : {0.0f, -0.5f}) {
        // Dropping the previous round's corners makes the indices start at 0 again. colours may
        // keep growing because this clipper is not given it.
        verts.resize(12);
        texels.resize(12);
        uint32_t a = add(0, 0, 1), b = add(20, 0, w), c = add(0, 8, 1);
        clip_setarrays(vbase(), tbase(), 10, 10);
        face f{{a, b, c}, 0};
        clippool pool;
        EXPECT_EQ(clip_triangle(&f, &pool, oc_right), nullptr) << w;
    }
    // Wholly outside one plane leaves nothing.
    uint32_t a = add(12, 0, 1), b = add(20, 0, 1), c = add(12, 8, 1);
    clip_setarrays(vbase(), tbase(), 10, 10);
    face f{{a, b, c}, 0};
    clippool pool;
    EXPECT_EQ(clip_triangle(&f, &pool, oc_right), nullptr);
}

TEST_F(clippertest, camerasideclippingprojectsandblendscolours)
{
    // Camera space: x < z cuts the edge from (0, 0, 2) to (4, 0, 2) at x = 2.
    uint32_t a = add(0, 0, 2, 0, 0, 0x00FF0000), b = add(4, 0, 2, 1, 0, 0x000000FF),
             c = add(0, 2, 2, 0, 1, 0x0000FF00);
    // The last two arguments are half sizes: the projected corners are measured from the middle of
    // the screen, from -320 to 320 and -240 to 240, where clip_setarrays took the full width and
    // height.
    clip_setarraystl(vbase(), tbase(), cbase(), 320, 240);
    face f{{a, b, c}, 0};
    clippool pool;
    const clipnode* p = clip_triangletl(&f, &pool, oc_right);
    ASSERT_NE(p, nullptr);
    // Projected: x' = 320 x / z, y' = 240 y / z, w = 1 / z.
    expectpolygon(p, {{-10, 0, 240}, {-12, 0, 0}, {-9, 320, 0}, {-11, 320, 120}});
    EXPECT_FLOAT_EQ(vbase()[-9].z, 0.5f);
    EXPECT_EQ(cbase()[-9], 0x007F007Fu);   // halfway red to blue, truncated
    EXPECT_EQ(cbase()[-11], 0x00007F7Fu);  // halfway blue to green
    EXPECT_EQ(cbase()[-12], 0x00FF0000u);  // a kept corner brings its colour along
    EXPECT_FLOAT_EQ(tbase()[-11].v, 0.5f);
}

TEST_F(clippertest, camerasideclippingkeepsacornerbehindtheeye)
{
    // One corner behind the eye: the side planes alone cut it away.
    uint32_t a = add(-1, -1, 4), b = add(1, -1, 4), c = add(0, 1, -2);
    clip_setarraystl(vbase(), tbase(), cbase(), 320, 240);
    face f{{a, b, c}, 0};
    clippool pool;
    // The two front corners have code 0. For (0, 1, -2) the limits are 2 and -2, so it is outside
    // the four planes at once and the or asks for a cut by each.
    uint8_t codes[3];
    outcodes(vbase(), codes, 3);
    const clipnode* p = clip_triangletl(&f, &pool, codes[0] | codes[1] | codes[2]);
    ASSERT_NE(p, nullptr);
    int n = 0;
    for (; p; p = p->next, n++) {
        const vec& v = vbase()[p->vert];
        // After projection z holds 1 / z, so a positive value means that the corner was in front
        // of the eye.
        EXPECT_GT(v.z, 0.0f);
        EXPECT_LE(std::abs(v.x), 320.0f);
        EXPECT_LE(std::abs(v.y), 240.0f);
    }
    EXPECT_GE(n, 3);
}

TEST_F(clippertest, roundingpasttheedgeiskeptarealovershootislogged)
{
    // A corner on the plane x = z projects to 320.000031 in floats: it is
    // put on the edge.
    uint32_t a = add(7.03f, 0, 7.03f), b = add(9, 0, 7.03f), c = add(0, 1, 7.03f);
    clip_setarraystl(vbase(), tbase(), cbase(), 320, 240);
    face f{{a, b, c}, 0};
    clippool pool;
    const clipnode* p = clip_triangletl(&f, &pool, oc_right);
    ASSERT_NE(p, nullptr);
    float widest = 0;
    for (; p; p = p->next)
        widest = std::max(widest, vbase()[p->vert].x);
    // This needs an exact comparison: 320.000031 is one float step from 320, and EXPECT_FLOAT_EQ
    // would accept it.
    EXPECT_EQ(widest, 320.0f);

    // Far past the edge (the codes missed the corner): logged, and dropped.
    screenreset();  // a fresh log.txt
    testsupport::tempdir dir;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // log.txt is opened in the current directory, so the test moves to a temporary one and has to
    // move back for the tests that follow.
    ASSERT_EQ(chdir(dir.str().c_str()), 0);
    uint32_t d = add(0, 0, 2), e = add(4, 0, 2), g = add(0, 1, 2);
    face far{{d, e, g}, 0};
    // The corner at x = 4, z = 2 projects to 320 * 4 / 2 = 640, but the code names just the bottom
    // plane, so no cut removes it. This is the number expected in the log.
    EXPECT_EQ(clip_triangletl(&far, &pool, oc_bottom), nullptr);
    screenreset();  // closes log.txt
    EXPECT_EQ(testsupport::readfile(dir.path / "log.txt"), "640.000000");
    ASSERT_EQ(chdir(old), 0);
}

// ---- body drawing, software

TEST_F(drawbodytest, passtests)
{
    // The rows test two independent functions that share the pass. In software, mode 3 belongs to
    // pass 1, modes 1 and 2 to pass 2, and mode 0 to neither; on the device the flags decide.
    const struct {
        int pass, mode, sw;
        uint32_t flags;
        int hw;
    } cases[] = {{1, 3, 1, 0, 1}, {2, 3, 0, HASTRANS, 1}, {1, 1, 0, HAS4BALPHA, 0}, {2, 1, 1, HAS1BALPHA, 0},
                 {2, 2, 1, HASTRANS | HAS4BALPHA, 1}, {1, 0, 0, HASNOZBUFF, 1}, {2, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        drawpass = c.pass;
        EXPECT_EQ(swpasstest(c.mode), c.sw) << c.pass << " " << c.mode;
        EXPECT_EQ(hwpasstest(c.flags), c.hw) << c.pass << " " << std::hex << c.flags;
    }
}

TEST_F(drawbodytest, opacitypicksthesoftwaremode)
{
    // What counts is mtrans times opacity: from 192 up the mode is 1, from 64 up 2, below that 0.
    // So 255 x 0.25 = 63.75 disappears and 255 x 0.26 = 66.3 is blended. The steps apply just with
    // a system memory buffer and disabletrans off; otherwise 100 still gives mode 1. HASNOZBUFF
    // gives mode 3 even at mtrans 0.
    const struct {
        int mtrans;
        float opacity;
        int sysmem, notrans;
        uint32_t flags;
        int mode;
    } cases[] = {
        {255, 1.0f, 0, 0, 0, 1}, {192, 1.0f, 1, 0, 0, 1}, {191, 1.0f, 1, 0, 0, 2}, {100, 1.0f, 0, 0, 0, 1},
        {100, 1.0f, 1, 0, 0, 2}, {100, 1.0f, 1, 1, 0, 1}, {64, 1.0f, 1, 0, 0, 2},  {63, 1.0f, 1, 0, 0, 0},
        {255, 0.25f, 1, 0, 0, 0}, {255, 0.26f, 1, 0, 0, 2}, {0, 1.0f, 0, 0, HASNOZBUFF, 3},
        {255, 0.999f, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        testbody tb;
        tb.quad(-0.5f, -0.5f, 0.5f, 0.5f, 2);
        tb.addgroup(tb.material(solid(0x1234), 1, 1, c.flags, c.mtrans));
        testnode n;
        place(tb, n);
        n.t.opacity = c.opacity;
        usesysmembuffer = c.sysmem;
        disabletrans = c.notrans;
        frame.clear();
        drawboth(n);
        EXPECT_EQ(bodies[slot].mats[0].mflags, c.mode) << c.mtrans << " x " << c.opacity;
        EXPECT_EQ(frame.drawn() > 0, c.mode != 0) << c.mtrans << " x " << c.opacity;
    }
}

TEST_F(drawbodytest, eachpassdrawsitsownmodes)
{
    testbody tb;
    tb.quad(-0.5f, -0.5f, 0, 0.5f, 2);
    // addgroup takes the faces added since the previous group, so it has to follow its own quad
    // directly. The two quads cover columns 24 to 31 and 32 to 39, which is why columns 28 and 36
    // are probed.
    tb.addgroup(tb.material(solid(0x1111), 1, 1, HASNOZBUFF));
    tb.quad(0, -0.5f, 0.5f, 0.5f, 2);
    tb.addgroup(tb.material(solid(0x2222), 1, 1));
    testnode n;
    place(tb, n);
    drawnode = &n.t;
    drawpass = 1;
    drawbody(slot);
    EXPECT_EQ(frame.at(28, 24), 0x1111);
    EXPECT_EQ(frame.at(36, 24), 0);
    drawpass = 2;
    drawbody(slot);
    EXPECT_EQ(frame.at(36, 24), 0x2222);
}

TEST_F(drawbodytest, bothsoftwaredrawersagreeinside)
{
    testbody tb;
    tb.quad(-0.6f, -0.5f, 0.4f, 0.5f, 2);
    // The triangle runs from depth 1.5 to 3 and so passes through the quad at depth 2, which makes
    // the outcome depend on the depth test.
    tb.tri(tb.vertex(-0.3f, 0.2f, 1.5f, 0.1f, 0.9f), tb.vertex(0.5f, 0.4f, 3.0f, 0.8f, 0.2f),
           tb.vertex(0.1f, -0.6f, 2.5f, 0.3f, 0.4f));
    // An 8 x 8 texture whose colour follows the parity of column plus row. Both colours are
    // nonzero, so drawn() counts either.
    std::vector<uint16_t> checker(64);
    for (int i = 0; i < 64; i++)
        checker[i] = ((i ^ (i >> 3)) & 1) ? 0x7E0 : 0xF81F;
    tb.addgroup(tb.material(checker, 3, 3));
    testnode n;
    place(tb, n);
    drawnode = &n.t;
    // The drawers are called directly here, so the matrix that drawbody would work out is set by
    // hand. The box must be fully in view because drawbodysw does not clip.
    n.t.finalmat = flipy;
    ASSERT_EQ(boxvisible(flipy, bodies[slot].boxmin, bodies[slot].boxmax), 1);
    for (int pass : {1, 2}) {
        drawpass = pass;
        ASSERT_EQ(drawbodysw(&bodies[slot], 0, frame.frame(), frame.zbuf(), 64, 48, frame.pitch, 1), 1);
    }
    const std::vector<uint16_t> direct = frame.image(), depth = frame.z;
    // The quad alone covers about 16 x 12 = 192 pixels; the limit guards against two empty images
    // comparing equal.
    EXPECT_GT(frame.drawn(), 150);
    frame.clear();
    for (int pass : {1, 2}) {
        drawpass = pass;
        ASSERT_EQ(drawbodyswclip(&bodies[slot], 0, frame.frame(), frame.zbuf(), 64, 48, frame.pitch, 1), 1);
    }
    EXPECT_EQ(frame.image(), direct);
    EXPECT_EQ(frame.z, depth);
    EXPECT_EQ(drawbodysw(&bodies[slot], 0, nullptr, frame.zbuf(), 64, 48, 64, 1), 0);
    EXPECT_EQ(drawbodyswclip(&bodies[slot], 0, frame.frame(), nullptr, 64, 48, 64, 1), 0);
}

TEST_F(drawbodytest, partlyvisiblebodiesareclippedtothescreen)
{
    // Quads in the plane z = 2 project to x' = 16 x, y' = -12 y about (32, 24).
    const struct {
        // In the third case x from 1 to 6 gives columns 48 to 128, cut at 64, and y from 1 to 6
        // gives rows 12 up to -48, cut at 0.
        float x0, y0, x1, y1;
        int px0, px1, py0, py1;  // the pixels expected drawn
    } cases[] = {
        {0, -1, 4, 1, 32, 64, 12, 36},   // across the right edge
        {-6, -1, -1, 1, 0, 16, 12, 36},  // across the left edge
        {1, 1, 6, 6, 48, 64, 0, 12},     // across the top right corner
        {-4, -4, 4, 4, 0, 64, 0, 48},    // over the whole screen
    };
    for (const auto& c : cases) {
        testbody tb;
        tb.quad(c.x0, c.y0, c.x1, c.y1, 2);
        tb.addgroup(tb.material(solid(0x4321), 1, 1));
        testnode n;
        place(tb, n);
        frame.clear();
        drawboth(n);
        EXPECT_EQ(n.t.clipresult, 0);
        // Clipping that strays past the start or end of the pixels or the z-buffer would overwrite
        // a guard word.
        EXPECT_TRUE(frame.guardsintact());

        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++) {
                const bool in = x >= c.px0 && x < c.px1 && y >= c.py0 && y < c.py1;
                ASSERT_EQ(frame.at(x, y) != 0, in) << c.x0 << "," << c.y0 << " at " << x << "," << y;
            }
    }
}

TEST_F(drawbodytest, cullingandcornersbehindtheeye)
{
    testbody tb;
    tb.quad(5, -0.5f, 6, 0.5f, 1);  // off to the right
    tb.addgroup(tb.material(solid(0x1111), 1, 1));
    testnode n;
    place(tb, n);
    drawboth(n);
    EXPECT_EQ(n.t.clipresult, -1);
    EXPECT_EQ(frame.drawn(), 0);

    testbody behind;
    // The tip at z = -1 makes the box cross the eye plane, so the body is not culled and its face
    // reaches the clipper.
    behind.tri(behind.vertex(-0.5f, 0.5f, 2), behind.vertex(0.5f, 0.5f, 2), behind.vertex(0, -0.5f, -1));
    behind.addgroup(behind.material(solid(0x2222), 1, 1));
    testnode m;
    place(behind, m);
    drawboth(m);
    EXPECT_EQ(m.t.clipresult, 0);
    EXPECT_EQ(frame.drawn(), 0);  // the whole face goes on the software path
}

TEST_F(drawbodytest, shadowsflattenbonesandgivebackthematrix)
{
    // A camera 5 above the ground looking down: screen x is x, screen y is z.
    cammat = {{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 5}};
    // A bone's marker above the camera: only its shadow at y = 0.15 is seen.
    testbody tb;
    uint32_t a = tb.vertex(-0.5f, 10, 2.5f), b = tb.vertex(0.5f, 10, 2.5f);
    uint32_t c = tb.vertex(0.5f, 10, 1.5f), d = tb.vertex(-0.5f, 10, 1.5f);
    // With z running down the screen, this order is clockwise there, the way a face must turn to
    // be seen.
    tb.tri(a, c, b);
    tb.tri(a, d, c);
    tb.addgroup(tb.material(solid(0x5555), 1, 1));
    testnode n(TF_LWS | TF_BONE);
    place(tb, n);
    mat34 world = matidentity;
    world.m[3] = -10.0f;  // the shadow moves x by the height: back to the middle
    n.t.worldmat = world;
    mat34 normal;
    matmul(cammat, world, normal);
    // The ordinary view of the body is culled, so the pixels found below can come just from its
    // shadow.
    ASSERT_EQ(boxvisible(normal, bodies[slot].boxmin, bodies[slot].boxmax), -1);

    drawboth(n);
    EXPECT_EQ(n.t.clipresult, 1);
    EXPECT_GT(frame.drawn(), 20);
    EXPECT_EQ(frame.at(32, 34), 0x5555);  // z = 2 at depth 4.85: 24 + 24 * 2 / 4.85
    // Drawing the shadow flattens the matrix for a while; children and later passes rely on the
    // ordinary one being back.
    for (int i = 0; i < 12; i++)
        EXPECT_FLOAT_EQ(n.t.finalmat.m[i], normal.m[i]) << i;

    // Without shadows the bone is neither drawn nor tested, so clipresult keeps its 99, but its
    // matrix must still be worked out.
    doshadows = 0;
    frame.clear();
    n.t.clipresult = 99;
    n.t.finalmat = matidentity;
    drawboth(n);
    EXPECT_EQ(frame.drawn(), 0);
    EXPECT_EQ(n.t.clipresult, 99);
    for (int i = 0; i < 12; i++)
        EXPECT_FLOAT_EQ(n.t.finalmat.m[i], normal.m[i]) << i;
}

TEST_F(drawbodytest, camerasubtreesusethefixedmatrix)
{
    testbody tb;
    tb.quad(-0.5f, -0.5f, 0.5f, 0.5f, 2);
    tb.addgroup(tb.material(solid(0x1), 1, 1));
    testnode n;
    place(tb, n);
    fixedcammat = flipy;
    // A value that cammat does not have, so finalmat shows which camera was used.
    fixedcammat.m[0] = 0.5f;
    cammat.m[3] = 1000;  // the normal camera would cull it
    camspace = 1;
    drawboth(n);
    EXPECT_EQ(n.t.finalmat.m[0], 0.5f);
    EXPECT_EQ(n.t.clipresult, 1);
    EXPECT_GT(frame.drawn(), 0);
    camspace = 0;
}

TEST_F(drawbodytest, bonetransformandspheremap)
{
    testbody tb;
    tb.vertex(1, 0, 0);
    tb.vertex(0, 1, 0);
    tb.vertex(0, 0, 1);
    testnode n;
    place(tb, n);
    mat34 up = matidentity, right = matidentity;
    up.m[7] = 5;
    right.m[3] = 2;
    // One matrix pointer per vertex, and a matrix may serve several: vertex 0 goes to y = 0 + 5,
    // vertex 1 to x = 0 + 2, vertex 2 to y = 0 + 5.
    std::vector<mat34*> bones = {&up, &right, &up};
    n.t.hasbones = 2;
    n.t.bonemats = bones.data();
    drawnode = &n.t;
    vec out[3];
    bonetransformverts(tb.verts.data(), out, 3);
    EXPECT_FLOAT_EQ(out[0].y, 5);
    EXPECT_FLOAT_EQ(out[1].x, 2);
    EXPECT_FLOAT_EQ(out[2].y, 5);

    n.t.hasbones = 0;  // unbound: the final matrix
    n.t.finalmat = right;
    bonetransformverts(tb.verts.data(), out, 3);
    EXPECT_FLOAT_EQ(out[0].x, 3);
    EXPECT_FLOAT_EQ(out[1].x, 2);

    n.t.hasbones = 2;
    // Vertex 1 now has no matrix, which must end in a fatal error.
    bones[1] = nullptr;
    try {
        bonetransformverts(tb.verts.data(), out, 3);
        ADD_FAILURE() << "no fatal box";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "bad matrix");
        EXPECT_EQ(e.text, "");
    }

    // The texel is 0.5 + 0.5 times the rotated normal's x and y: x = 1 gives u = 1, and y = -1
    // gives v = 0.
    const vec normals[3] = {{1, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}};
    texel uv[3];
    spheremapuv(matidentity, normals, uv, 3);
    EXPECT_FLOAT_EQ(uv[0].u, 1.0f);
    EXPECT_FLOAT_EQ(uv[0].v, 0.5f);
    EXPECT_FLOAT_EQ(uv[1].u, 0.5f);
    EXPECT_FLOAT_EQ(uv[1].v, 0.0f);
    EXPECT_FLOAT_EQ(uv[2].u, 0.5f);
    mat34 quarter = matidentity;
    rotz(1.5707964f, quarter);  // turns x into y
    spheremapuv(quarter, normals, uv, 1);
    EXPECT_NEAR(uv[0].u, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(uv[0].v, 1.0f);
}

TEST_F(drawbodytest, envmapgroupsgettheirtexelsfromthenormals)
{
    testbody tb;
    tb.quad(-0.5f, -0.5f, 0.5f, 0.5f, 2);
    for (vec& nv : tb.norms)
        nv = {0.6f, 0, -0.8f, 1};
    tb.addgroup(tb.material(solid(0x1), 1, 1, HASENVMAP));
    testnode n;
    place(tb, n);
    drawboth(n);
    // The normal's x of 0.6 gives u = 0.5 + 0.3 = 0.8, and y = 0 gives v = 0.5. These replace the
    // 0 and 1 that quad() stored in the body.
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(bodies[slot].texels[i].u, 0.8f);
        EXPECT_FLOAT_EQ(bodies[slot].texels[i].v, 0.5f);
    }
}

// ---- the frame

TEST_F(drawbodytest, beginframeneedsthescreen)
{
    usegdi = 1;
    drawbuffer = nullptr;
    try {
        beginframe();
        ADD_FAILURE() << "no fatal box";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "where's");
        EXPECT_EQ(e.text, "the screen?");
    }
    // With the frame back, the z-buffer is the one thing missing, so the second error is due to
    // it.
    drawbuffer = frame.frame();
    swzbuffer = nullptr;
    EXPECT_THROW(beginframe(), fatal_error);
}

TEST_F(drawbodytest, beginframeclearsthezbufferanddrawslayerzero)
{
    usegdi = 1;
    use3d = 1;  // the GDI screen is always drawn in software
    // Filling stops short of the guard words, which are checked after the clear.
    std::fill(frame.z.begin() + frame.guard, frame.z.end() - frame.guard, 0x7777);
    zclear = 0;
    EXPECT_EQ(beginframe(), 1);
    EXPECT_EQ(use3d, 0);
    EXPECT_EQ(frame.zbuf()[100], 0x7777);
    zclear = 1;
    layer0pending = 1;
    beginframe();
    EXPECT_EQ(frame.zbuf()[100], 0);
    // The last word of the 64 x 48 z-buffer: the clear must cover it and stop there.
    EXPECT_EQ(frame.zbuf()[64 * 48 - 1], 0);
    EXPECT_EQ(layer0pending, 0);
    EXPECT_TRUE(frame.guardsintact());
    EXPECT_EQ(endscene(), 0);
}

// ---- body drawing through the 3D device

// Records every batch the engine sends.
struct recordingdevice final : plat::d3ddevice {
    // The vertices are copied, so they can be examined after the engine has reused its own array.
    std::vector<std::vector<plat::d3dtlvertex>> batches;
    plat::hresult enumtextureformats(const std::function<bool(const plat::ddpixelformat&)>&) override
    {
        return plat::dderr::ok;
    }
    plat::hresult getcaps() override { return plat::dderr::ok; }
    plat::hresult createviewport() override { return plat::dderr::ok; }
    plat::hresult addviewport() override { return plat::dderr::ok; }
    plat::hresult setviewport(const plat::d3dviewport&) override { return plat::dderr::ok; }
    plat::hresult setcurrentviewport() override { return plat::dderr::ok; }
    plat::hresult setrenderstate(plat::d3drs, uint32_t) override { return plat::dderr::ok; }
    plat::hresult settexturestagestate(int, plat::d3dtss, uint32_t) override { return plat::dderr::ok; }
    plat::hresult clear(int, int, int, int, uint32_t, float) override { return plat::dderr::ok; }
    plat::hresult beginscene() override { return plat::dderr::ok; }
    plat::hresult endscene() override { return plat::dderr::ok; }
    plat::hresult settexture(int, plat::ddsurface*) override { return plat::dderr::ok; }
    plat::hresult drawtriangles(const plat::d3dtlvertex* v, int count, uint32_t) override
    {
        batches.emplace_back(v, v + count);
        return plat::dderr::ok;
    }
};

// Does not own the device; the engine does, once makedevice has returned it. It is reset in
// TearDown after Close3d.
recordingdevice* recorder = nullptr;

struct drawbody3dtest : drawbodytest {
    void SetUp() override
    {
        drawbodytest::SetUp();
        drawbuffer = nullptr;
        swzbuffer = nullptr;
        plat::ddreset();
        screenreset();
        plat::dddriver d;
        d.primary = false;
        d.guid.bytes[0] = 7;
        d.description = "Recording HAL";
        d.hw3d = true;
        plat::ddconfig().drivers = {d};
        plat::ddconfig().texturememory = 16000000;
        plat::ddconfig().zformats = {{plat::ddpf_zbuffer, 16, 0, 0, 0, 0}};
        plat::ddconfig().makedevice = [](plat::ddsurface*) {
            auto dev = std::make_unique<recordingdevice>();
            recorder = dev.get();
            return std::unique_ptr<plat::d3ddevice>(std::move(dev));
        };
        // The order matters: the driver must be configured before it is listed, and the device
        // chosen and the mode set before Init3d. Listing gives two entries, and the recording
        // driver is picked as number 1.
        ASSERT_EQ(enumdevices(1), 2);
        ASSERT_EQ(initdirectdraw(1, 1), 1);
        selected = 1;
        ASSERT_EQ(setmode(fitmode(640, 480)), 1);
        ASSERT_EQ(Init3d(640, 480), 1);
        ASSERT_NE(recorder, nullptr);
        // Set after the base fixture's 64 x 48 software settings, which would otherwise spoil the
        // projected coordinates.
        use3d = 1;
        xres = 640;
        yres = 480;
    }
    void TearDown() override
    {
        Close3d();
        closescreen();
        screenreset();
        plat::ddreset();
        selected = 0;
        recorder = nullptr;
        drawbodytest::TearDown();
    }
};

TEST_F(drawbody3dtest, bigroupsgoinbatchesof3072)
{
    testbody tb;
    // 1025 triangles make 3075 vertices: a full batch of 1024 x 3 and one triangle over. The
    // 40-column grid stays within 0.9 of the axis at depth 2, so no face is clipped into a batch
    // of its own.
    for (int i = 0; i < 1025; i++) {
        const float x = -0.9f + (i % 40) * 0.045f, y = -0.9f + (i / 40) * 0.07f;
        tb.tri(tb.vertex(x, y + 0.03f, 2), tb.vertex(x + 0.03f, y + 0.03f, 2), tb.vertex(x + 0.03f, y, 2));
    }
    tb.addgroup(tb.material(solid(0x1), 1, 1));
    testnode n;
    place(tb, n);
    drawboth(n);
    ASSERT_EQ(recorder->batches.size(), 2u);
    EXPECT_EQ(recorder->batches[0].size(), 3072u);
    EXPECT_EQ(recorder->batches[1].size(), 3u);
    const plat::d3dtlvertex& v = recorder->batches[0][0];
    EXPECT_FLOAT_EQ(v.rhw, 0.5f);
    EXPECT_FLOAT_EQ(v.sz, 0.5f);
    EXPECT_FLOAT_EQ(v.sx, 320 + 320 * -0.9f / 2);
    EXPECT_FLOAT_EQ(v.sy, 240 - 240 * (-0.9f + 0.03f) / 2);
    // The material lacks USELIGHTS, so the vertices are white even though the node's colours are
    // 0.
    EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v.specular, 0u);
}

TEST_F(drawbody3dtest, opacitylightingandclippedfacesfirst)
{
    testbody tb;
    tb.tri(tb.vertex(-0.5f, 0.5f, 2), tb.vertex(0.5f, 0.5f, 2), tb.vertex(0.5f, -0.5f, 2));  // inside
    tb.tri(tb.vertex(1, 0.5f, 2), tb.vertex(4, 0.5f, 2), tb.vertex(1, -0.5f, 2));            // across the right
    tb.addgroup(tb.material(solid(0x1), 1, 1, USELIGHTS, 255));
    testnode n;
    place(tb, n);
    for (int i = 0; i < 6; i++)
        n.colours[colourspare + i] = 0x00102030u + static_cast<uint32_t>(i);

    // From 252 up a material counts as opaque and gets alpha 255; from 4 to 251 it is blended in
    // pass 2 with mtrans as its alpha; at 3 it is not drawn.
    const struct {
        int mtrans;
        int lighting;
        int pass;  // the pass that draws it; 0 none
        uint32_t alpha;
        bool trans;
    } cases[] = {{255, 1, 1, 255, false}, {252, 0, 1, 255, false}, {251, 1, 2, 251, true},
                 {100, 1, 2, 100, true},  {4, 1, 2, 4, true},      {3, 1, 0, 0, false}};
    for (const auto& c : cases) {
        bodies[slot].mats[0].mtrans = c.mtrans;
        // Drawing sets HASTRANS in these flags, so they are put back to keep one case from
        // affecting the next.
        bodies[slot].mats[0].mhflags = USELIGHTS;
        uselighting = c.lighting;
        recorder->batches.clear();
        drawnode = &n.t;
        int drawnin = 0;
        for (int pass : {1, 2}) {
            drawpass = pass;
            drawbody(slot);
            if (!recorder->batches.empty() && !drawnin)
                drawnin = pass;
        }
        EXPECT_EQ(drawnin, c.pass) << c.mtrans;
        if (c.pass == 0)
            continue;
        EXPECT_EQ((bodies[slot].mats[0].mhflags & HASTRANS) != 0, c.trans) << c.mtrans;
        // The clipped face as two triangles first, then the inside face.
        ASSERT_EQ(recorder->batches.size(), 2u) << c.mtrans;
        // One corner is cut off, leaving four corners, which go out as two triangles of three
        // vertices.
        EXPECT_EQ(recorder->batches[0].size(), 6u);
        ASSERT_EQ(recorder->batches[1].size(), 3u);
        for (const auto& v : recorder->batches[0])
            EXPECT_LE(v.sx, 640.0f);
        const plat::d3dtlvertex& v = recorder->batches[1][1];
        EXPECT_EQ(v.diffuse >> 24, c.alpha);
        // The second vertex of the inside face is vertex 1, whose colour was set to 0x102030 + 1.
        // It lies at 320 + 320 * 0.5 / 2 = 400.
        EXPECT_EQ(v.diffuse & 0xFFFFFF, c.lighting ? 0x102031u : 0xFFFFFFu);
        EXPECT_FLOAT_EQ(v.sx, 400.0f);
    }
}

TEST_F(drawbody3dtest, nodewithoutcoloursisfatal)
{
    testbody tb;
    tb.quad(-0.5f, -0.5f, 0.5f, 0.5f, 2);
    tb.addgroup(tb.material(solid(0x1), 1, 1));
    testnode n;
    place(tb, n);
    // Cleared after place(), which would set it again. The colours are required even though this
    // material does not use lights.
    n.t.colours = nullptr;
    drawnode = &n.t;
    try {
        drawbody(slot);
        ADD_FAILURE() << "no fatal box";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "err");
        EXPECT_EQ(e.text, "no colorverts");
    }
}

}  // namespace
