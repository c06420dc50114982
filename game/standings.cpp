// The rivals are not built yet: the standings hold nobody, so the round
// screens show the player alone and their scoreboards stay as drawn.
#include "game/standings.h"

standing standings[numstandings];

void standings_setup(int) {
    for (standing& s : standings) s = standing{};
}

void glyphs_free() {}
