// Screens that are not built yet: their state functions do nothing.
// Each moves to its screen's own module when that screen is built.
#include "game/screenstates.h"

// Home, activities, options and the round screens live in game/menus.cpp,
// create skater in game/crskater.cpp, the program editor in
// game/crroutine.cpp, the competition skate in game/meter.cpp, the ripple
// test in game/ripple.cpp, the licence and movie screens in game/movies.cpp,
// the scrapbook in game/scrapbook.cpp.

void kissncry_init() {}
void kissncry_run() {}
void kissncry_exit() {}
void awards_init() {}
void awards_run() {}
void awards_exit() {}
