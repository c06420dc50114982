#include "game/hooks.h"

#include "engine/configvar.h"
#include "engine/screen.h"
#include "engine/winmain.h"
#include "game/configvars.h"
#include "game/gamemain.h"
#include "game/moves.h"
#include "game/program.h"
#include "game/states.h"
#include "scene/body.h"
#include "scene/lights.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"

namespace {

// engineinit's last steps, after input: the move list (with the pitch null's
// MorphY flag) and a check of the favourite routine read before it; the
// skirt's alpha belongs here too once the costume module has it.
void afterengineinput() {
    loadmovetable();
    checkprogrammoves("seqlist.seq");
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
    seq_setmultiparttest(ismultipartstart);
}

int gamehooksinstalled = (installgamehooks(), 1);
