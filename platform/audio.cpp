/*
 * Mixes a table of voices into 16-bit stereo and feeds the result to an output. Buffer voices play
 * stored samples, resampled to the mix rate, while render voices call a function for theirs.
 * Output comes from an SDL device whose callback pulls frames, or from a clocked output that
 * renders whatever the elapsed time calls for when something calls sync. One mutex guards the
 * table against the callback thread. Mixer methods that depend on or change playback call sync
 * first, so that the time already passed is mixed with the old settings.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/clock.h"

namespace plat {

struct mixer::voice {
    bool isrender = false;
    renderfn fn;
    // Duplicates share these samples, so a write through one voice is heard in the others; the
    // memory goes with the last of them.
    std::shared_ptr<std::vector<uint8_t>> data;
    pcmformat fmt;
    uint32_t frames = 0;
    uint64_t pos = 0;  // frames, 32.32 fixed point
    int freq = frequency_original, pan = 0, vol = volume_full;
    bool playing = false, loop = false;
};

namespace {

audiofaults faults;

// Hundredths of a decibel to a factor; -10000 and below are silence.
double factor(int db100) { return db100 <= volume_silent ? 0.0 : std::pow(10.0, std::min(db100, 0) / 2000.0); }

// Left and right gains of a volume and a pan in 1.15 fixed point (32768 is
// 1.0): the pan attenuates the side away from it.
void gains(int vol, int pan, int32_t& gl, int32_t& gr) {
    // With full volume and a pan of 600, the right gain stays 32768 and the left becomes 32768 *
    // 10^(-0.3), about 16423.
    double g = factor(vol);
    gl = static_cast<int32_t>(std::lround(32768.0 * g * (pan > 0 ? factor(-pan) : 1.0)));
    gr = static_cast<int32_t>(std::lround(32768.0 * g * (pan < 0 ? factor(pan) : 1.0)));
}

template <int bits>
int64_t sampleat(const uint8_t* d, uint32_t index) {
    if constexpr (bits == 8) {
        // 8-bit samples are unsigned around 128; they are brought to 16-bit scale, so 128 gives 0
        // and 255 gives 32512.
        return (int64_t(d[index]) - 128) << 8;
    } else {
        // Built from single bytes, low byte first, so neither alignment nor the host's byte order
        // matters.
        return int16_t(uint16_t(d[2 * index]) | uint16_t(d[2 * index + 1]) << 8);
    }
}

// A sample between a and b (frac in 0.15 fixed point) at gain g (1.15),
// rounded once.
inline int32_t mixed(int64_t a, int64_t b, int64_t frac, int32_t g) {
    // The fraction and the gain add 15 bits each, hence the shift by 30 with half of it added
    // first. Samples 100 and 200 at frac 16384 and gain 32768 come out as 150.
    int64_t v = (a << 15) + (b - a) * frac;
    return static_cast<int32_t>((v * g + (int64_t(1) << 29)) >> 30);
}

// Adds count output frames of one voice to acc. Channels and sample size are template parameters,
// so the inner loop does not test the format at run time.
template <int channels, int bits>
void mixvoice(uint32_t frames, const uint8_t* d, uint64_t& pos, bool loop, bool& playing, uint64_t step,
              int32_t gl, int32_t gr, int32_t* acc, int count) {
    const uint64_t end = uint64_t(frames) << 32;
    for (int n = 0; n < count; n++) {
        uint32_t i = uint32_t(pos >> 32);
        // The last frame blends into frame 0 when looping and into itself otherwise, so nothing is
        // read past the end.
        uint32_t j = i + 1 < frames ? i + 1 : (loop ? 0 : i);
        // Keeps the top 15 of the 32 fraction bits.
        int64_t frac = int64_t((pos >> 17) & 0x7FFF);
        if constexpr (channels == 1) {
            int64_t a = sampleat<bits>(d, i), b = sampleat<bits>(d, j);
            acc[2 * n] += mixed(a, b, frac, gl);
            acc[2 * n + 1] += mixed(a, b, frac, gr);
        } else {
            acc[2 * n] += mixed(sampleat<bits>(d, 2 * i), sampleat<bits>(d, 2 * j), frac, gl);
            acc[2 * n + 1] += mixed(sampleat<bits>(d, 2 * i + 1), sampleat<bits>(d, 2 * j + 1), frac, gr);
        }
        pos += step;
        if (pos >= end) {
            if (!loop) {
                playing = false;
                // A voice that ran out is rewound, so the next play starts from its beginning.
                pos = 0;
                return;
            }
            // The remainder keeps the overshoot, so the loop stays in step, and it also copes with
            // a step longer than the whole buffer.
            pos %= end;
        }
    }
}

bool formatok(const pcmformat& f) {
    // Stereo at 16 bits must have a blockalign of 2 * 16 / 8 = 4. Mixing computes its byte offsets
    // from channels and bits, so a different blockalign would make the frame count wrong.
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) &&
           f.blockalign == f.channels * f.bits / 8 && f.rate >= frequency_min && f.rate <= frequency_max;
}

}  // namespace

mixer::mixer() = default;
mixer::~mixer() = default;

// Must be called without the lock held: a clocked output answers by calling render, which takes
// the same mutex.
void mixer::sync() {
    if (output) output->sync();
}

// Ids are table indexes plus 1, leaving 0 for no voice. The caller holds the lock for as long as
// it uses the pointer.
mixer::voice* mixer::find(voiceid v) {
    if (v <= 0 || v > static_cast<int>(table.size())) return nullptr;
    return table[v - 1].get();
}

voiceid mixer::add(std::unique_ptr<voice> v) {
    // Freed slots are used again, so an id kept after release may later name a different voice.
    for (size_t i = 0; i < table.size(); i++)
        if (!table[i]) {
            table[i] = std::move(v);
            return static_cast<voiceid>(i + 1);
        }
    table.push_back(std::move(v));
    return static_cast<voiceid>(table.size());
}

voiceid mixer::createbuffer(const pcmformat& f, uint32_t bytes) {
    if (faults.createfails || !formatok(f) || bytes < uint32_t(f.blockalign)) return 0;
    auto v = std::make_unique<voice>();
    v->fmt = f;
    // An incomplete last frame is not played: 10 bytes at a blockalign of 4 make 2 frames.
    v->frames = bytes / f.blockalign;
    // Silence is the midpoint 0x80 in unsigned 8-bit data and 0 in 16-bit data.
    v->data = std::make_shared<std::vector<uint8_t>>(bytes, uint8_t(f.bits == 8 ? 0x80 : 0));
    std::lock_guard<std::mutex> g(lock);
    return add(std::move(v));
}

voiceid mixer::createrender(renderfn fn) {
    if (faults.createfails || !fn) return 0;
    auto v = std::make_unique<voice>();
    v->isrender = true;
    v->fn = std::move(fn);
    v->fmt = pcmformat{2, mixrate, 16, 4};
    std::lock_guard<std::mutex> g(lock);
    return add(std::move(v));
}

voiceid mixer::duplicate(voiceid id) {
    if (faults.duplicatefails) return 0;
    std::lock_guard<std::mutex> g(lock);
    voice* src = find(id);
    if (!src || src->isrender) return 0;
    // The copy takes over the settings but starts stopped at position 0, whatever the source is
    // doing.
    auto v = std::make_unique<voice>();
    v->data = src->data;
    v->fmt = src->fmt;
    v->frames = src->frames;
    v->freq = src->freq;
    v->pan = src->pan;
    v->vol = src->vol;
    return add(std::move(v));
}

bool mixer::release(voiceid id) {
    if (id != 0 && id == faults.releasefails) return false;
    std::lock_guard<std::mutex> g(lock);
    if (!find(id)) return false;
    // The slot is emptied, not erased, because erasing would shift the ids of later voices.
    table[id - 1].reset();
    return true;
}

bool mixer::write(voiceid id, uint32_t offset, const void* src, uint32_t n) {
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v || v->isrender) return false;
    std::vector<uint8_t>& d = *v->data;
    // Subtracting avoids the wrap that offset + n could suffer in 32 bits.
    if (offset > d.size() || n > d.size() - offset) return false;
    if (n) std::memcpy(d.data() + offset, src, n);
    return true;
}

bool mixer::play(voiceid id, bool loop) {
    if (faults.playfails) return false;
    sync();
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v) return false;
    // The position is left alone, so play after stop resumes where the voice halted; setposition
    // rewinds it.
    v->playing = true;
    v->loop = loop;
    return true;
}

bool mixer::stop(voiceid id) {
    sync();
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v) return false;
    v->playing = false;
    return true;
}

bool mixer::status(voiceid id, uint32_t& bits) {
    if (id != 0 && id == faults.statusfails) return false;
    sync();
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v) return false;
    // The looping bit is given only while the voice plays, although the loop flag outlives a stop.
    bits = (v->playing ? status_playing : 0) | (v->playing && v->loop ? status_looping : 0);
    return true;
}

bool mixer::position(voiceid id, uint32_t& bytes) {
    sync();
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v || v->isrender) return false;
    // The fraction is dropped, so the result falls on a frame boundary.
    bytes = uint32_t(v->pos >> 32) * uint32_t(v->fmt.blockalign);
    return true;
}

bool mixer::setposition(voiceid id, uint32_t bytes) {
    sync();
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v || v->isrender) return false;
    // Rounds down to a whole frame: byte 7 at a blockalign of 4 is frame 1. A frame at or past the
    // end is refused and the position kept.
    uint32_t frame = bytes / uint32_t(v->fmt.blockalign);
    if (frame >= v->frames) return false;
    v->pos = uint64_t(frame) << 32;
    return true;
}

bool mixer::describe(voiceid id, pcmformat& f, uint32_t& bytes) {
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v) return false;
    f = v->fmt;
    bytes = v->data ? static_cast<uint32_t>(v->data->size()) : 0;
    return true;
}

bool mixer::setfrequency(voiceid id, int hz) {
    // frequency_original is let through apart from the range; it selects the format's own rate
    // when mixing.
    if (hz != frequency_original && (hz < frequency_min || hz > frequency_max)) return false;
    sync();
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v || v->isrender) return false;
    v->freq = hz;
    return true;
}

bool mixer::frequency(voiceid id, int& hz) {
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v) return false;
    hz = v->freq == frequency_original ? v->fmt.rate : v->freq;
    return true;
}

bool mixer::setpan(voiceid id, int pan) {
    if (pan < pan_left || pan > pan_right) return false;
    sync();
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v) return false;
    v->pan = pan;
    return true;
}

bool mixer::setvolume(voiceid id, int volume) {
    if (volume < volume_silent || volume > volume_full) return false;
    sync();
    std::lock_guard<std::mutex> g(lock);
    voice* v = find(id);
    if (!v) return false;
    v->vol = volume;
    return true;
}

int mixer::voices() {
    std::lock_guard<std::mutex> g(lock);
    return static_cast<int>(std::count_if(table.begin(), table.end(), [](const auto& v) { return v != nullptr; }));
}

void mixer::render(int16_t* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> g(lock);
    // Voices are summed in 32 bits and clamped once at the end, so loud voices can still cancel
    // each other out.
    accum.assign(size_t(frames) * 2, 0);
    int32_t* acc = accum.data();
    for (auto& slot : table) {
        voice* v = slot.get();
        if (!v || !v->playing) continue;
        int32_t gl = 0, gr = 0;
        gains(v->vol, v->pan, gl, gr);
        if (v->isrender) {
            scratch.assign(size_t(frames) * 2, 0);
            // Runs with the lock held, so the function must not call mixer methods that take it.
            // The cleared scratch buffer makes anything it leaves unwritten silent.
            v->fn(scratch.data(), frames);
            for (int n = 0; n < frames; n++) {
                // Adding 16384, half of 32768, rounds the 1.15 product.
                acc[2 * n] += (int32_t(scratch[2 * n]) * gl + 16384) >> 15;
                acc[2 * n + 1] += (int32_t(scratch[2 * n + 1]) * gr + 16384) >> 15;
            }
            continue;
        }
        int rate = v->freq == frequency_original ? v->fmt.rate : v->freq;
        // Source frames per output frame in 32.32: a voice at half the mix rate advances
        // 0x80000000, half a frame, each time.
        uint64_t step = (uint64_t(rate) << 32) / mixrate;
        const uint8_t* d = v->data->data();
        if (v->fmt.channels == 1 && v->fmt.bits == 16)
            mixvoice<1, 16>(v->frames, d, v->pos, v->loop, v->playing, step, gl, gr, acc, frames);
        else if (v->fmt.channels == 2 && v->fmt.bits == 16)
            mixvoice<2, 16>(v->frames, d, v->pos, v->loop, v->playing, step, gl, gr, acc, frames);
        else if (v->fmt.channels == 1)
            mixvoice<1, 8>(v->frames, d, v->pos, v->loop, v->playing, step, gl, gr, acc, frames);
        else
            mixvoice<2, 8>(v->frames, d, v->pos, v->loop, v->playing, step, gl, gr, acc, frames);
    }
    for (int i = 0; i < frames * 2; i++) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

// ---- outputs

bool clocked_output::open(mixer& m) {
    if (failopen) return false;
    target = &m;
    start = micros();
    done = 0;
    return true;
}

void clocked_output::close() { target = nullptr; }

void clocked_output::sync() {
    if (!target) return;
    // Frames are rendered at most 1024 at a time, and at most ten seconds' worth in one call.
    constexpr uint64_t chunk = 1024, longest = uint64_t(mixrate) * 10;
    uint64_t now = micros();
    if (now < start) {  // another clock was put in
        start = now;
        done = 0;
    }
    // Computed from start each time, not added up per call, so the rounding error does not build
    // up.
    uint64_t due = (now - start) * mixrate / 1000000u;
    if (stalled || due <= done) {
        // During a stall the time counts as spent without rendering: the voices stand still and
        // nothing is caught up afterwards.
        if (stalled) done = std::max(done, due);
        return;
    }
    // A long gap (the clock moved on while nothing asked) is not replayed whole.
    if (due - done > longest) done = due - longest;
    buffer.resize(chunk * 2);
    while (done < due) {
        int n = static_cast<int>(std::min(chunk, due - done));
        target->render(buffer.data(), n);
        if (keep) kept.insert(kept.end(), buffer.begin(), buffer.begin() + 2 * n);
        done += uint64_t(n);
    }
}

namespace {

void SDLCALL feed(void* user, Uint8* stream, int len) {
    // A stereo frame of 16-bit samples takes 4 bytes, so 4096 bytes ask for 1024 frames. SDL calls
    // this on its own audio thread.
    static_cast<mixer*>(user)->render(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace

sdl_output::~sdl_output() { close(); }

bool sdl_output::open(mixer& m) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = mixrate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = feed;
        want.userdata = &m;
        // The final 0 allows no changes to the format, so SDL converts for the hardware and the
        // callback keeps getting 16-bit stereo at mixrate.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device) {
            samples = have.samples;
            // SDL opens devices paused; without this the callback would never ask for sound.
            SDL_PauseAudioDevice(device, 0);
            return true;
        }
        // The subsystem stays up after a failed open: quitting it waits for
        // SDL's device-watching thread, up to a tenth of a second of start-up.
    }
    // Without a device the clock drives the mixer, so voices still advance and end on time.
    fallbackopen = fallback.open(m);
    return fallbackopen;
}

void sdl_output::close() {
    if (device) {
        // Once this returns the callback no longer runs, so the mixer it points to may go.
        SDL_CloseAudioDevice(device);
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (fallbackopen) fallback.close();
    fallbackopen = false;
}

void sdl_output::sync() {
    // A real device pulls its frames through the callback; the fallback alone has to be brought up
    // to date.
    if (fallbackopen) fallback.sync();
}

namespace {

audio_output* chosen = nullptr;
audio_output* opened = nullptr;

// Made after the mixer, so that it is gone (its device closed) before the
// mixer at exit.
sdl_output& defaultoutput() {
    audio();
    static sdl_output o;
    return o;
}

}  // namespace

mixer& audio() {
    static mixer m;
    return m;
}

// Takes effect at the next audio_open; null goes back to the default output. The pointer is not
// owned, so the output must outlive its use.
void set_audio_output(audio_output* o) { chosen = o; }

bool audio_open() {
    audio_close();
    audio_output* o = chosen ? chosen : &defaultoutput();
    if (!o->open(audio())) return false;
    opened = o;
    // Attached only after a successful open, so sync never reaches an output that failed.
    audio().attach(o);
    return true;
}

bool audio_isopen() { return opened != nullptr; }

void audio_close() {
    if (!opened) return;
    // Detached before closing, so the mixer keeps no pointer to a closed output.
    audio().attach(nullptr);
    opened->close();
    opened = nullptr;
}

const char* audio_driver() {
    // The name is given only when the default output is open and not silent; otherwise the result
    // is an empty string, never null.
    if (opened != &defaultoutput() || defaultoutput().silent()) return "";
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "";
}

audiofaults& audio_faults() { return faults; }

}  // namespace plat
