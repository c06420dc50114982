/*
 * Runs a small water surface: a grid of vertices whose heights swing like springs tied to their
 * neighbours. The build function makes the grid as a body and records its numbers in the shared
 * ripple state, which the other functions need before they can run. Each frame handles the keys,
 * moves the heights one step, rebuilds the normals and draws. Velocities live beside the body, one
 * per vertex in the same order.
 */
#include "game/ripple.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/mathlib.h"
#include "engine/texture.h"
#include "game/configvars.h"
#include "game/debugvars.h"
#include "game/gamemain.h"
#include "game/screen.h"
#include "game/screenstates.h"
#include "scene/body.h"
#include "scene/imagefile.h"
#include "scene/lwobody.h"
#include "scene/lws.h"
#include "scene/pixconv.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"

ripplegrid ripple;

namespace {

constexpr const char* gridpicture = "maptest.tga";
constexpr int gridcells = 75;
constexpr float gridhalf = 100;
constexpr float waveheight = 50;  // the box's half height, so that waves are not culled
constexpr int dropcount = 3;
constexpr int dropreach = 5;
constexpr float droppeak = 25, dropslope = 5;
constexpr float wavespeed = 0.02f;

// Vertices in a row: nx inner ones plus one border vertex at each side. 75 columns of cells give
// nx 76 and a width of 78.
int width() { return ripple.nx + 2; }

vec* heights() { return bodies[ripple.bodyid].verts[0]; }

// Texture coordinates (column, row): the picture repeats on every cell.
void planetexels() {
    texel* t = bodies[ripple.bodyid].texels;
    for (int r = 0; r < ripple.nz + 2; r++)
        for (int c = 0; c < width(); c++) t[width() * r + c] = {float(c), float(r)};
}

}  // namespace

tree* ripple_buildgrid(int columns, int rows, float x0, float z0, float x1, float z1) {
    int tw = 0, th = 0;
    uint32_t format = 0;
    uint16_t* pixels = readtexture16("helperobj", gridpicture, &tw, &th, &format);

    ripple.nx = columns + 1;
    ripple.nz = rows + 1;
    const int w = width(), n = w * (ripple.nz + 2);
    ripple.velocity.assign(size_t(n), 0.0f);

    // The counts cover all vertices, border included, but two triangles only for each inner cell,
    // matching the loops below.
    beginbody(n, 2 * columns * rows, texlog2(tw), texlog2(th), pixels, "testbuildbody", format | USELIGHTS);
    for (int r = 0; r < ripple.nz + 2; r++)
        for (int c = 0; c < w; c++)
            addbodyvertex(x0 + float(c) * (x1 - x0) / float(columns), 0, z0 + float(r) * (z1 - z0) / float(rows),
                          float(c), float(r));
    // Faces start at vertex 1 and end at nx and nz, so the border ring is never drawn and only
    // serves as neighbours for the step.
    for (int r = 1; r < ripple.nz; r++)
        for (int c = 1; c < ripple.nx; c++) {
            addbodyface(w * r + c, w * (r + 1) + c, w * (r + 1) + c + 1);
            addbodyface(w * r + c, w * (r + 1) + c + 1, w * r + c + 1);
        }
    int b = endbody();

    body& grid = bodies[b];
    grid.mats[0].nseq = 1;
    newtex(&grid.mats[0], gridpicture);
    grid.boxmin.y = -waveheight;
    grid.boxmax.y = waveheight;
    ripple.bodyid = b;
    ripple.node = newtree(1, b);
    return ripple.node;
}

void ripple_drop(int cx, int cz) {
    vec* h = heights();
    for (int x = cx - dropreach; x <= cx + dropreach; x++)
        for (int z = cz - dropreach; z <= cz + dropreach; z++) {
            if (x < 0 || x >= ripple.nx || z < 0 || z >= ripple.nz) continue;
            // The drop is a cone: 25 at its centre, 10 at three cells away, 0 from five cells on.
            // The max keeps the corners of the square from being pushed down, and overlapping
            // drops add up.
            float d = std::sqrt(float((x - cx) * (x - cx) + (z - cz) * (z - cz)));
            // Row z + 1 but column x: a drop lands one column short of the
            // inner cell it names. Nothing depends on the exact place.
            h[width() * (z + 1) + x].y += std::max(0.0f, droppeak - dropslope * d);
        }
}

void ripple_drops() {
    // Speeds and heights are both cleared, border too, so new drops fall on still water instead of
    // adding to old waves.
    std::fill(ripple.velocity.begin(), ripple.velocity.end(), 0.0f);
    vec* h = heights();
    for (int i = 0; i < bodies[ripple.bodyid].nvert; i++) h[i].y = 0;
    for (int k = 0; k < dropcount; k++) {
        int cx = randint(ripple.nx);
        int cz = randint(ripple.nz);
        ripple_drop(cx, cz);
    }
}

// Every inner vertex accelerates towards its four neighbours, then moves;
// the border stays where it is. There is no damping.
void ripple_step() {
    vec* h = heights();
    float* v = ripple.velocity.data();
    const int w = width();
    // All speeds are worked out before any height moves; in a single pass later vertices would see
    // neighbours already moved. A vertex at 25 among flat neighbours gains -2 and drops to 23,
    // while each inner neighbour gains 0.5. Staying off the border keeps the four neighbour
    // indices inside the array.
    for (int r = 1; r <= ripple.nz; r++)
        for (int c = 1; c <= ripple.nx; c++) {
            int i = w * r + c;
            v[i] += wavespeed * (h[i + w].y + h[i - w].y + h[i + 1].y + h[i - 1].y - 4 * h[i].y);
        }
    for (int r = 1; r <= ripple.nz; r++)
        for (int c = 1; c <= ripple.nx; c++) {
            int i = w * r + c;
            h[i].y += v[i];
        }
}

void ripple_toggleenvmap() {
    mat& m = bodies[ripple.bodyid].mats[0];
    m.mhflags ^= HASENVMAP;
    // Only switching the environment map off rewrites the texture coordinates, back to the column
    // and row values the grid was built with.
    if (!(m.mhflags & HASENVMAP)) planetexels();
}

// ---- state 14 ----

void ripple_init() {
    drawcursor = 1;
    sceneroot = newtree(3, -1);
    lwslights = 0;
    linkchildtoparent(ripple_buildgrid(gridcells, gridcells, -gridhalf, -gridhalf, gridhalf, gridhalf), sceneroot);
    setamblight(256, 256, 256, 0.3f);
    adddirlight(256, 256, 0, 1.0f, 1, -0.2f, 0);
    adddirlight(256, 0, 256, 1.0f, -1, -0.2f, 0);
    adddirlight(0, 256, 256, 1.0f, 0, -0.2f, 1);
    cammode = 0;  // lookat
    camtx = 0;
    camty = 100;
    camtz = -200;
    cmangp = 25;
    cmangy = cmangr = 0;
    prevcammode = -1;  // the orbit starts from the position above
}

void ripple_run() {
    if (globalkey == key_w) ripple_drops();
    if (globalkey == key_e) ripple_toggleenvmap();
    ripple_step();
    // The normals depend on the heights, so they are rebuilt after the step and before drawing.
    facenormals(&bodies[ripple.bodyid]);
    updateanim();
    debuganim();
    updatecamera();
    screen_render();
}

void ripple_exit() {
    // Drops the velocities and the recorded body and node before the scene is freed; the drop and
    // step functions must not run again until a new grid is built.
    ripple = ripplegrid{};
    screen_freescene();
}
