// Screens that are not built yet: their state functions do nothing.
// Each moves to its screen's own module when that screen is built.
#include "game/screenstates.h"

// Home, activities and options live in game/menus.cpp, create skater in
// game/crskater.cpp, the ripple test in game/ripple.cpp, the licence and
// movie screens in game/movies.cpp, kiss-and-cry in game/kissncry.cpp, the
// awards in game/awards.cpp.

// The scrapbook's snapshots: nothing is taken yet.
void snapshot_costume() {}
void snapshot_awards() {}
void snapshot_kissncry() {}

void crroutine_init() {}
void crroutine_run() {}
void crroutine_exit() {}
void vscrapbook_init() {}
void vscrapbook_run() {}
void vscrapbook_exit() {}
void regionals_init() {}
void regionals_run() {}
void sectionals_init() {}
void sectionals_run() {}
void nationals_init() {}
void nationals_run() {}
void nationals_exit() {}
void worlds_init() {}
void worlds_run() {}
void roundscreen_exit() {}
void meter_init() {}
void meter_run() {}
void meter_exit() {}
