// The records of a body: its texels, faces, groups and materials, and the
// 2048-entry body table they live in. Body drawing, the rasterizer and the
// texture cache work on them; the table's operations are scene/body.h.
#pragma once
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
