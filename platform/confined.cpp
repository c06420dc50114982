/*
 * Works on entries below one folder through directory descriptors instead of whole path strings,
 * so no component is resolved through a symbolic link. Each operation starts with parentof, which
 * checks the components, walks to the last folder and returns its descriptor with the name to use
 * there. The operation then acts on that pair. New file contents go through place, which fills a
 * temporary file and renames it over the name.
 */
#include "platform/confined.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

namespace plat {
namespace {

// Owns a descriptor for one scope. A negative value means none, so the result of a failed open can
// be stored first and tested afterwards.
struct fd {
    int v;
    explicit fd(int x) : v(x) {}
    ~fd() {
        if (v >= 0) ::close(v);
    }
    fd(const fd&) = delete;
    fd& operator=(const fd&) = delete;
};

bool sameblind(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return !a[i] && i == b.size();
}

// The entry of dir named comp, exactly or else without regard to case (the
// first in byte order); comp itself when there is none.
std::string entryname(int dir, const std::string& comp) {
    struct stat st;
    // An exact match wins, so when "Save" and "save" both exist each is reached by its own
    // spelling.
    if (fstatat(dir, comp.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return comp;
    // closedir also closes the descriptor given to fdopendir, so a duplicate is used and the
    // caller's dir stays open.
    int copy = dup(dir);
    if (copy < 0) return comp;
    DIR* d = fdopendir(copy);
    if (!d) {
        ::close(copy);
        return comp;
    }
    // A duplicate shares its read offset with dir; without the rewind, an earlier listing could
    // leave this one starting at the end.
    rewinddir(d);
    std::vector<std::string> found;
    while (dirent* e = readdir(d))
        if (sameblind(e->d_name, comp)) found.emplace_back(e->d_name);
    closedir(d);
    // readdir promises no order, so taking the smallest name keeps the choice stable: "SAVE" comes
    // before "Save".
    return found.empty() ? comp : *std::min_element(found.begin(), found.end());
}

// The mode of dir's entry name, a link not followed; 0 when there is none.
mode_t modeof(int dir, const std::string& name) {
    // A negative dir gives 0, which passes none of the file type tests, so callers can hand on a
    // failed parentof unchecked.
    struct stat st;
    return dir >= 0 && fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_mode : 0;
}

bool writeall(int f, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(f, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool copydata(int from, int to) {
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(from, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) return true;
        if (!writeall(to, buf, static_cast<size_t>(r))) return false;
    }
}

}  // namespace

confinedfolder::confinedfolder(const std::string& host, bool followlink) {
    // An empty host leaves fd_ at -1, and parentof then refuses every path.
    if (!host.empty()) fd_ = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followlink ? 0 : O_NOFOLLOW));
}

confinedfolder::~confinedfolder() {
    if (fd_ >= 0) ::close(fd_);
}

int confinedfolder::parentof(const std::vector<std::string>& path, std::string& name) const {
    if (fd_ < 0 || path.empty()) return -1;
    for (const std::string& c : path)
        if (c.empty() || c == "." || c == ".." || c.find('/') != std::string::npos) return -1;
    // The walk closes each folder once the next is opened, so it starts from a duplicate to keep
    // fd_ open. A path of one component skips the loop and returns this duplicate.
    int dir = dup(fd_);
    for (size_t i = 0; dir >= 0 && i + 1 < path.size(); i++) {
        std::string comp = entryname(dir, path[i]);
        int next = openat(dir, comp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
    }
    // The last component need not exist: a new entry gets the caller's spelling, an existing one
    // keeps its own.
    if (dir >= 0) name = entryname(dir, path.back());
    return dir;
}

confinedfolder::made confinedfolder::makedir(const std::vector<std::string>& path) {
    std::string name;
    fd dir(parentof(path, name));
    if (dir.v < 0) return made::failed;
    if (mkdirat(dir.v, name.c_str(), 0755) == 0) return made::created;
    struct stat st;
    // EEXIST is also reported for a file or a link of that name; only a real folder counts as
    // existed.
    if (errno == EEXIST && fstatat(dir.v, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        return made::existed;
    return made::failed;
}

bool confinedfolder::place(int dir, const std::string& name, int source, unsigned mode, const std::string* bytes) {
    // For "a.txt" in process 42 this is ".a.txt.part42". It lies in the target's folder because a
    // rename cannot cross file systems. A leftover of that name is removed first, or O_EXCL would
    // fail.
    std::string temp = "." + name + ".part" + std::to_string(getpid());
    unlinkat(dir, temp.c_str(), 0);
    fd out(openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.v < 0) return false;
    bool ok = bytes ? writeall(out.v, bytes->data(), bytes->size()) : copydata(source, out.v);
    // fchmod is not subject to the umask, unlike the mode given to openat.
    ok = ok && fchmod(out.v, mode) == 0;
    // close stands first so that it runs even after a failure; an error it reports prevents the
    // rename. Setting v to -1 then keeps the destructor from closing the number again.
    ok = ::close(out.v) == 0 && ok;
    out.v = -1;
    if (ok && renameat(dir, temp.c_str(), dir, name.c_str()) == 0) return true;
    unlinkat(dir, temp.c_str(), 0);
    return false;
}

bool confinedfolder::copyin(const std::string& source, const std::vector<std::string>& path) {
    fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.v < 0 || fstat(in.v, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::string name;
    fd dir(parentof(path, name));
    if (dir.v < 0) return false;
    // The mask drops the set-id and sticky bits; a source of mode 0444 arrives as 0644.
    return place(dir.v, name, in.v, (st.st_mode & 0777) | 0600, nullptr);
}

bool confinedfolder::writefile(const std::vector<std::string>& path, const std::string& bytes) {
    std::string name;
    fd dir(parentof(path, name));
    if (dir.v < 0) return false;
    return place(dir.v, name, -1, 0644, &bytes);
}

confinedfolder::kind confinedfolder::what(const std::vector<std::string>& path) const {
    std::string name;
    fd dir(parentof(path, name));
    mode_t m = modeof(dir.v, name);
    if (m == 0) return kind::none;
    if (S_ISREG(m)) return kind::file;
    if (S_ISDIR(m)) return kind::folder;
    if (S_ISLNK(m)) return kind::link;
    return kind::other;
}

std::optional<std::string> confinedfolder::readfile(const std::vector<std::string>& path, size_t limit) const {
    std::string name;
    fd dir(parentof(path, name));
    if (dir.v < 0) return std::nullopt;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the regular file test
    // then refuses it.
    fd in(openat(dir.v, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (in.v < 0 || fstat(in.v, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string out;
    char buf[65536];
    while (out.size() < limit) {
        // A file longer than limit is cut there, not refused.
        ssize_t r = ::read(in.v, buf, std::min(sizeof buf, limit - out.size()));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        out.append(buf, static_cast<size_t>(r));
    }
    return out;
}

bool confinedfolder::removefile(const std::vector<std::string>& path) {
    std::string name;
    fd dir(parentof(path, name));
    // unlinkat would remove a link as well, so the type is tested first.
    return S_ISREG(modeof(dir.v, name)) && unlinkat(dir.v, name.c_str(), 0) == 0;
}

bool confinedfolder::removedir(const std::vector<std::string>& path) {
    std::string name;
    fd dir(parentof(path, name));
    return S_ISDIR(modeof(dir.v, name)) && unlinkat(dir.v, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace plat
