// The awards (state 11): the player's skater on the podium of her place
// beside two rival skaters; leaving opens the next round, or after the last
// round the victory (first place) or the activities.
#pragma once
#include "game/screenstates.h"

struct tree;

// The podium nulls: first, second and third place.
constexpr int numpodiums = 3;
extern const char* const podiumnulls[numpodiums];
// The rival scenes awalts1.lws .. awalts6.lws.
constexpr int numawardscenes = 6;

// The two rival scenes of a ceremony: indices 0..5, never the same.
void awards_pickscenes(int* a, int* b);

// Snapshot For Scrapbook.
void awards_snapshot(int mousebuttons, tree* t);
