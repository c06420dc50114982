#include "game/rink.h"

#include <algorithm>

#include "engine/dirstack.h"
#include "game/menus.h"
#include "game/screen.h"
#include "scene/lws.h"
#include "scene/tree.h"

// scene, folder, next state, fountains
const rinkdef rinkdefs[numrinks] = {
    {"rink.lws", "rink", 10, 0},    // Stadium Rink
    {"prink.lws", "prink", 3, 0},   // Training Rink
    {"mrink.lws", "mall", 10, 1},   // Mall Rink
    {"rink.lws", "brink", 10, 0},   // Beach Rink
    {"trink.lws", "trink", 10, 0},  // the tournament's
};

namespace {

constexpr vec rinkscale{20.0f, 10.0f, 20.0f, 0.0f};
constexpr int tournamentrounds = 4;

}  // namespace

const rinkdef& currentrink() { return rinkdefs[std::clamp(rinknum, 0, numrinks - 1)]; }

void rink_loadscene() {
    const rinkdef& r = currentrink();
    screen_load(r.folder, r.scene, 0);
    setscale(screenscene, rinkscale);
}

tree* rink_loadtree() {
    const rinkdef& r = currentrink();
    dirstack_push(r.folder);
    int lights = lwslights;
    lwslights = 1;
    tree* t = loadlws(r.scene);
    lwslights = lights;
    dirstack_pop();
    setscale(t, rinkscale);
    linkchildtoparent(t, sceneroot);
    return t;
}

int gettourneyrounds() { return tournamentrounds; }
