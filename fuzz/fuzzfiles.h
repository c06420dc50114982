// Shared by the file readers' fuzz targets: each input run with fatal boxes
// thrown and caught, a private folder made current once, the input written
// there as a file, and boxes shown to nobody.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/window.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace fuzzfiles {

struct silentbox final : plat::msgbox_backend {
    plat::box_answer show(const std::string&, const std::string&, plat::box_kind) override {
        return plat::box_answer::ok;
    }
};

// Runs one input through a target's body. A fatal box is the program's own
// refusal, a correct answer: it throws here instead of ending the process,
// which a target needs when it runs alone under libFuzzer.
template <class body>
int run(const uint8_t* data, size_t size, body f) {
    static bool ready = [] {
        static silentbox box;
        plat::set_msgbox(&box);
        setfatalthrows(true);
        return true;
    }();
    (void)ready;
    try {
        f(data, size);
    } catch (const fatal_error&) {
    }
    return 0;
}

inline void enter() {
    static bool done = false;
    if (done) return;
    done = true;
    static silentbox box;
    plat::set_msgbox(&box);
    static char tmpl[] = "/tmp/dornfuzz.XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(tmpl, ec);
    });
    setenv("DORN_REGISTRY", (std::string(tmpl) + "/registry").c_str(), 1);
    plat::changedir(tmpl);
}

inline void put(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Sound on the mixer with no device, on a virtual clock: the clock to move.
inline plat::virtual_clock& quietaudio() {
    static plat::virtual_clock clock;
    static plat::clocked_output output;
    static bool done = false;
    if (!done) {
        done = true;
        plat::set_clock(&clock);
        plat::set_audio_output(&output);
    }
    return clock;
}

}  // namespace fuzzfiles
