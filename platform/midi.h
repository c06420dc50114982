// The music device stand-in: a General MIDI synthesizer (FluidSynth with a
// SoundFont) whose MIDI file player renders into one voice of the program's
// mixer. One tune at a time, played from a position with repeats.
//
// Positions are music time: 768 ticks a quarter note, whatever the file's
// own division. A position counts from the tune's start through its
// repeats, so it keeps growing while the tune loops.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

constexpr int musicppq = 768;  // music-time ticks a quarter note

// A tempo event: from tick on, usperquarter microseconds a quarter note.
struct tempochange {
    int64_t tick;
    int usperquarter;
};

// What the chunks and event times of a Standard MIDI file tell.
struct midiinfo {
    int format = 0;    // 0 or 1
    int tracks = 0;
    int division = 0;  // the file's ticks a quarter note
    int length = 0;    // the file's ticks up to the end of its longest track
    std::vector<tempochange> tempos;  // of every track, by tick
};
// False when the bytes are not a Standard MIDI file the player can play:
// another header, SMPTE time, format 2, a track or event running past its
// chunk, fewer tracks than announced, or an absurd length.
bool scanmidi(const uint8_t* data, size_t size, midiinfo& info);

// A file's ticks to music time and back (rounded down).
int tomusictime(int64_t ticks, int division);
int64_t fromusictime(int t, int division);
// The music time ms milliseconds after the start, by the file's tempo map
// (120 beats a minute until its first tempo event), counting on through
// the repeats of a tune that plays again and again.
int millitomusictime(const midiinfo& info, int64_t ms);

// The SoundFont: $DORN_SOUNDFONT, else Debian's TimGM6mb.
std::string soundfontpath();

enum class musicopen { ok, nosoundfont, nosynth, novoice };

class music_device {
public:
    virtual ~music_device() = default;
    // The synthesizer with the SoundFont and a voice of audio(); reverb
    // asks for the reverb effect.
    virtual musicopen open(bool reverb) = 0;
    virtual void close() = 0;
    // A whole system exclusive message, F0 to F7.
    virtual bool sysex(const uint8_t* msg, size_t n) = 0;
    // Takes the bytes of a tune in place of the last one (stopped); false,
    // keeping nothing, when scanmidi refuses them.
    virtual bool load(const std::vector<uint8_t>& file) = 0;
    virtual void unload() = 0;
    // Times the tune plays again after the first; false when no tune is
    // loaded or n is negative.
    virtual bool setrepeats(int n) = 0;
    // Plays from a position in music time (one past the end is the next
    // repeat's start); false when no tune is loaded or it cannot start.
    virtual bool play(int from) = 0;
    // Stops where it is; silent at once.
    virtual void stop() = 0;
    // The position in music time; false when no tune is loaded.
    virtual bool position(int& t) = 0;
};

// FluidSynth.
class fluid_device final : public music_device {
public:
    fluid_device();
    ~fluid_device() override;
    fluid_device(const fluid_device&) = delete;
    fluid_device& operator=(const fluid_device&) = delete;
    musicopen open(bool reverb) override;
    void close() override;
    bool sysex(const uint8_t* msg, size_t n) override;
    bool load(const std::vector<uint8_t>& file) override;
    void unload() override;
    bool setrepeats(int n) override;
    bool play(int from) override;
    void stop() override;
    bool position(int& t) override;

    struct state;

private:
    state* s;
};

// For tests: records the calls as lines ("open", "sysex F0 7E 7F 09 01 F7",
// "load 3 tracks", "repeats 9999", "play 0", "stop", "unload", "close"); its
// position moves with the program's clock at 120 beats a minute while it
// plays. The answers can be made to fail.
class fake_music final : public music_device {
public:
    std::vector<std::string> calls;
    musicopen opens = musicopen::ok;
    bool playfails = false;

    musicopen open(bool reverb) override;
    void close() override;
    bool sysex(const uint8_t* msg, size_t n) override;
    bool load(const std::vector<uint8_t>& file) override;
    void unload() override;
    bool setrepeats(int n) override;
    bool play(int from) override;
    void stop() override;
    bool position(int& t) override;

private:
    bool loaded = false, playing = false;
    int from = 0;
    uint64_t since = 0;
};

// The program's music device; nullptr restores FluidSynth.
music_device& music();
void set_music_device(music_device* d);

}  // namespace plat
