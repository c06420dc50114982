// The skating camera director: while a program is shown on the ice one
// camera node follows the skater from one of the skating cameras
// (camtypes, fixcamposs), blending from one to the next, keeping its
// distance, rising over the stands and always aiming at her.
#pragma once
#include "engine/mathlib.h"

struct tree;

// Configuration variables: the cameras, camera i of kind camtypes[i] at or
// about fixcamposs[i]; the nearest the camera comes to the skater; the
// stands' margin and slope; the pitch added in the editor and on the ice.
struct fixcamvec {
    float x, y, z;
};
constexpr int numfixcams = 7;
extern int nummcammodes, curcammode;
extern int camtypes[numfixcams];
extern fixcamvec fixcamposs[numfixcams];
extern fixcamvec fixcamrots[numfixcams];
extern float bellwidth, precrowd, crowdslope;
extern float camtip, camtipjskate;

// Kinds of skating camera (camtypes).
enum skatecamkind : int {
    cam_dontmove = 0,
    cam_scrollx = 1,
    cam_follow = 2,
    cam_tvcam = 3,
    cam_scrollxz = 4,
};

// Transition frames by compspeed: the same time at every speed.
extern const int camblendframes[4];

// Director state beside curcammode (the current camera).
extern int prevskatecam;    // the camera the blend comes from
extern float camblend;      // 0..1; above 0.99 settled
extern vec skatecampos[];   // each camera's place this frame (numfixcams)
extern tree* skatecamnode;  // the camera node it drives
extern tree* skatecamloco;  // the skater's loconull

// Set by the screens that show a program: the nodes to drive and follow,
// and the camera to start from (current and previous; the blend restarts).
void skatecam_setnodes(tree* camera, tree* loconull);
void skatecam_reset(int camera);

// Once a frame before the scene camera update.
void updateskatecam();
// Mouse button 1: the next camera, 2: the previous one.
void nextcamera(int mousebuttons);
// "Change Camera Angle".
void but_cam(int mousebuttons, tree* t);
