// What the game installs in the layers below it: the configuration table,
// its steps of engine start-up, its main function and the current state
// for the depth scale. Installed while the program starts, before main, so
// that every program linking the game (the game, its tests) runs with them.
#pragma once

void installgamehooks();

// Set once the hooks are installed. The build names it as undefined for
// every program linking the game, so that this module is always linked.
extern int gamehooksinstalled;
