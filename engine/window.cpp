#include "engine/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/msgbox.h"

namespace {

constexpr int boxtextsize = 1024;

plat::box_answer showbox(const char* title, plat::box_kind kind, const char* fmt, va_list ap) {
    char text[boxtextsize] = {};
    std::vsnprintf(text, sizeof text, fmt, ap);
    return plat::msgbox().show(title ? title : "", text, kind);
}

}  // namespace

void warnbox(const char* title, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    showbox(title, plat::box_kind::ok, fmt, ap);
    va_end(ap);
}

void askbox(const char* title, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    plat::box_answer a = showbox(title, plat::box_kind::okcancel, fmt, ap);
    va_end(ap);
    if (a == plat::box_answer::cancel) std::exit(1);
}

void errorbox(const char* title, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    showbox(title, plat::box_kind::ok, fmt, ap);
    va_end(ap);
    std::exit(1);
}
