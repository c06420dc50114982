/*
 * Computes the skating camera's position and aim from the skater's tree. On each update it places
 * the whole set of cameras, blends from the previous one to the chosen one, pushes the result away
 * from the skater and above the stands, then writes it to the camera node. skatecam_setnodes must
 * supply both nodes first, or updates do nothing. nextcamera and skatecam_reset start a blend by
 * zeroing camblend, which the updates raise to 1.
 */
#include "game/skatecam.h"

#include <algorithm>
#include <cmath>

#include "engine/sound.h"
#include "game/gamemain.h"
#include "game/program.h"
#include "game/states.h"
#include "scene/scenedraw.h"
#include "scene/tree.h"

int nummcammodes = 7, curcammode = 0;
int camtypes[numfixcams] = {cam_dontmove, cam_scrollx, cam_scrollxz, cam_follow, cam_tvcam, cam_tvcam, cam_tvcam};
// The camera type decides what is used: cam_scrollx ignores x and takes the skater's, cam_scrollxz
// adds x and z to the skater's position, and cam_follow turns them with the skater.
fixcamvec fixcamposs[numfixcams] = {
    {0, 0, 0}, {0, 117, -1189}, {0, 92, -828}, {0, 143, -316}, {2058, 143, 0}, {248, 143, 1185}, {-2312, 143, -31},
};
fixcamvec fixcamrots[numfixcams] = {
    {0, 0, 0}, {9, 0, 0}, {6, 0, 0}, {21, 0, 0}, {8, -90, 0}, {0, -180, 0}, {0, -270, 0},
};
float bellwidth = 500.0f, precrowd = 0.0f, crowdslope = 0.0f;
float camtip = 0.0f, camtipjskate = 0.0f;

const int camblendframes[4] = {30, 15, 20, 30};

int prevskatecam = 0;
float camblend = 1.0f;
vec skatecampos[numfixcams];
tree* skatecamnode = nullptr;
tree* skatecamloco = nullptr;

namespace {

constexpr int camerasound = 16;
constexpr float skaterheight = 35.0f;  // the point aimed at, above loconull
constexpr int skatestate = 9;
constexpr int editorstate = 3;

// The clamp keeps indices inside the fixed-size arrays whatever nummcammodes is set to.
int cameracount() { return std::clamp(nummcammodes, 1, numfixcams); }

void placecameras(const vec& s) {
    for (int i = 0; i < cameracount(); i++) {
        const fixcamvec& f = fixcamposs[i];
        vec& p = skatecampos[i];
        switch (camtypes[i]) {
            case cam_dontmove:
            case cam_tvcam:
                p = vec{f.x, f.y, f.z, 1};
                break;
            case cam_scrollx:
                p = vec{s.x, f.y, f.z, 1};
                break;
            case cam_scrollxz:
                p = vec{s.x + f.x, f.y, s.z + f.z, 1};
                break;
            case cam_follow:
                localtoworld(&p, skatecamloco, vec{f.x, f.y - skaterheight, f.z, 1});
                // Keeps the height fixed, so a jump does not lift the camera.
                p.y = f.y;
                break;
            default:
                break;
        }
    }
}

vec blendedposition() {
    int n = cameracount();
    const vec& to = skatecampos[std::clamp(curcammode, 0, n - 1)];
    // Summed float steps may miss 1 slightly, so anything above 0.99 counts as finished.
    if (camblend > 0.99f) {
        camblend = 1.0f;
        return to;
    }
    const vec& from = skatecampos[std::clamp(prevskatecam, 0, n - 1)];
    camblend += 1.0f / static_cast<float>(camblendframes[std::clamp(compspeed, 0, 3)]);
    // Eases in and out: at compspeed 2, ten of the 20 steps give t = 0.5 and s = 0.5, with slower
    // movement near both ends.
    float t = camblend, s = (3.0f - 2.0f * t) * t * t;
    return vec{s * to.x + (1 - s) * from.x, s * to.y + (1 - s) * from.y, s * to.z + (1 - s) * from.z, 1};
}

// Out along the line from the skater to at least bellwidth away.
void keepdistance(vec& c, const vec& s) {
    float dx = s.x - c.x, dz = s.z - c.z, d2 = dx * dx + dz * dz;
    if (bellwidth * bellwidth <= d2) return;
    // Avoids dividing by zero when the camera is right over the skater; otherwise a camera 300
    // away with bellwidth 500 is moved out by 5/3.
    float d = d2 > 1.0f ? std::sqrt(d2) : 1.0f;
    float k = bellwidth / d;
    c.x = s.x - k * dx;
    c.z = s.z - k * dz;
}

// Up over the slope of the stands beyond the rink.
void abovestands(vec& c) {
    // The greatest overshoot past the four edges sets the minimum height: 100 beyond at slope 0.5
    // demands 50.
    float m = std::max({c.x - (rinkmaxx - precrowd), (rinkminx + precrowd) - c.x, c.z - (rinkmaxz - precrowd),
                        (rinkminz + precrowd) - c.z}) *
              crowdslope;
    if (m > c.y) c.y = m;
}

}  // namespace

void skatecam_setnodes(tree* camera, tree* loconull) {
    skatecamnode = camera;
    skatecamloco = loconull;
}

void skatecam_reset(int camera) {
    // With both ends the same the blend does not switch views, but nextcamera is refused until it
    // has run out.
    curcammode = prevskatecam = camera;
    camblend = 0.0f;
}

void updateskatecam() {
    if (!skatecamnode || !skatecamloco) return;
    vec s{};
    localtoworld(&s, skatecamloco, vec{0, skaterheight, 0, 1});
    placecameras(s);
    vec c = blendedposition();
    keepdistance(c, s);
    // Comes after keepdistance, which can push the camera out over the stands.
    abovestands(c);
    skatecamnode->pos = vec{c.x, c.y, c.z, skatecamnode->pos.w};

    vec aim = skatecamnode->ang;
    lookatangles(c, vec{s.x + 1, s.y, s.z, 1}, aim);
    skatecamnode->ang.y = aim.y;
    skatecamnode->ang.x = aim.x + (curstate == editorstate ? camtip : camtipjskate);
}

void nextcamera(int mousebuttons) {
    // A click during a blend is ignored, since restarting from the previous camera's full position
    // would make the view jump.
    if (camblend <= 0.99f) return;
    Sound_Play(camerasound);
    prevskatecam = curcammode;
    int last = cameracount() - 1;
    bool skating = curstate == skatestate;
    if (mousebuttons == 1) {
        curcammode++;
        // While skating, camera 0 is left out: with seven cameras, 6 is followed by 1, and
        // stepping back from 1 gives 6.
        if (curcammode > last) curcammode = skating ? 1 : 0;
    } else if (mousebuttons == 2) {
        curcammode--;
        if (curcammode < 0 || (skating && curcammode < 1)) curcammode = last;
    }
    camblend = 0.0f;
}

void but_cam(int mousebuttons, tree*) { nextcamera(mousebuttons); }
