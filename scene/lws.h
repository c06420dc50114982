// LightWave scene files (.lws, LWSC version 1): the keyword table and its
// handlers, the item table filled while a file is read, and the trees built
// from it, with bones bound, lights entered in the light table and the
// camera in the scene camera list.
#pragma once
#include <cstdint>

#include "engine/mathlib.h"
#include "scene/envelope.h"
#include "scene/lights.h"

struct tree;

// The lights switch: set by the caller before loadlws. While it is 0 the
// file's lights and ambient settings are read and dropped.
extern int lwslights;

// Reads a scene file from the current data folder; the root of a new scene
// (not linked anywhere), named after the file. A missing file is fatal.
tree* loadlws(const char* name);
// 1 when the token is a keyword (its handler has run), 0 otherwise.
int lws_dispatch(const char* token);
// 1 when the node's body has a HASNOZBUFF material.
int tree_hasnozbuff(const tree* t);

// One scene item while a file is read.
struct lwsitem {
    char name[64];   // object file, null, "bcamera", light or bone name
    uint32_t flags;  // treeflags of the node to make
    int32_t seq;     // 1, 2, 3 ... in file order; bones 10001, 10002 ...
    vec bonerestpos;
    vec bonerestdir;    // pitch, heading, bank in degrees
    vec bonerestscale;  // (1, 1, 1, 0)
    envelope chan[9];   // POSX .. SCLZ from the motion block
    envelope extra;     // ZoomFactor or ObjDissolve; nkeys 0: neither
    float bonerestlen;
    int32_t parent;      // sequence number of the parent, -1 the scene root
    int32_t target;      // sequence number of the target, -1 none
    tree* node;          // the node made from the record
    int32_t bodyid;      // -1 none
    int32_t lightindex;  // light items: their record in the light table
    int32_t extraisenv;  // the extra envelope came from an envelope block
    dirlight light;      // light items: colour and intensity until the
                         // scene's light records are made
};

constexpr int maxlwsitems = 2048;
extern lwsitem lwsitems[maxlwsitems];
extern int nlwsitems;

// The keyword table: exact, case-sensitive words in table order. Every row
// has a handler; a row without one would skip its lines, then its tokens.
struct lwskeyword {
    const char* word;
    int lines;
    int tokens;
    void (*handler)();
};
constexpr int nlwskeywords = 25;
extern const lwskeyword lwskeywords[nlwskeywords];

// The keyword handlers; each reads its own tokens.
void lws_addnullobject();
void lws_motion();  // ObjectMotion, CameraMotion, BoneMotion, LightMotion
void lws_endbehavior();
void lws_showcamera();
void lws_zoomfactor();
void lws_showobject();
void lws_loadobject();
void lws_objdissolve();
void lws_bonename();
void lws_bonerestposition();
void lws_bonerestdirection();
void lws_bonerestlength();
void lws_parentobject();
void lws_targetobject();
void lws_previewfirstframe();
void lws_previewlastframe();
void lws_ambientcolor();
void lws_ambintensity();
void lws_lightname();
void lws_lightcolor();
void lws_lgtintensity();
void lws_lighttype();

// Configuration variables (rows of the game's table).
extern int shadowred, shadowgreen, shadowblue, shadowxpar;
