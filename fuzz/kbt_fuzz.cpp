// The soundtrack stream reader: the input is a .kbt file, opened and played
// to its end (or for five seconds) on the mixer.
#include "engine/sound.h"
#include "engine/stream.h"
#include "fuzz/fuzzfiles.h"

namespace {

void fuzzone(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    plat::virtual_clock& clock = fuzzfiles::quietaudio();
    if (!soundready()) {
        dosound = 1;
        Sound_Init();
    }
    fuzzfiles::put("s.kbt", data, size);
    if (Stream_Open("s.kbt") == 0)
        for (int frame = 0; frame < 150 && Stream_Update(); frame++) clock.advance(33333);
    Stream_Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
