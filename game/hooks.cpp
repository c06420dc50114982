#include "game/hooks.h"

#include "engine/configvar.h"
#include "engine/screen.h"
#include "engine/winmain.h"
#include "game/configvars.h"
#include "game/gamemain.h"
#include "game/states.h"
#include "scene/body.h"
#include "scene/lights.h"
#include "scene/scenedraw.h"

namespace {

// engineinit's last steps, after input. The move list, the skirt's alpha and
// the pitch null's MorphY flag belong here too: their modules are not built yet.
void afterengineinput() {
    nlwscams = 0;
    markbodies();
}

int currentstate() { return curstate; }

}  // namespace

void installgamehooks() {
    setconfigtable(gameconfigvars, numgameconfigvars);
    setenginestart(loadanimdata, afterengineinput);
    setgameentry(gamemain, gameshutdown);
    setscenestate(currentstate);
}

int gamehooksinstalled = (installgamehooks(), 1);
