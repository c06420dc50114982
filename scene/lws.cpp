/*
 * Reads a LightWave scene keyword by keyword into the flat table lwsitems, then turns that table
 * into a tree of linked nodes. loadlws clears the loader state and hands each token to
 * lws_dispatch, whose handlers take their own numbers from the same token stream. Many of them
 * change the item added last, so the order of lines in the file decides what a value belongs to.
 * buildscene then resolves parent and target numbers, moves the key arrays out of the table and
 * fills the light and camera lists. Fatal errors leave by exception, so the open file and
 * half-built nodes are held by objects with destructors.
 */
#include "scene/lws.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/d3d.h"
#include "engine/datafile.h"
#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/tokens.h"
#include "engine/trace.h"
#include "engine/window.h"
#include "scene/body.h"
#include "scene/imagefile.h"
#include "scene/lwooverride.h"
#include "scene/pixconv.h"
#include "scene/sequence.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
int shadowred = 130, shadowgreen = 173, shadowblue = 201, shadowxpar = 50;

int lwslights = 0;
// A record owns its key arrays until makenode or buildscene moves them on; what is left is freed
// when the next load resets the table.
lwsitem lwsitems[maxlwsitems];
int nlwsitems = 0;

// Four motion keywords share lws_motion, which fills whichever item was added last and does not
// check its kind.
const lwskeyword lwskeywords[nlwskeywords] = {
    {"AddNullObject", 0, 1, lws_addnullobject},
    {"ObjectMotion", 0, 0, lws_motion},
    {"EndBehavior", 0, 1, lws_endbehavior},
    {"ShowCamera", 1, 0, lws_showcamera},
    {"CameraMotion", 0, 0, lws_motion},
    {"ZoomFactor", 0, 1, lws_zoomfactor},
    {"ShowObject", 1, 0, lws_showobject},
    {"LoadObject", 0, 1, lws_loadobject},
    {"ObjDissolve", 0, 0, lws_objdissolve},
    {"BoneName", 1, 0, lws_bonename},
    {"BoneRestPosition", 0, 3, lws_bonerestposition},
    {"BoneRestDirection", 0, 3, lws_bonerestdirection},
    {"BoneRestLength", 0, 1, lws_bonerestlength},
    {"BoneMotion", 0, 0, lws_motion},
    {"ParentObject", 0, 1, lws_parentobject},
    {"TargetObject", 0, 1, lws_targetobject},
    {"PreviewFirstFrame", 0, 1, lws_previewfirstframe},
    {"PreviewLastFrame", 0, 1, lws_previewlastframe},
    {"AmbientColor", 0, 3, lws_ambientcolor},
    {"AmbIntensity", 0, 1, lws_ambintensity},
    {"LightName", 1, 0, lws_lightname},
    {"LightMotion", 0, 0, lws_motion},
    {"LightColor", 0, 3, lws_lightcolor},
    {"LgtIntensity", 0, 1, lws_lgtintensity},
    {"LightType", 0, 1, lws_lighttype},
};

