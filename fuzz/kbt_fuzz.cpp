// The soundtrack stream reader: the input is a .kbt file, opened and played
// to its end (or for a few seconds) on the mixer.
#include "engine/sound.h"
#include "engine/stream.h"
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
    Sound_Init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    setup();
    fuzzfiles::put("s.kbt", data, size);
    if (Stream_Open("s.kbt") == 0)
        for (int frame = 0; frame < 150 && Stream_Update(); frame++) vclock.advance(33333);
    Stream_Close();
    return 0;
}
