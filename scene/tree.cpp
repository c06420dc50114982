/*
 * Creates, links, copies, searches and frees the nodes of the scene tree, binds bodies to bones
 * and answers position and hit queries. newtree fixes a node's child capacity, linkchildtoparent
 * fills it and unlinkchild empties it. killtree only marks a node that has a parent; reapkilled
 * later takes marked nodes out of the scene, clears targets that point at them and frees them.
 * bindbones collects the bones below a node into the shared bonelist and points each vertex at its
 * bone's finalmat. Link the bone nodes before binding, and bind again after copying, as duptree
 * does.
 */
#include "scene/tree.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/trace.h"
#include "engine/window.h"
#include "scene/body.h"
#include "scene/lights.h"
#include "scene/scenedraw.h"

const char* const treeflagnames[10] = {"Bone ", "Camera ", "Nullobj ", "Lws ",    "Lwsroot ",
                                       "Light ", "Killme ", "Hidden ",  "Cammat ", "MorphY "};

bone bonelist[maxbones];
int nbones = 0;
tree* sceneroot = nullptr;
int movesceneattached = 0;

namespace {

constexpr float degtorad = 0.017453292f;
constexpr int namelen = 64;

// Zeroed array of n elements; a size past the allocator's range is fatal.
void* zalloc(size_t n, size_t size) {
    if (size != 0 && n > static_cast<size_t>(INT_MAX) / size) errorbox("err,", "cant alloc:%d", -1);
    return memcalloc(static_cast<int>(n * size));
}

bool hasbody(const tree* t) { return t && t->bodyid >= 0 && t->bodyid < nbodies && t->bodyid < maxbodies; }

bool sameflags(const tree* t, uint32_t bits) { return (t->treeflags & bits) == bits; }

bool nameeq(const char* a, const char* b) { return strncasecmp(a, b, namelen) == 0; }

// The colour buffer (with its spare words in front) and the four work
// buffers of a node with a body.
void allocbuffers(tree* t) {
    // The caller has made sure of a valid body and nvert above 0; a negative count would turn huge
    // as a size_t.
    const body& b = bodies[t->bodyid];
    size_t nv = static_cast<size_t>(b.nvert);
    size_t nf = static_cast<size_t>(std::max(b.nface, 0));
    // colours points past the spare words, so index 0 is the first vertex and freebuffers must
    // step back by colourspare to get the block's start.
    t->colours = static_cast<uint32_t*>(zalloc(nv + colourspare, sizeof(uint32_t))) + colourspare;
    t->w0 = static_cast<vec*>(zalloc(nv + 12, sizeof(vec)));
    t->w1 = static_cast<vec*>(zalloc(nv + 12, sizeof(vec)));
    t->w2 = static_cast<uint8_t*>(zalloc(nv, 4));
    t->w3 = static_cast<uint8_t*>(zalloc(nf, 4));
}

void freebuffers(tree* t) {
    if (t->colours) memfree(t->colours - colourspare);
    memfree(t->w0);
    memfree(t->w1);
    memfree(t->w2);
    memfree(t->w3);
    // Cleared so that allocbuffers can fill them again, as settreebody does, and a second call
    // frees nothing twice.
    t->colours = nullptr;
    t->w0 = t->w1 = nullptr;
    t->w2 = t->w3 = nullptr;
}

int heldseqs(const tree* t) { return std::clamp(t->seq.nseq, 0, maxseq); }

void freechannels(tree* t) {
    int n = heldseqs(t);
    for (auto& ch : t->chan) {
        if (!ch) continue;
        for (int s = 0; s < n; s++) env_freekeys(&ch[s]);
        memfree(ch);
        ch = nullptr;
    }
}

void copychannels(tree* dst, const tree* src) {
    int n = heldseqs(src);
    dst->seq.nseq = n;
    for (int c = 0; c < numchannels; c++) {
        if (!src->chan[c]) continue;
        // maxseq slots whatever src holds, because mergekeys appends in place. dst's channel
        // pointers are overwritten, so they must not own anything by now, which duptree sees to by
        // clearing them.
        dst->chan[c] = static_cast<envelope*>(zalloc(maxseq, sizeof(envelope)));
        for (int s = 0; s < n; s++) env_copy(&dst->chan[c][s], &src->chan[c][s]);
    }
}

void scalecolumns(mat34& m, const vec& s) {
    for (int r = 0; r < 3; r++) {
        // Scaling the three columns and leaving the fourth, the translation, makes the scale act
        // before the rotation, in the node's own axes.
        m.m[4 * r + 0] *= s.x;
        m.m[4 * r + 1] *= s.y;
        m.m[4 * r + 2] *= s.z;
    }
}

// T(position) R(angles) S(scale) of a node.
void localmatrix(const tree* t, mat34& out) {
    vec a = {t->ang.x * degtorad, t->ang.y * degtorad, t->ang.z * degtorad, 0};
    buildmatrix(a, t->pos, out);
    scalecolumns(out, t->scale);
}

// The local matrices from the top of the node's branch (below its root)
// down to the node.
void chainmatrix(const tree* t, mat34& out) {
    // Climbs from the node, multiplying each parent's matrix in from the left. The loop stops
    // before sceneroot or a node without parent, so the top's own transform is left out. out is
    // operand and result at once, so matmul has to allow that.
    out = matidentity;
    for (const tree* n = t; n && n->parent && n != sceneroot; n = n->parent) {
        mat34 local;
        localmatrix(n, local);
        matmul(local, out, out);
    }
}

// Bone names "b_%03d_%s" are compared from their own name.
const char* searchname(const char* name) {
    // b_012_hip gives hip. A shorter name such as b_01 gives its end, an empty name, rather than a
    // pointer past it.
    if (name[0] == 'b' && name[1] == '_' && name[2] && name[3] >= '0' && name[3] <= '9')
        return name + std::min<size_t>(6, strnlen(name, namelen));
    return name;
}

// A projected coordinate as a pixel, kept within a range whose areas fit an int.
int topixel(float v) {
    constexpr float lim = 16384.0f;
    // The negated test also catches NaN, which becomes 0. At the limits a side is at most 32769
    // pixels, whose square, 1073807361, still fits an int.
    if (!(v > -lim)) return v != v ? 0 : -static_cast<int>(lim);
    if (v > lim) return static_cast<int>(lim);
    return static_cast<int>(v);
}

float dist(const vec& a, const vec& b) {
    vec d = {a.x - b.x, a.y - b.y, a.z - b.z, 0};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

const char* bindingname = "";

void gather_r(const tree* t, std::unordered_set<const tree*>& set) {
    if (!t) return;
    set.insert(t);
    for (int i = 0; i < t->nchildren; i++) gather_r(t->children[i], set);
}

void cleartargets_r(tree* t, const std::unordered_set<const tree*>& gone) {
    if (!t) return;
    if (t->target && gone.count(t->target)) t->target = nullptr;
    for (int i = 0; i < t->nchildren; i++) cleartargets_r(t->children[i], gone);
}

void reap_r(tree* t, std::vector<tree*>& doomed) {
    int kept = 0;
    for (int i = 0; i < t->nchildren; i++) {
        tree* c = t->children[i];
        // A marked node is not searched further: its subtree is freed with it, and listing a
        // marked descendant as well would free that one twice.
        if (c && (c->treeflags & TF_KILLME)) {
            c->parent = nullptr;
            doomed.push_back(c);
        } else {
            t->children[kept++] = c;
        }
    }
    for (int i = kept; i < t->nchildren; i++) t->children[i] = nullptr;
    t->nchildren = kept;
    for (int i = 0; i < kept; i++)
        if (t->children[i]) reap_r(t->children[i], doomed);
}

std::string flagtext(uint32_t flags) {
    std::string s;
    for (int b = 0; b < 10; b++)
        if (flags & (1u << b)) s += treeflagnames[b];
    return s;
}

std::string mhflagtext(uint32_t flags) {
    std::string s;
    for (int b = 0; b < 11; b++) {
        if (!(flags & (1u << b))) continue;
        s += mhflagnames[b];
        if (b != 7) s += ' ';
    }
    return s;
}

void dumptree_r(const tree* t, int depth) {
    if (!t) return;
    std::string indent(static_cast<size_t>(depth), ' ');
    debugtrace("%stree '%16s', body id %d '%16s', hasbones %2d, nseq %2d, treeflags (%s), litidx %d, "
               "target '%s', morph %d, roto %d",
               indent.c_str(), t->name, t->bodyid, hasbody(t) ? bodies[t->bodyid].name : "", t->hasbones,
               t->seq.nseq, flagtext(t->treeflags).c_str(), t->litidx, t->target ? t->target->name : "",
               t->seq.morph, t->seq.roto);
    for (int i = 0; i < t->nchildren; i++) dumptree_r(t->children[i], depth + 1);
}

// A texel of the screen format widened to 32 bits.
uint32_t texel32(uint16_t p, uint32_t alpha) {
    uint32_t r, g;
    if (bitmode == 1) {  // 565
        r = (p >> 11) & 0x1F;
        g = (p >> 5) & 0x3F;
        g <<= 2;
    } else {
        r = (p >> 10) & 0x1F;
        g = (p >> 5) & 0x1F;
        g <<= 3;
    }
    uint32_t b = p & 0x1F;
    return (alpha << 24) | (r << 19) | (g << 8) | (b << 3);
}

void dumpbody(int i) {
    const body& b = bodies[i];
    debugtrace("---------------- body %d -------------", i);
    debugtrace("sizeof body %d, sizeof mat %d, sizeof group %d, sizeof face %d", static_cast<int>(sizeof(body)),
               static_cast<int>(sizeof(mat)), static_cast<int>(sizeof(group)), static_cast<int>(sizeof(face)));
    debugtrace("name '%s'", b.name);
    debugtrace("boxmin %f %f %f, boxmax %f %f %f", b.boxmin.x, b.boxmin.y, b.boxmin.z, b.boxmax.x, b.boxmax.y,
               b.boxmax.z);
    debugtrace("nframe %d, nvert %d, nface %d, ngroup %d, nmat %d, deformed %d", b.nframe, b.nvert, b.nface,
               b.ngroup, b.nmat, b.deformed);
    debugtrace("verts %d, norms %d, faces %d, texels %d bytes", b.nvert * static_cast<int>(sizeof(vec)),
               b.nvert * static_cast<int>(sizeof(vec)), b.nface * static_cast<int>(sizeof(face)),
               b.nvert * static_cast<int>(sizeof(texel)));
    for (int g = 0; g < b.ngroup && b.groups; g++)
        debugtrace("  group [%3d] mat %d, vert %d, nvert %d, face %d, nface %d", g, b.groups[g].matidx,
                   b.groups[g].vert, b.groups[g].nvert, b.groups[g].face, b.groups[g].nface);
    for (int m = 0; m < b.nmat && b.mats; m++) {
        const mat& mt = b.mats[m];
        std::string mname = b.matnames ? std::string(b.matnames[m], strnlen(b.matnames[m], 16)) : "";
        debugtrace("  mat [%3d] '%s' : nseq %d, mflags %d, mlogw %d, mlogh %d, mid %d, mtrans %d, mhflags (%s)", m,
                   mname.c_str(), mt.nseq, mt.mflags, mt.mlogw, mt.mlogh, mt.mid, mt.mtrans,
                   mhflagtext(mt.mhflags).c_str());
        // The texture widened to 32 bits, for a look in the debugger.
        if (!mt.mpixels || mt.mlogw < 0 || mt.mlogh < 0 || mt.mlogw > 8 || mt.mlogh > 8) continue;
        std::vector<uint32_t> wide(static_cast<size_t>(1) << (mt.mlogw + mt.mlogh));
        for (size_t p = 0; p < wide.size(); p++)
            wide[p] = texel32(mt.mpixels[p], static_cast<uint32_t>(mt.mtrans) & 0xFF);
    }
}

}  // namespace

tree* newtree(int capacity, int bodyid) {
    capacity = std::max(capacity, 0);
    // Zeroed memory supplies the null pointers and zero counts; the fields set below are those
    // that may need another value.
    auto* t = static_cast<tree*>(zalloc(1, sizeof(tree)));
    t->children = static_cast<tree**>(zalloc(static_cast<size_t>(capacity), sizeof(tree*)));
    // Fixed from here on: the child array is not grown, and linkchildtoparent ends the program
    // when it is full.
    t->capacity = capacity;
    t->bodyid = bodyid;
    t->zoom = 2.0f;
    t->visible = 1;
    t->buttonrow = -1;
    t->scale = {1, 1, 1, 0};
    t->scalestep = {1, 1, 1, 0};
    t->opacity = 1.0f;
    if (hasbody(t) && bodies[bodyid].nvert > 0) allocbuffers(t);
    return t;
}

void settreebody(tree* t, int bodyid) {
    if (!t) return;
    // Buffer sizes follow the body's vertex and face counts, so they are made anew, and the old
    // vertex colours are lost.
    freebuffers(t);
    t->bodyid = bodyid;
    if (hasbody(t) && bodies[bodyid].nvert > 0) allocbuffers(t);
}

tree* newtreeobj(int capacity, const char* objname) {
    return newtree(capacity, objname ? loadbody(objname) : -1);
}

void linkchildtoparent(tree* child, tree* parent) {
    if (child->parent) errorbox("err", "child already linked");
    if (parent->nchildren >= parent->capacity) errorbox("err", "not enough children for linkchildtoparent");
    parent->children[parent->nchildren++] = child;
    child->parent = parent;
}

void unlinkchild(tree* t) {
    tree* p = t->parent;
    if (!p) errorbox("err", "no parent");
    int at = -1;
    for (int i = 0; i < p->nchildren; i++)
        if (p->children[i] == t) {
            at = i;
            break;
        }
    if (at < 0) errorbox("err", "can't find child");
    p->nchildren--;
    // The last child fills the gap, so the order changes: A, B, C, D without B is A, D, C. A loop
    // by index that unlinks must look at the same index again. The node itself is not freed.
    p->children[at] = p->children[p->nchildren];
    p->children[p->nchildren] = nullptr;
    t->parent = nullptr;
}

tree* duptree(const tree* src) {
    if (!src) return nullptr;
    // The copy's light record first: a full table ends here.
    bool light = sameflags(src, TF_LIGHT | TF_LWS) && src->litidx >= 0 && src->litidx < maxdirlights;
    int lightrec = light ? newdirlight() : -1;
    // Made with body -1 so that no buffers are allocated; the struct copy that follows would lose
    // their pointers. Only the child array has to be saved across it, in slots.
    tree* t = newtree(src->capacity, -1);
    tree** slots = t->children;
    *t = *src;
    t->children = slots;
    t->parent = nullptr;
    // The channels, bone matrices and buffers still belong to src after the struct copy; if they
    // stayed, freeing one node would free them under the other.
    for (auto& ch : t->chan) ch = nullptr;
    t->bonemats = nullptr;
    t->colours = nullptr;
    t->w0 = t->w1 = nullptr;
    t->w2 = t->w3 = nullptr;
    t->nchildren = 0;

    if (sameflags(src, TF_CAMERA | TF_LWS)) addlwscam(t);
    if (light) {
        int k = lightrec;
        const dirlight& from = dirlights[src->litidx];
        dirlights[k] = from;
        env_copy(&dirlights[k].ienv, &from.ienv);
        dirlights[k].owner = t;
        t->litidx = k;
    }
    if (src->seq.nseq > 0) copychannels(t, src);
    if (src->colours && hasbody(src) && bodies[src->bodyid].nvert > 0) {
        allocbuffers(t);
        std::memcpy(t->colours, src->colours, static_cast<size_t>(bodies[src->bodyid].nvert) * sizeof(uint32_t));
    }
    int n = std::min(src->nchildren, src->capacity);
    for (int i = 0; i < n; i++) {
        tree* c = duptree(src->children[i]);
        if (c) c->parent = t;
        t->children[i] = c;
    }
    t->nchildren = n;
    // Bones are bound last because the copy must point at the finalmat of its own child nodes, and
    // those have to exist first.
    if (src->hasbones) bindbones(t);
    return t;
}

void killtree(tree* t) {
    if (!t) return;
    // A linked node is only marked, so a walk over its parent's children stays valid; reapkilled
    // frees it. One without a parent goes at once.
    if (t->parent)
        t->treeflags |= TF_KILLME;
    else
        freetree(t);
}

// The parent's child slot is not touched: take the node out with unlinkchild, or let reapkilled do
// it, before calling this on a linked node.
void freetree(tree* t) {
    if (!t) return;
    releasetreerecords(t);
    if (sceneroot == t) sceneroot = nullptr;
    freechannels(t);
    memfree(t->bonemats);
    t->bonemats = nullptr;
    freebuffers(t);
    for (int i = 0; i < t->nchildren; i++) freetree(t->children[i]);
    memfree(t->children);
    memfree(t);
}

void reapkilled() {
    if (!sceneroot) return;
    std::vector<tree*> doomed;
    reap_r(sceneroot, doomed);
    if (doomed.empty()) return;
    // No node left in the scene may look at a freed one.
    std::unordered_set<const tree*> gone;
    // Gathers the marked nodes with all their descendants, as a target may point at any of them.
    // Targets are cleared before the first node is freed.
    for (const tree* d : doomed) gather_r(d, gone);
    cleartargets_r(sceneroot, gone);
    for (tree* d : doomed) freetree(d);
}

void setscale(tree* t, const vec& s) { t->scale = s; }

// ---- bones ----

float pointsegdist(const vec& a, const vec& b, const vec& p) {
    vec d = {b.x - a.x, b.y - a.y, b.z - a.z, 0};
    vec e = {p.x - a.x, p.y - a.y, p.z - a.z, 0};
    float dd = dot3(d, d);
    if (dd == 0.0f) return dist(p, a);  // a bone of no length is its start point
    // t is where p falls along the segment, 0 at a and 1 at b. With a at the origin, b at (0,0,10)
    // and p at (3,0,5), t is 50 / 100 = 0.5 and the distance 3; p at (0,0,14) gives 1.4, so the
    // distance to b, 4, is returned.
    float t = dot3(e, d) / dd;
    if (t <= 0.0f) return dist(p, a);
    if (t >= 1.0f) return dist(p, b);
    vec r = {t * d.x - e.x, t * d.y - e.y, t * d.z - e.z, 0};
    return len3(r);
}

// top is t's rest matrix in the space of the node being bound. Bones are listed parent first, and
// that order gives the indices stored in vertbone and compared in bonenchild.
void collectbones_r(tree* t, const mat34& top) {
    if (t->treeflags & TF_BONE) {
        if (nbones >= maxbones) errorbox("bone err", "too many bones in '%s' (at most %d)", bindingname, maxbones);
        bone& bn = bonelist[nbones++];
        bn.rest = top;
        bn.invrest = top;
        matinvert(bn.invrest);
        bn.start = {top.m[3], top.m[7], top.m[11], 0};
        vec tip = {0, 0, t->bonerestlen, 0};
        bn.tip = tip;
        xformpoint(top, tip, bn.tip);
        bn.node = t;
        bn.nverts = 0;
        bn.nchild = t->nchildren;
    }
    for (int i = 0; i < t->nchildren; i++) {
        tree* c = t->children[i];
        // A node that is not a bone ends the search on its branch, so bones below it are not
        // collected.
        if (!c || !(c->treeflags & TF_BONE)) continue;
        vec a = {c->bonerestdir.x * degtorad, c->bonerestdir.y * degtorad, c->bonerestdir.z * degtorad, 0};
        mat34 local, next;
        buildmatrix(a, c->bonerestpos, local);
        scalecolumns(local, c->bonerestscale);
        matmul(top, local, next);
        collectbones_r(c, next);
    }
}

void bindbones(tree* t) {
    if (!hasbody(t)) return;
    body& b = bodies[t->bodyid];
    if (b.nvert <= 0 || !b.verts || !b.verts[0]) return;
    nbones = 0;
    bindingname = b.name;
    collectbones_r(t, matidentity);
    size_t nv = static_cast<size_t>(b.nvert);

    // The body was bound before, so its vertices are already in bone space and must not be
    // converted again. This tree has to show the same number of bones with the same child counts
    // in the same order, since vertbone refers to them by index.
    if (b.deformed != 0) {
        if (nbones != b.deformed || !b.bonenchild || !b.vertbone)
            errorbox("bone err", "conflicting bone structures in '%s', nchild orig %d, nchildnew %d", b.name,
                     b.deformed, nbones);
        for (int i = 0; i < nbones; i++)
            if (b.bonenchild[i] != bonelist[i].nchild)
                errorbox("bone err", "conflicting heirarchy '%s' at [%d] nchild orig %d, nchildnew %d", b.name, i,
                         b.bonenchild[i], bonelist[i].nchild);
        memfree(t->bonemats);
        t->bonemats = static_cast<mat34**>(zalloc(nv, sizeof(mat34*)));
        for (size_t v = 0; v < nv; v++) {
            int k = b.vertbone[v];
            t->bonemats[v] = k < nbones ? &bonelist[k].node->finalmat : nullptr;
        }
        t->hasbones = b.deformed;
        return;
    }

    memfree(t->bonemats);
    t->bonemats = nullptr;
    t->hasbones = 0;
    if (nbones == 0) return;  // no bones below: nothing to bind

    b.deformed = nbones;
    t->hasbones = nbones;
    memfree(b.bonenchild);
    b.bonenchild = static_cast<uint16_t*>(zalloc(static_cast<size_t>(nbones), sizeof(uint16_t)));
    for (int i = 0; i < nbones; i++) b.bonenchild[i] = static_cast<uint16_t>(bonelist[i].nchild);
    memfree(b.vertbone);
    b.vertbone = static_cast<uint16_t*>(zalloc(nv, sizeof(uint16_t)));
    t->bonemats = static_cast<mat34**>(zalloc(nv, sizeof(mat34*)));

    for (size_t v = 0; v < nv; v++) {
        vec& p = b.verts[0][v];
        int best = 0;
        float bestd = pointsegdist(bonelist[0].start, bonelist[0].tip, p);
        for (int i = 1; i < nbones; i++) {
            float d = pointsegdist(bonelist[i].start, bonelist[i].tip, p);
            // Strictly nearer, so at equal distance, as at a joint, the bone listed earlier, a
            // parent before its child, keeps the vertex.
            if (d < bestd) {
                bestd = d;
                best = i;
            }
        }
        bone& bn = bonelist[best];
        bn.nverts++;
        vec r = p;
        // The first vertex frame is rewritten in the space of its bone at rest; from here on it
        // only makes sense together with that bone's matrix.
        xformpoint(bn.invrest, p, r);
        p = r;
        // Points into the bone node, so the bone nodes must live as long as these matrices are
        // used.
        t->bonemats[v] = &bn.node->finalmat;
        b.vertbone[v] = static_cast<uint16_t>(best);
    }
}

// ---- searches ----

tree* findtree_r(tree* t, const char* name) {
    if (!t || !name) return nullptr;
    // Only the node's name loses its prefix: look for hip, since b_012_hip does not match itself.
    // Parents are tested before children, and the first match wins.
    if (nameeq(searchname(t->name), name)) return t;
    for (int i = 0; i < t->nchildren; i++)
        if (tree* r = findtree_r(t->children[i], name)) return r;
    return nullptr;
}

tree* findtree(const char* name) {
    tree* r = findtree_r(sceneroot, name);
    if (!r) errorbox("Err", "can't find treename '%s'", name ? name : "");
    return r;
}

tree* findtreebody_r(tree* t, const char* name) {
    if (!t || !name) return nullptr;
    if (hasbody(t) && nameeq(bodies[t->bodyid].name, name)) return t;
    for (int i = 0; i < t->nchildren; i++)
        if (tree* r = findtree_r(t->children[i], name)) return r;
    return nullptr;
}

tree* findtreebody(const char* name) {
    const char* look = name;
    if (movesceneattached && name && std::strcmp(name, "skater2.lwo") == 0) look = "skaterroo.lwo";
    tree* r = findtreebody_r(sceneroot, look);
    if (!r) errorbox("Err", "can't find treebodyname '%s'", name ? name : "");
    return r;
}

// ---- transforms ----

void localtoworld(vec* out, const tree* t, const vec& point) {
    // World here means the space below the scene root, whose own transform chainmatrix leaves out.
    mat34 m;
    chainmatrix(t, m);
    vec r = point;
    xformpoint(m, point, r);
    *out = r;
}

void treeeyepos(vec* out, const tree* t) {
    // A node with no body is taken at its origin, otherwise at the middle of its bounding box.
    vec p = {0, 0, 0, 0};
    if (hasbody(t)) {
        const body& b = bodies[t->bodyid];
        p = {(b.boxmin.x + b.boxmax.x) / 2, (b.boxmin.y + b.boxmax.y) / 2, (b.boxmin.z + b.boxmax.z) / 2, 0};
    }
    mat34 m;
    chainmatrix(t, m);
    // Attached to a scene camera: the point in that camera node's space.
    if (camdetached == 0 && camnode) {
        mat34 cam;
        chainmatrix(camnode, cam);
        matinvert(cam);
        matmul(cam, m, m);
    }
    vec r = p;
    xformpoint(m, p, r);
    *out = r;
}

// ---- materials ----

mat* findmat(tree* t, const char* surface) {
    if (!hasbody(t)) errorbox("err", "tree %s has no body, surf '%s'", t->name, surface);
    body& b = bodies[t->bodyid];
    if (b.nmat <= 0 || !b.mats || !b.matnames) errorbox("err", "tree %s has no mat, surf '%s'", t->name, surface);
    for (int i = 0; i < b.nmat; i++) {
        // Names may fill all 16 characters with no terminator, so the length is bounded.
        std::string mname(b.matnames[i], strnlen(b.matnames[i], 16));
        if (strcasecmp(mname.c_str(), surface) == 0) return &b.mats[i];
    }
    errorbox("err", "tree %s has no mat surf named '%s'", t->name, surface);
}

uint16_t* matinfo(mat* m, int* w, int* h, int* slot) {
    if (!m) return nullptr;
    // Logs outside 0 to 30 give 0 rather than an undefined shift; 7 gives 128.
    auto side = [](int lg) { return lg >= 0 && lg < 31 ? 1 << lg : 0; };
    if (w) *w = side(m->mlogw);
    if (h) *h = side(m->mlogh);
    if (slot) *slot = m->mid;
    return m->mpixels;
}

// ---- hit test ----

int treehit(int mx, int my, const tree* t) {
    if (!hasbody(t)) return 0;
    const body& b = bodies[t->bodyid];
    int hw = xres / 2, hh = yres / 2;
    int minx = INT_MAX, miny = INT_MAX, maxx = INT_MIN, maxy = INT_MIN;
    bool right = false, left = false, below = false, above = false;
    for (int c = 0; c < 8; c++) {
        vec corner = {(c & 1) ? b.boxmax.x : b.boxmin.x, (c & 2) ? b.boxmax.y : b.boxmin.y,
                      (c & 4) ? b.boxmax.z : b.boxmin.z, 0};
        vec e = corner;
        xformpoint(t->finalmat, corner, e);
        // Corners at or behind the eye cannot be divided by z and are left out; NaN fails the test
        // too.
        if (!(e.z > 0.0001f)) continue;
        float px = static_cast<float>(xres) * 0.5f * e.x / e.z + static_cast<float>(hw);
        float py = static_cast<float>(yres) * 0.5f * e.y / e.z + static_cast<float>(hh);
        int ix = topixel(px), iy = topixel(py);
        minx = std::min(minx, ix);
        maxx = std::max(maxx, ix);
        miny = std::min(miny, iy);
        maxy = std::max(maxy, iy);
        if (px > static_cast<float>(mx)) right = true;
        if (px < static_cast<float>(mx)) left = true;
        if (py > static_cast<float>(my)) below = true;
        if (py < static_cast<float>(my)) above = true;
    }
    // The point must have corners strictly on all four sides. With every corner skipped the flags
    // are still false, so the INT_MAX and INT_MIN start values do not reach the sum below.
    if (!(right && left && below && above)) return 0;
    // A hit is never 0: corners from 100 to 139 and 50 to 69 give 40 * 20 = 800.
    return (maxx - minx + 1) * (maxy - miny + 1);
}

// ---- dumps ----

void dumpbodies() {
    dumptree_r(sceneroot, 0);
    debugtrace("nbodies = %d //////////////////////", nbodies);
    for (int i = 0; i < nbodies && i < maxbodies; i++) dumpbody(i);
}
