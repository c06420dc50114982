/*
 * Opens the registration by posting wm_register to a hidden window and running a message loop
 * until the quit message arrives. reglaunchmain joins the arguments into commandline, and the
 * window procedure later turns that into the flag for the library call.
 */
#include "tools/Enrolla32/reglaunch.h"

#include <strings.h>

#include "platform/oblatui.h"
#include "platform/window.h"

namespace {

constexpr int ordinal_register = 2;
constexpr int ordinal_start = 3;

// Must be set before wm_register is handled; a message carries no string.
std::string commandline;

}  // namespace

const char* reglaunchtitle() { return "Register"; }

int registerflag(const std::string& cmdline) { return strcasecmp(cmdline.c_str(), "FALSE") == 0 ? 0 : 1; }

intptr_t reglaunchwndproc(void* window, unsigned msg, uintptr_t wparam, intptr_t lparam) {
    switch (msg) {
    case wm_register:
        plat::oblatui::current().call(ordinal_register, {reinterpret_cast<intptr_t>(window), registerflag(commandline)});
        plat::destroywindow();
        // Called directly so that the quit is posted even when there was no window to destroy;
        // otherwise the loop in reglaunchmain would go on waiting.
        reglaunchwndproc(window, plat::wm_destroy, 0, 0);
        return 1;
    case plat::wm_destroy: plat::postquitmessage(0); return 0;
    default: return plat::defwindowproc(window, msg, wparam, lparam);
    }
}

int reglaunchmain(int argc, char** argv) {
    commandline.clear();
    // "a" and "b" become "a b"; registerflag compares this whole string, so "FALSE x" gives 1.
    for (int i = 1; i < argc; i++) commandline += (i > 1 ? " " : "") + std::string(argv[i]);
    plat::registerclass(reglaunchclass, reglaunchwndproc);
    plat::windowparams p;
    p.classname = reglaunchclass;
    p.title = reglaunchtitle();
    p.width = p.height = 10;
    p.fullscreen = false;
    p.hidden = true;  // off the screen
    void* window = plat::createwindow(p);
    plat::oblatui::current().call(ordinal_start, {});
    // Without a window the registration is opened at once.
    if (window)
        plat::postmessage(window, wm_register, 0, 0);
    else
        reglaunchwndproc(nullptr, wm_register, 0, 0);
    plat::message m{};
    while (plat::getmessage(m)) plat::dispatchmessage(m);
    return static_cast<int>(m.wparam);
}
