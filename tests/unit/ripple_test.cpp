// The ripple test screen: its grid, drops and wave step, the E and W keys,
// and a golden frame of the water, run through the game's frame loop on a
// 320 x 240 window. A picture of the water goes to <build>/e2e-shots/.
#include "game/ripple.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/input.h"
#include "engine/mathlib.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "game/configvars.h"
#include "game/states.h"
#include "game/testnull.h"
#include "scene/body.h"
#include "scene/lights.h"
#include "scene/lwobody.h"
#include "scene/scenedraw.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"

namespace {

e2e::game* g = nullptr;
constexpr int ripplestate = 14;
constexpr int key_lshiftcode = 0x2A, key_4code = 0x05;

void nothing() {}

struct rippleenv : testing::Environment {
    void SetUp() override {
        g = new e2e::game;
        g->copydata({"config", "routine", "helperobj", "sound"});
        g->write("data/config/config3.txt", "xres 320\r\nyres 240\r\n");
        statetable[0] = statedef{nothing, nothing, nothing};
        g->start();
    }
    void TearDown() override {
        delete g;
        g = nullptr;
    }
};
const auto* env = testing::AddGlobalTestEnvironment(new rippleenv);

int at(int r, int c) { return (ripple.nx + 2) * r + c; }
vec& vertex(int r, int c) { return bodies[ripple.bodyid].verts[0][at(r, c)]; }
float height(int r, int c) { return vertex(r, c).y; }
float velocity(int r, int c) { return ripple.velocity[size_t(at(r, c))]; }

void flatten() {
    for (int i = 0; i < bodies[ripple.bodyid].nvert; i++) bodies[ripple.bodyid].verts[0][i].y = 0;
    std::fill(ripple.velocity.begin(), ripple.velocity.end(), 0.0f);
}

int raisedcount() {
    int n = 0;
    for (int i = 0; i < bodies[ripple.bodyid].nvert; i++) n += bodies[ripple.bodyid].verts[0][i].y != 0;
    return n;
}

bool planetexels() {
    const body& b = bodies[ripple.bodyid];
    for (int r = 0; r < ripple.nz + 2; r++)
        for (int c = 0; c < ripple.nx + 2; c++) {
            const texel& t = b.texels[at(r, c)];
            if (t.u != float(c) || t.v != float(r)) return false;
        }
    return true;
}

struct ripplescreen : testing::Test {
    void SetUp() override {
        ASSERT_NE(g, nullptr);
        leave();
    }
    void TearDown() override { leave(); }
    void leave() {
        if (curstate == 0) return;
        setstate(0);
        g->run(2);
        ASSERT_EQ(curstate, 0);
    }
    void enter() {
        setstate(ripplestate);
        ASSERT_TRUE(g->rununtil(ripplestate, 3));
    }
    void key(int scancode) {
        g->key(g->frame(), scancode);
        g->run(2);
    }
};

TEST_F(ripplescreen, shiftfourentersthescreenwithitslightsandcamera) {
    g->input.events.insert({g->frame(), {e2e::script::key, key_lshiftcode, 1}});
    g->key(g->frame() + 1, key_4code);
    g->input.events.insert({g->frame() + 3, {e2e::script::key, key_lshiftcode, 0}});
    ASSERT_TRUE(g->rununtil(ripplestate, 5));
    g->run(2);

    ASSERT_NE(sceneroot, nullptr);
    EXPECT_EQ(sceneroot->capacity, 3);
    ASSERT_EQ(sceneroot->nchildren, 1);
    EXPECT_EQ(sceneroot->children[0], ripple.node);
    EXPECT_EQ(ripple.node->bodyid, ripple.bodyid);
    EXPECT_EQ(cammode, 0);

    EXPECT_FLOAT_EQ(ambr, 256);
    EXPECT_FLOAT_EQ(ambi, 0.3f);
    ASSERT_EQ(ndirlights, 3);
    const float lights[3][7] = {
        {256, 256, 0, 1, 1, -0.2f, 0}, {256, 0, 256, 1, -1, -0.2f, 0}, {0, 256, 256, 1, 0, -0.2f, 1}};
    for (int i = 0; i < 3; i++) {
        const dirlight& l = dirlights[i];
        EXPECT_FLOAT_EQ(l.r, lights[i][0]) << i;
        EXPECT_FLOAT_EQ(l.g, lights[i][1]) << i;
        EXPECT_FLOAT_EQ(l.b, lights[i][2]) << i;
        EXPECT_FLOAT_EQ(l.i, lights[i][3]) << i;
        // The light pass normalises the direction each frame.
        float len = std::sqrt(lights[i][4] * lights[i][4] + 0.04f + lights[i][6] * lights[i][6]);
        EXPECT_NEAR(l.x, lights[i][4] / len, 1e-5f) << i;
        EXPECT_NEAR(l.y, -0.2f / len, 1e-5f) << i;
        EXPECT_NEAR(l.z, lights[i][6] / len, 1e-5f) << i;
    }

    // Leaving frees the scene, the grid and its texture.
    int slot = bodies[ripple.bodyid].mats[0].mid;
    leave();
    EXPECT_EQ(sceneroot, nullptr);
    EXPECT_EQ(ndirlights, 0);
    EXPECT_EQ(texrefs(slot), 0);
    EXPECT_TRUE(ripple.velocity.empty());
}

TEST_F(ripplescreen, gridcountscornersfacesandtexture) {
    struct gridcase {
        int columns, rows;
        float x0, z0, x1, z1;
    };
    const gridcase cases[] = {{75, 75, -100, -100, 100, 100}, {2, 3, -10, -30, 10, 30}};
    for (const gridcase& k : cases) {
        SCOPED_TRACE(k.columns);
        tree* t = ripple_buildgrid(k.columns, k.rows, k.x0, k.z0, k.x1, k.z1);
        const body& b = bodies[ripple.bodyid];
        const int nx = k.columns + 1, nz = k.rows + 1, w = nx + 2;
        EXPECT_EQ(ripple.nx, nx);
        EXPECT_EQ(ripple.nz, nz);
        EXPECT_EQ(b.nvert, w * (nz + 2));
        EXPECT_EQ(b.nface, 2 * k.columns * k.rows);
        EXPECT_EQ(ripple.velocity.size(), size_t(b.nvert));
        EXPECT_STREQ(b.name, "testbuildbody");

        // Column index columns lies at x1, row index rows at z1; the border
        // vertices beyond them one cell further out.
        const float dx = (k.x1 - k.x0) / float(k.columns), dz = (k.z1 - k.z0) / float(k.rows);
        const struct {
            int r, c;
            float x, z;
        } corners[] = {{0, 0, k.x0, k.z0},
                       {k.rows, k.columns, k.x1, k.z1},
                       {nz + 1, nx + 1, k.x1 + 2 * dx, k.z1 + 2 * dz},
                       {0, nx + 1, k.x1 + 2 * dx, k.z0},
                       {nz + 1, 0, k.x0, k.z1 + 2 * dz}};
        for (const auto& p : corners) {
            const vec& v = b.verts[0][w * p.r + p.c];
            EXPECT_NEAR(v.x, p.x, 1e-3f) << p.r << "," << p.c;
            EXPECT_EQ(v.y, 0.0f);
            EXPECT_NEAR(v.z, p.z, 1e-3f) << p.r << "," << p.c;
        }
        EXPECT_TRUE(planetexels());

        // The first and last quads of the inner cells, two faces each.
        const int last = b.nface - 2, lr = nz - 1, lc = nx - 1;
        const uint32_t want[4][3] = {{uint32_t(w + 1), uint32_t(2 * w + 1), uint32_t(2 * w + 2)},
                                     {uint32_t(w + 1), uint32_t(2 * w + 2), uint32_t(w + 2)},
                                     {uint32_t(w * lr + lc), uint32_t(w * (lr + 1) + lc), uint32_t(w * (lr + 1) + lc + 1)},
                                     {uint32_t(w * lr + lc), uint32_t(w * (lr + 1) + lc + 1), uint32_t(w * lr + lc + 1)}};
        const int faces[4] = {0, 1, last, last + 1};
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 3; j++) EXPECT_EQ(b.faces[faces[i]].v[j], want[i][j]) << "face " << faces[i];
        // Upward normals: the faces wind so that the water faces the sky.
        EXPECT_NEAR(b.norms[0][w + 1].y, 1.0f, 1e-5f);

        EXPECT_EQ(b.boxmin.y, -50.0f);
        EXPECT_EQ(b.boxmax.y, 50.0f);
        EXPECT_STREQ(texname(b.mats[0].mid), "maptest.tga");
        EXPECT_TRUE(b.mats[0].mhflags & USELIGHTS);
        EXPECT_FALSE(b.mats[0].mhflags & HASENVMAP);
        EXPECT_EQ(t->bodyid, ripple.bodyid);
        EXPECT_EQ(t->capacity, 1);

        freetree(t);
        freebodies();
        ripple = ripplegrid{};
    }
}

