// The body table: triangle meshes with texture coordinates, normals, groups
// and one material per group, addressed by index (-1 none).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/mathlib.h"  // vec

// One texture coordinate; 1.0 is one texture width or height.
struct texel {
    float u, v;
};

// A triangle: three vertex indices and the mat (object surface) it came from;
// 0 in procedural bodies.
struct face {
    uint32_t v[3];
    uint32_t surf;
};

// A run of vertices and faces drawn with one mat. Face indices are absolute
// vertex indices of the body.
struct group {
    int32_t matidx;
    int32_t vert;
    int32_t nvert;
    int32_t face;
    int32_t nface;
};

// Material bits.
enum mhflags : uint32_t {
    HASTRANS = 0x1,      // translucent in the current draw
    USELIGHTS = 0x2,     // per-vertex lighting colours
    HASENVMAP = 0x4,     // texture coordinates from a sphere map of the normals
    HASNOZBUFF = 0x8,    // drawn without depth test
    HASCLAMP = 0x10,     // texture does not repeat
    HAS4BALPHA = 0x100,  // texels are pixel4444
    HAS1BALPHA = 0x200,  // texels are pixel1555
    HAS565 = 0x400,      // texels are pixel565; none of the three: pixel555
};

// The names the body dump prints for bits 0x1..0x400, in bit order.
extern const char* const mhflagnames[11];

// The material and texture header of a group, shared with the texture cache.
struct mat {
    int32_t mflags;      // software-raster mode of the current draw (0..3)
    int32_t mlogw;       // log2 of the texture width
    int32_t mlogh;       // log2 of the texture height
    uint16_t* mpixels;   // the texels that are drawn
    int32_t mspare;      // always 0
    uint32_t mhflags;    // material bits
    int32_t mid;         // texture-cache slot id
    int32_t mtrans;      // opacity 0..255
    int32_t nseq;        // frames of the texture sequence or movie (1 still)
    uint16_t* mtexdata;  // texel memory owned by the texture slot; null: none
};

struct body {
    vec** verts;          // nframe arrays of nvert vertices
    vec** norms;          // nframe arrays of nvert unit normals (w 1.0)
    texel* texels;        // nvert texels; 12 spare texels lie in front of [0]
    face* faces;          // nface triangles
    group* groups;        // ngroup groups
    mat* mats;            // nmat materials
    char (*matnames)[16]; // nmat surface names
    int32_t nframe;
    int32_t nvert;
    int32_t nface;
    int32_t ngroup;
    int32_t nmat;
    int32_t deformed;     // bones the body is bound to; 0 unbound
    uint16_t* vertbone;   // per vertex: its bone; null when unbound
    uint16_t* bonenchild; // per bone: the binding's count; null when unbound
    vec boxmin, boxmax;   // bounding box over all frames
    vec boneboxmin, boneboxmax;  // the bone cube
    char name[64];        // the lookup key
};

constexpr int maxbodies = 2048;
constexpr int texelspare = 12;  // texels in front of body::texels[0]

extern body bodies[maxbodies];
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
