// The .cos costume file reader: its header checks and the face JPEG.
#include "engine/memory.h"
#include "game/costumefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cosfile cos;
    rgbimage face{};
    cos_parse(data, size, cos, face);
    freergb(&face);
    const uint32_t counts[3] = {12, 5, 5};
    cos_checkchoices(cos, counts);
    return 0;
}
