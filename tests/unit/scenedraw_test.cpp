/*
 * Runs the scene code on small hand-built trees and checks light directions, vertex colours,
 * matrices, cameras, draw passes and the hash of a rendered picture. The scene code takes its
 * inputs from globals, so the fixture sets them before each test and resets many of them
 * afterwards. Tests link stack nodes under a root and call setworld before drawscene, because
 * drawing multiplies the world matrices by the camera's; in the same way updatelights comes before
 * prelight. Results are read back from the nodes, the global matrices or a frame buffer the test
 * owns.
 */
#include "scene/scenedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/draw2d.h"
#include "engine/drawbody.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/states.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "tests/support/testsupport.h"
#include "tests/unit/drawtestscene.h"

using drawtest::testbody;
using drawtest::testframe;
using drawtest::testnode;

namespace {

// Test bodies sit at the top end of the body table. drawrink counts down from here and takes four
// entries, slot to slot - 3.
constexpr int slot = maxbodies - 1;

// A matrix is three rows of four, with the translation in elements 3, 7 and 11. A tolerance of 0
// asks for exact equality.
void expectmat(const mat34& a, const mat34& b, float tol = 1e-5f)
{
    for (int i = 0; i < 12; i++)
        EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// The root node is a member, so it outlives the test's own nodes. Tests that need another root
// point sceneroot at one on their stack.
struct scenetest : ::testing::Test {
    plat::transcript_msgbox boxes;
    testnode root{TF_LWS | TF_LWSROOT};

    void SetUp() override
    {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
        sceneroot = &root.t;
        // The state picks the entry of zbscale, so the two lines belong together: state 1 reads
        // zbscale[1], and a scale of 0 there would stop all 3D drawing.
        curstate = 1;
        zbscale[1] = 0.01f;
        camzoom = 3.0f;
        camaspect = 1.0f;
        fixedcamzoom = 3.2f;
        camtx = camty = camtz = cmangp = cmangy = cmangr = 0;
        // Starts with the free camera at the origin, looking along +z, with no scene camera to
        // follow.
        camdetached = 1;
        camnode = nullptr;
        ndirlights = 0;
        ambr = ambg = ambb = ambi = 0;
        use3d = 0;
        uselighting = 1;
        showobjs = showbones = 1;
        showcam = showlights = shownull = 0;
        showdrawpass1 = showdrawpass2 = 1;
        doshadows = 0;
        usegdi = 0;
        usesysmembuffer = 0;
        disabletrans = 0;
        nlwscams = 0;
    }
    void TearDown() override
    {
        // The test's local nodes are already destroyed here, so these globals may point at dead
        // stack objects. They are cleared before anything can follow them.
        sceneroot = nullptr;
        drawnode = nullptr;
        camnode = nullptr;
        bodies[slot] = {};
        drawbuffer = nullptr;
        swzbuffer = nullptr;
        ndirlights = 0;
        nlwscams = 0;
        curstate = -1000000;
        xres = 640;
        yres = 480;
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
};

// ---- lights

TEST_F(scenetest, freelightsarenormalised)
{
    // The last three arguments are the direction. (0, 0, 0.005) is too short to normalise and
    // becomes +x, while (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    EXPECT_EQ(adddirlight(200, 100, 50, 1, 0, 0, 0.005f), 0);
    EXPECT_EQ(adddirlight(1, 1, 1, 1, 0, 3, 4), 1);
    EXPECT_EQ(ndirlights, 2);
    updatelights();
    EXPECT_FLOAT_EQ(dirlights[0].x, 1);
    EXPECT_FLOAT_EQ(dirlights[0].y, 0);
    EXPECT_FLOAT_EQ(dirlights[0].z, 0);
    EXPECT_FLOAT_EQ(dirlights[1].y, 0.6f);
    EXPECT_FLOAT_EQ(dirlights[1].z, 0.8f);
    EXPECT_EQ(dirlights[1].owner, nullptr);
}

TEST_F(scenetest, lightnodesturntheirrecords)
{
    testnode turn, lamp(TF_LWS | TF_LIGHT);
    turn.t.ang = {0, 90, 0, 0};  // heading 90: +z becomes +x
    lamp.t.ang = {-90, 0, 0, 0};  // pitch up: +z becomes +y, before the parent's turn
    root.add(turn);
    turn.add(lamp);
    const int k = adddirlight(1, 1, 1, 1, 0, 0, 1);
    // Light and node refer to each other: the record names its owner, and the node holds the
    // record's index. With an owner set, updatelights replaces the direction given above by the
    // node's own.
    dirlights[k].owner = &lamp.t;
    lamp.t.litidx = k;
    // The pitch turns the lamp's +z to +y, and the parent's heading turns about y and so leaves it
    // there: the result is (0, 1, 0).
    updatelights();
    EXPECT_NEAR(dirlights[k].x, 0, 1e-6f);
    EXPECT_NEAR(dirlights[k].y, 1, 1e-6f);
    EXPECT_NEAR(dirlights[k].z, 0, 1e-6f);
    // The light matrix takes world directions into the node: +x is the turned node's +z.
    vec d;
    xformpoint(turn.t.lightmat, vec{1, 0, 0, 0}, d);
    EXPECT_NEAR(d.z, 1, 1e-6f);
    EXPECT_NEAR(d.x, 0, 1e-6f);
    expectmat(root.t.lightmat, matidentity);
}

TEST_F(scenetest, prelightingcoloursthevertices)
{
    testbody tb;
    tb.vertex(0, 0, 0, 0, 0, {0, 0, 1, 1});   // faces the way the light travels
    tb.vertex(0, 0, 0, 0, 0, {0, 0, -1, 1});  // faces the light
    tb.vertex(0, 0, 0, 0, 0, {0.6f, 0, -0.8f, 1});
    bodies[slot] = *tb.make();
    testnode n;
    n.fit(slot, bodies[slot]);
    // No draw has run to set this. prelight passes over a node whose result is negative, so the
    // node must look visible.
    n.t.clipresult = 1;
    root.add(n);
    adddirlight(200, 100, 50, 1, 0, 0, 1);
    use3d = 1;
    updatelights();
    prelight();
    EXPECT_EQ(n.t.colours[0], 0u);
    // The normal points straight against the light, so the colour arrives whole: 200, 100, 50 is
    // C8, 64, 32 in hex.
    EXPECT_EQ(n.t.colours[1], 0x00C86432u);
    // This normal meets the light at a cosine of 0.8, which gives 160, 80 and 40.
    EXPECT_EQ(n.t.colours[2], static_cast<uint32_t>(int(200 * 0.8f) << 16 | int(100 * 0.8f) << 8 | int(50 * 0.8f)));

    // Ambient over 255 is held at 255; a second light adds up.
    setamblight(100, 2, 0, 3);
    // This light is black and adds nothing. The ambient is 100 * 3 = 300, held at 255, and 2 * 3 =
    // 6. The vertex facing the first light gets 255, 100 + 6 = 106 (6A) and 50 (32).
    adddirlight(0, 0, 0, 1, 1, 0, 0);
    prelight();
    EXPECT_EQ(n.t.colours[0], 0x00FF0600u);
    EXPECT_EQ(n.t.colours[1], 0x00FF6A32u);

    // Nothing is lit that was culled, in software, or with lighting off.
    for (int c = 0; c < 3; c++) {
        // 7 is a marker. Lighting this vertex would give 0x00FF0600, so a 7 that survives proves
        // that the node was skipped.
        n.t.colours[0] = 7;
        n.t.clipresult = c == 0 ? -1 : 1;
        use3d = c == 1 ? 0 : 1;
        uselighting = c == 2 ? 0 : 1;
        prelight();
        EXPECT_EQ(n.t.colours[0], 7u) << c;
    }
}

// ---- world and camera

TEST_F(scenetest, worldmatricesfollowthetree)
{
    testnode a, b, fixed(TF_LWS | TF_CAMMAT), inside;
    a.t.pos = {1, 2, 3, 0};
    a.t.ang = {0, 90, 0, 0};
    a.t.scale = {2, 1, 1, 0};
    b.t.pos = {0, 0, 1, 0};
    fixed.t.pos = {50, 50, 50, 0};
    inside.t.pos = {0, 1, 0, 0};
    root.t.pos = {100, 100, 100, 0};  // never applied
    root.add(a);
    a.add(b);
    root.add(fixed);
    fixed.add(inside);
    setworld();
    expectmat(root.t.worldmat, matidentity);
    vec p;
    // Heading 90 takes b's offset (0, 0, 1) to (1, 0, 0), and a's position (1, 2, 3) makes it (2,
    // 2, 3). The root's 100s do not appear.
    xformpoint(b.t.worldmat, vec{0, 0, 0, 1}, p);
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.y, 2, 1e-5f);
    EXPECT_NEAR(p.z, 3, 1e-5f);
    xformpoint(a.t.worldmat, vec{0, 0, 1, 1}, p);  // the scale stretches the node's own x
    EXPECT_NEAR(p.x, 2, 1e-5f);
    // The scale is applied before the turn: (1, 0, 0) becomes (2, 0, 0), heading 90 takes that to
    // (0, 0, -2), and a's z of 3 leaves 1.
    xformpoint(a.t.worldmat, vec{1, 0, 0, 1}, p);
    EXPECT_NEAR(p.z, 1, 1e-5f);
    // A TF_CAMMAT node drops its own position of 50s and gets the identity, so its child's offset
    // counts from the origin.
    expectmat(fixed.t.worldmat, matidentity);
    xformpoint(inside.t.worldmat, vec{0, 0, 0, 1}, p);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    EXPECT_NEAR(p.x, 0, 1e-6f);
}

TEST_F(scenetest, thecameramatrices)
{
    setcamera();
    mat34 want = matidentity;
    // The depth scale 0.01 multiplies all three axes, and the zoom only x and y: 0.0225, -0.03 and
    // 0.01. The fixed matrix differs only in its zoom of 3.2.
    want.m[0] = 0.75f * 0.01f * 3.0f;
    want.m[5] = -0.01f * 3.0f;
    want.m[10] = 0.01f;
    expectmat(cammat, want, 1e-7f);
    want.m[0] = 0.75f * 0.01f * 3.2f;
    want.m[5] = -0.01f * 3.2f;
    expectmat(fixedcammat, want, 1e-7f);

    // The free camera moved and turned: the view is its inverse.
    camtz = -500;
    cmangy = 30;
    setcamera();
    mat34 inv;
    // Camera angles are in degrees while the matrix builders take radians, hence the factor of pi
    // / 180.
    buildinvmatrix(vec{0, 30 * 0.017453292f, 0, 0}, vec{0, 0, -500, 0}, inv);
    expectmat(viewmat, inv);
    expectmat(freecaminv, inv);
    mat34 half;
    // Half of the heading of 30 is 15. This matrix is a rotation only, so the camera's position
    // plays no part.
    buildinvrotation(vec{0, 15 * 0.017453292f, 0, 0}, half);
    expectmat(halfanglemat, half);

    // Attached: the camera node's zoom, and the view through its world matrix.
    testnode cam(TF_LWS | TF_CAMERA);
    cam.t.zoom = 5;
    // Puts the camera at z = -100. The world origin is then 100 in front of it, and the depth
    // scale of 0.01 turns that into the 1.0 expected below.
    cam.t.worldmat.m[11] = -100;
    camtz = 0;
    cmangy = 0;
    camnode = &cam.t;
    camdetached = 0;
    setcamera();
    EXPECT_EQ(camzoom, 5.0f);
    vec p;
    xformpoint(cammat, vec{0, 0, 0, 1}, p);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);

    // Attached to a camera that is gone: the free camera alone.
    camnode = nullptr;
    setcamera();
    expectmat(viewmat, matidentity);
}

TEST_F(scenetest, scenecamerasandthefreecamera)
{
    testnode cams[3];
    for (int i = 0; i < 3; i++) {
        cams[i].t.zoom = 1.0f + i;
        addlwscam(&cams[i].t);
    }
    camattach = 0;
    prevcamattach = 1;
    // No camera was current before, so the first update counts as a change and copies the zoom.
    prevlwscam = -1;
    cammode = 2;
    // An index past the end is brought back to the last camera: with three cameras 7 becomes 2,
    // whose zoom is 3.
    curlwscam = 7;
    camtx = 9;
    updatecamera();
    EXPECT_EQ(curlwscam, 2);
    EXPECT_EQ(camnode, &cams[2].t);
    EXPECT_EQ(camdetached, 0);
    EXPECT_EQ(camzoom, 3.0f);
    EXPECT_EQ(camtx, 0.0f);
    camzoom = 1.5f;  // copied only when the camera changes
    updatecamera();
    EXPECT_EQ(camzoom, 1.5f);

    // Orbit: the mouse at the centre looks straight ahead from -z.
    cammode = 0;
    // The camera starts 100 from the point it looks at. One update with the button held adds
    // camspeed, 2, so both the distance and -z become 102.
    camtx = 0;
    camty = 40;
    camtz = -100;
    lookaty = 40;
    camspeed = 2;
    xres = 640;
    yres = 480;
    globalmx = 320;
    globalmy = 240;
    inputheld[code_mouse1] = 1;  // the right button moves away
    updatecamera();
    inputheld[code_mouse1] = 0;
    EXPECT_EQ(cmangp, 0.0f);
    EXPECT_EQ(cmangy, 0.0f);
    EXPECT_FLOAT_EQ(orbitdist, 102);
    EXPECT_NEAR(camtx, 0, 1e-4f);
    EXPECT_FLOAT_EQ(camty, 40);
    EXPECT_FLOAT_EQ(camtz, -102);
    globalmx = 0;  // the left edge: heading 360
    updatecamera();
    EXPECT_FLOAT_EQ(cmangy, 360);

    // The root: detached, flying.
    camattach = 1;
    // With camattach at 1 the update leaves the scene camera and also changes cammode from 0 to 1.
    updatecamera();
    EXPECT_EQ(camdetached, 1);
    EXPECT_EQ(cammode, 1);
    EXPECT_EQ(globalmx, 320);  // the first fly frame centres the mouse
    cammode = 2;
    updatecamera();
    EXPECT_EQ(camtz, 0.0f);
    // Asking for a scene camera when the list is empty must not attach, or the view would follow a
    // camera that is gone.
    camattach = 0;
    nlwscams = 0;
    updatecamera();
    EXPECT_EQ(camdetached, 1);  // no scene camera
}

TEST_F(scenetest, lookatanglesandscalematrix)
{
    // The 7s show what the call writes: z keeps its value, so only pitch and heading are set.
    vec out{7, 7, 7, 7};
    lookatangles(vec{0, 0, 0, 0}, vec{0, 10, 10, 0}, out);
    EXPECT_NEAR(out.y, 0, 1e-5f);
    // The target is as far up as it is ahead, which is 45 degrees, and looking up is negative
    // pitch.
    EXPECT_NEAR(out.x, -45, 1e-4f);
    EXPECT_EQ(out.z, 7);
    lookatangles(vec{1, 0, 0, 0}, vec{11, 0, 0, 0}, out);
    EXPECT_NEAR(out.y, 90, 1e-4f);
    EXPECT_NEAR(out.x, 0, 1e-5f);

    mat34 m = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    // Each column takes one factor, x, y or z, and the translation column stays: the first row 1,
    // 2, 3, 4 becomes 2, 6, 12, 4. Small whole numbers are exact in floats, so the tolerance is 0.
    scalematrix(m, vec{2, 3, 4, 0});
    const mat34 want = {{2, 6, 12, 4, 10, 18, 28, 8, 18, 30, 44, 12}};
    expectmat(m, want, 0);
}

// ---- the draw passes

struct drawscenetest : scenetest {
    // Drawing goes into this frame instead of the screen, so the size, buffer and pitch globals
    // must all describe it. The pitch counts pixels, not bytes.
    testframe frame{64, 48};
    testbody tb;

