// The game's configuration table: the 343 fixed rows in their order, each
// naming a variable that its owner module defines. The machinery that reads
// and edits rows is engine/configvar.h; the debug overlay is game/debugvars.h.
#pragma once
#include "engine/configvar.h"

// The owners of the rows, so that a user of the table sees every variable.
#include "engine/d3d.h"
#include "engine/drawbody.h"
#include "engine/music.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "game/costume.h"
#include "game/crroutine.h"
#include "game/debugvars.h"
#include "game/face.h"
#include "game/gamemain.h"
#include "game/gamevars.h"
#include "game/kissncry.h"
#include "game/menus.h"
#include "game/meter.h"
#include "game/program.h"
#include "game/screen.h"
#include "game/skatecam.h"
#include "game/snapshot.h"
#include "game/states.h"
#include "game/testnull.h"
#include "scene/lights.h"
#include "scene/lod.h"
#include "scene/lws.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/texmovie.h"

constexpr int numgameconfigvars = 343;

// The fixed rows, then room for the object rows; installed as the table in
// use when the program starts.
extern configvar gameconfigvars[numgameconfigvars + maxobjconfigvars];
