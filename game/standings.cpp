/*
 * Fills a three-row table with rivals picked at random from a slice of the roster, ranks them by
 * total and paints names and totals into the scoreboard's textures. standings_setup runs the chain
 * in the order it needs: pick, sort, load the glyphs, draw. The table and the glyph set are
 * globals shared by these steps. standings_place later reads the same table, and relies on it
 * still being sorted.
 */
#include "game/standings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/bodyrec.h"
#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/mathlib.h"
#include "engine/texture.h"
#include "scene/imagefile.h"
#include "scene/pixconv.h"
#include "scene/tree.h"

const rivaldef rivaldefs[numrivals] = {
    // regionals
    {"MAISIE FROSTWELL"}, {"PIPPA SNOWDEN"}, {"LOTTIE GLIMMER"}, {"ROSIE WINTERBOURNE"}, {"TILLY SPARKLE"},
    {"HATTIE BLUEBELL"}, {"POPPY ICEBROOK"}, {"DAISY LARKSPUR"}, {"NELL PEPPERMINT"}, {"ELSIE MOONBEAM"},
    {"FLORA SNOWDROP"}, {"GRETA PINEHOLLOW"}, {"BEA FEATHERSTONE"}, {"IVY CRYSTALMERE"},
    // sectionals
    {"JUNO SILVERLAKE"}, {"MILLIE STARGAZER"}, {"CLEO RIBBONS"}, {"SADIE SNOWFLAKE"}, {"WREN WILLOWBY"},
    {"OPAL NORTHWIND"}, {"LULU GLACIER"}, {"FREYA HOLLYBERRY"}, {"MABEL QUICKSILVER"}, {"ZARA TWINKLETOES"},
    {"NINA ALPENGLOW"}, {"TESSA CLOUDBERRY"}, {"ROMY FROSTFIELD"}, {"EDIE SKYLARK"}, {"MOLLY TINSEL"},
    // nationals
    {"AURORA BRIGHTWATER"}, {"CELESTE WINTERS"}, {"DELPHINE GLISSADE"}, {"ESME STARLIGHT"}, {"FIONA SNOWCREST"},
    {"GEMMA ICEWING"}, {"HARRIET SWANSDOWN"}, {"INGRID POLARIS"}, {"JASMINE FROSTGLEN"}, {"KIRA MAPLELEAF"},
    {"LYRA DIAMONDDUST"}, {"MARGOT SNOWHAVEN"}, {"NOOR SILVERBELL"}, {"ODETTE LACEWING"}, {"PRIYA SUNBURST"},
    // worlds
    {"QUINN WINTERSTAR"}, {"ROSALIND ICEFIRE"}, {"SERENA NORTHSTAR"}, {"TATIANA GLITTERBY"}, {"UMA SNOWGLOBE"},
    {"VIOLETTA FROSTLY"}, {"WILLA CRYSTALSPIN"}, {"XENIA BLIZZARD"}, {"YASMIN STARDUST"}, {"ZOE AVALANCHE"},
    {"ANIKA SNOWBIRD"}, {"BIANCA SILVERFROST"}, {"CORA MOONSKATE"}, {"DAHLIA SPINAWAY"}, {"ELOISE FROSTHEART"},
    {"FELICITY SWIRL"}, {"GISELLE SNOWMELODY"}, {"HANA ICEBLOSSOM"}, {"ISLA NORTHERNLIGHT"},
    {"JOSEPHINE GLIDEWELL"}, {"KATYA PIROUETTE"}, {"LIESL WINTERGREEN"}, {"MIRA SPARKLEFROST"},
};

// The slices adjoin and cover the roster: rows 0 to 13, 14 to 28, 29 to 43 and 44 to 66. Changing
// a count means moving the later firsts and keeping the last row below numrivals.
const rounddef rounddefs[numrounds] = {
    {0, 14, 40, 2},
    {14, 15, 42, 3},
    {29, 15, 44, 3},
    {44, 23, 45, 3},
};

standing standings[numstandings];

const scoreboardrow scoreboardrows[numstandings] = {
    {"butnambr.lwo", "compnme1", "butscrbr.lwo", "compscr1"},
    {"butnambr2.lwo", "compnme2", "butscrbr2.lwo", "compscr2"},
    {"butnambr3.lwo", "compnme3", "butscrbr3.lwo", "compscr3"},
};

tspsprite* glyphset = nullptr;
int numglyphset = 0;

namespace {

// Where the scoreboard's text goes on its textures, and the bottom rows of
// each glyph left undrawn.
constexpr int scorex = 7, scorey = 24, scorecut = 6, scorechars = 4;
constexpr int namex = 30, namey = 24, namecut = 4;

}  // namespace

