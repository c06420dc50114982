// The rinks the competition skate and the program editor show: five scenes,
// each in a folder of its own, scaled up to the size of the ice; and the
// number of tournament rounds.
#pragma once

struct tree;

struct rinkdef {
    char scene[32];   // scene file in the folder
    char folder[32];
    int nextstate;    // entered when a skate on this rink ends
    int fountains;    // 1: the scene has Fountain Null 1 and 2
};

constexpr int numrinks = 5;
constexpr int rinkstadium = 0, rinktraining = 1, rinkmall = 2, rinkbeach = 3, rinktournament = 4;
extern const rinkdef rinkdefs[numrinks];

// The rink of rinknum (clamped into the table).
const rinkdef& currentrink();

// Loads rink rinknum as the screen's scene, lights on, its top node scaled
// up to the size of the ice.
void rink_loadscene();
// Loads it as a tree linked under the screen's scene root (the program
// editor); the tree.
tree* rink_loadtree();

// The tournament's rounds.
int gettourneyrounds();
