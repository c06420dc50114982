// The moves on the ice, on the sample data: the game starts with its move
// table and the favourite routine, the routine lays out inside the rink,
// and the skater performs moves on a practice sheet of ice through the
// director's cameras. Pictures go to <build>/e2e-shots/.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "engine/texture.h"
#include "game/configvars.h"
#include "game/moves.h"
#include "game/program.h"
#include "game/screen.h"
#include "game/skatecam.h"
#include "game/states.h"
#include "scene/body.h"
#include "scene/lights.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"

namespace {

std::filesystem::path shots() {
    std::filesystem::path p = std::filesystem::path(DORN_BUILD_DIR) / "e2e-shots";
    std::filesystem::create_directories(p);
    return p;
}

int movenamed(const char* scene) {
    for (int i = 0; i < nummoves; i++)
        if (movetable[i].scenename == scene) return i;
    return -1;
}

// ---- a practice rink: the sheet of ice, lights, a camera, the skater

constexpr int skatestate = 9;
tree* practicecam = nullptr;
tree* practiceloco = nullptr;
std::vector<std::string> practicemoves;

uint16_t icepixel(int r, int g, int b) {
    return bitmode ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                   : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// The rink and beyond it in cells of 200 units, each with a blue border.
int icefloor() {
    constexpr int log = 6, size = 1 << log;
    auto* px = static_cast<uint16_t*>(memalloc(size * size * 2));
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            bool line = x < 3 || y < 3;
            px[y * size + x] = line ? icepixel(120, 170, 235) : icepixel(236, 244, 252 - (x + y) / 8);
        }
    mat tex{};
    tex.mlogw = tex.mlogh = log;
    tex.mpixels = tex.mtexdata = px;
    tex.mhflags = bitmode ? uint32_t(HAS565) : 0u;
    tex.mtrans = 255;
    tex.nseq = 1;
    newtex(&tex, "practice ice");
    constexpr int nx = 24, nz = 14;
    constexpr float cell = 200.0f, x0 = -2400.0f, z0 = -1400.0f;
    beginbody((nx + 1) * (nz + 1), nx * nz * 2, log, log, px, "practiceice", tex.mhflags);
    for (int j = 0; j <= nz; j++)
        for (int i = 0; i <= nx; i++) addbodyvertex(x0 + i * cell, 0.0f, z0 + j * cell, float(i), float(j));
    for (int j = 0; j < nz; j++)
        for (int i = 0; i < nx; i++) {
            int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
            addbodyface(a, c, d);
            addbodyface(a, d, b);
        }
    int id = endbody();
    mat& m = bodies[id].mats[0];
    uint32_t keep = m.mhflags;
    m = tex;
    m.mhflags |= keep;
    return id;
}

void practice_init() {
    sceneroot = newtree(4, -1);
    linkchildtoparent(newtree(0, icefloor()), sceneroot);
    attachmovescene();
    practiceloco = findtree_r(movebasescene, "loconull");
    practiceloco->scalestep = vec{skaterscale, skaterscale, skaterscale, 0};
    practicecam = newtree(0, -1);
    practicecam->treeflags |= TF_CAMERA;
    practicecam->zoom = 3.2f;
    linkchildtoparent(practicecam, sceneroot);
    lwscams[0] = practicecam;
    nlwscams = 1;
    curlwscam = 0;
    camattach = 0;
    setamblight(235, 240, 255, 0.45f);
    adddirlight(255, 250, 240, 0.8f, -0.3f, -0.8f, 0.5f);

    program = seqprogram{};
    for (const std::string& name : practicemoves) program.entries[program.count++].sequence = movenamed(name.c_str());
    poseprogram(movebasescene, program, 0, 0);
    skatecam_setnodes(practicecam, practiceloco);
    skatecam_reset(1);
    drawcursor = 0;
}

void practice_run() {
    updateanim();
    updateskatecam();
    updatecamera();
    screen_render();
}

void practice_exit() {
    detachmovescene();
    skatecam_setnodes(nullptr, nullptr);
    screen_exit();
    screen_freescene();
}

struct skating : testing::Test {
    e2e::game g;
    void SetUp() override {
        g.copyalldata();
        g.start();
    }
};

TEST_F(skating, themovesontheice) {
    // Start-up loaded the move table and the favourite routine.
    ASSERT_GE(nummoves, 12);
    ASSERT_NE(movebasescene, nullptr);
    ASSERT_GT(program.count, 10);
    for (int i = 0; i < program.count; i++) ASSERT_TRUE(validmove(program.entries[i].sequence));

    // The favourite routine lays out inside the rink, in at most two minutes.
    seqprogram favourite = program;
    for (int i = 0; i < favourite.count; i++) {
        poseprogram(movebasescene, program, i, 0);
        EXPECT_EQ(moveinrink(), 1) << "entry " << i << ", move " << movetable[program.entries[i].sequence].scenename;
    }
    EXPECT_LE(rout_totframes, maxprogramframes);
    EXPECT_GT(rout_totframes, 2400);
    // Built move by move as the editor builds it, every move is accepted.
    program = seqprogram{};
    for (int i = 0; i < favourite.count; i++)
        EXPECT_EQ(addmovetoprogram(favourite.entries[i].sequence), 1) << "entry " << i;

    // On the ice: crossovers round to face the judges, an axel with its
    // clean landing, then a camel spin, seen from the side of the rink, then
    // from closer, then from behind her.
    ASSERT_TRUE(g.rununtil(0, 200));
    practicemoves = {"xover_l.lws", "axel.lws", "land.lws", "camel.lws"};
    statetable[skatestate] = statedef{practice_init, practice_run, practice_exit};
    state = skatestate;
    ASSERT_TRUE(g.rununtil(skatestate, 5));
    const int start = g.frame();
    const seqentry* e = program.entries;
    const int axel = e[1].startframe, landing = e[2].startframe, spin = e[3].startframe;
    const int end = spin + e[3].length;

    tree* blades[] = {findtree_r(movebasescene, "Left Blade"), findtree_r(movebasescene, "Right Blade")};
    std::vector<vec> places;
    std::vector<uint64_t> hashes;
    float highestblade = -1e9f, lowestblade = 1e9f;
    int seen = 0;
    const int shots_at[] = {20, 80, axel + 20, axel + 40, axel + 48, landing + 20, spin + 20, spin + 50, spin + 80,
                            end - 4};
    size_t next = 0;
    g.run(end + 2, [&](int f) {
        int k = f - start;
        vec at{};
        localtoworld(&at, practiceloco, vec{0, 0, 0, 1});
        places.push_back(at);
        for (tree* b : blades) {
            vec blade{};
            localtoworld(&blade, b, vec{0, 0, 0, 1});
            if (k >= axel + 30 && k < landing) highestblade = std::max(highestblade, blade.y);
            if (k >= landing + 8 && k < landing + 30) lowestblade = std::min(lowestblade, blade.y);
        }
        int x = 0, y = 0;
        if (e2e::screenpos("skaterroo.lwo", &x, &y)) seen++;
        if (k == spin + 30 || k == spin + 70) nextcamera(1);  // closer, then behind her
        if (next < std::size(shots_at) && k == shots_at[next]) {
            char name[64];
            std::snprintf(name, sizeof name, "skate%02zu.png", next);
            EXPECT_TRUE(g.savepng((shots() / name).string())) << name;
            hashes.push_back(g.lasthash());
            next++;
        }
        return true;
    });
    ASSERT_EQ(hashes.size(), std::size(shots_at));
    // She travels: the crossovers and the axel carry her hundreds of units.
    float dx = places[landing].x - places[0].x, dz = places[landing].z - places[0].z;
    EXPECT_GT(dx * dx + dz * dz, 400.0f * 400.0f);
    // Her blades leave the ice in the jump and are back on it after.
    EXPECT_GT(highestblade, 30.0f);
    EXPECT_LT(lowestblade, 10.0f);
    // Every picture differs from the one before.
    for (size_t i = 1; i < hashes.size(); i++) EXPECT_NE(hashes[i], hashes[i - 1]) << i;
    EXPECT_GT(seen, end * 9 / 10);

    state = 0;
    g.run(3);
    EXPECT_EQ(curstate, 0);
    EXPECT_EQ(movebasescene->parent, nullptr);
}

}  // namespace
