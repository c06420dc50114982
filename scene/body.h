// The body table: triangle meshes with texture coordinates, normals, groups
// and one material per group, addressed by index (-1 none).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/bodyrec.h"  // texel, face, group, mat, body, bodies

// The names the body dump prints for bits 0x1..0x400, in bit order.
extern const char* const mhflagnames[11];

extern int nbodies;   // records in use, always the lowest indices
extern int bodymark;  // bodies below the mark survive freebodies

// Index of the first body named like the first 63 characters of name
// (case-blind); -1 when none or name is null.
int findbody(const char* name);
// Loads an object file once per name into the table; returns its index.
int loadbody(const char* name);

// The procedural builder: beginbody, then exactly nvert addbodyvertex and
// nface addbodyface (or addbodybox) calls, then endbody.
void beginbody(int nvert, int nface, int mlogw, int mlogh, uint16_t* pixels, const char* name,
               uint32_t mhflags);
void addbodyvertex(float x, float y, float z, float u, float v);
void addbodyface(int a, int b, int c);
void addbodybox(float x0, float y0, float z0, float x1, float y1, float z1);
int endbody();

void markbodies();     // bodymark = nbodies
void clearbodymark();  // bodymark = 0
void freebodies();     // frees every body at or above the mark

void bodybox(int b, vec* min, vec* max);   // bounding box over all frames
void bodycube(int b, vec* min, vec* max);  // the bone cube

// Small accessors.
int newbodyslot();
int bodystub();
int bodynmat(int b);
void setmattexel(int b, int m, int x, int y, uint16_t color);
void getmatsize(int b, int m, int* w, int* h);

// Zero-filled arrays of n elements for body and object data (memcalloc;
// released with memfree). A size beyond the allocator's range is fatal.
void* bodyalloc(size_t n, size_t size);

// Block allocation of a texel array with the spare texels in front, and its
// release; the pointer is that of element 0.
texel* alloctexels(int n);
void freetexels(texel* t);
