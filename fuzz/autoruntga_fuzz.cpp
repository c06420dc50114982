// The autorun's picture readers: readtga on the backdrop, readact on its palette.
#include "fuzz/fuzzfiles.h"
#include "tools/autorun/autoscreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    fuzzfiles::put("f.tga", data, size);
    int w = 0, h = 0, bits = 0;
    std::vector<uint8_t> px = readtga("f.tga", w, h, bits);
    if (!px.empty() && px.size() != static_cast<size_t>(w) * h * (bits / 8)) std::abort();
    uint8_t pal[256][4];
    readact("f.tga", pal);
    return 0;
}
