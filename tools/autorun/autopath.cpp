/*
 * Judges whether a typed path may be installed into and how much room its drive has.
 * checkinstallpath works from text to disk: it normalises the path, compares it with fixed
 * Windows-style names, then maps it to a host path to test the real Windows folder and what
 * already lies there. Nothing here changes ins or writes to the disk.
 */
#include "tools/autorun/autopath.h"

#include <strings.h>
#include <sys/statvfs.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <vector>

#include "platform/paths.h"
#include "tools/installer/installcopy.h"
#include "tools/installer/script.h"

namespace {

// The forbidden folders of the original list, and the roots of the Windows
// folders below which nothing may be installed.
const char* const forbidden[] = {"c:\\windows", "c:\\windows\\system", "c:\\windows\\command", "c:\\",
                                 "d:\\windows", "d:\\windows\\system", "d:\\windows\\command", "d:\\"};
const char* const windowsroots[] = {"C:\\WINDOWS", "D:\\WINDOWS"};

// The match must end at a whole folder name: "C:\WINDOWS\FONTS" is under "C:\WINDOWS", but
// "C:\WINDOWS2" is not.
bool under(const std::string& path, const std::string& folder) {
    return path.size() >= folder.size() && strncasecmp(path.c_str(), folder.c_str(), folder.size()) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '\\');
}

// weakly_canonical resolves links in the part that exists and accepts a tail that does not, as an
// install folder may not exist yet.
std::filesystem::path canonical(const std::string& host) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(host, ec);
    return ec ? std::filesystem::path(host).lexically_normal() : p;
}

bool underhost(const std::string& host, const std::string& folder) {
    if (host.empty() || folder.empty()) return false;
    std::string p = canonical(host).string(), f = canonical(folder).string();
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    // With "/" as the folder, the character after the prefix is already part of a name, hence the
    // extra case.
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && (p[f.size()] == '/' || f == "/"));
}

// An earlier install's folder holds its manifest; any other folder must be empty.
bool emptyorours(const std::string& host) {
    std::error_code ec;
    // The link itself is examined, not its target, so a symbolic link in this place is refused
    // even if it leads to an empty folder.
    auto st = std::filesystem::symlink_status(host, ec);
    if (ec || st.type() == std::filesystem::file_type::not_found) return true;
    if (st.type() != std::filesystem::file_type::directory) return false;
    if (std::filesystem::is_empty(host, ec) && !ec) return true;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(host + "/" + manifestname, ec));
}

}  // namespace

int freediskmb() {
    const std::string& path = ins.installpath;
    if (path.size() <= 3) return 0;
    std::string host = plat::mappath(path.substr(0, 3));
    struct statvfs st;
    if (host.empty() || statvfs(host.c_str(), &st) != 0) return 0;
    // Widened to 64 bits before multiplying: 250,000 free blocks of 4096 bytes are 1,024,000,000
    // bytes, which gives 1000.
    uint64_t mb = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize) / 1024000u;
    return mb < 1 ? 0 : mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
}

// Example: "c:/games//./old/..\dorn" collects GAMES, adds OLD and removes it again, adds DORN, and
// gives "C:\GAMES\DORN".
std::string normalpath(const std::string& path) {
    if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
        (path[2] != '\\' && path[2] != '/'))
        return {};
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (size_t i = 3; i < path.size(); i++) {
        char c = path[i];
        if (c == '\\' || c == '/')
            flush();
        else
            part += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The last part has no separator after it, so it is flushed here.
    flush();
    std::string out = {static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))), ':', '\\'};
    for (size_t i = 0; i < parts.size(); i++) out += (i ? "\\" : "") + parts[i];
    return out;
}

pathverdict checkinstallpath(const std::string& path) {
    // Stricter than normalpath: "C:/GAMES" is malformed here because the third character must be a
    // backslash.
    if (path.size() <= 3 || path[1] != ':' || path[2] != '\\') return pathverdict::malformed;
    std::string n = normalpath(path);
    if (n.empty()) return pathverdict::malformed;
    // Catches paths that collapse to the root, such as "C:\A\..".
    if (n.size() <= 3) return pathverdict::forbidden;
    for (const char* f : forbidden)
        if (strcasecmp(n.c_str(), f) == 0) return pathverdict::forbidden;
    for (const char* w : windowsroots)
        if (under(n, w)) return pathverdict::forbidden;
    std::string host = plat::mappath(n);
    if (underhost(host, ins.windowsfolder)) return pathverdict::forbidden;
    // A path with no host form passes this test; for a drive that is not mapped, freediskmb gives
    // 0 and but_next stops there.
    if (!host.empty() && !emptyorours(host)) return pathverdict::notempty;
    return pathverdict::ok;
}
