#include "engine/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/msgbox.h"

namespace {

constexpr int boxtextsize = 1024;
bool fatalthrows = false;

[[noreturn]] void endprogram(const char* title, const std::string& text) {
    if (fatalthrows) throw fatal_error(title ? title : "", text);
    std::exit(1);
}

plat::box_answer showbox(const char* title, plat::box_kind kind, std::string& text, const char* fmt, va_list ap) {
    char buf[boxtextsize] = {};
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    text = buf;
    return plat::msgbox().show(title ? title : "", text, kind);
}

}  // namespace

void setfatalthrows(bool on) { fatalthrows = on; }

void warnbox(const char* title, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    showbox(title, plat::box_kind::ok, text, fmt, ap);
    va_end(ap);
}

void askbox(const char* title, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    plat::box_answer a = showbox(title, plat::box_kind::okcancel, text, fmt, ap);
    va_end(ap);
    if (a == plat::box_answer::cancel) endprogram(title, text);
}

void errorbox(const char* title, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    showbox(title, plat::box_kind::ok, text, fmt, ap);
    va_end(ap);
    endprogram(title, text);
}
