// Level of detail: lod.txt (tree name and level pairs) hides listed trees
// whose level is above the detail setting thelod.
#pragma once

struct tree;

constexpr int maxlods = 999;

void readlod();
void applylod(tree* t);
void freelod();

// Configuration variables (rows of the game's table).
extern int thelod;  // the graphic detail level
