/*
 * Builds the user's folder paths from the environment, with fallbacks that start at home().
 * Nothing is cached, so a changed variable shows at the next call.
 */
#include "platform/xdg.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace plat {
namespace {

std::string home() {
    // An empty HOME counts as unset; the password entry comes next, then /tmp.
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/tmp";
}

// An absolute path from the environment, else the fallback.
std::string absenv(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A relative or empty value is ignored like a missing one.
    return v && v[0] == '/' ? v : fallback;
}

// XDG_DESKTOP_DIR="$HOME/Desktop" in user-dirs.dirs; "" when absent.
std::string userdirsdesktop() {
    std::ifstream f(confighome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=\"";
    while (std::getline(f, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        size_t end = line.find('"', key.size());
        if (end == std::string::npos) return {};
        std::string v = line.substr(key.size(), end - key.size());
        // With home /home/u, $HOME/Desktop becomes /home/u/Desktop.
        if (v.compare(0, 5, "$HOME") == 0) v = home() + v.substr(5);
        // A path that is still relative gives "", which sends desktopdir to its own fallback.
        return v.size() > 0 && v[0] == '/' ? v : std::string();
    }
    return {};
}

}  // namespace

std::string datahome() { return absenv("XDG_DATA_HOME", home() + "/.local/share"); }

std::string confighome() { return absenv("XDG_CONFIG_HOME", home() + "/.config"); }

std::string desktopdir() {
    if (const char* v = std::getenv("XDG_DESKTOP_DIR"); v && v[0] == '/') return v;
    std::string fromfile = userdirsdesktop();
    return fromfile.empty() ? home() + "/Desktop" : fromfile;
}

std::string windowsfolder() { return datahome() + "/dorn/windows"; }

}  // namespace plat
