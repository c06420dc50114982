// The DirectX set-up library's stand-in: its version query and its set-up
// call. Nothing of DirectX exists here, so the version reported is the one
// the programs need (DirectX 7) unless DORN_DXVERSION names another (a
// number, "0x40006"); the set-up finds its source folder and reports
// success, or DORN_DXSETUP names the result to report. A restart that the
// set-up asks for is only counted: the computer is never restarted.
#pragma once
#include <cstdint>
#include <string>

namespace plat::dsetup {

// Results of setup().
constexpr int success = 0, restartwanted = 1, sourcefilenotfound = -2;

struct backend {
    virtual ~backend() = default;
    // The version (its low word the DirectX version number) and revision; 1.
    virtual int getversion(uint32_t& version, uint32_t& revision) = 0;
    // Sets up DirectX from the source folder (host form).
    virtual int setup(void* window, const std::string& source, uint32_t flags) = 0;
    virtual void restart() = 0;
};

// For tests: answers as told and records the calls.
struct scripted final : backend {
    uint32_t version = 0x00040007, revision = 0;
    int result = success;
    int setups = 0, restarts = 0;
    std::string source;
    uint32_t flags = 0;
    int getversion(uint32_t& v, uint32_t& r) override;
    int setup(void* window, const std::string& s, uint32_t f) override;
    void restart() override { restarts++; }
};

// nullptr restores the default.
void set_backend(backend* b);
backend& current();

}  // namespace plat::dsetup