namespace {

// Has to equal the size of lwsitem::name, as it is the limit given to strncpyz for that array.
constexpr int namelen = 64;
constexpr int motionchannels = 9;
// Nine channel values, then frame, linear, tension, continuity and bias.
constexpr int motiontokens = 14;   // numbers of one motion key
// One value followed by the same five numbers that end a motion key.
constexpr int envtokens = 6;       // numbers of one envelope key
constexpr int maxframe = 1000000;  // frames beyond this are refused
constexpr uint32_t objectflags = TF_LWS, hiddenflags = TF_LWS | TF_HIDDEN;
constexpr uint32_t nullflags = TF_LWS | TF_NULLOBJ, cameraflags = TF_LWS | TF_CAMERA;
constexpr uint32_t lightflags = TF_LWS | TF_LIGHT, boneflags = TF_LWS | TF_BONE;
constexpr uint32_t rootflags = TF_LWS | TF_LWSROOT;

// The channel each of the nine numbers of a motion key goes to.
constexpr int keychannel[motionchannels] = {POSX, POSY, POSZ, ROTY, ROTX, ROTZ, SCLX, SCLY, SCLZ};

// Loader state, reset by every load.
int itemkind = 0;  // 0 the last item was skipped, 1 a bone, 2 any other
// Numbers for objects, nulls, cameras and lights. With at most 2048 items they stay below 10001,
// so they never meet the bone numbers and one lookup serves both kinds.
int nextseq = 1;
int nextboneseq = 10001;
int bonenamecount = 0;
int drivesambient = 0;  // the first node made drives the ambient envelope
int firstbone = 0;      // first bone number of the current object
int cameraitem = -1;    // the scene's camera item, -1 none
int lightitem = -1;     // the light item whose colour and intensity follow
std::string scenename;  // the file being read, for the messages
long scenebytes = 0;    // size of the file: no count can exceed it
vec restpos, restdir, restscale;

// Kept across loads.
int scenefirst = 0, scenelast = 0;
// The last zoom given as a plain number. buildscene gives it to a camera that has no zoom
// envelope, even if an earlier load read it.
float lastzoom = 0;
int havezoom = 0;
// Names waiting for the line that creates the item: LoadObject's for ShowObject, BoneName's for
// BoneRestLength.
std::string pendingobject, pendingbone;
// Set by AddNullObject so that the ShowObject line after it, which belongs to the null, does not
// add the pending object once more.
int nulljustadded = 0;

// ---- tokens ----

char* need() {
    // Callers use the result without a null test, which holds because the fatal box does not
    // return.
    char* t = tok_next();
    if (!t) errorbox("err", "unexpected end of %s", scenename.c_str());
    return t;
}

int toint(const char* s) {
    // strtol already stops at the limits of long; the clamp brings the value into int range where
    // long is wider. Text without digits gives 0.
    long v = std::strtol(s, nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

int needint() { return toint(need()); }
float needfloat() { return std::strtof(need(), nullptr); }

int needframe() {
    // The limit applies in both directions, so frames from -1000000 to 1000000 pass.
    int f = needint();
    if (f < -maxframe || f > maxframe) errorbox("err", "bad frame %d in %s", f, scenename.c_str());
    return f;
}

// A key count of a block whose keys take tokens numbers each.
int needkeycount(int tokens) {
    int k = needint();
    // A number takes at least a digit and a separator, two bytes, so a 2800-byte file can hold no
    // more than 2800 / (2 * 14) = 100 motion keys. A larger count is refused before memory is
    // allocated for it.
    if (k < 0 || static_cast<long>(k) > scenebytes / (2L * tokens))
        errorbox("err", "bad key count %d in %s", k, scenename.c_str());
    return k;
}

void skiptokens(long n) {
    // Goes through need, so a block cut short by the end of the file is fatal even when its values
    // are being dropped.
    for (long i = 0; i < n; i++) need();
}

// The rest of the line cut at its last "/" or "\".
std::string restfilename() {
    std::string s;
    basename(s, tok_restofline());
    return s;
}

// ---- envelopes ----

envkey* newkeys(int n) { return static_cast<envkey*>(memcalloc(std::max(n, 1) * static_cast<int>(sizeof(envkey)))); }

void setrange(envelope& e) {
    // Takes the preview range known at this moment; a Preview line further down the file does not
    // change envelopes already filled.
    e.startframe = scenefirst;
    e.endframe = scenelast;
}

// One key {frame 0, v} that holds.
void constantenv(envelope& e, float v) {
    // The old keys have to go first, since clearing e loses the pointer to them.
    env_freekeys(&e);
    e = {};
    // The key comes zeroed, which gives frame 0 and neutral tension, continuity and bias.
    e.keys = newkeys(1);
    e.keys[0].val = v;
    e.nkeys = 1;
    e.endbehavior = STOP;
    setrange(e);
}

// A number, or "(envelope)" and its block, into e (whose keys are replaced);
// with opacity every value v is stored as 1 - v. 1 for an envelope block.
int readvalue(envelope& e, bool opacity) {
    const char* t = need();
    if (std::strcmp(t, "(envelope)") != 0) {
        float v = std::strtof(t, nullptr);
        // A dissolve of 0.25 is stored as an opacity of 0.75.
        constantenv(e, opacity ? 1.0f - v : v);
        return 0;
    }
    need();  // channel count
    // The keys are kept aside until the block is complete.
    std::vector<envkey> keys(static_cast<size_t>(needkeycount(envtokens)));
    for (envkey& key : keys) {
        float v = needfloat();
        key.val = opacity ? 1.0f - v : v;
        key.frm = needframe();
        key.linear = needint();
        key.tension = needfloat();
        key.continuity = needfloat();
        key.bias = needfloat();
    }
    // The block's own EndBehavior is consumed here and never reaches lws_endbehavior, which would
    // have written it to the motion channels instead.
    if (std::strcmp(need(), "EndBehavior") != 0) errorbox("err", "expected an endbehavior");
    int behavior = needint();
    // Nothing in e changes before the block has been read to its end, so a fatal error above
    // leaves its old keys in place and the vector frees the new ones.
    env_freekeys(&e);
    e = {};
    int k = static_cast<int>(keys.size());
    e.keys = newkeys(k);
    // With no keys, newkeys still hands out one zeroed key while nkeys stays 0; defaultkey later
    // takes that as a channel without keys.
    if (k > 0) std::memcpy(e.keys, keys.data(), keys.size() * sizeof(envkey));
    e.nkeys = k;
    e.endbehavior = behavior;
    setrange(e);
    return 1;
}

// ---- the item table ----

void freeitem(lwsitem& it) {
    // Also runs on slots that were never filled, where the key pointers are null, and on records
    // whose keys have moved to a node.
    for (envelope& e : it.chan) env_freekeys(&e);
    env_freekeys(&it.extra);
    env_freekeys(&it.light.ienv);
}

void roomforitem() {
    // Handlers that load or build a body call this beforehand, so a full table is refused before
    // that work is done.
    if (nlwsitems >= maxlwsitems) errorbox("err", "too many items in %s (at most %d)", scenename.c_str(), maxlwsitems);
}

// Null while the table is empty. After a skipped light this is still the item before it, so
// handlers test itemkind when the value belongs to the skipped one.
lwsitem* lastitem() { return nlwsitems > 0 ? &lwsitems[nlwsitems - 1] : nullptr; }

// Prepares the next free slot but does not count it: the caller sets the sequence number and
// raises nlwsitems. The index fields start at -1 because 0 is a valid index.
lwsitem& beginitem(const char* name, uint32_t flags, int bodyid) {
    roomforitem();
    lwsitem& it = lwsitems[nlwsitems];
    freeitem(it);
    it = {};
    strncpyz(it.name, name, namelen);
    it.flags = flags;
    it.bodyid = bodyid;
    it.parent = -1;
    it.target = -1;
    it.lightindex = -1;
    it.bonerestscale = {1, 1, 1, 0};
    return it;
}

// Objects, nulls, the camera and lights.
int additem(const char* name, uint32_t flags, int bodyid) {
    lwsitem& it = beginitem(name, flags, bodyid);
    // ParentObject and TargetObject refer to these numbers. Hidden objects and nulls take one as
    // well, which keeps the numbers of later items in step with the file.
    it.seq = nextseq++;
    itemkind = 2;
    return nlwsitems++;
}

void resetloader(const char* name) {
    // Frees the keys that the last load did not hand over, as after a load that ended in an error.
    // The count must not be cleared before this loop.
    for (int i = 0; i < nlwsitems; i++) freeitem(lwsitems[i]);
    nlwsitems = 0;
    itemkind = 0;
    nextseq = 1;
    nextboneseq = 10001;
    bonenamecount = 0;
    drivesambient = 0;
    firstbone = 0;
    cameraitem = -1;
    lightitem = -1;
    scenename = name ? name : "";
    restpos = {0, 0, 0, 0};
    restdir = {0, 0, 0, 0};
    restscale = {1, 1, 1, 0};
}

// ---- marker bodies ----

constexpr const char* markerpicture = "maptest.tga";
constexpr const char* shadowtexture = "shadow circle";

// The texture header of the marker picture, made once and shared by name.
mat markertexture() {
    mat m{};
    if (findtex(&m, markerpicture)) return m;
    int tw = 0, th = 0;
    uint32_t format = 0;
    uint16_t* px = readtexture16("helperobj", markerpicture, &tw, &th, &format);
    m.mlogw = texlog2(tw);
    m.mlogh = texlog2(th);
    m.mpixels = m.mtexdata = px;
    m.mhflags = format;
    m.mtrans = 255;
    m.nseq = 1;
    // Registering the header under the picture's name is what lets the findtex above succeed next
    // time. The header is returned after this call, so it includes whatever newtex stores in it.
    newtex(&m, markerpicture);
    return m;
}

// The blob that a bone lays on the ice: a 16 x 16 disc of the shadow colour.
mat shadowcircle() {
    mat m{};
    if (findtex(&m, shadowtexture)) return m;
    // Configured values may lie outside a byte; unclamped they would spill into the neighbouring
    // colour's bits below.
    int r = std::clamp(shadowred, 0, 255), g = std::clamp(shadowgreen, 0, 255), b = std::clamp(shadowblue, 0, 255);
    auto* px = static_cast<uint16_t*>(memalloc(16 * 16 * 2));
    // Five bits for each colour. The default 130, 173, 201 gives 16, 21, 25, packed as 0x42B9; the
    // 565 form keeps six bits of green, 43, and packs as 0x8579.
    uint16_t c555 = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    uint16_t c565 = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    bool onebit = gethas1555() != 0;
    for (int y = -8; y < 8; y++)
        for (int x = -8; x < 8; x++) {
            // The centre is pixel (8, 8) and the radius 8, edge included: x = -8, y = 0 gives 64
            // and is inside, x = -8, y = 1 gives 65 and is outside.
            bool disc = x * x + y * y <= 64;
            uint16_t p;
            // With one alpha bit the pixels outside the disc keep the colour and just lack the top
            // bit, so the colour does not change across the edge. In the other formats they are
            // plain 0.
            if (onebit)
                p = disc ? static_cast<uint16_t>(c555 | 0x8000) : c555;
            else
                p = disc ? (bitmode ? c565 : c555) : 0;
            px[(y + 8) * 16 + (x + 8)] = p;
        }
    m.mlogw = m.mlogh = 4;
    m.mpixels = m.mtexdata = px;
    m.mhflags = onebit ? uint32_t(HAS1BALPHA) : bitmode ? uint32_t(HAS565) : 0u;
    m.mtrans = 255;
    m.nseq = 1;
    newtex(&m, shadowtexture);
    return m;
}

// The vertex and face counts announced here have to agree with what is added before endmarker; a
// box counts as 8 vertices and 12 faces.
void beginmarker(int nvert, int nface, const mat& tex, const char* name, uint32_t add) {
    beginbody(nvert, nface, tex.mlogw, tex.mlogh, tex.mpixels, name, tex.mhflags | add);
}

// The finished marker takes the texture's header (texture id, texels,
// format) with its own flags added.
int endmarker(const mat& tex, uint32_t add) {
    int b = endbody();
    mat& m = bodies[b].mats[0];
    // This replaces the whole header that the body was begun with, so the marker's extra flags
    // must be added again and later changes such as mtrans have to come after endmarker.
    m = tex;
    m.mhflags = tex.mhflags | add;
    return b;
}

int nullmarker() {
    const char* name = "abuiltnull";
    // Nulls share one body, found again by name. It is three bars of 20 by 2 by 2 units crossing
    // at the origin, one along each axis.
    int b = findbody(name);
    if (b >= 0) return b;
    mat tex = markertexture();
    beginmarker(24, 36, tex, name, USELIGHTS);
    addbodybox(-1, -1, -10, 1, 1, 10);
    addbodybox(-1, -10, -1, 1, 10, 1);
    addbodybox(-10, -1, -1, 10, 1, 1);
    return endmarker(tex, USELIGHTS);
}

int cameramarker() {
    const char* name = "bcamera";
    int b = findbody(name);
    if (b >= 0) return b;
    mat tex = markertexture();
    beginmarker(16, 24, tex, name, HASTRANS | USELIGHTS);
    // A 6-unit cube in front of a longer, taller box reaching back to z = -18, so the direction of
    // view can be seen from the shape.
    addbodybox(-3, -3, -6, 3, 3, 0);
    addbodybox(-3, -3, -18, 3, 9, -6);
    return endmarker(tex, HASTRANS | USELIGHTS);
}

int lightmarker() {
    const char* name = "blight";
    int b = findbody(name);
    if (b >= 0) return b;
    static const float quads[4][4][5] = {
        {{-3, -3, 0, 0, 0}, {-3, -9, 6, 0, 1}, {3, -3, 0, 1, 0}, {3, -9, 6, 1, 1}},
        {{-3, 3, 0, 0, 0}, {-3, 9, 6, 0, 1}, {3, 3, 0, 1, 0}, {3, 9, 6, 1, 1}},
        {{-3, -3, 0, 0, 0}, {-3, 3, 0, 0, 1}, {-6, -3, 6, 1, 0}, {-6, 3, 6, 1, 1}},
        {{3, -3, 0, 0, 0}, {3, 3, 0, 0, 1}, {6, -3, 6, 1, 0}, {6, 3, 6, 1, 1}},
    };
    mat tex = markertexture();
    // The box takes 8 vertices and 12 faces; four flaps of 4 vertices, each with 4 faces, bring
    // the totals to 24 and 28.
    beginmarker(24, 28, tex, name, USELIGHTS);
    addbodybox(-3, -3, -6, 3, 3, 0);
    for (const auto& q : quads)
        for (const auto& v : q) addbodyvertex(v[0], v[1], v[2], v[3], v[4]);
    for (int q = 0; q < 4; q++) {
        int o = 4 * q;  // faces count from the box's end
        // Each triangle is added twice with opposite winding, so the flap shows from both sides.
        addbodyface(o + 0, o + 1, o + 3);
        addbodyface(o + 0, o + 3, o + 1);
        addbodyface(o + 0, o + 2, o + 3);
        addbodyface(o + 0, o + 3, o + 2);
    }
    return endmarker(tex, USELIGHTS);
}

// Two crossed double-sided quads along the bone, textured with the shadow.
int bonemarker(const char* name, float len) {
    // A body of this name is used as it stands; len shapes only the first one made under the name.
    int b = findbody(name);
    if (b >= 0) return b;
    mat tex = shadowcircle();
    beginmarker(8, 8, tex, name, USELIGHTS);
    // The quads reach past both ends of the bone by 0.3 of its length: a length of 10 runs from -3
    // to 13.
    const float z0 = -0.3f * len, z1 = 1.3f * len;
    addbodyvertex(-4, 0, z0, 0, 0);
    addbodyvertex(4, 0, z0, 0, 1);
    addbodyvertex(-4, 0, z1, 1, 0);
    addbodyvertex(4, 0, z1, 1, 1);
    addbodyvertex(0, -4, z0, 0, 0);
    addbodyvertex(0, 4, z0, 0, 1);
    addbodyvertex(0, -4, z1, 1, 0);
    addbodyvertex(0, 4, z1, 1, 1);
    for (int o = 0; o < 8; o += 4) {
        addbodyface(o + 0, o + 1, o + 2);
        addbodyface(o + 0, o + 2, o + 1);
        addbodyface(o + 3, o + 1, o + 2);
        addbodyface(o + 3, o + 2, o + 1);
    }
    b = endmarker(tex, USELIGHTS);
    // Has to follow endmarker, which sets mtrans back to the texture's 255. The change is made in
    // the body's own header, not in the shared texture header.
    bodies[b].mats[0].mtrans = use3d ? shadowxpar : 128;
    return b;
}

// ---- building the trees ----

// The nodes made so far and the root: freed again when a fatal box throws
// before the scene is handed over.
struct scenebuild {
    std::vector<tree*> nodes;
    tree* root = nullptr;
    bool done = false;
    scenebuild() = default;
    scenebuild(const scenebuild&) = delete;
    scenebuild& operator=(const scenebuild&) = delete;
    ~scenebuild() {
        if (done) return;
        // A node with a parent goes when that parent is freed, so freeing it here as well would
        // free it twice. Links are made in index order, so the unlinked nodes come last and no
        // child freed with one of them is looked at afterwards.
        for (tree* t : nodes)
            if (t && !t->parent) freetree(t);
        freetree(root);
    }
};

// One key {frame 0, v} for a channel the file gave no keys.
void defaultkey(envelope& e, float v) {
    // An empty key block counts as no keys, so code after this can read keys[0] without a test.
    if (e.nkeys > 0 && e.keys) return;
    constantenv(e, v);
}

envelope* newchannel(envelope& first) {
    // The node gets room for maxseq envelopes for the channel. A freshly loaded scene fills the
    // first one and the rest stay zero.
    auto* arr = static_cast<envelope*>(memcalloc(maxseq * static_cast<int>(sizeof(envelope))));
    arr[0] = first;  // the keys move to the node
    // Without this, freeitem would free keys that now belong to the node.
    first.keys = nullptr;
    first.nkeys = 0;
    env_prepare(&arr[0]);
    return arr;
}

tree* makenode(lwsitem& it, int capacity) {
    tree* t = newtree(capacity, it.bodyid);
    t->treeflags = it.flags;
    strncpyz(t->name, it.name, namelen);
    t->seq.nseq = 1;
    for (int c = 0; c < motionchannels; c++) {
        // An item without a motion block stays where the file puts it.
        defaultkey(it.chan[c], c >= SCLX ? 1.0f : 0.0f);
        t->chan[c] = newchannel(it.chan[c]);
    }
    // An item with neither zoom nor dissolve gets 1 here, which as an opacity means fully visible.
    defaultkey(it.extra, 1.0f);
    t->chan[ENV] = newchannel(it.extra);
    if (it.flags & TF_BONE) {
        t->bonerestpos = it.bonerestpos;
        t->bonerestdir = it.bonerestdir;
        t->bonerestscale = it.bonerestscale;
        t->bonerestlen = it.bonerestlen;
    }
    t->motion = tree_evalmotion;
    return t;
}

// Record index of every record's parent (-1 the root). Unknown parents and
// loops are refused.
std::vector<int> findparents() {
    int n = nlwsitems;
    std::unordered_map<int, int> byseq;
    for (int i = 0; i < n; i++) byseq[lwsitems[i].seq] = i;
    std::vector<int> parent(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; i++) {
        const lwsitem& it = lwsitems[i];
        // Items without a parent keep -1 and are later linked to the root.
        if (it.parent == -1) continue;
        auto f = byseq.find(it.parent);
        if (f == byseq.end()) errorbox("err", "%s: parent %d of '%s' not found", scenename.c_str(), it.parent, it.name);
        parent[static_cast<size_t>(i)] = f->second;
    }
    for (int i = 0; i < n; i++) {
        int p = parent[static_cast<size_t>(i)];
        // Walks up from each item. Meeting the item again is a loop through it; the step limit
        // catches a loop further up, as when 1 hangs on 2 while 2 and 3 hang on each other. A
        // sound chain has fewer than n steps.
        for (int steps = 0; p >= 0; steps++) {
            if (p == i || steps > n) errorbox("err", "%s: '%s' is its own parent", scenename.c_str(), lwsitems[i].name);
            p = parent[static_cast<size_t>(p)];
        }
    }
    return parent;
}

int findtarget(int seq) {
    // Unlike a parent, a target that cannot be found is no error: the node simply gets none.
    if (seq == -1) return -1;
    for (int i = nlwsitems - 1; i >= 0; i--)
        if (lwsitems[i].seq == seq) return i;
    return -1;
}

// Children with HASNOZBUFF materials go to the front.
void nozbufffirst(tree* root) {
    // Partitions from both ends: i passes children that are already in place, j looks from the
    // back for one to swap in. With Z marking such a material, a, Z1, b, Z2 becomes Z2, Z1, b, a,
    // so the order within each group is not kept. Without children, j is -1 and nothing happens.
    int i = 0, j = root->nchildren - 1;
    while (i < j) {
        if (tree_hasnozbuff(root->children[i])) {
            i++;
            continue;
        }
        if (tree_hasnozbuff(root->children[j])) {
            debugtrace("swapping %d with %d", i, j);
            std::swap(root->children[i], root->children[j]);
            i++;
        }
        j--;
    }
}

tree* buildscene(const char* name) {
    int n = nlwsitems;
    // Checked before any node exists, so a bad parent number costs no clean-up of nodes.
    std::vector<int> parent = findparents();
    std::vector<int> nchild(static_cast<size_t>(n), 0);
    int nroot = 0;
    // Counted first because a node's capacity for children is given when it is made.
    for (int p : parent) (p >= 0 ? nchild[static_cast<size_t>(p)] : nroot)++;

    scenebuild build;
    for (int i = 0; i < n; i++) {
        // Room for the children the file gives it and six more.
        tree* t = makenode(lwsitems[i], nchild[static_cast<size_t>(i)] + 6);
        build.nodes.push_back(t);
        lwsitems[i].node = t;
        if (i == 0 && drivesambient) ambtree = t;
    }
    build.root = newtree(nroot + 6, -1);
    tree* root = build.root;
    root->treeflags = rootflags;
    strncpyz(root->name, name, namelen);

    // A second pass, because a parent or target may stand later in the file than the item that
    // names it.
    for (int i = 0; i < n; i++) {
        lwsitem& it = lwsitems[i];
        tree* t = it.node;
        int tg = findtarget(it.target);
        t->target = tg >= 0 ? lwsitems[tg].node : nullptr;
        int p = parent[static_cast<size_t>(i)];
        tree* up = p >= 0 ? lwsitems[p].node : root;
        linkchildtoparent(t, up);
        // Marks the object at the top of a bone chain and not the bones inside it; the loop below
        // binds the marked nodes.
        if ((t->treeflags & TF_BONE) && !(up->treeflags & TF_BONE)) up->hasbones = 1;
        if (t->treeflags & TF_LIGHT) {
            int k = newdirlight();
            dirlight& d = dirlights[k];
            // The light record may still hold keys of its own, and the assignment below would lose
            // them.
            env_freekeys(&d.ienv);
            d = it.light;
            it.light.ienv = {};  // the keys move to the light record
            // Set after the copy, which overwrites the whole record.
            d.owner = t;
            t->litidx = k;
            it.lightindex = k;
        }
    }
    // Waits until the links are complete, since a bone later in the file can still mark its owner
    // or join the chain.
    for (tree* t : build.nodes)
        if (t->hasbones) bindbones(t);

    if (cameraitem >= 0) {
        lwsitem& cam = lwsitems[cameraitem];
        tree* t = cam.node;
        t->treeflags = cam.flags;
        // An envelope gives its first key's value. makenode has made sure that there is one, so an
        // empty block gives 1.
        if (cam.extraisenv)
            t->zoom = t->chan[ENV][0].keys[0].val;
        else if (havezoom)
            t->zoom = lastzoom;
        addlwscam(t);
    }
    nozbufffirst(root);
    // From here the caller owns the tree; any exception before this line frees the nodes instead.
    build.done = true;
    return root;
}

// The scene file, closed again however the load ends.
struct scenefile {
    FILE* f;
    explicit scenefile(FILE* file) : f(file) {
        // The tokenizer reads through a global file pointer, so its line state is reset both here
        // and on closing, or text left from one file would run into the next.
        tokfile = f;
        tok_resetline();
    }
    scenefile(const scenefile&) = delete;
    scenefile& operator=(const scenefile&) = delete;
    ~scenefile() { close(); }
    void close() {
        // loadlws closes the file itself and the destructor calls this again, so a second call
        // must do nothing.
        if (!f) return;
        std::fclose(f);
        f = nullptr;
        tokfile = nullptr;
        tok_resetline();
    }
};

long filesize(FILE* f) {
    // A size of 0 makes needkeycount refuse any count above 0.
    if (std::fseek(f, 0, SEEK_END) != 0) return 0;
    long n = std::ftell(f);
    std::rewind(f);
    return std::max(n, 0L);
}

}  // namespace

// ---- keyword handlers ----

void lws_addnullobject() {
    std::string name = tok_restofline();
    additem(name.c_str(), nullflags, nullmarker());
    nulljustadded = 1;
}

void lws_motion() {
    tok_restofline();  // the block's name
    need();            // the channel count, on a line of its own
    tok_restofline();
    int k = needkeycount(motiontokens);
    // The keys of a skipped light are still read off, so that reading goes on after the block.
    if (itemkind == 0) {
        skiptokens(static_cast<long>(motiontokens) * k);
        return;
    }
    // Not null here: itemkind is non-zero only once an item has been added.
    lwsitem& it = *lastitem();
    // Each channel gets its own key array, although frame and curve numbers are shared, because
    // the arrays are later handed over and freed one by one.
    for (envelope& e : it.chan) {
        env_freekeys(&e);
        e = {};
        e.nkeys = k;
        e.keys = newkeys(k);
        setrange(e);
    }
    for (int key = 0; key < k; key++) {
        // The file's order is not the channel order: the fourth number goes to ROTY and the fifth
        // to ROTX.
        for (int c : keychannel) it.chan[c].keys[key].val = needfloat();
        envkey common{};
        common.frm = needframe();
        common.linear = needint();
        common.tension = needfloat();
        common.continuity = needfloat();
        common.bias = needfloat();
        for (envelope& e : it.chan) {
            envkey& dst = e.keys[key];
            dst.frm = common.frm;
            dst.linear = common.linear;
            dst.tension = common.tension;
            dst.continuity = common.continuity;
            dst.bias = common.bias;
        }
    }
}

void lws_endbehavior() {
    int b = needint();
    if (itemkind == 0) return;
    // Covers the nine motion channels; the extra envelope got its behaviour from its own block in
    // readvalue.
    for (envelope& e : lastitem()->chan) e.endbehavior = b;
}

void lws_showcamera() {
    tok_restofline();
    // The index is kept for buildscene. A second ShowCamera adds another item and takes the place
    // of the first as the scene's camera.
    cameraitem = additem("bcamera", cameraflags, cameramarker());
}

void lws_zoomfactor() {
    lwsitem* it = lastitem();
    // Before the first item the value goes to scratch, so its tokens are still consumed and a
    // plain number still reaches lastzoom.
    envelope scratch{};
    envelope& e = it ? it->extra : scratch;
    int isenv = readvalue(e, false);
    if (!isenv) {
        lastzoom = e.keys[0].val;
        havezoom = 1;
    }
    if (it) it->extraisenv = isenv;
    env_freekeys(&scratch);
}

void lws_showobject() {
    int n = needint();
    tok_restofline();  // the second number
    if (nulljustadded) {
        nulljustadded = 0;
        return;
    }
    const char* name = pendingobject.c_str();
    // A hidden object gets no body but does get an item, since others may be parented to it and it
    // counts in the numbering.
    if (n == 0) {
        additem(name, hiddenflags, -1);
        return;
    }
    roomforitem();
    // The override folder must be in force during loadbody and no longer, so the push and pop
    // enclose just that call.
    lwooverride_push(name);
    int b = loadbody(name);
    lwooverride_pop();
    additem(name, objectflags, b);
}

void lws_loadobject() {
    pendingobject = restfilename();
    // A null that had no ShowObject line must not swallow the one that belongs to this object.
    nulljustadded = 0;
}

void lws_objdissolve() {
    // Reads a dissolve as opacity. Without an item the value is parsed into scratch and dropped.
    lwsitem* it = lastitem();
    envelope scratch{};
    int isenv = readvalue(it ? it->extra : scratch, true);
    if (it) it->extraisenv = isenv;
    env_freekeys(&scratch);
}

void lws_bonename() {
    std::string stem;
    stemname(stem, restfilename().c_str());
    char name[namelen];
    // The counter keeps names apart within a scene, which bonemarker needs as it looks bodies up
    // by name. The third bone called arm becomes b_002_arm; long names are cut at the end, so the
    // number survives.
    std::snprintf(name, sizeof name, "b_%03d_%s", bonenamecount++, stem.c_str());
    pendingbone = name;
}

void lws_bonerestposition() {
    restpos.x = needfloat();
    restpos.y = needfloat();
    restpos.z = needfloat();
}

void lws_bonerestdirection() {
    float heading = needfloat(), pitch = needfloat(), bank = needfloat();
    // The file gives heading first, but pitch is stored in x and heading in y.
    restdir = {pitch, heading, bank, 0};
    restscale = {1, 1, 1, 0};
}

void lws_bonerestlength() {
    float len = needfloat();
    // The bone's item is created at this line, so its name, rest position and direction must have
    // been read by now; they wait in globals until then.
    roomforitem();
    int b = bonemarker(pendingbone.c_str(), len);
    lwsitem& it = beginitem(pendingbone.c_str(), boneflags, b);
    it.bonerestpos = restpos;
    it.bonerestdir = restdir;
    it.bonerestscale = restscale;
    it.bonerestlen = len;
    it.parent = nextseq - 1;  // the object that owns the bone
    // Starts a new run of bones when the item before was not a bone. ParentObject counts bones
    // from this number.
    if (itemkind != 1) firstbone = nextboneseq;
    it.seq = nextboneseq++;
    itemkind = 1;
    nlwsitems++;
    // Back to the defaults, so that the next bone does not inherit values its own lines leave out.
    restpos = {0, 0, 0, 0};
    restdir = {0, 0, 0, 0};
    restscale = {1, 1, 1, 0};
}

void lws_parentobject() {
    int n = needint();
    if (itemkind == 2)
        lastitem()->parent = n;
    else if (itemkind == 1)
        lastitem()->parent = static_cast<int>(std::clamp<long>(static_cast<long>(firstbone) + n - 1, INT_MIN, INT_MAX));
}

void lws_targetobject() {
    int n = needint();
    // Bones and skipped lights have the number read and dropped.
    if (itemkind == 2) lastitem()->target = n;
}

void lws_previewfirstframe() { scenefirst = needframe(); }

void lws_previewlastframe() { scenelast = needframe(); }

void lws_ambientcolor() {
    if (!lwslights) {
        skiptokens(3);
        return;
    }
    ambr = needfloat();
    ambg = needfloat();
    ambb = needfloat();
}

void lws_ambintensity() {
    envelope e{};
    // Read before the switch is tested, so the tokens are consumed either way.
    int isenv = readvalue(e, false);
    if (!lwslights) {
        env_freekeys(&e);
        return;
    }
    env_freekeys(&ambenv);
    if (!isenv) {
        ambi = e.keys[0].val;
        env_freekeys(&e);
        return;
    }
    // The keys now belong to ambenv, so e is not freed on this path.
    ambenv = e;
    env_prepare(&ambenv);
    drivesambient = 1;
}

void lws_lightname() {
    std::string name = tok_restofline();
    if (!lwslights) {
        // Makes the motion, end behaviour, parent and target lines that follow be read without
        // touching the item before the light.
        itemkind = 0;
        return;
    }
    lightitem = additem(name.c_str(), lightflags, lightmarker());
}

void lws_lightcolor() {
    if (!lwslights || lightitem < 0) {
        skiptokens(3);
        return;
    }
    // Goes by lightitem and not by the last item, so the light stays the receiver if another item
    // comes between.
    dirlight& d = lwsitems[lightitem].light;
    d.r = needfloat();
    d.g = needfloat();
    d.b = needfloat();
}

void lws_lgtintensity() {
    envelope e{};
    int isenv = readvalue(e, false);
    if (!lwslights || lightitem < 0) {
        env_freekeys(&e);
        return;
    }
    dirlight& d = lwsitems[lightitem].light;
    env_freekeys(&d.ienv);
    if (isenv) {
        // The record takes the keys over, and buildscene passes them on to the light table.
        d.ienv = e;
        env_prepare(&d.ienv);
    } else {
        d.i = e.keys[0].val;
        env_freekeys(&e);
    }
}

void lws_lighttype() {
    int type = needint();
    // A light of another type is only reported; it stays in the scene and is treated like the
    // rest.
    if (lwslights && type != 0) {
        lwsitem* it = lastitem();
        debugtrace("BAD LIGHT '%s' should be farawaylight 0 but is %d", it ? it->name : "", type);
    }
}

// ---- the loader ----

int lws_dispatch(const char* token) {
    for (const lwskeyword& k : lwskeywords) {
        if (std::strcmp(token, k.word) != 0) continue;
        if (k.handler) {
            k.handler();
        } else {
            for (int i = 0; i < k.lines; i++) tok_nextline();
            skiptokens(k.tokens);
        }
        return 1;
    }
    // An unknown word consumes nothing after it: its values come through here one by one as
    // further unknown tokens.
    return 0;
}

tree* loadlws(const char* name) {
    resetloader(name);
    FILE* f = fopendata(name, "r");
    if (!f) errorbox("Error", "%s not found", name);
    scenefile file(f);
    // Must be set before the first keyword is handled, because needkeycount measures key counts
    // against it.
    scenebytes = filesize(f);
    while (char* t = tok_next()) lws_dispatch(t);
    file.close();
    return buildscene(name);
}

int tree_hasnozbuff(const tree* t) {
    // Hidden items have a bodyid of -1 and count as having no such material.
    if (!t || t->bodyid < 0 || t->bodyid >= nbodies) return 0;
    const body& b = bodies[t->bodyid];
    for (int m = 0; m < b.nmat; m++)
        if (b.mats[m].mhflags & HASNOZBUFF) return 1;
    return 0;
}
