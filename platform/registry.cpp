/*
 * Keeps a small registry of keys and typed values in one text file. Each public operation locks a
 * file beside the store, parses the whole store into memory, works on that copy and drops it, so
 * nothing is cached between calls. Lookups go through reading() with a shared lock; changes go
 * through changing() with an exclusive one, which also writes the store back when something
 * changed. Keys lie in a flat list under their full paths, and the tree exists only in how
 * createkey and deletekey treat the backslashes.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

// The store file, one record a line:
//   dorn-registry 1
//   key :<key>
//   sz :<name> :<text>
//   dword :<name> <decimal>
// Each field starts with ':' (so an empty one survives) and has its control
// characters, blanks, '%' and DEL written as %XX. Value lines belong to the
// key line above them.

namespace plat::registry {
namespace {

constexpr const char* magic = "dorn-registry 1";

// isdword tells which of text and dword counts; the other one stays empty or zero.
struct value {
    std::string name;
    bool isdword = false;
    std::string text;
    uint32_t dword = 0;
};

struct key {
    std::string name;
    std::vector<value> values;
};

using store = std::vector<key>;

// Compares byte by byte. The casts matter because tolower is undefined for negative char values.
bool sameblind(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// True when name lies below key ("key\...").
bool below(std::string_view name, std::string_view key) {
    // The backslash test keeps siblings apart: for the key "A\B", the name "a\b\c" has a backslash
    // at index 3 and lies below, while "A\BC" has a "C" there and does not.
    return name.size() > key.size() && name[key.size()] == '\\' && sameblind(name.substr(0, key.size()), key);
}

// Blanks separate fields and newlines separate records, so neither may appear raw; '%' is escaped
// because it starts an escape. "a b%" becomes ":a%20b%25". Bytes above 0x7f pass unchanged.
std::string encode(std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = ":";
    for (unsigned char c : s) {
        if (c <= ' ' || c == '%' || c == 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes encode. A lone ":" gives an empty string, which differs from nullopt for a field that is
// malformed.
std::optional<std::string> decode(std::string_view f) {
    if (f.empty() || f[0] != ':') return std::nullopt;
    std::string out;
    for (size_t i = 1; i < f.size(); i++) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        // Both digits must lie inside the field: in ":%4" the escape is cut short and the field is
        // rejected.
        if (i + 2 >= f.size()) return std::nullopt;
        int hi = hexval(f[i + 1]), lo = hexval(f[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The views point into the caller's text, which must outlive them. Two blanks in a row give an
// empty field between them, so the line then fails the count of fields in parse.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    while (!line.empty()) {
        size_t sp = line.find(' ');
        out.push_back(line.substr(0, sp));
        if (sp == std::string_view::npos) break;
        line.remove_prefix(sp + 1);
    }
    return out;
}

// Lines that do not parse are skipped, so a damaged file loses only them.
store parse(const std::string& text) {
    store s;
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // The last line counts even without a newline at its end.
        if (nl == std::string::npos) nl = text.size();
        std::string_view line(text.data() + pos, nl - pos);
        pos = nl + 1;
        if (first) {
            first = false;
            // Only the first line may be the header; if it is something else, it is tried as a
            // record.
            if (line == magic) continue;
        }
        auto f = fields(line);
        if (f.size() == 2 && f[0] == "key") {
            if (auto n = decode(f[1])) s.push_back({*n, {}});
        } else if (!s.empty() && f.size() == 3 && f[0] == "sz") {
            auto n = decode(f[1]), t = decode(f[2]);
            if (n && t) s.back().values.push_back({*n, false, *t, 0});
        } else if (!s.empty() && f.size() == 3 && f[0] == "dword") {
            auto n = decode(f[1]);
            std::string num(f[2]);
            char* end = nullptr;
            unsigned long long v = std::strtoull(num.c_str(), &end, 10);
            // The whole field must be a number: "12x" stops at the "x" and is dropped. strtoull
            // gives its largest value on overflow, so the upper bound rejects that too, while
            // 4294967295 still passes.
            if (n && !num.empty() && *end == 0 && v <= 0xffffffffull)
                s.back().values.push_back({*n, true, {}, static_cast<uint32_t>(v)});
        }
    }
    return s;
}

// Writes what parse reads, keeping the order of keys and values.
std::string format(const store& s) {
    std::string out = std::string(magic) + "\n";
    for (const key& k : s) {
        out += "key " + encode(k.name) + "\n";
        for (const value& v : k.values) {
            if (v.isdword)
                out += "dword " + encode(v.name) + " " + std::to_string(v.dword) + "\n";
            else
                out += "sz " + encode(v.name) + " " + encode(v.text) + "\n";
        }
    }
    return out;
}

// Holds the store's lock file under flock for one operation.
class storelock {
public:
    storelock(const std::string& path, bool exclusive) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        // The lock is on a file of its own because save() renames a new file over the store: a
        // lock on the store itself would stay with the replaced file and not hold off a program
        // that opens the new one.
        fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~storelock() {
        // Closing the descriptor releases the flock.
        if (fd_ >= 0) close(fd_);
    }
    // A copy would close the same descriptor a second time.
    storelock(const storelock&) = delete;
    storelock& operator=(const storelock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

store load(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    // A store not written yet reads as empty, so the first change starts from nothing.
    if (!f) return {};
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return parse(text);
}

bool save(const std::string& path, const store& s) {
    // The temporary file lies in the same directory, so the rename stays within one file system
    // and replaces the store in one step. Readers see the old file or the new one, not half of it.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string text = format(s);
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w <= 0) ok = false;
        else done += static_cast<size_t>(w);
    }
    // fsync comes before the rename, so that the new name does not stand for data not yet on disk.
    // The call stands left of && so that it, and close below, run even after a failed write.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    unlink(temp.c_str());
    return false;
}

// The pointer goes into the vector, so adding or erasing keys makes it invalid.
key* findkey(store& s, std::string_view name) {
    for (key& k : s)
        if (sameblind(k.name, name)) return &k;
    return nullptr;
}

value* findvalue(key& k, std::string_view name) {
    for (value& v : k.values)
        if (sameblind(v.name, name)) return &v;
    return nullptr;
}

// Runs a read-only look at the store.
template <class F>
auto reading(F f) {
    // Without the lock the look runs on an empty store, so the caller sees a missing key or value
    // and not an error. The result must not point into the store, which ends with this call.
    std::string path = storepath();
    storelock lock(path, false);
    store s = lock.held() ? load(path) : store{};
    return f(s);
}

// Runs a change of the store; it is saved when the change says so.
template <class F>
bool changing(F f) {
    // The load happens under the same exclusive lock as the save, so no other program's change
    // falls between them. The function passed in must not call another operation of this store:
    // that would open the lock file again and wait for the lock held here.
    std::string path = storepath();
    storelock lock(path, true);
    if (!lock.held()) return false;
    store s = load(path);
    bool changed = false;
    bool result = f(s, changed);
    if (changed && !save(path, s)) return false;
    return result;
}

}  // namespace

std::string storepath() {
    if (const char* e = std::getenv("DORN_REGISTRY"); e && *e) return e;
    std::string base;
    // A relative or empty XDG_CONFIG_HOME is ignored, and the home directory is used.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') {
        base = x;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/dorn/registry";
}

bool createkey(std::string_view name) {
    if (name.empty()) return false;
    return changing([&](store& s, bool& changed) {
        // Stops at each backslash and at the end: "A\B\C" gives "A", "A\B" and "A\B\C", and those
        // missing are added, parents first. A part that itself ends in a backslash, as from a
        // doubled one, is passed over.
        for (size_t i = 1; i <= name.size(); i++) {
            if (i < name.size() && name[i] != '\\') continue;
            std::string_view part = name.substr(0, i);
            if (part.back() == '\\' || findkey(s, part)) continue;
            s.push_back({std::string(part), {}});
            changed = true;
        }
        return findkey(s, name) != nullptr;
    });
}

bool openkey(std::string_view name) {
    return reading([&](store& s) { return findkey(s, name) != nullptr; });
}

bool deletekey(std::string_view name) {
    return changing([&](store& s, bool& changed) {
        // Must be looked up before the erase. When the key itself is missing nothing is saved.
        bool found = findkey(s, name) != nullptr;
        std::erase_if(s, [&](const key& k) { return sameblind(k.name, name) || below(k.name, name); });
        changed = found;
        return found;
    });
}

std::optional<std::string> querystring(std::string_view name, std::string_view valuename) {
    return reading([&](store& s) -> std::optional<std::string> {
        key* k = findkey(s, name);
        value* v = k ? findvalue(*k, valuename) : nullptr;
        // Types are not converted: a DWORD asked for as a string counts as missing, and querydword
        // does the same the other way round.
        if (!v || v->isdword) return std::nullopt;
        return v->text;
    });
}

std::optional<uint32_t> querydword(std::string_view name, std::string_view valuename) {
    return reading([&](store& s) -> std::optional<uint32_t> {
        key* k = findkey(s, name);
        value* v = k ? findvalue(*k, valuename) : nullptr;
        if (!v || !v->isdword) return std::nullopt;
        return v->dword;
    });
}

namespace {

bool setvalue(std::string_view name, std::string_view valuename, const value& nv) {
    return changing([&](store& s, bool& changed) {
        key* k = findkey(s, name);
        if (!k) return false;
        if (value* v = findvalue(*k, valuename)) {
            // The name keeps its first spelling: setting "SIZE" where "Size" exists changes the
            // data, and the type if it differs, but leaves "Size".
            std::string keep = v->name;
            *v = nv;
            v->name = keep;
        } else {
            k->values.push_back(nv);
        }
        changed = true;
        return true;
    });
}

}  // namespace

bool setstring(std::string_view name, std::string_view valuename, std::string_view text) {
    return setvalue(name, valuename, {std::string(valuename), false, std::string(text), 0});
}

bool setdword(std::string_view name, std::string_view valuename, uint32_t v) {
    return setvalue(name, valuename, {std::string(valuename), true, {}, v});
}

bool deletevalue(std::string_view name, std::string_view valuename) {
    return changing([&](store& s, bool& changed) {
        key* k = findkey(s, name);
        if (!k) return false;
        size_t before = k->values.size();
        std::erase_if(k->values, [&](const value& v) { return sameblind(v.name, valuename); });
        // When no value matched, the file is not rewritten and the caller gets false.
        changed = k->values.size() != before;
        return changed;
    });
}

}  // namespace plat::registry
