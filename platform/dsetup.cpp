/*
 * Answers the DirectX version query and set-up call without installing anything. Calls go through
 * current(), which gives the backend kept by set_backend(), or the built-in one while that pointer
 * is null. The built-in one lets the environment decide first, and the scripted one returns its
 * own fields and keeps the arguments.
 */
#include "platform/dsetup.h"

#include <sys/stat.h>

#include <cstdlib>

namespace plat::dsetup {
namespace {

// A number from the environment (decimal, or hexadecimal after 0x).
bool envnumber(const char* name, long& out) {
    const char* v = std::getenv(name);
    if (!v || !*v) return false;
    char* end = nullptr;
    long n = std::strtol(v, &end, 0);
    // A trailing character refuses the whole value and leaves out alone: "7x" fails, "0x40006"
    // gives 262150.
    if (*end) return false;
    out = n;
    return true;
}

struct standin final : backend {
    int getversion(uint32_t& version, uint32_t& revision) override {
        long v = 0x00040007;
        envnumber("DORN_DXVERSION", v);
        version = static_cast<uint32_t>(v);
        revision = 0;
        return 1;
    }
    int setup(void*, const std::string& source, uint32_t) override {
        long told = 0;
        if (envnumber("DORN_DXSETUP", told)) return static_cast<int>(told);
        struct stat st;
        return stat(source.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? success : sourcefilenotfound;
    }
    void restart() override {}
};

standin defaultbackend;
backend* chosen = nullptr;

}  // namespace

int scripted::getversion(uint32_t& v, uint32_t& r) {
    v = version;
    r = revision;
    return 1;
}

int scripted::setup(void*, const std::string& s, uint32_t f) {
    setups++;
    source = s;
    flags = f;
    return result;
}

void set_backend(backend* b) { chosen = b; }
backend& current() { return chosen ? *chosen : defaultbackend; }

}  // namespace plat::dsetup
