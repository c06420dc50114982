// readjpeg, from the start of the file and from the costume offset.
#include "engine/memory.h"
#include "fuzz/fuzzfiles.h"
#include "scene/jpeg.h"

namespace {

void fuzzone(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    fuzzfiles::put("f.jpg", data, size);
    int w = 0, h = 0;
    memfree(readjpeg("f.jpg", &w, &h, 0));
    if (size > 60) memfree(readjpeg("f.jpg", &w, &h, 50));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
