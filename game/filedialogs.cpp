/*
 * Builds a request for the platform's file dialog from a filter list and returns the chosen path.
 * The three public functions differ only in the save flag and the starting folder. rundialog flips
 * to the GDI screen and shows the cursor first, then hides the cursor whatever the outcome.
 */
#include "game/filedialogs.h"

#include <cstdlib>
#include <cstring>

#include "engine/input.h"
#include "engine/screen.h"
#include "platform/filedialog.h"
#include "platform/paths.h"

namespace {

plat::filerequest request(const char* filter, bool save, std::string folder) {
    plat::filerequest r;
    r.save = save;
    r.title = save ? "Save a File" : "Load a File";
    r.folder = std::move(folder);
    for (const char* p = filter; p && *p;) {
        plat::filefilter f;
        f.description = p;
        p += std::strlen(p) + 1;
        f.pattern = p;
        // A description without a pattern leaves p on the closing zero, so the walk ends there and
        // does not step past the list.
        if (*p) p += std::strlen(p) + 1;
        r.filters.push_back(f);
    }
    if (!r.filters.empty()) {
        const std::string& first = r.filters[0].pattern;
        // Only the first alternative counts: "*.jpg;*.jpeg" gives jpg, while "*.*" gives no
        // default extension.
        std::string pattern = first.substr(0, first.find(';'));
        size_t dot = pattern.rfind('.');
        if (dot != std::string::npos && pattern.find_first_of("*?", dot) == std::string::npos)
            r.defaultext = pattern.substr(dot + 1);
    }
    return r;
}

std::string rundialog(const plat::filerequest& r) {
    fliptogdi();
    showcursor();
    std::optional<std::string> chosen = plat::filedialog().run(r);
    hidecursor();
    return chosen ? *chosen : std::string();
}

// The folder of drive C:, or the home folder when no drive C: is set up.
std::string drivec() {
    std::string c = plat::mappath("c:\\");
    if (!c.empty()) return c;
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

}  // namespace

std::string openfiledlg(const char* filter) { return rundialog(request(filter, false, "")); }

std::string openfiledlgc(const char* filter) { return rundialog(request(filter, false, drivec())); }

std::string savefiledlg(const char* filter) { return rundialog(request(filter, true, "")); }
