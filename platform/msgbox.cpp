#include "platform/msgbox.h"

#include <cstdio>

namespace plat {
namespace {

msgbox_backend* current = nullptr;
msgbox_backend* fallback = nullptr;

const char* kindname(box_kind k) {
    switch (k) {
    case box_kind::ok: return "ok";
    case box_kind::okcancel: return "ok/cancel";
    case box_kind::yesno: return "yes/no";
    }
    return "?";
}

}  // namespace

box_answer transcript_msgbox::show(const std::string& title, const std::string& text, box_kind kind) {
    shown.push_back({title, text, kind});
    std::fprintf(stderr, "[box %s] %s: %s\n", kindname(kind), title.c_str(), text.c_str());
    std::fflush(stderr);
    if (!script.empty()) {
        box_answer a = script.front();
        script.pop_front();
        return a;
    }
    return kind == box_kind::yesno ? box_answer::yes : box_answer::ok;
}

void set_msgbox(msgbox_backend* b) { current = b; }
void set_default_msgbox(msgbox_backend* b) { fallback = b; }

msgbox_backend& msgbox() {
    static transcript_msgbox transcript;
    if (current) return *current;
    if (fallback) return *fallback;
    return transcript;
}

}  // namespace plat
