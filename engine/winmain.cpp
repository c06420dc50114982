#include "engine/winmain.h"

#include "engine/trace.h"
#include "engine/window.h"
#include "game/gamemain.h"
#include "platform/instance.h"
#include "platform/window.h"

int alreadyrunning() { return plat::takenamedlock("Zeb") == plat::lockresult::held ? 1 : 0; }

int WinMain(void* instance, void*, const char* cmdline, int showcmd) {
    setstartup(instance, showcmd, cmdline);
    if (alreadyrunning()) return 0;
    gamemain();
    debugtrace("^^^^^^^^^    begin main exit");
    gameshutdown();
    debugtrace("VVVVVVVVV    end main exit");
    releasedisplay();
    plat::destroywindow();
    return 1;
}
