// Fuzz target for the object reader and the conversion into a body: each
// input is written as an object file beside a small texture picture and
// loaded as the game loads it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz/fuzzfiles.h"
#include "scene/body.h"

namespace {

void writefile(const char* name, const void* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

char folder[] = "/tmp/lwofuzzXXXXXX";

void cleanup() {
    std::remove("f.lwo");
    std::remove("t.tga");
    if (chdir("/") == 0) rmdir(folder);
}

// A folder of its own with the picture "t.tga" that the seeds map.
void setup() {
    if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
    std::atexit(cleanup);
    std::string tga(18, '\0');
    tga[2] = 2, tga[12] = 4, tga[14] = 4, tga[16] = 24;
    for (int i = 0; i < 48; i++) tga += char(i * 5);
    writefile("t.tga", tga.data(), tga.size());
}

void fuzzone(const uint8_t* data, size_t size) {
    static bool ready = (setup(), true);
    (void)ready;
    writefile("f.lwo", data, size);
    clearbodymark();
    freebodies();
    loadbody("f.lwo");
    freebodies();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
