// What body drawing reads while the scene is drawn, filled by the scene's
// draw passes: the node being drawn, the pass and the camera matrices. A
// scene node (tree) is a drawable; body drawing writes its final matrix and
// clip result back.
#pragma once
#include <cstdint>

#include "engine/mathlib.h"

// treeflags bits.
enum treeflagbits : uint32_t {
    TF_BONE = 0x1,      // bone; its body is the bone's marker
    TF_CAMERA = 0x2,
    TF_NULLOBJ = 0x4,
    TF_LWS = 0x8,       // made from a scene file
    TF_LWSROOT = 0x10,  // root of a loaded scene
    TF_LIGHT = 0x20,    // owner of light record litidx
    TF_KILLME = 0x40,   // freed by the next reapkilled
    TF_HIDDEN = 0x80,   // object item shown without a body
    TF_CAMMAT = 0x100,  // subtree in camera space
    TF_MORPHY = 0x200,  // vertical position blended between sequences
};

constexpr int colourspare = 12;  // words in front of drawable::colours[0]

// The part of a scene node that body drawing reads and writes.
struct drawable {
    mat34 finalmat;      // camera times world, written by body drawing
    mat34 worldmat;      // node to world, written by the world pass
    mat34 lightmat;      // world-to-node rotation, written by the light pass
    int32_t clipresult;  // last box test: -1 culled, 0 partly, 1 wholly inside
    uint32_t treeflags;
    float opacity;       // 1.0 at creation
    int32_t hasbones;    // bones bound to the body; 0 none
    mat34** bonemats;    // per body vertex: its bone node's finalmat; null unbound
    uint32_t* colours;   // per vertex 0x00RRGGBB, colourspare words in front
    vec* w0;             // nvert + 12 vec (body drawing's work buffers)
    vec* w1;             // nvert + 12 vec
    uint8_t* w2;         // nvert x 4 bytes
    uint8_t* w3;         // nface x 4 bytes
};

extern int drawpass;        // 1 or 2
extern int camspace;        // set while a Cammat subtree is drawn
extern drawable* drawnode;  // the node whose body is being drawn

// Written by the scene's camera pass.
extern mat34 cammat;        // projection times view
extern mat34 fixedcammat;   // projection with fixedcamzoom, no view (Cammat subtrees)
extern mat34 halfanglemat;  // inverse rotation by half the camera angles
