/*
 * Plays keyframed channels on a tree of nodes. updateanim walks the scene once per update;
 * tree_evalmotion, run as a node's motion callback, samples the channels at curframe and then
 * advances it. Each node has its own frame, repeats and list position in its treeseq, and its POSX
 * envelope's start and end frames serve as the clock for its channels. Controls such as seq_start
 * and seq_stop write that state, and the next update acts on it. Call seq_setlist before
 * seq_layoutlist or seq_start, since both read the list from the nodes.
 */
#include "scene/sequence.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/memory.h"
#include "engine/window.h"
#include "scene/body.h"
#include "scene/envelope.h"
#include "scene/lights.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
int framestep = 1, restbones;

namespace {

constexpr float degtorad = 0.017453292f;

int heldseqs(const tree* t) { return std::clamp(t->seq.nseq, 0, maxseq); }

// A sequence index clamped to those the node holds.
int clampseq(const tree* t, int s) {
    int n = heldseqs(t);
    return n > 0 ? std::clamp(s, 0, n - 1) : 0;
}

// Null when the node lacks the channel or holds no sequences. Clamping makes a stale curseq read
// the last held sequence instead of running past the array.
const envelope* chanenv(const tree* t, int ch, int s) {
    return t->chan[ch] && heldseqs(t) > 0 ? &t->chan[ch][clampseq(t, s)] : nullptr;
}

float evalch(const tree* t, int ch, int s, int frame) { return env_eval(chanenv(t, ch, s), frame); }

int startof(const envelope* e) { return e ? e->startframe : 0; }
int endof(const envelope* e) { return e ? e->endframe : 0; }
// With no keys the result is the global envdefault, so set that before the call.
float firstkey(const envelope* e) { return e && e->nkeys > 0 && e->keys ? e->keys[0].val : envdefault; }

int absrepeat(int r) { return r == INT_MIN ? INT_MAX : std::abs(r); }

// The entry played after e: its next pointer, else the following entry
// while it lies within the list.
seqentry* nextentry(const treeseq& s, seqentry* e) {
    if (!e) return nullptr;
    if (e->next) return e->next;
    seqentry* n = e + 1;
    return s.seqlistend && n < s.seqlistend ? n : nullptr;
}

// Visits a node before its children. A return inside f leaves that node only; the walk still goes
// below it.
template <class F>
void walk(tree* t, const F& f) {
    if (!t) return;
    f(t);
    for (int i = 0; i < t->nchildren; i++) walk(t->children[i], f);
}

void select_r(tree* t, int n) {
    if (!t) return;
    treeseq& s = t->seq;
    if (s.nseq > 0) {
        // Children receive the clamped index: selecting 5 on a node that holds 3 sequences passes
        // 2 down, even to children that hold more.
        n = clampseq(t, n);
        s.curseq = n;
        s.repeatsleft = s.repeatcount;
        s.curframe = startof(chanenv(t, POSX, n));
    }
    s.playing = 0;
    s.stepone = 0;
    for (int i = 0; i < t->nchildren; i++) select_r(t->children[i], n);
}

// The node the queries read: the tree, or the first with sequences down the
// chain of first children.
tree* seqnode(tree* t) {
    for (;;) {
        if (t && t->seq.nseq > 0) return t;
        if (!t || t->nchildren <= 0 || !t->children[0])
            errorbox("err", "seq_getstendframes on a tree with no children with a seq");
        t = t->children[0];
    }
}

void setangle(tree* t, int ch, float v) {
    if (ch == ROTX) t->ang.x = v;
    if (ch == ROTY) t->ang.y = v;
    if (ch == ROTZ) t->ang.z = v;
}

int (*multiparttest)(int seq) = nullptr;

// The blend into the next list entry, when the current one is ending.
bool blendmotion(tree* t, int e, int f) {
    // True means the angles and pos.y are set; on false nothing is written and tree_evalmotion
    // samples those channels itself. An entry that loops (repeat 0) or ends the list (negative)
    // does not blend.
    const treeseq& s = t->seq;
    const envelope* px = chanenv(t, POSX, e);
    if (s.morph == 0 || !s.seqlist || s.seqlist->repeat <= 0 || !px || f + s.morph <= px->endframe) return false;
    // The first part of a move in several parts runs straight into its ending.
    if (multiparttest && multiparttest(s.seqlist->sequence)) return false;
    seqentry* ne = nextentry(s, s.seqlist);
    if (!ne) return false;
    int n = clampseq(t, ne->sequence);
    // With endframe 30 and morph 10, frame 20 is still unblended, 21 gives a weight of 0.1, 25
    // gives 0.5 and 30 gives 1.
    float w = static_cast<float>(f + s.morph - px->endframe) / static_cast<float>(s.morph);
    for (int ch = ROTX; ch <= ROTZ; ch++) {
        // The outgoing pose is frozen at the frame where the blend begins, and the incoming one is
        // frame 0 of the next entry.
        float a = evalch(t, ch, e, endof(chanenv(t, ch, e)) - s.morph);
        float b = evalch(t, ch, n, 0);
        setangle(t, ch, wrapangle180(b - a) * w + a);
    }
    if (t->treeflags & TF_MORPHY) {
        float a = evalch(t, POSY, e, endof(chanenv(t, POSY, e)) - s.morph);
        float b = evalch(t, POSY, n, 0);
        t->pos.y = (b - a) * w + a;
    } else {
        t->pos.y = evalch(t, POSY, e, f);
    }
    return true;
}

// Counts that the first node pair with sequences sets for a whole merge; both 0 means no such pair
// was met yet.
int mergesrcseqs = 0, mergedstseqs = 0;

const char* bodynameof(const tree* t) {
    return t->bodyid >= 0 && t->bodyid < nbodies && t->bodyid < maxbodies ? bodies[t->bodyid].name : "none";
}

}  // namespace

