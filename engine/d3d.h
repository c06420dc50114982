// The hardware 3D device: set-up, render options, the frame's scene and
// triangle batches. On the software device nothing of it exists.
#pragma once
#include <cstdint>

#include "platform/ddraw.h"

// A transformed and lit vertex: sx, sy, sz, rhw, diffuse ARGB, specular, tu, tv.
using tlvertex = plat::d3dtlvertex;

// spare, filter (0 point), perspective correction, antialias (0 none, 1 edge,
// 2 sort-independent, 3 sort-dependent), spare.
struct renderoptions {
    int32_t spare0, filter, perspective, antialias, spare1;
};

// The frame's clear colour, 0x00RRGGBB.
extern uint32_t clearcolour3d;

// 1 when set up (at once on a device without hardware), 0 when the texture
// formats cannot be listed; a failing numbered step ends the program.
int Init3d(int width, int height);
void setrenderoptions(const renderoptions& options);
int beginscene3d();
int endscene3d();
int drawtriangles3d(const tlvertex* vertices, int texid, uint32_t flags, int count);
void setzenable(int on);
// Releases the 3D objects (the screen releases its surfaces and DirectDraw).
void Close3d();
int is3dsetup();
// The device offers pixel1555 textures and 1bitalpha allows them.
int gethas1555();
int gethas4444();

// Configuration variables (rows of the game's table).
extern int usealphacutoff, alphacutoff;
extern int onebitalpha;  // "1bitalpha", and "colorkey" inverted
