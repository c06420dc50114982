// readpcx.
#include "engine/memory.h"
#include "fuzz/fuzzfiles.h"
#include "scene/imagefile.h"

namespace {

void fuzzone(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    fuzzfiles::put("f.pcx", data, size);
    // Room for 256 colours of three bytes each.
    uint8_t palette[768];
    int w = 0, h = 0;
    // The returned pixels are the caller's to free; palette and sizes are not looked at.
    memfree(readpcx("f.pcx", palette, &w, &h));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