// ---- per-frame animation ----

void tree_updatemotion(tree* t) {
    if (!t) return;
    // The callback runs first, so spin, velocity and scale steps act on top of the pose it sets. A
    // parent goes before its children, so a child's callback can still replace the parent's
    // position.
    if (t->motion) t->motion(t);
    t->ang.x += t->spin.x;
    t->ang.y += t->spin.y;
    t->ang.z += t->spin.z;
    t->pos.x += t->vel.x;
    t->pos.y += t->vel.y;
    t->pos.z += t->vel.z;
    t->scale.x *= t->scalestep.x;
    t->scale.y *= t->scalestep.y;
    t->scale.z *= t->scalestep.z;
    for (int i = 0; i < t->nchildren; i++) tree_updatemotion(t->children[i]);
}

void updateanim() {
    // Nodes move first because the lights below are sampled at their owner's curframe.
    tree_updatemotion(sceneroot);
    if (ambenv.nkeys > 0) {
        if (!ambtree) errorbox("err", "amblight needs an object to shine on");
        envdefault = 1.0f;
        ambi = env_eval(&ambenv, ambtree->seq.curframe);
    }
    for (auto& d : dirlights) {
        if (d.ienv.nkeys <= 0) continue;
        if (!d.owner) errorbox("err", "dirlight needs an object to shine on");
        envdefault = 1.0f;
        d.i = env_eval(&d.ienv, d.owner->seq.curframe);
    }
}

void tree_evalmotion(tree* t) {
    if (!t) return;
    treeseq& s = t->seq;
    // The parent takes the laid-out start of the current entry, while this node's channels supply
    // the movement within it.
    if (s.roto && s.seqlist && t->parent) {
        t->parent->pos = s.seqlist->startpos;
        t->parent->ang.y = s.seqlist->startheading;
    }
    if (restbones && (t->treeflags & TF_BONE)) {
        t->ang = t->bonerestdir;
        t->pos = t->bonerestpos;
        t->scale = t->bonerestscale;
        return;
    }
    if (heldseqs(t) == 0) return;  // no channels to play

    int e = clampseq(t, s.curseq);
    int f = s.curframe;
    envdefault = 0.0f;
    t->pos.x = evalch(t, POSX, e, f);
    if (!blendmotion(t, e, f)) {
        t->ang.x = evalch(t, ROTX, e, f);
        t->ang.y = evalch(t, ROTY, e, f);
        t->ang.z = evalch(t, ROTZ, e, f);
        t->pos.y = evalch(t, POSY, e, f);
    }
    t->pos.z = evalch(t, POSZ, e, f);

    envdefault = 1.0f;
    t->scale.x = evalch(t, SCLX, e, f);
    t->scale.y = evalch(t, SCLY, e, f);
    t->scale.z = evalch(t, SCLZ, e, f);
    float v = evalch(t, ENV, e, f);
    if (t->treeflags & TF_CAMERA)
        t->zoom = v;
    else
        t->opacity = std::clamp(v, 0.0f, 1.0f);

    // Advancing after sampling lets the start frame be shown before it is left.
    for (int i = 0; i < framestep; i++) tree_advanceframe(t);
}

