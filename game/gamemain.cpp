#include "game/gamemain.h"

void gamemain() {}

void gameshutdown() {}
