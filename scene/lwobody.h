// Conversion of a LightWave object into a body: texture mapping, normals,
// welding, smoothing and one group per surface.
#pragma once
#include "scene/body.h"
#include "scene/lwo.h"

// Reads and converts an object file; returns the working record, which the
// caller copies into the body table.
body loadlwo(const char* name);
// Expands the object's triangles into b; returns the number of mats.
int lwotobody(lwo* o, body* b);

// Texture coordinates of point p under texture t.
void maptexuv(texel* out, const vec& p, const surftex& t);
// atan2(a, b) in [0, 2 pi).
double angle2pi(double a, double b);
// Brings the u values of a triangle's three texels into one period p > 0.
void fixuvseam(texel* t, float p);

// Per-vertex normals from the faces around each vertex.
void facenormals(body* b);
// Builds the vertex remap table (mode bits: 0x1 texels equal, 0x2 normals
// within the surfaces' smoothing angle, 0x4 normals equal).
void weldvertices(body* b, int mode);
void smoothnormals(body* b);
void renumbervertices(body* b);
// Replaces the body by one sorted into per-surface groups; returns 1.
int regroupobject(body* b);
int extractsurfgroup(body* out, body* b, int s);
int appendgroup(body* b, body* g);
void freebodyarrays(body* b);