void tree_advanceframe(tree* t) {
    treeseq& s = t->seq;
    if (!s.playing && !s.stepone) return;
    // Cleared on the first call, so a single step moves one frame even if framestep is larger.
    s.stepone = 0;
    if (heldseqs(t) == 0 || (s.repeatcount != 0 && s.repeatsleft == 0)) return;
    int e = clampseq(t, s.curseq);
    const envelope* px = chanenv(t, POSX, e);
    if (s.curframe < endof(px)) {
        s.curframe++;
        return;
    }
    if (s.repeatcount == 0) {
        s.curframe = startof(px);
        return;
    }
    // repeatcount keeps the requested number and sign while repeatsleft counts down. With 2, the
    // first pass ends at 1 and goes back to the start, the second ends at 0 and moves to the next
    // entry; with -2 playback stops there.
    if (s.repeatsleft != 0) s.repeatsleft--;
    if (s.repeatsleft != 0) {
        s.curframe = startof(px);
        return;
    }
    seqentry* ne = s.repeatcount > 0 ? nextentry(s, s.seqlist) : nullptr;
    if (!ne) {
        s.playing = 0;  // the frame stays at the end
        return;
    }
    // seqlist is a cursor: after this it no longer points at the list's head.
    s.seqlist = ne;
    s.curseq = clampseq(t, ne->sequence);
    s.repeatcount = ne->repeat;
    s.repeatsleft = absrepeat(ne->repeat);
    s.curframe = startof(chanenv(t, POSX, s.curseq));
}

// ---- controls ----

void seq_start(tree* t) {
    // Begins at the entry seqlist points at now, which after playback may be a later one; call
    // seq_setlist again to begin at the head.
    walk(t, [](tree* n) {
        treeseq& s = n->seq;
        if (s.seqlist) {
            s.curseq = clampseq(n, s.seqlist->sequence);
            s.repeatcount = s.seqlist->repeat;
            s.repeatsleft = absrepeat(s.seqlist->repeat);
        } else if (s.nseq > 0) {
            s.repeatsleft = s.repeatcount;
        }
        if (s.nseq > 0) s.curframe = startof(chanenv(n, POSX, s.curseq));
        s.playing = 1;
        s.stepone = 0;
    });
}

void seq_playall(tree* t) {
    walk(t, [](tree* n) {
        n->seq.playing = 1;
        n->seq.stepone = 0;
    });
}

void seq_stop(tree* t) {
    walk(t, [](tree* n) {
        n->seq.playing = 0;
        n->seq.stepone = 0;
    });
}

void seq_stepone(tree* t) {
    walk(t, [](tree* n) {
        n->seq.playing = 0;
        n->seq.stepone = 1;
    });
}

void seq_setframe(tree* t, int frame) {
    walk(t, [frame](tree* n) {
        n->seq.playing = 0;
        n->seq.stepone = 0;
        if (n->seq.nseq <= 0) return;
        const envelope* px = chanenv(n, POSX, n->seq.curseq);
        int f = frame;
        if (f > endof(px)) f = endof(px);
        if (f < startof(px)) f = startof(px);
        n->seq.curframe = f;
    });
}

void seq_setrepeat(tree* t, int count) {
    walk(t, [count](tree* n) { n->seq.repeatcount = n->seq.repeatsleft = count; });
}

void seq_select(tree* t, int seq) { select_r(t, seq); }

void seq_setlist(tree* t, seqentry* list, int count) {
    if (count <= 0) list = nullptr;
    walk(t, [list, count](tree* n) {
        if (n->seq.nseq > 0) {
            // Nodes keep a pointer into the caller's array, so it must outlive their use of it,
            // and start positions written by seq_layoutlist are seen by them all.
            n->seq.seqlist = list;
            n->seq.seqlistend = list ? list + count : nullptr;
        }
        n->seq.playing = 0;
        n->seq.stepone = 0;
    });
}

void seq_setblend(tree* t, int frames) {
    walk(t, [frames](tree* n) {
        if (n->seq.nseq > 0) n->seq.morph = frames;
    });
}

void seq_setstendframes(tree* t, int start, int end) {
    walk(t, [start, end](tree* n) {
        if (n->seq.nseq != 1 || !n->chan[POSX]) return;
        n->chan[POSX][0].startframe = start;
        n->chan[POSX][0].endframe = end;
    });
}

void seq_getstendframes(tree* t, int* start, int* end) {
    tree* n = seqnode(t);
    const envelope* px = chanenv(n, POSX, n->seq.curseq);
    if (start) *start = startof(px);
    if (end) *end = endof(px);
}

int seq_getcurframe(tree* t) { return seqnode(t)->seq.curframe; }

int seq_isplaying(tree* t) { return seqnode(t)->seq.playing; }

// ---- program lay-out ----

