/*
 * Reads a PCM wave into memory and plays it from one mixer buffer, one wave at a time. wav_play
 * takes the file through readwave and parsewave, then creates, fills and starts the buffer that
 * device holds. wav_poll has to be called again and again to see the end and post the notice,
 * while wav_replay starts the kept file over under a new id.
 */
#include "tools/autorun/autowave.h"

#include <cstdio>
#include <cstring>

#include "platform/paths.h"

namespace {

constexpr int mcierr_file_not_found = 275, mcierr_cannot_play = 263;

struct wavedevice {
    int id = 0;
    plat::voiceid voice = 0;
    bool notified = false;
};
wavedevice device;
std::string keptfile;
int lastid = 0;

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
unsigned le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

}  // namespace

std::optional<wavefile> parsewave(const uint8_t* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return std::nullopt;
    std::optional<plat::pcmformat> format;
    size_t at = 12;
    // at never passes size here, so the unsigned size - at cannot wrap.
    while (size - at >= 8) {
        const uint8_t* chunk = data + at;
        uint32_t length = le32(chunk + 4);
        if (length > size - at - 8) return std::nullopt;
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || le16(body) != 1) return std::nullopt;
            plat::pcmformat f;
            f.channels = static_cast<int>(le16(body + 2));
            // A rate above 1000000 becomes 0 before the cast, so a huge value cannot turn into a
            // negative int.
            f.rate = static_cast<int>(le32(body + 4) > 1000000 ? 0 : le32(body + 4));
            f.blockalign = static_cast<int>(le16(body + 12));
            f.bits = static_cast<int>(le16(body + 14));
            // The block size has to agree with the other fields: 16-bit stereo needs 2 * 16 / 8 =
            // 4 bytes.
            if ((f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16) ||
                f.blockalign != f.channels * f.bits / 8 || f.rate < plat::frequency_min || f.rate > plat::frequency_max)
                return std::nullopt;
            format = f;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) return std::nullopt;
            // An incomplete last block is cut off: 1003 bytes in blocks of 4 leave 1000.
            uint32_t usable = length - length % static_cast<uint32_t>(format->blockalign);
            if (usable == 0) return std::nullopt;
            return wavefile{*format, std::vector<uint8_t>(body, body + usable)};
        }
        // Chunks are padded to an even length, so one of 5 bytes moves on by 8 + 5 + 1 = 14. At
        // the end of the file the pad byte may be absent, which puts at beyond size.
        at += 8 + length + (length & 1);
        if (at > size) break;
    }
    return std::nullopt;
}

std::optional<wavefile> readwave(const std::string& path) {
    FILE* f = plat::openfile(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return parsewave(bytes.data(), bytes.size());
}

int wav_play(const char* file) {
    if (device.id) wav_close();
    // Kept before the file is read, so wav_replay tries the same name even after a failed play.
    keptfile = file ? file : "";
    std::optional<wavefile> w = readwave(keptfile);
    if (!w) return mcierr_file_not_found;
    plat::mixer& m = plat::audio();
    device.voice = m.createbuffer(w->format, static_cast<uint32_t>(w->samples.size()));
    // Each play takes a new id, which tells a late notice of an earlier wave from one of this
    // wave.
    device.id = ++lastid;
    device.notified = false;
    if (!device.voice || !m.write(device.voice, 0, w->samples.data(), static_cast<uint32_t>(w->samples.size())) ||
        !m.play(device.voice, false)) {
        wav_close();
        return mcierr_cannot_play;
    }
    return 0;
}

int wav_close() {
    if (device.voice) {
        plat::audio().stop(device.voice);
        plat::audio().release(device.voice);
    }
    device = {};
    return 1;
}

void wav_replay() {
    // A copy, because wav_play assigns to keptfile while it still holds the pointer it was given.
    std::string file = keptfile;
    wav_close();
    wav_play(file.c_str());
}

void wav_poll(void* window) {
    if (!device.voice || device.notified) return;
    uint32_t status = 0;
    // When the status cannot be had, notified stays false and the next poll asks again.
    if (plat::audio().status(device.voice, status) && !(status & plat::status_playing)) {
        device.notified = true;
        plat::postmessage(window, mm_mcinotify, mci_notify_successful, device.id);
    }
}

int wav_device() { return device.id; }
