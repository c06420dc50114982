/*
 * Holds the table of rinks and loads the chosen one into the scene under the shared scene root.
 * The root must exist before the load.
 */
#include "game/rink.h"

#include "engine/dirstack.h"
#include "game/menus.h"
#include "scene/lws.h"
#include "scene/tree.h"

const rinkdef rinkdefs[numrinks] = {
    {"rink.lws", "rink", 10, 0},    // "Stadium Rink"
    {"prink.lws", "prink", 3, 0},   // "Training Rink"
    {"mrink.lws", "mall", 10, 1},   // "Mall Rink"
    {"rink.lws", "brink", 10, 0},   // "Beach Rink"
    {"trink.lws", "trink", 10, 0},  // the tournament's
};

namespace {

constexpr vec rinkscale{20.0f, 10.0f, 20.0f, 0.0f};

}  // namespace

const rinkdef& currentrink() { return rinkdefs[rinknum >= 0 && rinknum < numrinks ? rinknum : 0]; }

tree* rink_loadtree() {
    const rinkdef& r = currentrink();
    dirstack_push(r.folder);
    // lwslights is shared with other scene loads, so it is switched on for this one and then put
    // back.
    int lights = lwslights;
    lwslights = 1;
    tree* t = loadlws(r.scene);
    lwslights = lights;
    dirstack_pop();
    // Multiplying keeps whatever scale the loaded scene already had.
    t->scale.x *= rinkscale.x;
    t->scale.y *= rinkscale.y;
    t->scale.z *= rinkscale.z;
    linkchildtoparent(t, sceneroot);
    return t;
}
