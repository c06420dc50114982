// The sound device stand-in: one mixer of voices and an output that plays
// its mix (an SDL2 audio device, signed 16-bit stereo at mixrate).
//
// A voice is what the game knows as a sound buffer: PCM samples with a
// format, a play position, a frequency, a pan, a volume and a loop flag.
// Duplicated voices share their samples (no copy); writing into a voice's
// samples changes them for every voice that shares them. A render voice
// takes its samples from a function instead (the music synthesizer).
//
// Volume and pan are in hundredths of a decibel: volume 0 is full, -10000
// silent; pan -10000 (left) .. 10000 (right) attenuates the other side by
// as much. The mix of all playing voices saturates.
//
// The mixer can be used on its own (render N frames into a buffer), which is
// how tests check samples rather than timing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

constexpr int mixrate = 44100;  // frames a second of the mix; two channels

struct pcmformat {
    int channels = 1;    // 1 or 2
    int rate = 22050;    // frames a second
    int bits = 16;       // 8 (unsigned) or 16 (signed)
    int blockalign = 2;  // bytes a frame: channels x bits / 8
};

constexpr int pan_left = -10000, pan_right = 10000;
constexpr int volume_full = 0, volume_silent = -10000;
constexpr int frequency_original = 0, frequency_min = 100, frequency_max = 100000;

// Status bits.
constexpr uint32_t status_playing = 1, status_looping = 4;

using voiceid = int;  // 0: none

// Writes frames of interleaved stereo samples at mixrate. It runs on the
// audio thread with the mixer locked and must not call the mixer.
using renderfn = std::function<void(int16_t* stereo, int frames)>;

class audio_output;

class mixer {
public:
    mixer();
    ~mixer();
    mixer(const mixer&) = delete;
    mixer& operator=(const mixer&) = delete;

    // A silent, stopped voice of bytes bytes; 0 when the format or the size
    // is refused (1 or 2 channels of 8 or 16 bits, a matching block align,
    // frequency_min..frequency_max, at least one frame).
    voiceid createbuffer(const pcmformat& f, uint32_t bytes);
    // A stopped voice whose samples come from fn.
    voiceid createrender(renderfn fn);
    // A stopped voice sharing v's samples, with v's frequency, pan and
    // volume, at position 0; 0 when v is not a sample voice.
    voiceid duplicate(voiceid v);
    bool release(voiceid v);

    // Copies n bytes into v's samples at offset; false past their end.
    bool write(voiceid v, uint32_t offset, const void* src, uint32_t n);
    bool play(voiceid v, bool loop);
    bool stop(voiceid v);
    bool status(voiceid v, uint32_t& bits);
    // The play position in bytes, and setting it (rounded down to a frame).
    bool position(voiceid v, uint32_t& bytes);
    bool setposition(voiceid v, uint32_t bytes);
    // Size in bytes and format of v's samples.
    bool describe(voiceid v, pcmformat& f, uint32_t& bytes);
    // frequency_original plays at the samples' own rate.
    bool setfrequency(voiceid v, int hz);
    bool frequency(voiceid v, int& hz);
    bool setpan(voiceid v, int pan);
    bool setvolume(voiceid v, int volume);

    // Mixes every playing voice into frames stereo frames at mixrate.
    void render(int16_t* out, int frames);
    // Voices in use.
    int voices();

    // Set by an output that renders on demand: brought up to date before
    // each query.
    void attach(audio_output* o) { output = o; }

private:
    struct voice;
    voice* find(voiceid v);
    void sync();
    voiceid add(std::unique_ptr<voice> v);

    std::mutex lock;
    std::vector<std::unique_ptr<voice>> table;
    std::vector<int32_t> accum;
    std::vector<int16_t> scratch;
    audio_output* output = nullptr;
};

// Where the mix goes.
class audio_output {
public:
    virtual ~audio_output() = default;
    virtual bool open(mixer& m) = 0;
    virtual void close() = 0;
    // Renders what is due (outputs without a device of their own).
    virtual void sync() {}
    // Frames per device period, for waits that must outlast it.
    virtual int period() const { return 0; }
};

// No device: the mix is rendered as the program's clock (plat::clock)
// moves, so voices end in their own time, silently. Tests keep the samples.
class clocked_output final : public audio_output {
public:
    bool keep = false;            // keep what was rendered in `kept`
    std::vector<int16_t> kept;    // interleaved stereo
    bool stalled = false;         // render nothing (a device that hangs)
    bool failopen = false;        // open fails
    bool open(mixer& m) override;
    void close() override;
    void sync() override;

private:
    mixer* target = nullptr;
    uint64_t start = 0;
    uint64_t done = 0;  // frames rendered since start
    std::vector<int16_t> buffer;
};

// The default output: the default SDL audio device; when there is none,
// a clocked output on the program's clock (the game is then silent).
class sdl_output final : public audio_output {
public:
    ~sdl_output() override;
    bool open(mixer& m) override;
    void close() override;
    void sync() override;
    int period() const override { return device ? samples : 0; }
    bool silent() const { return !device; }

private:
    uint32_t device = 0;
    int samples = 0;
    clocked_output fallback;
    bool fallbackopen = false;
};

// The program's mixer, and its output: nullptr restores the SDL device.
mixer& audio();
void set_audio_output(audio_output* o);
// Opens and closes the current output on the program's mixer.
bool audio_open();
void audio_close();
bool audio_isopen();
// The SDL audio driver playing the mix ("pulseaudio", "disk", ...); "" when
// no device is open.
const char* audio_driver();

// Failure injection for tests (all off by default): the calls fail as the
// device's calls could (on the voice named, or on every voice).
struct audiofaults {
    voiceid statusfails = 0;
    voiceid releasefails = 0;
    bool playfails = false;
    bool duplicatefails = false;
    bool createfails = false;
};
audiofaults& audio_faults();

}  // namespace plat
