#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace plat {
namespace {

std::map<char, std::string> drives;
bool drivesloaded = false;

char driveletter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

void loaddrives() {
    if (drivesloaded) return;
    drivesloaded = true;
    const char* env = std::getenv("DORN_DRIVES");
    if (!env) return;
    std::string_view rest(env);
    while (!rest.empty()) {
        size_t end = rest.find(';');
        std::string_view item = rest.substr(0, end);
        if (item.size() >= 3 && std::isalpha(static_cast<unsigned char>(item[0])) && item[1] == '=')
            drives[driveletter(item[0])] = std::string(item.substr(2));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

std::string join(const std::string& base, const std::string& comp) {
    if (base.empty()) return comp;
    if (base.back() == '/') return base + comp;
    return base + "/" + comp;
}

bool sameblind(const char* a, const std::string& b) {
    size_t n = std::strlen(a);
    if (n != b.size()) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The entry of folder dir whose name equals comp without regard to case
// (the first in byte order when there are several), or "".
std::string findblind(const std::string& dir, const std::string& comp) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::vector<std::string> found;
    while (dirent* e = readdir(d))
        if (sameblind(e->d_name, comp)) found.emplace_back(e->d_name);
    closedir(d);
    if (found.empty()) return {};
    return *std::min_element(found.begin(), found.end());
}

struct memtext {
    std::string data;
    size_t pos = 0;
};

ssize_t memread(void* c, char* buf, size_t size) {
    auto* m = static_cast<memtext*>(c);
    size_t n = std::min(size, m->data.size() - m->pos);
    std::memcpy(buf, m->data.data() + m->pos, n);
    m->pos += n;
    return static_cast<ssize_t>(n);
}

int memseek(void* c, off64_t* off, int whence) {
    auto* m = static_cast<memtext*>(c);
    off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(m->pos)
                                                                : static_cast<off64_t>(m->data.size());
    off64_t to = base + *off;
    if (to < 0) {
        errno = EINVAL;
        return -1;
    }
    m->pos = std::min(static_cast<size_t>(to), m->data.size());
    *off = static_cast<off64_t>(m->pos);
    return 0;
}

int memclose(void* c) {
    delete static_cast<memtext*>(c);
    return 0;
}

// Reads the whole file and serves it with CR LF turned into LF.
FILE* opentext(const std::string& host) {
    FILE* raw = std::fopen(host.c_str(), "rb");
    if (!raw) return nullptr;
    auto* m = new memtext;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, raw)) > 0) m->data.append(buf, n);
    std::fclose(raw);
    std::string& d = m->data;
    size_t out = 0;
    for (size_t i = 0; i < d.size(); i++) {
        if (d[i] == '\r' && i + 1 < d.size() && d[i + 1] == '\n') continue;
        d[out++] = d[i];
    }
    d.resize(out);
    cookie_io_functions_t io{memread, nullptr, memseek, memclose};
    FILE* f = fopencookie(m, "r", io);
    if (!f) delete m;
    return f;
}

}  // namespace

void setdrive(char letter, const std::string& folder) {
    loaddrives();
    if (folder.empty())
        drives.erase(driveletter(letter));
    else
        drives[driveletter(letter)] = folder;
}

void cleardrives() {
    drivesloaded = true;
    drives.clear();
}

std::string mappath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    std::string base;
    size_t i = 0;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        loaddrives();
        auto it = drives.find(driveletter(p[0]));
        if (it == drives.end()) return {};
        base = it->second.empty() ? "/" : it->second;
        i = 2;
    } else if (!p.empty() && p[0] == '/') {
        base = "/";
    }
    bool matching = true;
    bool trailing = !p.empty() && p.back() == '/' && p.size() > i;
    while (i < p.size()) {
        size_t end = p.find('/', i);
        if (end == std::string::npos) end = p.size();
        std::string comp = p.substr(i, end - i);
        i = end + 1;
        if (comp.empty()) continue;
        std::string exact = join(base, comp);
        if (!matching || comp == "." || comp == ".." || exists(exact)) {
            base = exact;
            continue;
        }
        std::string blind = findblind(base, comp);
        if (blind.empty()) {
            matching = false;
            base = exact;
        } else {
            base = join(base, blind);
        }
    }
    if (trailing && !base.empty() && base.back() != '/') base += '/';
    return base;
}

std::string windowspath(std::string_view host) {
    loaddrives();
    auto trimmed = [](std::string d) {
        while (d.size() > 1 && d.back() == '/') d.pop_back();
        return d;
    };
    std::string path = trimmed(std::string(host));
    char best = 0;
    size_t bestlen = 0;
    for (const auto& [letter, folder] : drives) {
        std::string d = trimmed(folder.empty() ? "/" : folder);
        bool under = path == d || (path.compare(0, d.size(), d) == 0 && (d == "/" || path[d.size()] == '/'));
        if (under && (!best || d.size() > bestlen)) {
            best = letter;
            bestlen = d.size();
        }
    }
    if (!best) return {};
    std::string rest = path.substr(bestlen == 1 ? 1 : bestlen);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, best) + ":\\" + rest;
}

FILE* openfile(const char* path, const char* mode) {
    std::string host = mappath(path ? path : "");
    if (host.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    std::string m;
    for (const char* c = mode; *c; c++)
        if (*c != 't') m += *c;
    bool text = !m.empty() && m[0] == 'r' && m.find('b') == std::string::npos && m.find('+') == std::string::npos;
    if (text) return opentext(host);
    return std::fopen(host.c_str(), m.c_str());
}

bool changedir(const char* path) {
    std::string host = mappath(path ? path : "");
    return !host.empty() && chdir(host.c_str()) == 0;
}

std::string currentdir() {
    std::vector<char> buf(256);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

replacefile::replacefile(const char* path) {
    target_ = mappath(path ? path : "");
    if (target_.empty()) return;
    temp_ = target_ + ".tmp" + std::to_string(getpid());
    f_ = std::fopen(temp_.c_str(), "wb");
}

replacefile::~replacefile() {
    if (f_) {
        std::fclose(f_);
        std::remove(temp_.c_str());
    }
}

bool replacefile::commit() {
    if (!f_) return false;
    bool ok = std::fflush(f_) == 0 && fsync(fileno(f_)) == 0;
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) == 0) return true;
    std::remove(temp_.c_str());
    return false;
}

}  // namespace plat
