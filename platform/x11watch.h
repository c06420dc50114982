// Notice of a lost X display connection. Left to itself, Xlib ends the
// process from inside the call that found the connection broken, and the
// exit handlers then wait forever on the dead connection; watched, the call
// fails and displaylost() says so, after which nothing may touch the display.
#pragma once

namespace plat {

// Watches the display connection of an SDL window (nothing for other video
// drivers). With endatonce (OpenGL draws on the display, and does not
// survive a failed call) the process ends there with status 0: player
// files are only ever replaced whole, so none is left half-written.
void watchdisplay(void* sdlwindow, bool endatonce);
bool displaylost();

}  // namespace plat
