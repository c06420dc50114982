// Shared by the file readers' fuzz targets: a private folder made current
// once, the input written there as a file, and boxes shown to nobody.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
