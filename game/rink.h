// The rinks a program is skated on: a scene of ice, boards and stands in a
// folder of its own, chosen by rinknum.
#pragma once
#include <cstdint>

struct tree;

struct rinkdef {
    char scene[32];     // scene file in the folder
    char folder[32];
    int32_t nextstate;  // requested when the skate ends
    int32_t fountains;  // the rink has the two fountain nulls
};
constexpr int numrinks = 5;
constexpr int rinktournament = 4;
extern const rinkdef rinkdefs[numrinks];

// The row of rinknum (an index outside the table picks the first rink).
const rinkdef& currentrink();
// Loads rink rinknum, lit by its own lights, as a tree under the scene
// root, scaled to the ice's size.
tree* rink_loadtree();
