/*
 * Runs the program from start to end through two installed hooks. setgameentry must be called
 * before WinMain, which stores the start-up values, takes the named lock, runs both hooks in turn,
 * and only then closes the display and destroys the window.
 */
#include "engine/winmain.h"

#include "engine/trace.h"
#include "engine/window.h"
#include "platform/instance.h"
#include "platform/window.h"

namespace {
void (*gamemainhook)() = nullptr;
void (*gameshutdownhook)() = nullptr;
}  // namespace

void setgameentry(void (*main)(), void (*shutdown)()) {
    gamemainhook = main;
    gameshutdownhook = shutdown;
}

int alreadyrunning() { return plat::takenamedlock("Zeb") == plat::lockresult::held ? 1 : 0; }

int WinMain(void* instance, void*, const char* cmdline, int showcmd) {
    setstartup(instance, showcmd, cmdline);
    // Leaves before any hook runs, so there is no display or window to release.
    if (alreadyrunning()) return 0;
    if (gamemainhook) gamemainhook();
    debugtrace("^^^^^^^^^    begin main exit");
    if (gameshutdownhook) gameshutdownhook();
    debugtrace("VVVVVVVVV    end main exit");
    releasedisplay();
    plat::destroywindow();
    return 1;
}
