/*
 * Decides whether a registry value names a folder that may be uninstalled, and answers questions
 * about what was installed there. openinstalled comes first: it resolves the folder, checks it,
 * opens it and fills the installedgame that listed, deletefilesindir and leftover then work on.
 * Those compare paths component by component without regard to case. scriptlines and firstword are
 * the text splitting shared by the manifest and the uninstaller's reading of scripts.
 */
#include "tools/xtvun99/installed.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/paths.h"
#include "platform/xdg.h"
#include "tools/installer/installcopy.h"

namespace {

namespace fs = std::filesystem;
using kind = plat::confinedfolder::kind;

constexpr size_t maxmanifestlines = 100000;

bool sameblind(const std::string& a, const std::string& b) {
    // strncasecmp alone would accept a longer b that merely begins with a, hence the size test.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool samepath(const components& a, const components& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!sameblind(a[i], b[i])) return false;
    return true;
}

// The folder with links resolved; "" when it does not exist.
std::string resolved(const std::string& host) {
    if (host.empty()) return {};
    char buf[PATH_MAX];
    return realpath(host.c_str(), buf) ? std::string(buf) : std::string();
}

bool within(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (path == folder || folder == "/") return true;
    // The separator test keeps neighbours apart: "/c/windows2" starts with "/c/windows", but the
    // character after it is "2", so it does not lie within.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool driveroot(const std::string& folder) {
    if (folder == "/") return true;
    for (char letter = 'A'; letter <= 'Z'; letter++) {
        // Both sides are compared with links resolved, so a link that leads to a drive's root is
        // recognised too. A letter whose root does not exist resolves to "" and is passed over.
        std::string root = resolved(plat::mappath(std::string(1, letter) + ":\\"));
        if (!root.empty() && root == folder) return true;
    }
    return false;
}

bool windowsfolder(const std::string& folder) {
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist, where realpath would
    // fail.
    fs::path windows = fs::weakly_canonical(plat::windowsfolder(), ec);
    return !ec && within(folder, windows.string());
}

// The three identity lines of a config.txt, as the tools read them.
components identitylines(const std::string& text) {
    components lines(3);
    size_t pos = 0;
    for (std::string& line : lines) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        // After a last line without a line feed, pos is one past the end and substr would throw.
        // With "A\nB" the third round has pos 4 and size 3; the min turns that into an empty line.
        line = text.substr(std::min(pos, text.size()), end - std::min(pos, text.size()));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
    }
    return lines;
}

std::string windowsform(const components& path) {
    std::string out;
    for (const std::string& c : path) out += (out.empty() ? "" : "\\") + c;
    return out;
}

}  // namespace

std::string installhost(const std::string& value) {
    std::string host = plat::mappath(value);
    if (host.empty() || host[0] != '/') return {};
    std::string normal = fs::path(host).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string openinstalled(installedgame& g, const std::string& value, const std::string& company,
                          const std::string& product, const std::string& third) {
    // Drops the folder and manifest of an earlier call, so a refusal cannot leave old entries to
    // work on.
    g = installedgame{};
    std::string host = installhost(value);
    if (host.empty()) return "does not name a folder";
    // The checks below use the resolved path; testing the value as written would miss a link to a
    // drive root or the Windows folder.
    g.host = resolved(host);
    if (g.host.empty() || !fs::is_directory(g.host)) return "is not a folder";
    if (driveroot(g.host)) return "is the root of a drive";
    if (windowsfolder(g.host)) return "is the Windows folder or lies in it";
    g.dir = std::make_unique<plat::confinedfolder>(g.host, false);
    if (!*g.dir) return "cannot be opened";
    std::optional<std::string> config = g.dir->readfile({"config.txt"}, 4096);
    components id = config ? identitylines(*config) : components{};
    // The test of config has to stay first: without the file id is empty and id[0] must not be
    // read.
    if (!config || !sameblind(id[0], company) || !sameblind(id[1], product) || !sameblind(id[2], third))
        return "does not hold the game's own config.txt";
    std::optional<std::string> manifest = g.dir->readfile({manifestname});
    if (!manifest) return std::string("does not hold the list of what was installed (") + manifestname + ")";
    g.manifest = readmanifest(*manifest);
    return {};
}

std::vector<listedentry> readmanifest(const std::string& text) {
    std::vector<listedentry> out;
    for (const std::string& line : scriptlines(text, maxmanifestlines)) {
        for (bool folder : {true, false}) {
            std::string word = folder ? "folder " : "file ";
            if (line.compare(0, word.size(), word) != 0) continue;
            // An entry without components would stand for the install folder itself, so it is left
            // out along with paths that lead outside.
            std::optional<components> p = confinedpath(line.substr(word.size()));
            if (p && !p->empty()) out.push_back({folder, *p});
        }
    }
    return out;
}

bool listed(const installedgame& g, bool folder, const components& path) {
    for (const listedentry& e : g.manifest)
        if (e.folder == folder && samepath(e.path, path)) return true;
    return false;
}

void deletefilesindir(installedgame& g, const components& folder) {
    for (const listedentry& e : g.manifest) {
        // Exactly one component more than folder means directly in it: for "data", "data\a.dat"
        // qualifies and "data\sub\b.dat" does not. It also guarantees a last component for the
        // end() - 1 below.
        if (e.folder || e.path.size() != folder.size() + 1) continue;
        if (samepath(components(e.path.begin(), e.path.end() - 1), folder)) g.dir->removefile(e.path);
    }
}

std::vector<std::string> leftover(const installedgame& g) {
    std::vector<std::string> out;
    for (const listedentry& e : g.manifest)
        if (g.dir->what(e.path) != kind::none) out.push_back(windowsform(e.path));
    return out;
}

std::vector<std::string> scriptlines(const std::string& text, size_t max) {
    constexpr size_t linechars = 254;
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size() && out.size() < max) {
        size_t end = text.find('\n', pos);
        size_t take = end == std::string::npos ? text.size() - pos : end - pos + 1;
        // A line of 300 characters gives pieces of 254 and 46. One of exactly 254 gives itself and
        // then an empty line, because its line feed is left for the next round.
        take = std::min(take, linechars);
        std::string line = text.substr(pos, take);
        pos += take;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::string firstword(const std::string& line, std::string& rest) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
        rest.clear();
        return {};
    }
    size_t end = line.find(' ', start);
    if (end == std::string::npos) {
        rest.clear();
        return line.substr(start);
    }
    // Only one blank is used up; further ones stay at the front of rest. "!makedir data" gives
    // "!makedir" and "data".
    rest = line.substr(end + 1);
    return line.substr(start, end - start);
}