    void SetUp() override
    {
        scenetest::SetUp();
        xres = 64;
        yres = 48;
        bitmode = 1;
        drawbuffer = frame.frame();
        swzbuffer = frame.zbuf();
        src16pitch = 64;
        // A square in front of the camera.
        tb.quad(-50, -50, 50, 50, 400);
        // A material takes the sides of its texture as powers of two: 1, 1 is a 2 by 2 texture,
        // which needs the four texels given.
        tb.addgroup(tb.material(std::vector<uint16_t>(4, 0x1234), 1, 1));
        bodies[slot] = *tb.make();
    }
};

TEST_F(drawscenetest, classfiltersandinvisiblenodes)
{
    // The order of the kinds matches the columns of `drawn` in the cases below: object, bone,
    // camera, light, null object.
    const uint32_t kinds[] = {TF_LWS, TF_LWS | TF_BONE, TF_LWS | TF_CAMERA, TF_LWS | TF_LIGHT, TF_LWS | TF_NULLOBJ};
    const struct {
        int objs, bones, cams, lights, nulls;
        bool drawn[5];
    } cases[] = {
        {1, 1, 0, 0, 0, {true, true, false, false, false}},
        {0, 1, 0, 0, 0, {false, true, false, false, false}},
        {0, 0, 1, 1, 1, {false, false, true, true, true}},
        {1, 0, 0, 0, 0, {true, false, false, false, false}},
    };
    doshadows = 1;  // bones are drawn as shadows only
    for (const auto& c : cases) {
        showobjs = c.objs;
        showbones = c.bones;
        showcam = c.cams;
        showlights = c.lights;
        shownull = c.nulls;
        testnode r(TF_LWS | TF_LWSROOT);
        testnode nodes[5];
        for (int i = 0; i < 5; i++) {
            nodes[i].t.treeflags = kinds[i];
            nodes[i].fit(slot, bodies[slot]);
            r.add(nodes[i]);
        }
        sceneroot = &r.t;
        setworld();
        EXPECT_EQ(drawscene(), 0);
        // A node holds 99 until body drawing overwrites its clipresult, so any other value means
        // that the filter let the node through.
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(nodes[i].t.clipresult != 99, c.drawn[i]) << "case " << c.objs << c.bones << " node " << i;
    }
    // An invisible node still has its children drawn.
    showobjs = 1;
    testnode r(TF_LWS | TF_LWSROOT), hidden, child;
    hidden.fit(slot, bodies[slot]);
    child.fit(slot, bodies[slot]);
    hidden.t.visible = 0;
    r.add(hidden);
    hidden.add(child);
    sceneroot = &r.t;
    setworld();
    drawscene();
    EXPECT_EQ(hidden.t.clipresult, 99);
    EXPECT_EQ(child.t.clipresult, 1);
}

// A state whose depth scale is 0 draws no 3D (the frame's 2D still draws)
// and says so once in log.txt each time the scale becomes 0; no box.
TEST_F(drawscenetest, azerodepthscaledrawsnothreedandsaysitonce)
{
    testsupport::tempdir dir;
    std::string home = plat::currentdir();
    // The log is written to the working directory, so the test moves into a temporary one to find
    // a log.txt of its own.
    ASSERT_TRUE(plat::changedir(dir.str().c_str()));
    auto closelog = [&] {
        swzbuffer = nullptr;  // the frame's own, not the screen's
        // The size and buffer globals are set again after the reset, so the next frame goes to the
        // test's own buffers.
        screenreset();
        xres = 64;
        yres = 48;
        drawbuffer = frame.frame();
        swzbuffer = frame.zbuf();
        src16pitch = 64;
    };
    // Called before the first frame so that the message starts a log in the temporary directory,
    // and once more before the file is read back.
    closelog();
    testnode n;
    n.fit(slot, bodies[slot]);
    root.add(n);
    auto drawframe = [&] {
        frame.clear();
        setworld();
        drawscene();
        return frame.drawn();
    };
    // The first two frames share one message. The good frame after them arms it again, so the next
    // frame at scale 0 writes the second line: three frames without depth, two lines.
    zbscale[1] = 0;
    EXPECT_EQ(drawframe(), 0);
    EXPECT_EQ(drawframe(), 0);
    EXPECT_EQ(n.t.clipresult, 99);  // never handed to body drawing
    zbscale[1] = 0.01f;
    EXPECT_GT(drawframe(), 100);
    zbscale[1] = 0;
    EXPECT_EQ(drawframe(), 0);
    EXPECT_TRUE(boxes.shown.empty());
    closelog();
    const std::string line = "zbscale[1] is 0: the screen has no depth scale, no 3D is drawn\n";
    EXPECT_EQ(testsupport::readfile(dir.path / "log.txt"), line + line);
    // The working directory belongs to the whole process, so later tests need the old one back.
    plat::changedir(home.c_str());
}

TEST_F(drawscenetest, passesandcameraspace)
{
    testnode n;
    n.fit(slot, bodies[slot]);
    root.add(n);
    setworld();
    showdrawpass2 = 0;  // the opaque material is drawn in pass 2
    drawscene();
    EXPECT_EQ(frame.drawn(), 0);
    // Pass 1 still handled the node and found it visible, although it drew no pixel of it.
    EXPECT_EQ(n.t.clipresult, 1);
    showdrawpass1 = 0;  // pass 2 alone still transforms the vertices
    showdrawpass2 = 1;
    // Wipes the vertices left by the draw before, so pass 2 cannot succeed by reusing them.
    n.w0.assign(n.w0.size(), vec{});
    drawscene();
    EXPECT_GT(frame.drawn(), 100);

    // A Cammat subtree is drawn with the fixed matrix; its sibling is not.
    testnode r(TF_LWS | TF_LWSROOT), fixed(TF_LWS | TF_CAMMAT), inside, after;
    fixed.fit(slot, bodies[slot]);
    inside.fit(slot, bodies[slot]);
    after.fit(slot, bodies[slot]);
    r.add(fixed);
    fixed.add(inside);
    r.add(after);
    sceneroot = &r.t;
    // Moving the free camera makes cammat differ from fixedcammat. With the camera at the origin,
    // a node drawn with the wrong matrix would be harder to tell apart.
    camtz = -1000;
    setworld();
    drawscene();
    expectmat(inside.t.finalmat, fixedcammat);
    expectmat(fixed.t.finalmat, fixedcammat);
    mat34 normal;
    matmul(cammat, after.t.worldmat, normal);
    expectmat(after.t.finalmat, normal);
    // The flag must drop once the subtree is done, since the sibling drawn after it needs the
    // normal matrix.
    EXPECT_EQ(camspace, 0);
}

// ---- a whole scene, in both screen formats

uint64_t fnv(const std::vector<uint16_t>& px)
{
    // A 64-bit FNV-1a hash. Each pixel goes in low byte first, so the value does not depend on the
    // byte order of the machine.
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : px) {
        h = (h ^ (p & 0xFF)) * 1099511628211ull;
        h = (h ^ (p >> 8)) * 1099511628211ull;
    }
    return h;
}

