// The sound bank reader: the input is sound.tag, loaded as the game does and
// its first sounds played a little on the mixer.
#include "engine/sound.h"
#include "fuzz/fuzzfiles.h"

namespace {

void fuzzone(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    plat::virtual_clock& clock = fuzzfiles::quietaudio();
    fuzzfiles::put("sound.tag", data, size);
    dosound = 1;
    if (Sound_Init() != 1) return;
    Sound_LoadTag("sound.tag");
    for (int id = 0; id < 10; id++) Sound_Play(id);
    clock.advance(20000);
    Sound_Reap();
    Sound_Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
