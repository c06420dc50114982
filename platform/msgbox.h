// Message boxes. With a display the real backend shows a modal box; without
// one (or in tests) the transcript backend writes each box to standard error
// and answers from a script.
#pragma once
#include <deque>
#include <string>
#include <vector>

namespace plat {

enum class box_kind { ok, okcancel, yesno, retrycancel };
enum class box_answer { ok, cancel, yes, no, retry };

struct msgbox_backend {
    virtual ~msgbox_backend() = default;
    virtual box_answer show(const std::string& title, const std::string& text, box_kind kind) = 0;
};

// Writes "[box] title: text" lines to stderr; answers come from the script,
// then ok/yes (cancel for retry/cancel, so nothing retries forever) when
// the script is empty. Every box shown is kept in `shown`.
struct transcript_msgbox final : msgbox_backend {
    struct record {
        std::string title, text;
        box_kind kind;
    };
    std::deque<box_answer> script;
    std::vector<record> shown;
    box_answer show(const std::string& title, const std::string& text, box_kind kind) override;
};

// The on-screen box (SDL), owned by the game's window when parent is set.
// When the box cannot be shown the text goes to the transcript instead,
// which answers a yes/no question No.
struct sdl_msgbox final : msgbox_backend {
    void* parent = nullptr;  // an SDL_Window
    box_answer show(const std::string& title, const std::string& text, box_kind kind) override;
};

// nullptr restores the default backend.
void set_msgbox(msgbox_backend* b);
msgbox_backend& msgbox();
// Install the on-screen backend (done by the window layer once a display is up).
void set_default_msgbox(msgbox_backend* b);

}  // namespace plat
