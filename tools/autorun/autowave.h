// The autorun's wave tune: a RIFF WAVE file of PCM samples played once
// through the program's mixer; when it has played to its end the window is
// sent the completion notice (mm_mcinotify), on which it plays it again.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/window.h"

constexpr unsigned mm_mcinotify = plat::wm_user + 0x3B9;
constexpr uintptr_t mci_notify_successful = 1;

struct wavefile {
    plat::pcmformat format;
    std::vector<uint8_t> samples;
};
// A PCM wave (1 or 2 channels of 8 or 16 bits); nothing when the file is
// missing or not such a wave.
std::optional<wavefile> readwave(const std::string& path);
std::optional<wavefile> parsewave(const uint8_t* data, size_t size);

// Opens the file on the wave device and plays it; 0, or an error number
// (the device is closed again when the play fails).
int wav_play(const char* file);
// Closes the wave device; 1.
int wav_close();
// Plays the kept file again from its start.
void wav_replay();
// Posts the completion notice to the window once the tune has ended.
void wav_poll(void* window);
// The device id of the open wave (0 when closed), which the notice carries.
int wav_device();
