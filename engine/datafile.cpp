/*
 * Opens data files, with a second try on the disc, and cuts paths into name parts. fopendata
 * relies on the current folder, whose last component also picks the disc subfolder. The
 * std::string helpers build on basename, so they accept both separators.
 */
#include "engine/datafile.h"

#include <cstring>

#include "engine/identity.h"
#include "engine/trace.h"
#include "platform/paths.h"

namespace {

void (*reaphook)() = nullptr;

void reap() {
    if (reaphook) reaphook();
}

// The last component of a folder path, by either separator.
std::string lastfolder(const std::string& dir) {
    size_t cut = dir.find_last_of("/\\");
    return cut == std::string::npos ? dir : dir.substr(cut + 1);
}

// Index just past the later separator of either kind: 4 for a/b\c.txt, 0 when there is none.
size_t basestart(const char* path) {
    const char* a = std::strrchr(path, '/');
    const char* b = std::strrchr(path, '\\');
    const char* last = a > b ? a : b;
    return last ? static_cast<size_t>(last - path + 1) : 0;
}

}  // namespace

void setsoundreaphook(void (*hook)()) { reaphook = hook; }

FILE* fopendata(const char* name, const char* mode) {
    FILE* f = plat::openfile(name, mode);
    reap();
    if (f) return f;
    std::string disc = reg_getcddatadir(setupcompany.c_str(), setupproduct.c_str(), setupthird.c_str());
    if (disc.empty()) return nullptr;
    // Nothing is put between disc and data, so disc must already end in a separator.
    std::string path = disc + "data\\" + lastfolder(plat::currentdir()) + "\\" + name;
    debugtrace("fopen fails, trying %s", path.c_str());
    f = plat::openfile(path.c_str(), mode);
    reap();
    return f;
}

// Unlike basename, this ignores forward slashes.
const char* lastpathpart(const char* path) {
    const char* p = std::strrchr(path, '\\');
    return p ? p + 1 : nullptr;
}

char* lastpathpart(char* path) {
    char* p = std::strrchr(path, '\\');
    return p ? p + 1 : nullptr;
}

void basename(std::string& dst, const char* path) { dst.assign(path + basestart(path)); }

// Only the last dot counts: a.tar.gz gives a.tar, and .cfg gives an empty name.
void stemname(std::string& dst, const char* path) {
    basename(dst, path);
    size_t dot = dst.rfind('.');
    if (dot != std::string::npos) dst.resize(dot);
}

void extname(std::string& dst, const char* path) {
    std::string base;
    basename(base, path);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot + 1 == base.size())
        dst.clear();
    else
        dst = base.substr(dot);
}

// With n 4, abcdef is stored as abc; with n below 1 nothing is written, not even the terminator.
void strncpyz(char* dst, const char* src, int n) {
    if (n < 1) return;
    size_t len = std::strlen(src);
    size_t cap = static_cast<size_t>(n - 1);
    if (len > cap) len = cap;
    std::memcpy(dst, src, len);
    dst[len] = 0;
}
