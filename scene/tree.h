// Scene nodes: creation, linking, copies, deferred kills, bones, searches,
// transforms through a node's chain, materials, the hit test and the dumps.
#pragma once
#include <cstdint>

#include "engine/mathlib.h"
#include "scene/envelope.h"
#include "scene/sequence.h"

struct mat;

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

// The names the dumps print for bits 0x1..0x200, each with one blank.
extern const char* const treeflagnames[10];

constexpr int colourspare = 12;  // words in front of tree::colours[0]

struct tree {
    vec pos;             // relative to the parent
    vec ang;             // pitch, heading, bank in degrees
    vec scale;           // (1, 1, 1, 0) at creation
    vec vel;             // added to pos every update
    vec spin;            // added to ang every update
    vec scalestep;       // multiplies scale every update; (1, 1, 1, 0)
    mat34 finalmat;      // camera times world, written by body drawing
    mat34 worldmat;      // node to world, written by the world pass
    mat34 lightmat;      // world-to-node rotation, written by the light pass
    int32_t visible;     // 0: own body not drawn (children still are)
    int32_t clipresult;  // last box test: -1 culled, 0 partly, 1 wholly inside
    uint32_t treeflags;
    int32_t bodyid;      // -1 none
    float zoom;          // 2.0 at creation; a camera's zoom
    char name[64];
    void (*motion)(tree*);  // called every update before vel, spin, scalestep
    vec bonerestpos;
    vec bonerestdir;     // degrees
    vec bonerestscale;
    float bonerestlen;   // along the bone's +z
    envelope* chan[numchannels];  // each maxseq envelopes, one per sequence
    float opacity;       // 1.0 at creation
    treeseq seq;
    int32_t buttonrow;   // -1 at creation
    int32_t hasbones;    // bones bound to the body; 0 none
    mat34** bonemats;    // per body vertex: its bone node's finalmat; null unbound
    int32_t litidx;      // light nodes: their light record
    uint32_t* colours;   // per vertex 0x00RRGGBB, colourspare words in front
    int32_t gameword;    // the game's own use
    vec* w0;             // nvert + 12 vec (body drawing's work buffers)
    vec* w1;             // nvert + 12 vec
    uint8_t* w2;         // nvert x 4 bytes
    uint8_t* w3;         // nface x 4 bytes
    int32_t capacity;    // child slots
    tree* parent;        // null: scene root or free tree
    tree* target;        // node this one looks at; null none
    int32_t nchildren;
    tree** children;     // capacity slots, the first nchildren used
};

// One bone found under a node being bound.
struct bone {
    vec start;
    vec tip;            // start + rest length along the bone's +z
    mat34 rest;         // accumulated rest transform
    mat34 invrest;
    tree* node;
    int32_t nverts;     // vertices bound to it
    int32_t nchild;     // children of the bone node
};

constexpr int maxbones = 300;
extern bone bonelist[maxbones];
extern int nbones;

// The current scene.
extern tree* sceneroot;

// Set while the move base scene is attached under the scene root: body
// searches for "skater2.lwo" then look for "skaterroo.lwo".
extern int movesceneattached;

tree* newtree(int capacity, int bodyid);
tree* newtreeobj(int capacity, const char* objname);
// Gives a node another body (-1 none), its colour and work buffers sized
// for that body.
void settreebody(tree* t, int bodyid);
void linkchildtoparent(tree* child, tree* parent);
void unlinkchild(tree* t);
tree* duptree(const tree* t);
void killtree(tree* t);
void freetree(tree* t);
void reapkilled();
void setscale(tree* t, const vec& s);

// Bones.
void bindbones(tree* t);
void collectbones_r(tree* t, const mat34& top);
float pointsegdist(const vec& a, const vec& b, const vec& p);

// Searches; the plain forms are fatal when nothing matches.
tree* findtree(const char* name);
tree* findtree_r(tree* t, const char* name);
tree* findtreebody(const char* name);
tree* findtreebody_r(tree* t, const char* name);

// Transforms through the chain from the top of the node's branch.
void localtoworld(vec* out, const tree* t, const vec& point);
void treeeyepos(vec* out, const tree* t);

// Materials.
mat* findmat(tree* t, const char* surface);
uint16_t* matinfo(mat* m, int* w, int* h, int* slot);

// Mouse hit test of the node's projected body box: its area, 0 no hit.
int treehit(int mx, int my, const tree* t);

void dumpbodies();
