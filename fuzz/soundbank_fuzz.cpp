// The sound bank reader: the input is sound.tag, loaded as the game does and
// each of its sounds played a little on the mixer.
#include "engine/sound.h"
#include "fuzz/fuzzfiles.h"
#include "platform/audio.h"
#include "platform/clock.h"

namespace {

plat::virtual_clock vclock;
plat::clocked_output output;

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    plat::set_clock(&vclock);
    plat::set_audio_output(&output);
    dosound = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    setup();
    fuzzfiles::put("sound.tag", data, size);
    if (Sound_Init() != 1) return 0;
    Sound_LoadTag("sound.tag");
    for (int id = 0; id < 10; id++) Sound_Play(id);
    vclock.advance(20000);
    Sound_Reap();
    Sound_Close();
    return 0;
}
