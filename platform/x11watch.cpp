/*
 * Turns a broken X connection into a flag: watchdisplay installs Xlib's error handlers for one
 * display, and onioexit sets what displaylost returns.
 */
#include "platform/x11watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace plat {
namespace {

Display* watched = nullptr;
bool lost = false;
bool endatonce = false;
XIOErrorHandler previous = nullptr;

// Returning hands the error to the display's exit handler.
int onioerror(Display* d) {
    // Errors on other displays go to the handler that was there before.
    if (d != watched && previous) return previous(d);
    return 0;
}

void onioexit(Display*, void*) {
    lost = true;
    if (endatonce) _exit(0);
}

}  // namespace

void watchdisplay(void* sdlwindow, bool atonce) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlwindow), &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* d = info.info.x11.display;
    if (!d || d == watched) return;
    watched = d;
    lost = false;
    endatonce = atonce;
    XIOErrorHandler old = XSetIOErrorHandler(onioerror);
    // A later call finds onioerror already installed; kept as previous, it would call itself
    // without end.
    if (old != onioerror) previous = old;
    XSetIOErrorExitHandler(d, onioexit, nullptr);
}

bool displaylost() { return lost; }

}  // namespace plat
