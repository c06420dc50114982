/*
 * Formats a printf-style text, shows it through the platform's current box and turns the answer
 * into the caller's result. The public functions differ only in the buttons and in what follows
 * the box; show does the common work.
 */
#include "tools/installer/toolbox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/window.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

constexpr int boxtextsize = 1024;
bool fatalthrows = false;

// vsnprintf cuts a longer text to fit the buffer. The finished text goes back through text because
// fatalbox needs it again for its exception.
plat::box_answer show(const char* caption, plat::box_kind kind, std::string& text, const char* fmt, va_list ap) {
    char buf[boxtextsize] = {};
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    text = buf;
    return plat::msgbox().show(caption ? caption : "", text, kind);
}

}  // namespace

void settoolfatalthrows(bool on) { fatalthrows = on; }

void toolscreenboxes() {
    // Static because the platform is handed its address, which has to stay valid after this
    // function returns.
    static plat::sdl_msgbox screen;
    if (!plat::headless()) plat::set_default_msgbox(&screen);
}

void msgbox(const char* caption, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    show(caption, plat::box_kind::ok, text, fmt, ap);
    va_end(ap);
}

void fatalbox(const char* caption, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    show(caption, plat::box_kind::ok, text, fmt, ap);
    va_end(ap);
    if (fatalthrows) throw fatal_error(caption ? caption : "", text);
    std::exit(0);
}

int askyesno(const char* caption, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    plat::box_answer a = show(caption, plat::box_kind::yesno, text, fmt, ap);
    va_end(ap);
    return a == plat::box_answer::no ? 0 : 1;
}

int askretry(const char* caption, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    plat::box_answer a = show(caption, plat::box_kind::retrycancel, text, fmt, ap);
    va_end(ap);
    return a == plat::box_answer::retry ? 1 : 0;
}