TEST_F(ripplescreen, onewavestepmovesasingleraisedvertexandstepscarryon) {
    enter();
    flatten();
    vertex(10, 10).y = 1;
    ripple_step();
    // The centre is pulled down by 0.02 x 4, each of its four neighbours up
    // by 0.02; the diagonal ones do not move yet.
    const struct {
        int r, c;
        float h, v;
    } first[] = {{10, 10, 0.92f, -0.08f}, {9, 10, 0.02f, 0.02f}, {11, 10, 0.02f, 0.02f},
                 {10, 9, 0.02f, 0.02f},   {10, 11, 0.02f, 0.02f}, {9, 9, 0, 0},
                 {11, 11, 0, 0},          {8, 10, 0, 0}};
    for (const auto& k : first) {
        EXPECT_NEAR(height(k.r, k.c), k.h, 1e-6f) << k.r << "," << k.c;
        EXPECT_NEAR(velocity(k.r, k.c), k.v, 1e-6f) << k.r << "," << k.c;
    }
    EXPECT_EQ(raisedcount(), 5);

    // No damping: the velocity carries into the next step.
    // centre: -0.08 + 0.02 x (4 x 0.02 - 4 x 0.92) = -0.152
    // neighbour: 0.02 + 0.02 x (0.92 - 4 x 0.02) = 0.0368
    // diagonal: 0.02 x (0.02 + 0.02) = 0.0008; two away: 0.02 x 0.02 = 0.0004
    ripple_step();
    const struct {
        int r, c;
        float h, v;
    } second[] = {{10, 10, 0.768f, -0.152f}, {9, 10, 0.0568f, 0.0368f}, {9, 9, 0.0008f, 0.0008f},
                  {8, 10, 0.0004f, 0.0004f}};
    for (const auto& k : second) {
        EXPECT_NEAR(height(k.r, k.c), k.h, 1e-6f) << k.r << "," << k.c;
        EXPECT_NEAR(velocity(k.r, k.c), k.v, 1e-6f) << k.r << "," << k.c;
    }
}

