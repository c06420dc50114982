// The 3D half of a frame: the frame start, body drawing with its matrix
// choice and box culling, the software drawers (with and without polygon
// clipping), the Direct3D drawer with its batches of transformed and lit
// vertices, the outcodes, the two polygon clippers, sphere-map texels and
// the bone transform of vertices.
#pragma once
#include <cstdint>

#include "engine/d3d.h"  // tlvertex
#include "engine/mathlib.h"
#include "engine/bodyrec.h"

// While set, beginframe clears the software z-buffer (the movie screens
// lower it while they run).
extern int zclear;

// Flattens a point onto the plane y = 0.15, shifted along x by its height.
extern const mat34 shadowmat;

// The batch handed to drawtriangles3d: at most tlbatchmax vertices a call.
constexpr int tlbatchmax = 3072;
extern tlvertex tlbatch[tlbatchmax];

// ---- the frame

// Prepares the frame: on the software path fetches drawbuffer, clears it
// (unless layer 0 is pending) and the z-buffer, draws layer 0; on the
// Direct3D path starts the device's scene and gives its result.
int beginframe();
// Draws body b for the node being drawn (drawnode); b < 0 draws nothing.
void drawbody(int b);
// Direct3D path: endscene3d and its result; software path: 0.
int endscene();

// ---- the drawers (for the node being drawn)

// Software, box wholly inside. 0 when draw or zbuffer is null, else 1.
int drawbodysw(body* b, int frame, uint16_t* draw, uint16_t* zbuffer, int width, int height, int pitch,
               int is565);
// Software, box partly inside: faces crossing the view are clipped.
int drawbodyswclip(body* b, int frame, uint16_t* draw, uint16_t* zbuffer, int width, int height, int pitch,
                   int is565);
// Direct3D: clipped faces first, then the faces wholly inside. Returns 1.
int drawbody3d(body* b, int frame, int width, int height, int lighting);

// Whether the current pass draws this software mode / this material.
int swpasstest(int mode);
int hwpasstest(uint32_t mhflags);

// ---- culling

// Outcode bits: x < -z, y < -z, x > z, y > z (a point on a plane is inside).
enum outcodebits : uint8_t { oc_left = 1, oc_top = 2, oc_right = 4, oc_bottom = 8 };

// -1 when all corners lie outside one plane, 1 when all are inside, else 0.
int boxvisible(const mat34& m, const vec& boxmin, const vec& boxmax);
void outcodes(const vec* v, uint8_t* codes, int n);
// Two bytes per face: the AND of its corners' codes, then the OR.
void faceclipflags(const face* faces, const uint8_t* codes, uint8_t* out, int nface);
// AND and OR of the codes of n points; here a point on x = z or y = z is outside.
void outcodestl(const vec* p, int* andcode, int* orcode, int n);

// ---- clipping

// One node of a clip pool; vert is a vertex index, or its own clip slot
// (node k owns slot k - 12).
struct clipnode {
    int32_t vert;
    clipnode* next;
};
constexpr int clippoolsize = 12;
struct clippool {
    clipnode nodes[clippoolsize];
    clipnode* freelist;
};

// Software clipper, on projected vertices (x', y', w) against the screen
// rectangle -hw..hw, -hh..hh. The arrays must have 12 slots in front of 0.
void clip_setarrays(vec* verts, texel* texels, float hw, float hh);
// The clipped polygon as a list (null-terminated), or null when nothing is
// left or a corner has w <= 0.
clipnode* clip_triangle(const face* f, clippool* pool, int orcode);

// Direct3D clipper, on camera-space vertices against the side planes; the
// polygon comes back projected into the clip slots.
void clip_setarraystl(vec* verts, texel* texels, uint32_t* colours, float hw, float hh);
clipnode* clip_triangletl(const face* f, clippool* pool, int orcode);

// ---- vertices

// Transforms n vertices for the node being drawn: by each vertex's bone
// matrix when the node is bound to bones, else by its final matrix.
void bonetransformverts(const vec* src, vec* dst, int n);
// Sphere-map texels: 0.5 * (m n) + 0.5 for x and y.
void spheremapuv(const mat34& m, const vec* normals, texel* uv, int n);

// Configuration variables (rows of the game's table).
extern int showdrawpass1, uselighting, doshadows, disabletrans;
