// readimage on TGA files (and the .zed fallback when the TGA is missing).
#include "engine/memory.h"
#include "fuzz/fuzzfiles.h"
#include "scene/imagefile.h"

namespace {

void fuzzone(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    fuzzfiles::put("f.tga", data, size);
    int w = 0, h = 0;
    memfree(readimage("f.tga", &w, &h));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