int seq_layoutlist(tree* t) {
    if (!t || t->nchildren <= 0 || !t->children[0]) return 0;
    tree* c = t->children[0];
    seqentry* e = c->seq.seqlist;
    if (!e) return 0;
    seqentry* end = c->seq.seqlistend;

    auto length = [c](const seqentry* en) {
        const envelope* rx = chanenv(c, ROTX, en->sequence);
        return endof(rx) - startof(rx) + 1;
    };
    // The first entry keeps the caller's startpos and startheading; the sums below begin at 0.
    e->startframe = 0;
    e->length = length(e);
    int total = e->length;
    float h = 0.0f, x = 0.0f, z = 0.0f;

    envdefault = 0.0f;
    // A list without its end mark ends with its last entry.
    while (e->repeat >= 0 && end && e + 1 < end) {
        int s = e->sequence;
        const envelope* px = chanenv(c, POSX, s);
        const envelope* pz = chanenv(c, POSZ, s);
        const envelope* ry = chanenv(c, ROTY, s);
        float dx = env_eval(px, endof(px)) - firstkey(px);
        float dz = env_eval(pz, endof(pz)) - firstkey(pz);
        float a = h * degtorad;
        // Travel is turned by the heading reached before this move, so h may only grow afterwards.
        // At h = 90 a travel of dx 0, dz 2 adds 2 to x and nothing to z.
        x += std::cos(a) * dx + std::sin(a) * dz;
        z += std::cos(a) * dz - std::sin(a) * dx;
        h += env_eval(ry, endof(ry)) - firstkey(ry);

        seqentry* n = e + 1;
        n->startpos.x = x;
        n->startpos.z = z;
        n->startheading = h;
        n->startframe = total;
        n->length = length(n);
        total += n->length;
        e = n;
    }
    c->seq.roto = 1;
    // Blending is switched off here, so a wanted seq_setblend must follow this call.
    c->seq.morph = 0;
    return total;
}

void seq_setmultiparttest(int (*ismultipartstart)(int seq)) { multiparttest = ismultipartstart; }

// ---- merging ----

void mergekeys_start(tree* src, tree* dst) {
    // mergekeys recurses and cannot clear the counts itself; called directly it would be checked
    // against those of the merge before.
    mergesrcseqs = mergedstseqs = 0;
    mergekeys(src, dst);
}

void mergekeys(tree* src, tree* dst) {
    if (!src || !dst) return;
    if (src->bodyid != dst->bodyid)
        errorbox("mergekeys", "mismatched bodyid's <'%s' '%s' '%d'> <'%s' '%s' '%d'>", src->name, bodynameof(src),
                 src->bodyid, dst->name, bodynameof(dst), dst->bodyid);
    if (src->hasbones != dst->hasbones) errorbox("mergekeys", "mismatched hasbones %d %d", src->hasbones, dst->hasbones);
    if (src->nchildren != dst->nchildren)
        errorbox("mergekeys", "mismatched nchildren %d %d", src->nchildren, dst->nchildren);

    int sn = src->seq.nseq, dn = dst->seq.nseq;
    if (mergesrcseqs == 0 && mergedstseqs == 0) {
        if ((sn == 0) != (dn == 0)) errorbox("mergekeys", "mismatched nseq %d %d", sn, dn);
        if (sn + dn > maxseq) errorbox("mergekeys", "too many nseq %d %d", sn, dn);
        mergesrcseqs = sn;
        mergedstseqs = dn;
    }
    if (sn != 0 || dn != 0) {
        if (sn != mergesrcseqs || dn != mergedstseqs) errorbox("mergekeys", "mismatched nseq %d %d", sn, dn);
        if (sn < 0 || dn < 0 || sn + dn > maxseq) errorbox("mergekeys", "too many nseq %d %d", sn, dn);
        for (int ch = 0; ch < numchannels; ch++) {
            if (!src->chan[ch]) continue;
            // Room for maxseq envelopes, so later merges can append in place. Where only src has
            // the channel, dst's older sequences get zeroed envelopes.
            if (!dst->chan[ch]) dst->chan[ch] = static_cast<envelope*>(memcalloc(maxseq * static_cast<int>(sizeof(envelope))));
            for (int s = 0; s < sn; s++) {
                // With 5 sequences in dst and 3 in src, src's 0 to 2 become 5 to 7 and nseq
                // becomes 8.
                env_freekeys(&dst->chan[ch][dn + s]);
                env_copy(&dst->chan[ch][dn + s], &src->chan[ch][s]);
            }
        }
        dst->seq.nseq = dn + sn;
    }
    for (int i = 0; i < src->nchildren; i++) mergekeys(src->children[i], dst->children[i]);
}
