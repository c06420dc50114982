#include "platform/msgbox.h"

#include <SDL.h>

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
    case box_kind::retrycancel: return "retry/cancel";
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
    switch (kind) {
    case box_kind::yesno: return box_answer::yes;
    case box_kind::retrycancel: return box_answer::cancel;
    default: return box_answer::ok;
    }
}

box_answer sdl_msgbox::show(const std::string& title, const std::string& text, box_kind kind) {
    // Button ids are the answers; Return picks the first button, Esc the last.
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(box_answer::ok), "OK"}};
    const SDL_MessageBoxButtonData okcancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(box_answer::ok), "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(box_answer::cancel), "Cancel"}};
    const SDL_MessageBoxButtonData yesno[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(box_answer::yes), "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(box_answer::no), "No"}};
    const SDL_MessageBoxButtonData retrycancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(box_answer::retry), "Retry"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(box_answer::cancel), "Cancel"}};
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = static_cast<SDL_Window*>(parent);
    box.title = title.c_str();
    box.message = text.c_str();
    switch (kind) {
    case box_kind::ok: box.numbuttons = 1; box.buttons = ok; break;
    case box_kind::okcancel: box.numbuttons = 2; box.buttons = okcancel; break;
    case box_kind::yesno: box.numbuttons = 2; box.buttons = yesno; break;
    case box_kind::retrycancel: box.numbuttons = 2; box.buttons = retrycancel; break;
    }
    int id = -1;
    if (SDL_ShowMessageBox(&box, &id) != 0) {
        // A question nobody can see is answered No, so nothing is done unasked.
        static transcript_msgbox fallback;
        fallback.script.clear();
        if (kind == box_kind::yesno) fallback.script.push_back(box_answer::no);
        return fallback.show(title, text, kind);
    }
    // Closing the box without a button counts as the Esc button.
    if (id < 0) id = box.buttons[box.numbuttons - 1].buttonid;
    return static_cast<box_answer>(id);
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
