// Reads arbitrary bytes as a list file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/listfile.h"
#include "fuzz/fuzzfiles.h"

namespace {

// The file the input is written to, removed at exit.
struct scratch {
    std::string path;
    scratch() {
        char tmpl[] = "/tmp/dornfuzz.XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        path = tmpl;
        // A missing file would look for the disc folder: keep that lookup off
        // the user's own store.
        setenv("DORN_REGISTRY", (path + ".registry").c_str(), 1);
    }
    ~scratch() { unlink(path.c_str()); }
};

void fuzzone(const uint8_t* data, size_t size) {
    static scratch file;
    FILE* f = std::fopen(file.path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    int count = 0;
    char** list = readlistfile(file.path.c_str(), &count);
    freelist(list, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
