// The MPEG-1 decoder: the input is a movie file, opened and played through
// the four calls the movie screens make (at most 64 frames).
#include <cstdio>

#include "platform/mpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    plat::mpegdesc desc;
    plat::SetMPEGOption(plat::mpegoption_output, plat::mpegoutput_fullcolour);
    if (plat::OpenMPEG(f, &desc)) {
        const uint8_t* frame = nullptr;
        volatile uint8_t sink = 0;
        for (int i = 0; i < 64 && plat::GetMPEGFrame(&frame); i++) {
            sink = frame[0];  // the whole frame is there
            sink = frame[desc.size - 1];
        }
        (void)sink;
    }
    plat::CloseMPEG(1);
    std::fclose(f);
    return 0;
}
