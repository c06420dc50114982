// Scene nodes: creation, linking, copies, deferred kills, bones, searches,
// transforms through a node's chain, materials, the hit test and the dumps.
#pragma once
#include <cstdint>

#include "engine/drawnode.h"  // drawable, treeflagbits
#include "engine/mathlib.h"
#include "scene/envelope.h"
#include "scene/sequence.h"

struct mat;

// The names the dumps print for bits 0x1..0x200, each with one blank.
extern const char* const treeflagnames[10];

// A scene node; its drawing fields (matrices, flags, opacity, bones, vertex
// colours, work buffers) are the drawable it starts with.
struct tree : drawable {
    vec pos;             // relative to the parent
    vec ang;             // pitch, heading, bank in degrees
    vec scale;           // (1, 1, 1, 0) at creation
    vec vel;             // added to pos every update
    vec spin;            // added to ang every update
    vec scalestep;       // multiplies scale every update; (1, 1, 1, 0)
    int32_t visible;     // 0: own body not drawn (children still are)
    int32_t bodyid;      // -1 none
    float zoom;          // 2.0 at creation; a camera's zoom
    char name[64];
    void (*motion)(tree*);  // called every update before vel, spin, scalestep
    vec bonerestpos;
    vec bonerestdir;     // degrees
    vec bonerestscale;
    float bonerestlen;   // along the bone's +z
    envelope* chan[numchannels];  // each maxseq envelopes, one per sequence
    treeseq seq;
    int32_t buttonrow;   // -1 at creation
    int32_t litidx;      // light nodes: their light record
    int32_t gameword;    // the game's own use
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
