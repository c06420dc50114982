// Data files with the disc fallback, and small path and string helpers.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// Opens a data file in the current folder; when that fails and the disc
// folder (CDDATADIR) is known, tries <CDDATADIR>data\<current folder's last
// part>\<name>. Finished sounds are reaped after every attempt.
FILE* fopendata(const char* name, const char* mode);
// The sound layer registers its reaper here.
void setsoundreaphook(void (*reap)());

// The character after the last backslash, or null when there is none.
const char* lastpathpart(const char* path);
char* lastpathpart(char* path);

// The part after the last "/" or "\".
void basename(std::string& dst, const char* path);
// basename cut at its last "."; a name without a dot is kept whole.
void stemname(std::string& dst, const char* path);
// The basename's extension with its dot; "" when there is no dot or the
// extension is the dot alone.
void extname(std::string& dst, const char* path);

// Copies at most n - 1 characters and always terminates (n >= 1).
void strncpyz(char* dst, const char* src, int n);

// Bounded forms for fixed buffers: the result is cut to fit.
template <size_t N>
void basename(char (&dst)[N], const char* path) {
    std::string s;
    basename(s, path);
    strncpyz(dst, s.c_str(), static_cast<int>(N));
}
template <size_t N>
void stemname(char (&dst)[N], const char* path) {
    std::string s;
    stemname(s, path);
    strncpyz(dst, s.c_str(), static_cast<int>(N));
}
template <size_t N>
void extname(char (&dst)[N], const char* path) {
    std::string s;
    extname(s, path);
    strncpyz(dst, s.c_str(), static_cast<int>(N));
}
