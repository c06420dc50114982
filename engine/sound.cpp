/*
 * Loads a bank of sounds into one device buffer per slot and plays them through a small set of
 * channels, each holding a duplicate of a slot's buffer. Sound_Init has to succeed first: it sets
 * ready, and until then loading and playing return early. Sound_Play takes a free channel from
 * Sound_GetChannel and starts it with Sound_PlayChannel; a finished channel stays taken until
 * Sound_Reap releases its voice. A voice of 0 marks an empty channel or slot. The play number kept
 * in a channel tells Sound_WaitDone whether it still holds the sound being waited for.
 */
#include "engine/sound.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/datafile.h"
#include "engine/window.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/paths.h"

int dosound = 1;

namespace {

constexpr uint32_t entrysize = 52, entryoffset = 48;
constexpr uint32_t namesize = 64, wavheadersize = 44;
constexpr uint64_t waitstep = 2000;       // microseconds between looks of Sound_WaitDone
constexpr uint64_t waitslack = 250000;    // beyond a sound's remaining length

struct channel {
    plat::voiceid voice = 0;
    // Taken from plays when the channel is filled and back to 0 when it is reaped, so a refilled
    // channel differs from its earlier use even if the device hands out the same voice number
    // again.
    uint32_t play = 0;  // which play filled it
};

bool ready = false;
plat::voiceid sounds[maxsounds];
channel channels[numsoundchannels];
uint32_t plays = 0;     // plays counted since start; 0 is none
int lastchannel = 0;    // the channel and play of the last Sound_Play
uint32_t lastplay = 0;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

plat::voiceid voiceof(int ch) { return ch >= 0 && ch < numsoundchannels ? channels[ch].voice : 0; }

long filelength(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long n = std::ftell(f);
    std::rewind(f);
    return n;
}

// One buffer in the sound's own format: two channels when the header says
// more than one.
bool Sound_CreateBuffer(int slot, const uint8_t* wav) {
    plat::pcmformat f;
    f.channels = le16(wav + 22) > 1 ? 2 : 1;
    f.rate = static_cast<int>(le32(wav + 24));
    f.blockalign = le16(wav + 32);
    f.bits = le16(wav + 34);
    sounds[slot] = plat::audio().createbuffer(f, le32(wav + 40));
    return sounds[slot] != 0;
}

// The record's samples, copied unchanged into the buffer.
bool Sound_ReadData(int slot, FILE* f, uint32_t size) {
    std::vector<uint8_t> data(size);
    if (std::fread(data.data(), 1, size, f) != size) return false;
    return plat::audio().write(sounds[slot], 0, data.data(), size);
}

void clearslot(int i) {
    if (sounds[i]) plat::audio().release(sounds[i]);
    sounds[i] = 0;
}

}  // namespace

bool soundready() { return ready; }
int soundchannelvoice(int ch) { return voiceof(ch); }
int soundvoice(int soundid) { return soundid >= 0 && soundid < maxsounds ? sounds[soundid] : 0; }

int Sound_Init() {
    if (!dosound) return 1;
    for (plat::voiceid& s : sounds) s = 0;
    for (channel& c : channels) c = channel{};
    plays = lastplay = 0;
    lastchannel = 0;
    if (!plat::audio_open()) return 0;
    ready = true;
    setsoundreaphook(Sound_Reap);
    return 1;
}

// The bank is 8 bytes of count and table size, a table of 52-byte entries, then records found by
// the offset in each entry: 64 bytes of name, a 44-byte header and the samples. Slots are filled
// in order, so a bad record leaves the earlier ones loaded, and slots from count upward keep what
// they held.
int Sound_LoadTag(const char* bank) {
    if (!ready) return 1;
    plat::fileptr f(fopendata(bank, "rb"));
    if (!f) return 0;
    long length = filelength(f.get());
    uint8_t head[8];
    if (length < 8 || std::fread(head, 1, 8, f.get()) != 8) {
        warnbox("fail", "bad sound bank");
        return -1;
    }
    uint32_t count = le32(head), tablesize = le32(head + 4);
    // count is bounded first, which keeps count * entrysize far from overflow. A bank of 3 sounds
    // must give a table size of exactly 156.
    if (count > maxsounds || tablesize != count * entrysize || uint64_t(tablesize) + 8 > uint64_t(length)) {
        warnbox("fail", "bad sound bank");
        return -1;
    }
    std::vector<uint8_t> table(tablesize);
    if (std::fread(table.data(), 1, tablesize, f.get()) != tablesize) {
        warnbox("fail", "bad sound bank");
        return -1;
    }
    for (uint32_t i = 0; i < count; i++) {
        clearslot(static_cast<int>(i));
        uint64_t at = le32(&table[i * entrysize + entryoffset]);
        uint8_t name[namesize], wav[wavheadersize];
        // The order of these tests matters: the first proves that name and header lie inside the
        // file, so the subtraction in the last cannot go below zero. With a length of 2000 and at
        // 1000, up to 892 sample bytes are accepted.
        if (at + namesize + wavheadersize > uint64_t(length) || std::fseek(f.get(), long(at), SEEK_SET) != 0 ||
            std::fread(name, 1, namesize, f.get()) != namesize ||
            std::fread(wav, 1, wavheadersize, f.get()) != wavheadersize ||
            le32(wav + 40) > uint64_t(length) - at - namesize - wavheadersize) {
            warnbox("fail", "bad sound record %u", i);
            return -1;
        }
        if (le32(wav + 40) == 0) continue;  // an empty sound stays an empty slot
        if (!Sound_CreateBuffer(static_cast<int>(i), wav)) {
            warnbox("fail", "fail in csb");
            return -1;
        }
        if (!Sound_ReadData(static_cast<int>(i), f.get(), le32(wav + 40))) {
            warnbox("fail", "fail in readdata");
            return -1;
        }
    }
    return 1;
}

