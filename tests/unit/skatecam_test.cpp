/*
 * Checks where the skating camera stands and looks as the skater moves, how it blends from one
 * camera to the next, and which camera a button picks. The fixture builds a root with a skater
 * node and a camera node and hands both to the camera code, which otherwise works on globals: the
 * camera tables, the current and previous camera, the blend and the screen state. A test fills the
 * tables, places the skater, settles on a camera and then calls updateskatecam once a frame. The
 * expected positions are worked out separately in the tests.
 */
#include "game/skatecam.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/gamemain.h"
#include "game/states.h"
#include "scene/tree.h"

namespace {

// Degrees in one radian: dividing by it turns a heading into radians for sin and cos, and
// multiplying turns an atan2 result into degrees.
constexpr float degrees = 57.295784f;

// A skater's loconull under the scene root and the camera the director drives.
struct skatecamtest : testing::Test {
    tree* root = nullptr;
    tree* loco = nullptr;
    tree* cam = nullptr;
    int savedtypes[numfixcams];
    fixcamvec savedposs[numfixcams];

    void SetUp() override {
        for (int i = 0; i < numfixcams; i++) savedtypes[i] = camtypes[i], savedposs[i] = fixcamposs[i];
        root = newtree(2, -1);
        sceneroot = root;
        loco = newtree(0, -1);
        cam = newtree(0, -1);
        linkchildtoparent(loco, root);
        linkchildtoparent(cam, root);
        skatecam_setnodes(cam, loco);
        nummcammodes = 7;
        compspeed = 3;
        // A zero bellwidth switches off the push away from the skater, and zero slope and tilt
        // keep the stands and the pitch offset out of tests that do not set them.
        bellwidth = 0.0f;
        crowdslope = precrowd = 0.0f;
        camtip = camtipjskate = 0.0f;
        curstate = 9;
    }
    void TearDown() override {
        for (int i = 0; i < numfixcams; i++) camtypes[i] = savedtypes[i], fixcamposs[i] = savedposs[i];
        bellwidth = 500.0f;
        curstate = -1000000;
        // The camera code lets go of the nodes before the tree that holds them is freed.
        skatecam_setnodes(nullptr, nullptr);
        sceneroot = nullptr;
        freetree(root);
    }
    // The skater at (x, z), facing heading; the camera settled on camera c.
    void skater(float x, float z, float heading) {
        loco->pos = vec{x, 0, z, 0};
        loco->ang = vec{0, heading, 0, 0};
    }
    void settle(int c) {
        // Equal cameras and a camblend of 1 mean that no blend is running, so the next update puts
        // the camera straight at its place.
        curcammode = prevskatecam = c;
        camblend = 1.0f;
    }
    void expectat(float x, float y, float z, const char* what) {
        EXPECT_NEAR(cam->pos.x, x, 0.01) << what;
        EXPECT_NEAR(cam->pos.y, y, 0.01) << what;
        EXPECT_NEAR(cam->pos.z, z, 0.01) << what;
    }
};

TEST_F(skatecamtest, eachkindfollowsthescriptedskater) {
    camtypes[0] = cam_dontmove, fixcamposs[0] = {10, 50, -900};
    camtypes[1] = cam_scrollx, fixcamposs[1] = {0, 117, -1189};
    camtypes[2] = cam_scrollxz, fixcamposs[2] = {0, 92, -828};
    camtypes[3] = cam_follow, fixcamposs[3] = {0, 143, -316};
    camtypes[4] = cam_tvcam, fixcamposs[4] = {2058, 143, 0};
    struct point {
        float x, z, heading;
    } path[] = {{0, 0, 0}, {400, -200, 90}, {-700, 300, 180}};
    // At the second point, (400, -200) with heading 90, the cam_scrollxz camera stands at z = -200
    // - 828 = -1028 and the cam_follow camera at x = 400 - 316 = 84, z = -200.
    for (const point& p : path) {
        skater(p.x, p.z, p.heading);
        float h = p.heading / degrees;
        struct want {
            int camera;
            float x, y, z;
        } wants[] = {
            {0, 10, 50, -900},
            {1, p.x, 117, -1189},
            {2, p.x, 92, p.z - 828},
            // 316 behind her, turning with her
            {3, p.x - 316 * std::sin(h), 143, p.z - 316 * std::cos(h)},
            {4, 2058, 143, 0},
        };
        for (const want& w : wants) {
            settle(w.camera);
            updateskatecam();
            expectat(w.x, w.y, w.z, "camera kind");
            EXPECT_NEAR(skatecampos[w.camera].x, w.x, 0.01);
            // Aimed at the point 35 up, one unit to the side.
            float dx = p.x + 1 - w.x, dy = 35 - w.y, dz = p.z - w.z;
            EXPECT_NEAR(cam->ang.y, std::atan2(dx, dz) * degrees, 1e-3) << w.camera;
            EXPECT_NEAR(cam->ang.x, -std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * degrees, 1e-3) << w.camera;
        }
    }
    // An unknown kind keeps the place it had.
    camtypes[5] = 9;
    skatecampos[5] = vec{1, 2, 3, 1};
    settle(5);
    updateskatecam();
    expectat(1, 2, 3, "unknown kind");
}

TEST_F(skatecamtest, ablendbetweentwocameras) {
    camtypes[0] = cam_tvcam, fixcamposs[0] = {0, 100, -1000};
    camtypes[1] = cam_tvcam, fixcamposs[1] = {1500, 400, -1000};
    skater(0, 0, 0);
    compspeed = 1;  // 15 frames a second: 15 frames of blend
    curstate = 3;
    settle(0);
    nextcamera(1);
    EXPECT_EQ(curcammode, 1);
    EXPECT_EQ(prevskatecam, 0);
    for (int frame = 1; frame <= 16; frame++) {
        updateskatecam();
        // s eases in and out: at frame 5, t = 1/3 gives s = 7/27, so x is about 388.9 and y about
        // 177.8. Frame 15 reaches s = 1, and frame 16 shows that the camera then rests.
        float t = std::min(frame / 15.0f, 1.0f), s = (3 - 2 * t) * t * t;
        if (frame == 16) s = 1;
        expectat(1500 * s, 100 + 300 * s, -1000, "blend");
        if (frame == 7) {
            nextcamera(1);  // ignored while it runs
            EXPECT_EQ(curcammode, 1);
            EXPECT_EQ(prevskatecam, 0);
        }
    }
    EXPECT_FLOAT_EQ(camblend, 1.0f);
    // The blend is over, so a press counts again; button 2 steps back from camera 1 to 0.
    nextcamera(2);
    EXPECT_EQ(curcammode, 0);
    EXPECT_FLOAT_EQ(camblend, 0.0f);
}

TEST_F(skatecamtest, changingcameraswrapsbyscreen) {
    struct wrapcase {
        int state, from, button, to;
    } cases[] = {
        {9, 6, 1, 1}, {9, 1, 2, 6}, {9, 3, 1, 4}, {9, 3, 2, 2}, {3, 6, 1, 0},
        {3, 0, 2, 6}, {3, 0, 1, 1}, {3, 4, 3, 4}, {9, 2, 0, 2},
    };
    // Button 1 steps forward and 2 back. In state 9 the round is 1..6 and leaves out camera 0,
    // while state 3 includes it. Buttons 0 and 3 keep the camera but still restart the blend.
    for (const auto& c : cases) {
        curstate = c.state;
        settle(c.from);
        nextcamera(c.button);
        EXPECT_EQ(curcammode, c.to) << c.state << " " << c.from << " " << c.button;
        EXPECT_EQ(prevskatecam, c.from);
        EXPECT_FLOAT_EQ(camblend, 0.0f);  // every press restarts the blend
    }
    nummcammodes = 4;
    curstate = 9;
    settle(3);
    but_cam(1, nullptr);
    EXPECT_EQ(curcammode, 1);
}

TEST_F(skatecamtest, distanceandthestands) {
    bellwidth = 500.0f;
    camtypes[0] = cam_tvcam;
    skater(100, 200, 0);
    struct distcase {
        fixcamvec at;
        float x, y, z;
    } cases[] = {
        {{100, 60, -100}, 100, 60, -300},       // 300 in front: out to 500
        {{100.5f, 60, 200}, 350, 60, 200},      // on the skater: pushed along (dx, dz) times 500
        {{100, 60, -400}, 100, 60, -400},       // far enough
        {{100, -20, 900}, 100, 0, 900},         // below the ice: up to 0 even without a slope
    };
    // In the first case the camera is 300 from the skater at z = 200 and moves out along the same
    // line to 500, giving z = -300. In the second dx is 0.5, so x = 100 + 0.5 x 500 = 350.
    for (const auto& c : cases) {
        fixcamposs[0] = c.at;
        settle(0);
        updateskatecam();
        expectat(c.x, c.y, c.z, "distance");
    }
    bellwidth = 0.0f;
    crowdslope = 0.5f;
    precrowd = 100.0f;
    fixcamposs[0] = {2058, 143, 0};
    updateskatecam();
    // 2058 is 310 past the edge at 1748, so the slope asks for a height of 155, more than the
    // camera's own 143. On the near side 397 x 0.5 = 198.5 wins in the same way.
    expectat(2058, 0.5f * (2058 - (1848 - 100)), 0, "stands");
    fixcamposs[0] = {0, 143, -1189};
    updateskatecam();
    expectat(0, 0.5f * ((-892 + 100) + 1189), -1189, "stands");  // 397 beyond the near side
}

TEST_F(skatecamtest, camtiltbyscreen) {
    camtypes[0] = cam_tvcam, fixcamposs[0] = {0, 35, -1000};
    // With the skater at x = -1 the aim point is x = 0 at height 35, level with the camera and
    // straight ahead. Pitch and yaw would both be 0, so what remains is the tilt: camtip in state
    // 3, camtipjskate in 9 and 1.
    skater(-1, 0, 0);
    camtip = 5.0f;
    camtipjskate = -3.0f;
    struct tiltcase {
        int state;
        float pitch;
    } cases[] = {{3, 5.0f}, {9, -3.0f}, {1, -3.0f}};
    for (const auto& c : cases) {
        curstate = c.state;
        settle(0);
        cam->ang.z = 12.0f;
        updateskatecam();
        EXPECT_NEAR(cam->ang.x, c.pitch, 1e-4) << c.state;
        EXPECT_NEAR(cam->ang.y, 0.0f, 1e-4);
        EXPECT_FLOAT_EQ(cam->ang.z, 12.0f);  // the bank is left alone
    }
}

}  // namespace
