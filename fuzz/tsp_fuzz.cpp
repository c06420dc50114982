// readtsp, and the sprites' conversion to 16 bits.
#include "fuzz/fuzzfiles.h"
#include "scene/imagefile.h"
#include "scene/pixconv.h"

namespace {

void fuzzone(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    fuzzfiles::put("f.tsp", data, size);
    tspsprite* sprites = nullptr;
    int n = readtsp(&sprites, "f.tsp");
    // The low bit of the input's length picks the format, so both conversions get used: 3 bytes
    // give 4444, 4 bytes give 565.
    tsp_to16(sprites, n, size & 1 ? texfmt4444 : texfmt565);
    // Takes the same count that readtsp returned.
    freetsp(sprites, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
