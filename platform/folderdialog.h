// The folder browser: a modal dialog in which the user picks a folder. The
// real backend is GTK's folder chooser; tests install a script.
#pragma once
#include <optional>
#include <string>

namespace plat {

struct folderdialog_backend {
    virtual ~folderdialog_backend() = default;
    // The chosen folder (host form), or nothing when the dialog was
    // cancelled or cannot be shown (no display).
    virtual std::optional<std::string> choose(const std::string& title) = 0;
};

struct scripted_folderdialog final : folderdialog_backend {
    std::optional<std::string> answer;
    std::string showntitle;
    int runs = 0;
    std::optional<std::string> choose(const std::string& title) override;
};

// nullptr restores the GTK backend.
void set_folderdialog(folderdialog_backend* b);
folderdialog_backend& folderdialog();

}  // namespace plat
