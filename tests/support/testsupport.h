// Helpers shared by the unit tests.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// A fresh temporary folder, removed with everything in it when destroyed.
struct tempdir {
    std::filesystem::path path;
    tempdir();
    ~tempdir();
    tempdir(const tempdir&) = delete;
    tempdir& operator=(const tempdir&) = delete;
    std::string str() const { return path.string(); }
    // Writes a file below the folder (creating its parents); returns its path.
    std::filesystem::path write(const std::string& rel, const std::string& bytes) const;
};

std::string readfile(const std::filesystem::path& p);

// The fatal box that f ends with, as "title|text", or "no fatal box".
// Fatal boxes must be set to throw (setfatalthrows).
std::string fataltext(const std::function<void()>& f);

// Runs f in a child process and gives the memory it made resident beyond
// what the child started with, in kilobytes; -1 when the child did not end
// normally. A fatal box that f ends with counts as a normal end.
long childmemorykb(const std::function<void()>& f);

// The source tree's fixtures and the generated sample data tree.
inline std::filesystem::path fixtures() { return DORN_FIXTURES; }
inline std::filesystem::path sampledata() { return DORN_DATA_DIR; }
// The sample disc beside it (the installer's scripts and the built programs).
inline std::filesystem::path sampledisc() { return std::filesystem::path(DORN_BUILD_DIR) / "disc"; }

}  // namespace testsupport
