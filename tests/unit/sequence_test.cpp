// Sequence playback on trees built by hand: channel evaluation, frame
// advance with repeats and lists, program lay-out, blends and merging.
#include "scene/sequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "scene/body.h"
#include "scene/lights.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"

namespace {

struct key {
    int frm;
    float val;
};

// The -1 leaves the node without a body; the merge error further down prints such a node as 'none'
// '-1'. A name too long for the array is cut short but keeps its closing zero.
tree* named(int capacity, const char* name) {
    tree* t = newtree(capacity, -1);
    std::snprintf(t->name, sizeof t->name, "%s", name);
    return t;
}

void fillenv(envelope& e, std::initializer_list<key> keys, int start, int end, int behavior) {
    // The old keys are freed first because tests refill envelopes: plainseq writes constants and
    // setkeys then replaces single channels. env_prepare comes last, once the keys, the range and
    // the end behavior are in place.
    env_freekeys(&e);
    e.nkeys = static_cast<int>(keys.size());
    e.keys = static_cast<envkey*>(memcalloc(e.nkeys * static_cast<int>(sizeof(envkey))));
    int i = 0;
    for (const key& k : keys) e.keys[i++] = envkey{k.frm, k.val};
    e.startframe = start;
    e.endframe = end;
    e.endbehavior = behavior;
    env_prepare(&e);
}

// Sequence s of channel ch; the node holds at least s + 1 sequences.
void setkeys(tree* t, int ch, int s, std::initializer_list<key> keys, int start, int end, int behavior = STOP) {
    // The first use of a channel allocates zeroed room for maxseq envelopes, so later sequences
    // fit without moving the array. nseq only grows here: refilling sequence 0 of a node that has
    // three leaves the count at three.
    if (!t->chan[ch]) t->chan[ch] = static_cast<envelope*>(memcalloc(maxseq * sizeof(envelope)));
    fillenv(t->chan[ch][s], keys, start, end, behavior);
    if (t->seq.nseq < s + 1) t->seq.nseq = s + 1;
}

// Sequence s running from frame 0 to end in every channel with constant
// values (scale and ENV 1).
void plainseq(tree* t, int s, int end) {
    // The comparison with SCLX relies on the channel numbering: the scale channels and ENV stand
    // from SCLX upward, position and rotation below it. Two equal keys make the value constant
    // over the whole range.
    for (int ch = 0; ch < numchannels; ch++)
        setkeys(t, ch, s, {{0, ch >= SCLX ? 1.0f : 0.0f}, {end, ch >= SCLX ? 1.0f : 0.0f}}, 0, end);
}

using testsupport::fataltext;

class SequenceTest : public ::testing::Test {
protected:
    // These initialisers run when gtest builds the fixture object, before SetUp changes the
    // globals, so TearDown can put the old values back.
    int savestep = framestep, saverest = restbones;
    void SetUp() override {
        // A fatal error has to throw here, so that fataltext can hand its message back to the test
        // instead of the run ending.
        setfatalthrows(true);
        sceneroot = named(8, "root");
        framestep = 1;
        restbones = 0;
    }
    void TearDown() override {
        // Nodes linked under the root go with it, so tests free by hand only the trees they never
        // linked.
        freetree(sceneroot);
        sceneroot = nullptr;
        for (auto& d : dirlights) {
            // The keys must be freed before the light is reset, because the assignment overwrites
            // the pointer to them.
            env_freekeys(&d.ienv);
            d = dirlight{};
        }
        env_freekeys(&ambenv);
        ambtree = nullptr;
        ndirlights = 0;
        framestep = savestep;
        restbones = saverest;
        freebodies();
    }
    // capacity is the room for the new node's own children; the root has room for 8 nodes made
    // this way.
    tree* child(int capacity, const char* name) {
        tree* t = named(capacity, name);
        linkchildtoparent(t, sceneroot);
        return t;
    }
};

TEST_F(SequenceTest, ChannelsIntoTheNode) {
    tree* t = child(0, "t");
    plainseq(t, 0, 10);
    setkeys(t, POSX, 0, {{0, 0}, {10, 10}}, 0, 10, RESET);
    setkeys(t, ROTY, 0, {{0, 0}, {10, 90}}, 0, 10);
    setkeys(t, SCLX, 0, {{0, 2}, {10, 4}}, 0, 10, RESET);
    setkeys(t, ENV, 0, {{0, 1.4f}, {10, 1.4f}}, 0, 10);
    t->seq.curframe = 5;
    tree_evalmotion(t);
    EXPECT_FLOAT_EQ(t->pos.x, 5.0f);    // 10 x 5 / 10
    EXPECT_FLOAT_EQ(t->ang.y, 45.0f);   // 90 x 5 / 10
    EXPECT_FLOAT_EQ(t->scale.x, 3.0f);  // 2 + 2 x 5 / 10
    EXPECT_FLOAT_EQ(t->opacity, 1.0f);  // 1.4 clamped
    EXPECT_EQ(t->seq.curframe, 5);      // not playing: no advance

    // Past the end a RESET position gives 0 and a RESET scale 1.
    t->seq.curframe = 20;
    tree_evalmotion(t);
    EXPECT_FLOAT_EQ(t->pos.x, 0.0f);
    EXPECT_FLOAT_EQ(t->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(t->ang.y, 90.0f);  // STOP holds the last key

    setkeys(t, ENV, 0, {{0, -0.2f}, {10, -0.2f}}, 0, 10);
    tree_evalmotion(t);
    EXPECT_FLOAT_EQ(t->opacity, 0.0f);
    // With TF_CAMERA set, the ENV channel goes to zoom without the clamp to 0..1, and opacity
    // keeps the 0 of the evaluation before.
    t->treeflags |= TF_CAMERA;
    setkeys(t, ENV, 0, {{0, 3.2f}, {10, 3.2f}}, 0, 10);
    tree_evalmotion(t);
    EXPECT_FLOAT_EQ(t->zoom, 3.2f);
    EXPECT_FLOAT_EQ(t->opacity, 0.0f);

    // Playing: framestep frames a call.
    framestep = 2;
    t->seq.curframe = 1;
    seq_playall(t);
    tree_evalmotion(t);
    EXPECT_EQ(t->seq.curframe, 3);
}

TEST_F(SequenceTest, RestBonesAndNodesWithoutSequences) {
    tree* b = child(0, "b_000_x");
    plainseq(b, 0, 10);
    b->treeflags = TF_BONE;
    b->bonerestdir = {10, 20, 30, 0};
    b->bonerestpos = {1, 2, 3, 0};
    b->bonerestscale = {1, 1, 1, 0};
    b->seq.playing = 1;
    // With restbones set, a TF_BONE node takes its angles and position from the bonerest fields.
    // The plain channels would give 0 for both, so 20 and 3 can only come from the rest pose.
    restbones = 1;
    tree_evalmotion(b);
    EXPECT_FLOAT_EQ(b->ang.y, 20.0f);
    EXPECT_FLOAT_EQ(b->pos.z, 3.0f);
    EXPECT_EQ(b->seq.curframe, 0);  // the frame does not advance

    tree* bare = child(0, "bare");
    // Without sequences there is no channel to evaluate, so a position set by hand must survive
    // the call.
    bare->pos = {4, 5, 6, 0};
    tree_evalmotion(bare);
    EXPECT_FLOAT_EQ(bare->pos.y, 5.0f);
}

TEST_F(SequenceTest, UpdateRunsCallbacksThenMotion) {
    tree* t = child(1, "t");
    tree* c = named(0, "c");
    linkchildtoparent(c, t);
    // seen is static because a lambda without captures cannot use a plain local. The start value
    // of -1 would show up if the callback never ran.
    static float seen;
    seen = -1;
    t->motion = [](tree* n) { seen = n->pos.x; };
    t->vel = {1, 0, 0, 0};
    t->spin = {0, 5, 0, 0};
    // Velocity and spin are added but scalestep multiplies: from a scale of 1, two updates give 1
    // x 2 x 2 = 4 and 1 x 0.5 x 0.5 = 0.25. The callback runs before the step, so it sees x at 0
    // and then at 1.
    t->scalestep = {2, 1, 0.5f, 0};
    c->vel = {0, 0, 3, 0};
    updateanim();
    updateanim();
    EXPECT_FLOAT_EQ(seen, 1.0f);  // the second call saw the first velocity step
    EXPECT_FLOAT_EQ(t->pos.x, 2.0f);
    EXPECT_FLOAT_EQ(t->ang.y, 10.0f);
    EXPECT_FLOAT_EQ(t->scale.x, 4.0f);
    EXPECT_FLOAT_EQ(t->scale.z, 0.25f);
    EXPECT_FLOAT_EQ(c->pos.z, 6.0f);
}

TEST_F(SequenceTest, LightEnvelopes) {
    tree* lamp = child(0, "lamp");
    lamp->seq.curframe = 5;
    // A light envelope is evaluated at the current frame of its owner, here 5. Keys without an
    // owner are a fatal error, which the next line provokes before the lamp is attached.
    fillenv(dirlights[3].ienv, {{0, 0}, {10, 2}}, 0, 10, STOP);
    EXPECT_EQ(fataltext([] { updateanim(); }), "err|dirlight needs an object to shine on");
    dirlights[3].owner = lamp;
    updateanim();
    EXPECT_FLOAT_EQ(dirlights[3].i, 1.0f);  // 2 x 5 / 10

    // The directional light has its owner by now, so this message can only come from the ambient
    // envelope, whose frame is taken from ambtree.
    fillenv(ambenv, {{0, 0}, {10, 0.5f}}, 0, 10, RESET);
    EXPECT_EQ(fataltext([] { updateanim(); }), "err|amblight needs an object to shine on");
    ambtree = lamp;
    lamp->seq.curframe = 30;
    updateanim();
    EXPECT_FLOAT_EQ(ambi, 1.0f);  // RESET past the end: the light default
}

// Frames seen after each advance.
std::vector<int> advance(tree* t, int n) {
    std::vector<int> frames;
    for (int i = 0; i < n; i++) {
        tree_advanceframe(t);
        frames.push_back(t->seq.curframe);
    }
    return frames;
}

TEST_F(SequenceTest, RepeatCounts) {
    tree* t = child(0, "t");
    plainseq(t, 0, 3);
    seq_setrepeat(t, 2);
    seq_start(t);
    EXPECT_EQ(t->seq.curframe, 0);
    // seq_start has already set frame 0, so the first advance shows 1. Two plays of frames 0..3
    // take seven advances; after that the last frame is held and playing drops to 0.
    EXPECT_EQ(advance(t, 9), (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(t->seq.playing, 0);

    seq_setrepeat(t, 0);
    seq_start(t);
    // A repeat count of 0 loops without end: nine advances wrap on the fourth and the eighth and
    // leave the node on frame 1.
    EXPECT_EQ(advance(t, 9), (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(t->seq.playing, 1);

    // Stepping once, and setting the frame within the sequence.
    seq_stepone(t);
    // From frame 1, seq_stepone allows a single advance to 2; further calls leave the frame there.
    EXPECT_EQ(advance(t, 3), (std::vector<int>{2, 2, 2}));
    seq_setframe(t, 99);
    EXPECT_EQ(t->seq.curframe, 3);
    seq_setframe(t, -4);
    EXPECT_EQ(t->seq.curframe, 0);
}

// The skater node c under a parent p, with sequences 0..5 of which 3 runs
// 10 frames (0..9), moving 10 along x and turning 90 degrees, and 5 runs 20.
struct program {
    tree* p;
    tree* c;
};

program makeprogram(tree* root) {
    program g;
    g.p = named(1, "p");
    g.c = named(0, "c");
    linkchildtoparent(g.p, root);
    linkchildtoparent(g.c, g.p);
    // The end frame is inclusive, so an end of 9 makes 10 frames and an end of 19 makes 20.
    // Sequence 3 then gets its own x and heading, which reach 10 and 90 on that last frame.
    for (int s = 0; s < 6; s++) plainseq(g.c, s, s == 3 ? 9 : 19);
    setkeys(g.c, POSX, 3, {{0, 0}, {9, 10}}, 0, 9);
    setkeys(g.c, ROTY, 3, {{0, 0}, {9, 90}}, 0, 9);
    return g;
}

TEST_F(SequenceTest, ProgramLayoutAndPlayback) {
    program g = makeprogram(sceneroot);
    // Each entry is a sequence number and a repeat count, and a count of -1 marks the last entry.
    // The nodes keep pointers into this vector and the layout writes its results there, so it must
    // neither be resized nor go out of scope during playback.
    std::vector<seqentry> list = {{3, 1}, {5, -1}};
    seq_setlist(g.p, list.data(), static_cast<int>(list.size()));
    EXPECT_EQ(seq_layoutlist(g.p), 30);  // length(3) + length(5) = 10 + 20
    EXPECT_EQ(list[0].startframe, 0);
    EXPECT_EQ(list[0].length, 10);
    EXPECT_EQ(list[1].startframe, 10);
    EXPECT_EQ(list[1].length, 20);
    EXPECT_FLOAT_EQ(list[1].startpos.x, 10.0f);
    EXPECT_FLOAT_EQ(list[1].startheading, 90.0f);
    // The list is set on the parent, but it is the child that plays it and gets roto.
    EXPECT_EQ(g.c->seq.roto, 1);

    seq_start(g.p);
    EXPECT_EQ(g.c->seq.curseq, 3);
    // From frame 0, nine advances reach the last frame of sequence 3. The tenth moves on to the
    // next entry at its frame 0 without skipping a frame.
    advance(g.c, 9);
    EXPECT_EQ(g.c->seq.curframe, 9);
    advance(g.c, 1);
    EXPECT_EQ(g.c->seq.curseq, 5);
    EXPECT_EQ(g.c->seq.curframe, 0);
    EXPECT_EQ(g.c->seq.seqlist, &list[1]);
    // Laid out: the parent stands where the entry starts.
    tree_evalmotion(g.c);  // and one frame on
    EXPECT_FLOAT_EQ(g.p->pos.x, 10.0f);
    EXPECT_FLOAT_EQ(g.p->ang.y, 90.0f);
    EXPECT_EQ(g.c->seq.curframe, 1);
    advance(g.c, 18);
    EXPECT_EQ(g.c->seq.curframe, 19);
    EXPECT_EQ(g.c->seq.playing, 1);
    advance(g.c, 1);
    EXPECT_EQ(g.c->seq.playing, 0);
    EXPECT_EQ(g.c->seq.curframe, 19);
    // The parent has no sequences of its own, so queries on it are answered by the child.
    EXPECT_EQ(seq_isplaying(g.p), 0);
    EXPECT_EQ(seq_getcurframe(g.p), 19);
}

TEST_F(SequenceTest, LayoutTurnsWithTheHeading) {
    program g = makeprogram(sceneroot);
    std::vector<seqentry> list = {{3, 1}, {3, 1}, {5, -1}};
    seq_setlist(g.p, list.data(), 3);
    EXPECT_EQ(seq_layoutlist(g.p), 40);
    // After two moves of 10 along x, the second turned by 90 degrees:
    // x = 10 + cos 90 x 10 = 10, z = 0 - sin 90 x 10 = -10, heading 180.
    EXPECT_NEAR(list[2].startpos.x, 10.0f, 1e-4f);
    EXPECT_NEAR(list[2].startpos.z, -10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(list[2].startheading, 180.0f);
    EXPECT_EQ(list[2].startframe, 20);
}

TEST_F(SequenceTest, ListWithoutEndMark) {
    program g = makeprogram(sceneroot);
    // Exactly two entries on the heap: any read past them is an overrun.
    std::vector<seqentry> list = {{3, 1}, {5, 1}};
    seq_setlist(g.p, list.data(), 2);
    EXPECT_EQ(seq_layoutlist(g.p), 30);
    seq_start(g.p);
    // Ten advances reach frame 0 of the second entry, nineteen more reach frame 19, and the last
    // one finds the list used up and stops. Here the count given to seq_setlist ends the list, not
    // a repeat of -1.
    advance(g.c, 10 + 20);
    EXPECT_EQ(g.c->seq.curseq, 5);
    EXPECT_EQ(g.c->seq.playing, 0);
    EXPECT_EQ(g.c->seq.curframe, 19);
    // Blending at the last entry finds nothing to blend into.
    seq_setblend(g.p, 9);
    g.c->seq.curframe = 15;
    tree_evalmotion(g.c);
    EXPECT_FLOAT_EQ(g.c->ang.y, 0.0f);

    tree* plain = named(0, "plain");
    linkchildtoparent(plain, sceneroot);
    EXPECT_EQ(seq_layoutlist(plain), 0);  // no children
}

TEST_F(SequenceTest, BlendThroughHalfATurn) {
    tree* t = child(0, "t");
    tree* m = child(0, "m");
    for (tree* n : {t, m}) {
        plainseq(n, 0, 20);
        plainseq(n, 1, 20);
        setkeys(n, ROTY, 0, {{0, 170}, {20, 170}}, 0, 20);
        setkeys(n, ROTY, 1, {{0, -170}, {20, -170}}, 0, 20);
        setkeys(n, POSY, 0, {{0, 5}, {20, 5}}, 0, 20);
        setkeys(n, POSY, 1, {{0, 2}, {20, 2}}, 0, 20);
    }
    // Both nodes hold the same keys and differ only in this flag: m blends its height from 5
    // toward 2, while t keeps 5 and blends just the heading.
    m->treeflags |= TF_MORPHY;
    std::vector<seqentry> list = {{0, 1}, {1, -1}};
    seq_setlist(sceneroot, list.data(), 2);
    seq_setblend(sceneroot, 9);
    // w = (f + 9 - 20) / 9; a = 170 at frame 11, b = -170 at frame 0,
    // wrapangle180(-340) = 20: heading = 20 w + 170.
    struct blendcase {
        int frame;
        float heading;
    };
    // The blend begins at frame 11 with w = 0. Frame 16 gives w = 5 / 9 and a heading near 181.1,
    // and frame 20 gives 190, which is not wrapped back to -170. Neither node is playing, so the
    // evaluation leaves the frame where it was set.
    for (blendcase c : {blendcase{11, 170.0f}, {12, 170.0f + 20.0f / 9}, {16, 170.0f + 100.0f / 9}, {20, 190.0f}}) {
        t->seq.curframe = m->seq.curframe = c.frame;
        tree_evalmotion(t);
        tree_evalmotion(m);
        EXPECT_NEAR(t->ang.y, c.heading, 1e-4f) << c.frame;
        EXPECT_FLOAT_EQ(t->pos.y, 5.0f);
    }
    // MorphY at frame 20 (w = 1): y = (2 - 5) x 1 + 5 = 2; at 16: 5 - 3 x 5 / 9.
    EXPECT_FLOAT_EQ(m->pos.y, 2.0f);
    m->seq.curframe = 16;
    tree_evalmotion(m);
    EXPECT_NEAR(m->pos.y, 5.0f - 15.0f / 9, 1e-5f);
    // An entry with a repeat of 0 or less is not blended out of.
    list[0].repeat = -1;
    t->seq.curframe = 16;
    tree_evalmotion(t);
    EXPECT_FLOAT_EQ(t->ang.y, 170.0f);
}

TEST_F(SequenceTest, SelectAndQueries) {
    tree* a = child(1, "a");
    tree* b = named(0, "b");
    linkchildtoparent(b, a);
    for (int s = 0; s < 3; s++) plainseq(a, s, 10 + s);
    for (int s = 0; s < 5; s++) plainseq(b, s, 20 + s);
    setkeys(a, POSX, 2, {{0, 0}, {12, 0}}, 4, 12);
    seq_start(a);
    // Node a has sequences 0..2, so 7 becomes 2. Node b has five and would reach 4 by its own
    // limit, which tells the parent's index apart from a clamp made at each node. Selecting also
    // stops playback and goes to the start frame, 4.
    seq_select(a, 7);
    EXPECT_EQ(a->seq.curseq, 2);
    EXPECT_EQ(b->seq.curseq, 2);  // the index as the parent clamped it
    EXPECT_EQ(a->seq.curframe, 4);
    EXPECT_EQ(a->seq.playing, 0);
    int st = -1, en = -1;
    seq_getstendframes(a, &st, &en);
    EXPECT_EQ(st, 4);
    EXPECT_EQ(en, 12);
    seq_getstendframes(sceneroot, nullptr, &en);  // root has none: its first child answers
    EXPECT_EQ(en, 12);
    tree* empty = child(0, "empty");
    // This node has neither sequences nor children, so no node can answer. The message names
    // seq_getstendframes although seq_getcurframe was called.
    EXPECT_EQ(fataltext([&] { seq_getcurframe(empty); }),
              "err|seq_getstendframes on a tree with no children with a seq");
    // Start and end frames move on nodes of one sequence only.
    tree* one = child(0, "one");
    plainseq(one, 0, 10);
    // The call on the root reaches the nodes below: one has a single sequence and gets the new
    // end, while a has three and keeps 10.
    seq_setstendframes(sceneroot, 2, 8);
    EXPECT_EQ(one->chan[POSX][0].endframe, 8);
    EXPECT_EQ(a->chan[POSX][0].endframe, 10);
}

tree* seqtree(const char* name, int nseq, int nchildren) {
    tree* t = named(nchildren, name);
    // The first key of sequence s has the value s, so a merged sequence can be traced back to its
    // source.
    for (int s = 0; s < nseq; s++) setkeys(t, POSX, s, {{0, static_cast<float>(s)}, {10, 1}}, 0, 10);
    return t;
}

TEST_F(SequenceTest, MergingSequences) {
    tree* src = seqtree("s", 59, 1);
    tree* dst = seqtree("d", 41, 1);
    linkchildtoparent(seqtree("sc", 59, 0), src);
    linkchildtoparent(seqtree("dc", 41, 0), dst);
    // The source sequences are appended after the target's own, in the children too: 41 + 59 =
    // 100, and source sequence 7 lands at 41 + 7. The keys are copied, so both trees can be freed
    // separately.
    mergekeys_start(src, dst);
    EXPECT_EQ(dst->seq.nseq, 100);
    EXPECT_EQ(dst->children[0]->seq.nseq, 100);
    EXPECT_FLOAT_EQ(dst->chan[POSX][41 + 7].keys[0].val, 7.0f);
    EXPECT_NE(dst->chan[POSX][41 + 7].keys, src->chan[POSX][7].keys);
    EXPECT_FLOAT_EQ(env_eval(&dst->children[0]->chan[POSX][99], 10), 1.0f);

    // 60 + 41 = 101 is one more than the total accepted above.
    tree* big = seqtree("big", 60, 0);
    tree* base = seqtree("base", 41, 0);
    EXPECT_EQ(fataltext([&] { mergekeys_start(big, base); }), "mergekeys|too many nseq 60 41");
    tree* zero = seqtree("zero", 0, 0);
    EXPECT_EQ(fataltext([&] { mergekeys_start(zero, base); }), "mergekeys|mismatched nseq 0 41");
    // 59 + 41 still fits, so the merge gets as far as comparing the child counts, 1 and 0.
    EXPECT_EQ(fataltext([&] { mergekeys_start(src, base); }), "mergekeys|mismatched nchildren 1 0");
    int body = [] {
        beginbody(1, 0, 0, 0, nullptr, "x.lwo", 0);
        // One vertex is enough for a body. Its id is 0 because the body store is empty here;
        // TearDown frees the bodies after each test.
        addbodyvertex(0, 0, 0, 0, 0);
        return endbody();
    }();
    tree* withbody = newtree(0, body);
    std::snprintf(withbody->name, sizeof withbody->name, "wb");
    // Both nodes have no sequences and no children, which leaves the body ids as the difference to
    // report.
    EXPECT_EQ(fataltext([&] { mergekeys_start(zero, withbody); }),
              "mergekeys|mismatched bodyid's <'zero' 'none' '-1'> <'wb' 'x.lwo' '0'>");
    // These trees were never linked under sceneroot, so TearDown does not reach them.
    for (tree* t : {src, dst, big, base, zero, withbody}) freetree(t);
}

}  // namespace
