// Notice of a lost X display connection. Left to itself, Xlib ends the
// process from inside the call that found the connection broken, and the
// exit handlers then wait forever on the dead connection; watched, the call
// fails and displaylost() says so, after which nothing may touch the display.
#pragma once

namespace plat {

// Watches the display connection of an SDL window (nothing for other video
// drivers).
void watchdisplay(void* sdlwindow);
bool displaylost();

}  // namespace plat
