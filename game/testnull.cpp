/*
 * Makes one node under the scene root and copies three global coordinates into its position at
 * each update.
 */
#include "game/testnull.h"

#include "scene/tree.h"

float testnullx, testnully, testnullz;
tree* testnull = nullptr;

void testnull_create() {
    testnull = newtree(0, -1);
    linkchildtoparent(testnull, sceneroot);
}

void testnull_update() {
    if (!testnull) return;
    testnull->pos.x = testnullx;
    testnull->pos.y = testnully;
    testnull->pos.z = testnullz;
}
