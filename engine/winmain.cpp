#include "engine/winmain.h"

#include "engine/trace.h"
#include "game/gamemain.h"

int WinMain(void*, void*, const char*, int) {
    gamemain();
    debugtrace("^^^^^^^^^    begin main exit");
    gameshutdown();
    debugtrace("VVVVVVVVV    end main exit");
    return 1;
}
