// The tournament's standings: the rival skaters of a round, drawn from the
// roster with random totals when the round's screen opens, shown on its
// scoreboard, and the player's place among them after her skate.
#pragma once

#include <cstdint>

struct mat;
struct tspsprite;

// The roster: invented skaters, names in upper case.
struct rivaldef {
    const char* name;
};
constexpr int numrivals = 67;
extern const rivaldef rivaldefs[numrivals];

// One round's rivals: roster rows first .. first + count - 1, totals from
// base up to below base + range.
struct rounddef {
    int first, count, base, range;
};
constexpr int numrounds = 4;  // regionals, sectionals, nationals, worlds
extern const rounddef rounddefs[numrounds];

// The three rivals, highest total first once sorted.
constexpr int maxstandingname = 31;
struct standing {
    char name[maxstandingname + 1];
    float total;
};
constexpr int numstandings = 3;
extern standing standings[numstandings];

// The scoreboard of a round screen: per row the name and score objects and
// the surfaces whose textures show them.
struct scoreboardrow {
    const char* nameobject;
    const char* nametexture;
    const char* scoreobject;
    const char* scoretexture;
};
extern const scoreboardrow scoreboardrows[numstandings];

// The glyph set shared by the round screens (ten24.tsp) and kiss-and-cry
// (twelve24.tsp); loading one frees the other.
extern tspsprite* glyphset;
extern int numglyphset;
// Reads a glyph set of helperobj into the shared slot.
void glyphs_load(const char* file);
// Frees the shared glyph set.
void glyphs_free();

// The texture of a surface of the object of that name (a missing object
// is fatal); null pixels when the surface has none.
struct texture16 {
    mat* m = nullptr;
    uint16_t* pixels = nullptr;
    int w = 0, h = 0;
};
texture16 surfacetexture(const char* object, const char* surface);
// Draws text with the shared glyph set (glyph = character code) keyed on 0,
// each glyph without its bottom cut rows, clipped to the texture.
void glyphs_drawtext(const texture16& t, const char* text, int x, int y, int cut);

// Copies a name into a standings row, cut to maxstandingname characters.
void standings_setname(standing& s, const char* name);
// Draws three different rivals of the round (a round outside the table
// counts as the nearest one) with their random totals.
void standings_pickrivals(int round);
// The same for any round row; with fewer than three rivals in it the rows
// may repeat a rival, and with none they stay empty.
void standings_pickfrom(const rounddef& r);
// Highest total first; equal totals keep their order.
void standings_sort();
// Draws names and totals into the scoreboard textures of the current scene
// with the shared glyph set.
void standings_draw();
// The round screen's set-up: pick, sort, read ten24.tsp and draw.
void standings_setup(int round);
// The player's place for a total: 1..3, or 0 when not placed. A tie with a
// rival places the player below that rival.
int standings_place(int round, float total);
