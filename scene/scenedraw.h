// The per-frame scene passes over the tree under sceneroot: world matrices
// and the camera, light directions, prelighting and the two draw passes;
// the light model as the frame uses it and the free and scene cameras.
#pragma once
#include <cstdint>

#include "engine/mathlib.h"
#include "scene/lights.h"  // dirlight, dirlights, lwscams

struct tree;

// ---- camera state beside the configuration variables (camtx .. curlwscam,
// zbscale, fixedcamzoom)

extern int camdetached;   // 1: the free camera alone; 0: attached to camnode
extern tree* camnode;     // the scene camera in use; null none
extern float orbitdist;   // distance of the lookat camera from its centre
extern int prevcammode, prevcamattach, prevlwscam;  // last frame's values

// Written by setcamera.
extern mat34 viewmat;       // scene to eye
extern mat34 cammat;        // projection times view
extern mat34 fixedcammat;   // projection with fixedcamzoom, no view (Cammat subtrees)
extern mat34 freecaminv;    // the free camera's inverse transform
extern mat34 halfanglemat;  // inverse rotation by half the camera angles

// ---- what body drawing reads while the scene is drawn

extern int drawpass;     // 1 or 2
extern int camspace;     // set while a Cammat subtree is drawn
extern tree* drawnode;   // the node whose body is being drawn
extern int nodepthscale; // set by setcamera when zbscale of the state is 0: no 3D this frame

// Light directions in the space of the node being prelit.
extern vec lightdirs[maxdirlights];

// ---- the passes, in frame order: setworld (with setcamera), updatelights,
// prelight, then beginframe and drawscene

void setworld();
void setcamera();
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
