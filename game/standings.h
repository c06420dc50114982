// The tournament's standings: the rival skaters of a round, shown on the
// scoreboard of its screen.
#pragma once

struct standing {
    char name[32];
    float total;
};
constexpr int numstandings = 3;
extern standing standings[numstandings];

// Sets up the round's standings and draws them into the scoreboard of the
// screen just loaded.
void standings_setup(int round);
// Frees the glyph set the scoreboard was drawn with.
void glyphs_free();
