// The MIDI file scan with its tempo map, and FluidSynth's player on what it lets through: a
// file that passes is played a little into the mixer.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzzfiles.h"
#include "platform/midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::enter();
    plat::virtual_clock& clock = fuzzfiles::quietaudio();
    static plat::fluid_device device;
    static const bool open = plat::audio_open() && device.open(true) == plat::musicopen::ok;
    plat::midiinfo info;
    bool playable = plat::scanmidi(data, size, info);
    if (playable && (info.division <= 0 || info.length < 0 || info.tracks < 1)) std::abort();
    // Later is never earlier in the tune, whatever its tempo map.
    if (playable) {
        int a = plat::millitomusictime(info, 1500), b = plat::millitomusictime(info, 120000);
        if (a < 0 || b < a) std::abort();
    }
    if (!open || !device.load(std::vector<uint8_t>(data, data + size))) return 0;
    device.setrepeats(1);
    device.play(info.length > 0 ? plat::tomusictime(info.length / 2, info.division) : 0);
    clock.advance(30000);
    int t = 0;
    if (!device.position(t) || t < 0) std::abort();
    device.stop();
    return 0;
}
