// The debug test null: an empty node under the screen's scene root whose
// position follows testnullx, testnully and testnullz (the debug overlay
// edits them). The program editor and the competition skate use it.
#pragma once

struct tree;

extern float testnullx, testnully, testnullz;
// The null of the current screen; it goes with the screen's scene.
extern tree* testnull;

void testnull_create();
void testnull_update();