// The channel comes back filled but silent. It has to be started before the next reap, which
// includes the next call of this function, because Sound_Reap releases whatever is not playing,
// started or not.
int Sound_GetChannel(int soundid) {
    Sound_Reap();
    if (!ready || soundid < 0 || soundid >= maxsounds || !sounds[soundid]) return -1;
    for (int i = 0; i < numsoundchannels; i++) {
        if (channels[i].voice) continue;
        plat::voiceid v = plat::audio().duplicate(sounds[soundid]);
        if (!v) errorbox("hey", "duplicate buffer fail!");
        channels[i] = channel{v, ++plays};
        return i;
    }
    return -1;
}

void Sound_Play(int soundid) {
    if (!ready) return;
    int ch = Sound_GetChannel(soundid);
    if (ch < 0) return;
    if (!Sound_PlayChannel(ch, 0, 0, 0, 0)) warnbox("Error", "sound play failed");
    lastchannel = ch;
    lastplay = channels[ch].play;
}

// Pan, frequency and volume are set before play so the sound begins with them. A channel that is
// already playing gives 1 and keeps its settings.
int Sound_PlayChannel(int ch, int frequency, int pan, int volume, int loop) {
    if (!ready) return 1;
    plat::voiceid v = voiceof(ch);
    if (!v) return 1;
    uint32_t st = 0;
    if (!plat::audio().status(v, st)) return 0;
    if (st & plat::status_playing) return 1;
    plat::audio().setpan(v, pan);
    plat::audio().setfrequency(v, frequency);
    plat::audio().setvolume(v, volume);
    return plat::audio().play(v, loop != 0) ? 1 : 0;
}

int Sound_SetPan(int ch, int pan) {
    if (!ready) return 1;
    plat::voiceid v = voiceof(ch);
    return v && plat::audio().setpan(v, pan) ? 1 : 0;
}

int Sound_SetFrequency(int ch, int frequency) {
    if (!ready) return 1;
    plat::voiceid v = voiceof(ch);
    return v && plat::audio().setfrequency(v, frequency) ? 1 : 0;
}

int Sound_SetVolume(int ch, int volume) {
    if (!ready) return 0;
    plat::voiceid v = voiceof(ch);
    return v && plat::audio().setvolume(v, volume) ? 1 : 0;
}

int Sound_IsPlaying(int ch) {
    if (!ready) return 0;
    plat::voiceid v = voiceof(ch);
    uint32_t st = 0;
    if (!v || !plat::audio().status(v, st)) return -1;
    return (st & plat::status_playing) ? 1 : 0;
}

int Sound_StopChannel(int ch) {
    if (!ready) return 0;
    plat::voiceid v = voiceof(ch);
    if (!v) return 1;
    uint32_t st = 0;
    if (!plat::audio().status(v, st)) return 0;
    if (!(st & plat::status_playing)) return 1;
    return plat::audio().stop(v) ? 1 : 0;
}

void Sound_Reap() {
    if (!ready) return;
    for (channel& c : channels) {
        if (!c.voice) continue;
        uint32_t st = 0;
        if (!plat::audio().status(c.voice, st)) continue;  // left for a later reap
        if (st & plat::status_playing) continue;
        plat::audio().release(c.voice);
        c = channel{};
    }
}

void Sound_WaitDone() {
    if (!ready || !lastplay) return;
    const channel& c = channels[lastchannel];
    if (c.play != lastplay) return;  // reaped since: it has finished
    plat::pcmformat f;
    uint32_t size = 0, at = 0;
    int hz = 0;
    if (!plat::audio().describe(c.voice, f, size) || !plat::audio().position(c.voice, at) ||
        !plat::audio().frequency(c.voice, hz) || hz <= 0)
        return;
    uint64_t frames = (size - at) / uint32_t(f.blockalign);
    // Remaining bytes become frames and frames become time: 44100 bytes left at a block align of 2
    // and 22050 Hz are 22050 frames, one second, so the wait gives up after 1.25 seconds even if
    // the device still reports playing.
    uint64_t deadline = plat::micros() + frames * 1000000u / uint64_t(hz) + waitslack;
    while (c.play == lastplay && Sound_IsPlaying(lastchannel) == 1 && plat::micros() < deadline)
        plat::sleep_micros(waitstep);
}

// Stops at the first voice that will not release, with ready still set. Whatever was released
// before it is already zeroed, so a second call takes up again at the one that failed.
int Sound_Close() {
    if (!ready) return 1;
    for (channel& c : channels) {
        if (c.voice && !plat::audio().release(c.voice)) return 0;
        c = channel{};
    }
    for (plat::voiceid& s : sounds) {
        if (s && !plat::audio().release(s)) return 0;
        s = 0;
    }
    plat::audio_close();
    ready = false;
    lastplay = 0;
    return 1;
}
