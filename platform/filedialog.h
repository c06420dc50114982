// The Open and Save file dialogs. The real backend is GTK 3's file chooser;
// tests install scripted answers.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct filefilter {
    std::string description;
    std::string pattern;  // "*.cos", or several joined by ';'
};

struct filerequest {
    bool save = false;               // Save: a new name is allowed, replacing asks first
    std::string title;
    std::vector<filefilter> filters;  // the first is selected
    std::string folder;              // start folder (host form); "" the current folder
    std::string defaultext;          // added to a name without extension ("cos", no dot)
};

struct filedialog_backend {
    virtual ~filedialog_backend() = default;
    // The chosen file's host path, or nothing when cancelled or not shown.
    virtual std::optional<std::string> run(const filerequest& request) = 0;
};

// Answers in order (nothing means Cancel; an empty script cancels), with the
// default extension added as the dialog would. Every request is kept.
struct scripted_filedialog final : filedialog_backend {
    std::deque<std::optional<std::string>> answers;
    std::vector<filerequest> shown;
    std::optional<std::string> run(const filerequest& request) override;
};

// nullptr restores the GTK backend.
void set_filedialog(filedialog_backend* b);
filedialog_backend& filedialog();

// The name with ".ext" added when its last component has no extension.
std::string withdefaultext(const std::string& path, const std::string& ext);
// A pattern that matches without regard to case: "*.cos" -> "*.[cC][oO][sS]".
std::string caseblindpattern(const std::string& pattern);

}  // namespace plat
