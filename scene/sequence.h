// Sequence playback: per-frame animation of the scene through its channels,
// the sequence controls, the lay-out of a program of moves along the ice and
// the merging of sequences of two scenes.
#pragma once
#include <cstdint>

#include "engine/mathlib.h"  // vec

struct tree;

// One entry of a laid-out program.
struct seqentry {
    int32_t sequence;     // sequence index (the move)
    int32_t repeat;       // repeat count; negative marks the last entry
    seqentry* next;       // entry after this one; null: the following entry
    vec startpos;         // parent's position while the entry plays (x, z laid out)
    float startheading;   // parent's heading in degrees while the entry plays
    int32_t startframe;   // first frame of the entry within the program
    int32_t length;       // frames of the entry
};

// Sequence state of a tree.
struct treeseq {
    int32_t nseq;          // sequences held, 0..100
    int32_t curseq;        // current sequence
    seqentry* seqlist;     // current list entry; null: no list
    seqentry* seqlistend;  // one past the list's last entry
    int32_t curframe;
    int32_t playing;
    int32_t stepone;       // advance exactly one frame at the next update
    int32_t repeatcount;   // 0 loops; n > 0 n times then on; < 0 -n times then stop
    int32_t repeatsleft;
    int32_t roto;          // laid out along its sequence list
    int32_t morph;         // blend frames between list entries, 0 none
};

// Per-frame animation of the scene under sceneroot, lights included.
void updateanim();
void tree_updatemotion(tree* t);
// The motion callback of scene nodes: channels into position, angles, scale,
// zoom or opacity, then framestep frame advances.
void tree_evalmotion(tree* t);
void tree_advanceframe(tree* t);

// Controls; all but the queries walk the whole subtree.
void seq_start(tree* t);
void seq_playall(tree* t);
void seq_stop(tree* t);
void seq_stepone(tree* t);
void seq_setframe(tree* t, int frame);
void seq_setrepeat(tree* t, int count);
void seq_select(tree* t, int seq);
// The list is count entries long; an entry with a negative repeat ends it
// earlier.
void seq_setlist(tree* t, seqentry* list, int count);
void seq_setblend(tree* t, int frames);
void seq_setstendframes(tree* t, int start, int end);
void seq_getstendframes(tree* t, int* start, int* end);
int seq_getcurframe(tree* t);
int seq_isplaying(tree* t);
// Lays out the program of the tree's first child; its length in frames.
int seq_layoutlist(tree* t);

// The game's test for a move whose first part must not blend into the
// entry after it; null (the start) blends every entry.
void seq_setmultiparttest(int (*ismultipartstart)(int seq));

// Appends the sequences of src to those of dst, node by node.
void mergekeys_start(tree* src, tree* dst);
void mergekeys(tree* src, tree* dst);

// Configuration variables (rows of the game's table).
extern int framestep, restbones;
