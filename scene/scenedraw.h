// The per-frame scene passes over the tree under sceneroot: world matrices
// and the camera, light directions, prelighting and the two draw passes;
// the light model as the frame uses it and the free and scene cameras.
#pragma once
#include <cstdint>

#include "engine/drawnode.h"  // drawpass, camspace, drawnode, cammat, fixedcammat, halfanglemat
#include "engine/mathlib.h"
#include "scene/lights.h"  // dirlight, dirlights, lwscams

struct tree;

// ---- camera state beside the configuration variables (camtx .. curlwscam,
// zbscale, fixedcamzoom)

extern int camdetached;   // 1: the free camera alone; 0: attached to camnode
extern tree* camnode;     // the scene camera in use; null none
extern float orbitdist;   // distance of the lookat camera from its centre
extern int prevcammode, prevcamattach, prevlwscam;  // last frame's values

// Written by setcamera, with cammat, fixedcammat and halfanglemat.
extern mat34 viewmat;       // scene to eye
extern mat34 freecaminv;    // the free camera's inverse transform
// Set by setcamera when the state's zbscale is 0: no 3D this frame.
extern int nodepthscale;

// Light directions in the space of the node being prelit.
extern vec lightdirs[maxdirlights];

// ---- the passes, in frame order: setworld (with setcamera), updatelights,
// prelight, then beginframe and drawscene

void setworld();
void setcamera();
// Where setcamera's depth scale row (zbscale[state]) comes from: the game's
// current state, installed at start-up (null, or a state outside the rows:
// row 0).
void setscenestate(int (*current)());
void updatelights();
void prelight();
// Both draw passes, then endscene; its result.
int drawscene();

// ---- camera control

// Once a frame by the screens that show a free or scene camera.
void updatecamera();
void camdetach();
// Heading (out.y) and pitch (out.x) in degrees that look from one point at
// another; out.z is left.
void lookatangles(const vec& from, const vec& to, vec& out);

// ---- lights from code

void setamblight(float r, float g, float b, float i);
// A free light at the end of the table; its index.
int adddirlight(float r, float g, float b, float i, float dx, float dy, float dz);

// Scales the x, y and z columns of each row by s.x, s.y and s.z.
void scalematrix(mat34& m, const vec& s);

// Configuration variables (rows of the game's table).
extern float camtx, camty, camtz, cmangp, cmangy, cmangr, camzoom, camaspect;
extern int cammode, camattach;
extern float lookaty, camspeed;
extern int showbones, showobjs, shownull, showcam, showlights, showdrawpass2;
// Depth scale per game state; rows zbscale[0]..zbscale[20] (and zbscale = [0]).
constexpr int numzbscale = 21;
extern float zbscale[numzbscale];
extern float fixedcamzoom;