TEST_F(ripplescreen, theborderstaysandstillpullsitsneighbours) {
    enter();
    for (auto [r, c] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{ripple.nz + 1, 10}, std::pair{10, ripple.nx + 1}}) {
        flatten();
        vertex(r, c).y = 1;
        ripple_step();
        EXPECT_EQ(height(r, c), 1.0f) << r << "," << c;
        EXPECT_EQ(velocity(r, c), 0.0f) << r << "," << c;
        int ir = std::clamp(r, 1, ripple.nz), ic = std::clamp(c, 1, ripple.nx);
        EXPECT_NEAR(height(ir, ic), 0.02f, 1e-6f) << r << "," << c;
        EXPECT_EQ(raisedcount(), 2) << r << "," << c;
    }
}

TEST_F(ripplescreen, dropsareconesclippedtothegridandaddup) {
    enter();
    const int nx = ripple.nx, nz = ripple.nz;
    // A cone of peak 25 falling 5 a unit: the 69 corners nearer than 5.
    flatten();
    ripple_drop(30, 40);
    EXPECT_EQ(raisedcount(), 69);
    // Row cz + 1, column cx: one column short of the inner cell named.
    EXPECT_FLOAT_EQ(height(41, 30), 25);
    EXPECT_FLOAT_EQ(height(41, 31), 20);
    EXPECT_FLOAT_EQ(height(40, 30), 20);
    EXPECT_NEAR(height(42, 31), 25 - 5 * std::sqrt(2.0f), 1e-5f);
    EXPECT_EQ(height(41, 35), 0);

    // At a corner only the quarter inside the grid is raised: 22 corners.
    const struct {
        int cx, cz, peakr, peakc;
    } edges[] = {{0, 0, 1, 0}, {nx - 1, nz - 1, nz, nx - 1}};
    for (const auto& e : edges) {
        flatten();
        ripple_drop(e.cx, e.cz);
        EXPECT_EQ(raisedcount(), 22) << e.cx;
        EXPECT_FLOAT_EQ(height(e.peakr, e.peakc), 25) << e.cx;
        for (int c = 0; c < nx + 2; c++) {
            EXPECT_EQ(height(0, c), 0) << c;
            EXPECT_EQ(height(nz + 1, c), 0) << c;
        }
        for (int r = 0; r < nz + 2; r++) EXPECT_EQ(height(r, nx + 1), 0) << r;
    }

    // Heights are not limited: two drops on one spot give twice the cone.
    flatten();
    ripple_drop(20, 20);
    ripple_drop(20, 20);
    EXPECT_FLOAT_EQ(height(21, 20), 50);
    EXPECT_FLOAT_EQ(height(21, 22), 30);
}

TEST_F(ripplescreen, dropsstartfromflatwaterwiththreerandomripples) {
    enter();
    for (int i = 0; i < bodies[ripple.bodyid].nvert; i++) bodies[ripple.bodyid].verts[0][i].y = 7;
    std::fill(ripple.velocity.begin(), ripple.velocity.end(), 3.0f);
    randseed(4242);
    ripple_drops();
    for (float v : ripple.velocity) ASSERT_EQ(v, 0.0f);
    // The three centres the random generator gives, x then z.
    randseed(4242);
    for (int k = 0; k < 3; k++) {
        int cx = randint(ripple.nx), cz = randint(ripple.nz);
        EXPECT_GE(height(cz + 1, cx), 25.0f) << k;
    }
    int raised = raisedcount();
    EXPECT_GE(raised, 22);
    EXPECT_LE(raised, 3 * 69);
}

