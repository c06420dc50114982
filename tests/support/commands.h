// Running outside programs from the tests: finding a tool, running a
// command for its output, and reading the binary PPM pictures tools write.
#pragma once
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The tool's path, "" when it is not installed.
inline std::string tool(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/usr/local/bin"}) {
        std::filesystem::path p = std::filesystem::path(dir) / name;
        if (std::filesystem::exists(p)) return p.string();
    }
    return "";
}

inline std::string quote(const std::string& s) { return "'" + s + "'"; }

// Runs a command; its standard output, and its exit status through status.
inline std::vector<uint8_t> run(const std::string& command, int* status = nullptr) {
    std::vector<uint8_t> out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
    int s = pclose(p);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

// The pixels of a binary PPM (P6, maxval 255, comments allowed in the
// header) as R, G, B.
inline bool parseppm(const std::vector<uint8_t>& ppm, int* w, int* h, std::vector<uint8_t>& rgb) {
    size_t at = 0;
    // The header's next number; comments run from '#' to the line end.
    auto number = [&](int* out) {
        for (;;) {
            while (at < ppm.size() && std::isspace(ppm[at])) at++;
            if (at < ppm.size() && ppm[at] == '#') {
                while (at < ppm.size() && ppm[at] != '\n') at++;
                continue;
            }
            break;
        }
        if (at >= ppm.size() || !std::isdigit(ppm[at])) return false;
        *out = 0;
        while (at < ppm.size() && std::isdigit(ppm[at])) *out = *out * 10 + (ppm[at++] - '0');
        return true;
    };
    int maxval = 0;
    if (ppm.size() < 2 || ppm[0] != 'P' || ppm[1] != '6') return false;
    at = 2;
    if (!number(w) || !number(h) || !number(&maxval) || maxval != 255) return false;
    at++;
    size_t n = size_t(*w) * size_t(*h) * 3;
    if (ppm.size() < at + n) return false;
    rgb.assign(ppm.begin() + long(at), ppm.begin() + long(at + n));
    return true;
}

}  // namespace testsupport
