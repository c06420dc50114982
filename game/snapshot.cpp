// The scrapbook is not built yet: a snapshot keeps nothing.
#include "game/snapshot.h"

void snapshot_skate() {}
void snapshot_costume() {}