TEST_F(ripplescreen, wdropsripplesandetogglestheenvironmentmap) {
    enter();
    g->run(2);
    EXPECT_EQ(raisedcount(), 0);
    key(key_w);
    EXPECT_GT(raisedcount(), 0);
    g->run(5);

    mat& m = bodies[ripple.bodyid].mats[0];
    key(key_e);
    EXPECT_TRUE(m.mhflags & HASENVMAP);
    // The draw maps the texture from the normals instead.
    EXPECT_FALSE(planetexels());
    key(key_e);
    EXPECT_FALSE(m.mhflags & HASENVMAP);
    EXPECT_TRUE(planetexels());
}

// The lights tint the slopes on the Direct3D path, which lights per vertex:
// flat water takes an even share of the three lights, a slope rising in x
// faces the yellow light and turns from the magenta one.
TEST_F(ripplescreen, thethreelightstinttheslopes) {
    enter();
    g->run(1);
    flatten();
    for (int r = 1; r <= ripple.nz; r++)
        for (int c = 30; c <= 40; c++) vertex(r, c).y = float(c - 30);
    facenormals(&bodies[ripple.bodyid]);
    const int saved = use3d;
    use3d = 1;
    setworld();
    updatelights();
    prelight();
    use3d = saved;
    auto channel = [](int r, int c, int shift) { return int(ripple.node->colours[at(r, c)] >> shift & 0xFF); };
    const int flat[2] = {20, 60}, slope[2] = {40, 35};
    EXPECT_EQ(channel(flat[0], flat[1], 16), channel(flat[0], flat[1], 0));
    EXPECT_EQ(channel(flat[0], flat[1], 8), channel(flat[0], flat[1], 0));
    EXPECT_GT(channel(slope[0], slope[1], 16), channel(flat[0], flat[1], 16));
    EXPECT_GT(channel(slope[0], slope[1], 8), channel(slope[0], slope[1], 0) + 40);
    EXPECT_GT(channel(slope[0], slope[1], 16), channel(slope[0], slope[1], 0) + 40);
}

// The water 25 frames after a fixed set of drops, seen from the height the
// pointer gives the orbiting camera, then with the environment map on.
// DORN_WRITE_GOLDEN=1 writes the pictures into the fixtures and prints
// their hashes.
TEST_F(ripplescreen, goldenwaterafterfixeddrops) {
    g->mouseto(g->frame(), 160, 110);
    g->run(1);
    enter();
    randseed(1628);  // drops at (12, 18), (14, 45) and (55, 34)
    key(key_w);
    g->run(23);
    const struct {
        const char* name;
        uint64_t hash;
    } golden[2] = {{"ripple_water.png", 0x514dc25a4abc42d1ull}, {"ripple_envmap.png", 0x921246ab6dab1557ull}};
    std::filesystem::path shots = std::filesystem::path(DORN_BUILD_DIR) / "e2e-shots";
    std::filesystem::create_directories(shots);
    for (int i = 0; i < 2; i++) {
        if (i == 1) key(key_e);
        ASSERT_EQ(curstate, ripplestate);
        EXPECT_TRUE(g->savepng((shots / golden[i].name).string()));
        if (std::getenv("DORN_WRITE_GOLDEN")) {
            EXPECT_TRUE(g->savepng((testsupport::fixtures() / "golden" / golden[i].name).string()));
            std::printf("%s %016llx\n", golden[i].name, static_cast<unsigned long long>(g->lasthash()));
            continue;
        }
        EXPECT_EQ(g->lasthash(), golden[i].hash) << golden[i].name;
    }
}

TEST(testnull, followsthethreevariables) {
    tree* root = newtree(2, -1);
    tree* saved = sceneroot;
    sceneroot = root;
    testnull_create();
    ASSERT_NE(testnull, nullptr);
    EXPECT_EQ(testnull->parent, root);
    EXPECT_EQ(testnull->bodyid, -1);
    testnullx = 1.5f;
    testnully = -2;
    testnullz = 300;
    testnull_update();
    EXPECT_EQ(testnull->pos.x, 1.5f);
    EXPECT_EQ(testnull->pos.y, -2.0f);
    EXPECT_EQ(testnull->pos.z, 300.0f);
    freetree(root);
    sceneroot = saved;
    testnull = nullptr;
    testnullx = testnully = testnullz = 0;
}

}  // namespace