// A rink floor with a checker, a box with stripes standing on it, a
// translucent pane, a keyed sign drawn without the z-buffer in camera space,
// seen from a free camera above and behind.
std::vector<uint16_t> drawrink(int is565, int w, int h)
{
    // Packs a colour for the screen format under test, so both runs draw the same scene and differ
    // only in how pixels are stored.
    auto px = [is565](int r, int g, int b) { return is565 ? rgbto565(r, g, b) : rgbto555(r, g, b); };
    std::vector<uint16_t> checker(32 * 32), stripes(16 * 16), pane(4, px(250, 250, 250)), sign(8 * 8);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            checker[y * 32 + x] = ((x >> 3) ^ (y >> 3)) & 1 ? px(200, 230, 255) : px(90, 140, 220);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            stripes[y * 16 + x] = (x >> 2) & 1 ? px(240, 60, 80) : px(255, 220, 40);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            sign[y * 8 + x] = (x + y) % 3 == 0 ? 0 : px(40, 200, 60);

    testbody floor, box, glass, label;
    const float s = 600;
    // Texture coordinates up to 4 lay the checker four times across the floor's 1200 units: 300
    // for each repeat, 75 for each square.
    uint32_t a = floor.vertex(-s, 0, -s, 0, 0), b = floor.vertex(s, 0, -s, 4, 0);
    uint32_t c = floor.vertex(s, 0, s, 4, 4), d = floor.vertex(-s, 0, s, 0, 4);
    floor.tri(d, c, b);
    floor.tri(d, b, a);
    floor.addgroup(floor.material(checker, 5, 5));
    // Box faces: front, left, top (the ones the camera sees), each clockwise from outside.
    const float bx = 120, by = 160;
    // Takes the corners clockwise from the texture's top left and splits the face along p0 to p2.
    // Both triangles keep that winding.
    auto face4 = [&](testbody& t, vec p0, vec p1, vec p2, vec p3) {
        uint32_t i0 = t.vertex(p0.x, p0.y, p0.z, 0, 0), i1 = t.vertex(p1.x, p1.y, p1.z, 1, 0);
        uint32_t i2 = t.vertex(p2.x, p2.y, p2.z, 1, 1), i3 = t.vertex(p3.x, p3.y, p3.z, 0, 1);
        t.tri(i0, i1, i2);
        t.tri(i0, i2, i3);
    };
    face4(box, {-bx, by, -bx, 1}, {bx, by, -bx, 1}, {bx, 0, -bx, 1}, {-bx, 0, -bx, 1});
    face4(box, {-bx, by, bx, 1}, {-bx, by, -bx, 1}, {-bx, 0, -bx, 1}, {-bx, 0, bx, 1});
    face4(box, {-bx, by, bx, 1}, {bx, by, bx, 1}, {bx, by, -bx, 1}, {-bx, by, -bx, 1});
    face4(box, {bx, by, -bx, 1}, {bx, by, bx, 1}, {bx, 0, bx, 1}, {bx, 0, -bx, 1});
    box.addgroup(box.material(stripes, 4, 4));
    face4(glass, {-300, 250, -250, 1}, {0, 250, -250, 1}, {0, 20, -250, 1}, {-300, 20, -250, 1});
    glass.addgroup(glass.material(pane, 1, 1, 0, 128));
    // These small numbers are camera-space units, 4 in front of the eye. The sign hangs on the
    // TF_CAMMAT node, so moving the free camera does not move it.
    face4(label, {-1, 0.8f, 4, 1}, {-0.3f, 0.8f, 4, 1}, {-0.3f, 0.3f, 4, 1}, {-1, 0.3f, 4, 1});
    label.addgroup(label.material(sign, 3, 3, HASNOZBUFF));

    std::vector<testbody*> all = {&floor, &box, &glass, &label};
    testnode r(TF_LWS | TF_LWSROOT), floornode, boxnode, glassnode, labelnode(TF_LWS | TF_CAMMAT);
    testnode* nodes[] = {&floornode, &boxnode, &glassnode, &labelnode};
    for (int i = 0; i < 4; i++) {
        // The body is copied into its slot before fit, which takes that slot's body to prepare the
        // node.
        bodies[slot - i] = *all[i]->make();
        nodes[i]->fit(slot - i, bodies[slot - i]);
        r.add(*nodes[i]);
    }
    boxnode.t.pos = {150, 0, 80, 0};
    boxnode.t.ang = {0, 25, 0, 0};
    labelnode.t.pos = {0, 0, 0, 0};
    sceneroot = &r.t;

    camtx = 0;
    camty = 380;
    camtz = -900;
    cmangp = 20;
    cmangy = 8;
    camzoom = 2.2f;
    zbscale[1] = 0.01f;
    usesysmembuffer = 1;  // translucency needs the system-memory screen
    bitmode = is565;
    xres = w;
    yres = h;
    testframe frame(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            frame.frame()[y * w + x] = px(30, 30, 70);
    usegdi = 1;  // the frame is ours: beginframe keeps it and clears its z-buffer
    drawbuffer = frame.frame();
    src16pitch = w;
    swzbuffer = frame.zbuf();
    layer0pending = 1;  // no clear of the colour: the backdrop stays

    // The world matrices must be ready before drawscene. use3d is still 0 from the fixture, so
    // prelight leaves the vertex colours alone.
    setworld();
    updatelights();
    prelight();
    beginframe();
    drawscene();
    // TearDown empties only the first slot, and the test bodies end with this function, so all
    // four entries are cleared here.
    for (int i = 0; i < 4; i++)
        bodies[slot - i] = {};
    EXPECT_TRUE(frame.guardsintact());
    return frame.image();
}

TEST_F(scenetest, goldenrinkinbothformats)
{
    const int w = 160, h = 120;
    // Indexed by is565: the 555 hash first, then the 565 one. A single changed pixel gives another
    // hash, so any change to the drawing or to the scene above needs new values.
    const uint64_t expected[2] = {0xfe6dd7bfe11c8681ull, 0x02c204587db4cf59ull};
    const char* names[2] = {"scene_rink555.png", "scene_rink565.png"};
    for (int is565 = 0; is565 < 2; is565++) {
        std::vector<uint16_t> frame = drawrink(is565, w, h);
        // With this variable set nothing is compared. Both pictures are written as PNG files to
        // look at, and their hashes are printed for the table above.
        if (std::getenv("DORN_WRITE_GOLDEN")) {
            plat::writepng((testsupport::fixtures() / "golden" / names[is565]).string(), frame.data(), w, h, w,
                           is565 ? plat::pixelformat::rgb565 : plat::pixelformat::rgb555);
            std::printf("%s %016llx\n", names[is565], static_cast<unsigned long long>(fnv(frame)));
            continue;
        }
        EXPECT_EQ(fnv(frame), expected[is565]) << names[is565];
    }
}

}  // namespace