texture16 surfacetexture(const char* object, const char* surface) {
    texture16 t;
    // Without a matching material both pointers stay null, which callers test before drawing.
    t.m = findmat(findtreebody(object), surface);
    if (t.m) t.pixels = matinfo(t.m, &t.w, &t.h, nullptr);
    return t;
}

void glyphs_drawtext(const texture16& t, const char* text, int x, int y, int cut) {
    if (!t.pixels) return;
    for (const char* c = text; *c; c++) {
        int g = static_cast<unsigned char>(*c);
        // A character beyond the set is skipped and takes up no width.
        if (g >= numglyphset) continue;
        const tspsprite& s = glyphset[g];
        // A glyph with no pixels, or none left after the cut, is not drawn but still moves x on,
        // as a space would.
        if (s.pixels && s.height > cut)
            blitkeyclip(static_cast<const uint16_t*>(s.pixels), t.pixels, x, y, s.width, s.height - cut, t.w, t.h, t.w,
                        0);
        x += s.width;
    }
}

void glyphs_load(const char* file) {
    // There is one shared slot, so the old set must go before its pointer is overwritten.
    glyphs_free();
    dirstack_push("helperobj");
    numglyphset = readtsp(&glyphset, file);
    dirstack_pop();
}

void glyphs_free() {
    if (glyphset) freetsp(glyphset, numglyphset);
    // Pointer and count are cleared together; with a count of 0 glyphs_drawtext skips every
    // character and never touches the null pointer.
    glyphset = nullptr;
    numglyphset = 0;
}

void standings_setname(standing& s, const char* name) {
    std::snprintf(s.name, sizeof s.name, "%s", name ? name : "");
}

void standings_pickfrom(const rounddef& r) {
    // Clearing first means a round without rivals leaves empty names and zero totals, not the
    // previous round's rows.
    for (standing& s : standings) s = standing{};
    if (r.count <= 0) return;
    int a = 0, b = 0, c = 0;
    do {
        a = rand15() % r.count;
        b = rand15() % r.count;
        c = rand15() % r.count;
    } while (r.count >= numstandings && (a == b || a == c || b == c));
    const int rows[numstandings] = {a, b, c};
    for (int i = 0; i < numstandings; i++) {
        int row = r.first + rows[i];
        // A row outside the roster gets an empty name but still receives a total below.
        standings_setname(standings[i], row >= 0 && row < numrivals ? rivaldefs[row].name : "");
    }
    // Whole part and fraction are drawn separately: with base 40 and range 2 the whole part is 40
    // or 41. A range of 0 or less skips the modulo, which would otherwise divide by zero.
    for (standing& s : standings)
        s.total = static_cast<float>(r.range > 0 ? rand15() % r.range : 0) + randfloat() + static_cast<float>(r.base);
}

void standings_pickrivals(int round) { standings_pickfrom(rounddefs[std::clamp(round, 0, numrounds - 1)]); }

// Stable: an exchange of rows i and j would carry row i past an equal row
// between them.
void standings_sort() {
    std::stable_sort(std::begin(standings), std::end(standings),
                     [](const standing& a, const standing& b) { return a.total > b.total; });
}

void standings_draw() {
    // The first score texture decides the 16-bit format the shared glyphs are converted to. Pixels
    // are then copied unconverted, so the other scoreboard textures need that same format.
    texture16 format = surfacetexture(scoreboardrows[0].scoreobject, scoreboardrows[0].scoretexture);
    if (!format.m) return;
    tsp_to16(glyphset, numglyphset, format.m->mhflags & (texfmt4444 | texfmt1555 | texfmt565));
    for (int i = 0; i < numstandings; i++) {
        const scoreboardrow& row = scoreboardrows[i];
        texture16 score = surfacetexture(row.scoreobject, row.scoretexture);
        if (score.pixels) {
            char text[32];
            std::snprintf(text, sizeof text, "%1.5f", static_cast<double>(standings[i].total));
            // Cuts the text without rounding: 41.37652 is shown as 41.3.
            text[scorechars] = '\0';
            glyphs_drawtext(score, text, scorex, scorey, scorecut);
            // The text was written to the material's pixels in memory; this passes the change on
            // to the texture.
            updatetex(score.m);
        }
        texture16 name = surfacetexture(row.nameobject, row.nametexture);
        if (name.pixels) {
            glyphs_drawtext(name, standings[i].name, namex, namey, namecut);
            updatetex(name.m);
        }
    }
}

void standings_setup(int round) {
    standings_pickrivals(round);
    standings_sort();
    glyphs_load("ten24.tsp");
    standings_draw();
}

// Finds the first row strictly below the total. With rivals at 44.2, 43.1 and 42.5, a total of
// 43.1 passes the tied row and returns 3; 42.5 beats nobody and returns 0.
int standings_place(int, float total) {
    for (int i = 0; i < numstandings; i++)
        if (standings[i].total < total) return i + 1;
    return 0;
}
