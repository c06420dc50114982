#include "platform/midi.h"

#include <fluidsynth.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

#include "platform/audio.h"
#include "platform/clock.h"

namespace plat {

// ---- Standard MIDI files

namespace {

constexpr int64_t longest = INT_MAX / 2;  // file ticks

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
int be16(const uint8_t* p) { return p[0] << 8 | p[1]; }

// A variable-length number of at most four bytes; false past end.
bool varlen(const uint8_t*& p, const uint8_t* end, uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; i++) {
        if (p >= end) return false;
        uint8_t b = *p++;
        v = v << 7 | (b & 0x7Fu);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Data bytes after a channel status.
int databytes(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

// The ticks up to the end of one track's events and its tempo changes;
// false when an event runs past the chunk or data comes with no status to
// run on.
bool scantrack(const uint8_t* p, const uint8_t* end, int64_t& ticks, std::vector<tempochange>& tempos) {
    ticks = 0;
    uint8_t status = 0;
    while (p < end) {
        uint32_t delta = 0;
        if (!varlen(p, end, delta)) return false;
        ticks += delta;
        if (ticks > longest) return false;
        if (p >= end) return false;
        uint8_t c = *p++;
        if (c == 0xFF) {
            if (p >= end) return false;
            uint8_t kind = *p++;
            uint32_t n = 0;
            if (!varlen(p, end, n) || n > uint32_t(end - p)) return false;
            if (kind == 0x51 && n == 3) {
                int us = p[0] << 16 | p[1] << 8 | p[2];
                if (us > 0) tempos.push_back({ticks, us});
            }
            p += n;
            status = 0;
            if (kind == 0x2F) return true;
        } else if (c == 0xF0 || c == 0xF7) {
            uint32_t n = 0;
            if (!varlen(p, end, n) || n > uint32_t(end - p)) return false;
            p += n;
            status = 0;
        } else if (c >= 0xF1) {
            return false;  // system messages have no place in a file
        } else {
            int n = databytes(c & 0x80 ? c : status);
            if (c & 0x80) {
                status = c;
            } else {
                if (!status) return false;
                n--;  // c was the first data byte
            }
            if (n > end - p) return false;
            p += n;
        }
    }
    return true;  // no end-of-track event: the chunk's end is the track's
}

}  // namespace

bool scanmidi(const uint8_t* data, size_t size, midiinfo& info) {
    info = midiinfo{};
    if (!data || size < 14 || std::string(reinterpret_cast<const char*>(data), 4) != "MThd") return false;
    uint32_t headsize = be32(data + 4);
    if (headsize < 6 || headsize > size - 8) return false;
    int format = be16(data + 8), tracks = be16(data + 10), division = be16(data + 12);
    if (format > 1 || tracks < 1 || (format == 0 && tracks != 1)) return false;
    if (division == 0 || (division & 0x8000)) return false;
    size_t at = 8 + size_t(headsize);
    int found = 0;
    int64_t length = 0;
    std::vector<tempochange> tempos;
    while (found < tracks && size - at >= 8) {
        uint32_t n = be32(data + at + 4);
        if (n > size - at - 8) return false;
        const uint8_t* body = data + at + 8;
        if (std::string(reinterpret_cast<const char*>(data + at), 4) == "MTrk") {
            int64_t ticks = 0;
            if (!scantrack(body, body + n, ticks, tempos)) return false;
            length = std::max(length, ticks);
            found++;
        }
        at += 8 + size_t(n);
    }
    if (found < tracks) return false;
    info.format = format;
    info.tracks = tracks;
    info.division = division;
    info.length = static_cast<int>(length);
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const tempochange& a, const tempochange& b) { return a.tick < b.tick; });
    info.tempos = std::move(tempos);
    return true;
}

int tomusictime(int64_t ticks, int division) {
    if (division <= 0) return 0;
    int64_t t = ticks * musicppq / division;
    return static_cast<int>(std::clamp<int64_t>(t, INT_MIN, INT_MAX));
}

int64_t fromusictime(int t, int division) { return int64_t(t) * division / musicppq; }

namespace {

constexpr int defaulttempo = 500000;  // microseconds a quarter note: 120 beats a minute

// The music time reached us microseconds after the start of one pass (its
// end when us runs past it), and the microseconds of the whole pass.
int64_t musicat(const midiinfo& info, int64_t us, int64_t* passus) {
    int64_t tick = 0, elapsed = 0, found = -1;
    int tempo = defaulttempo;
    auto span = [&](int64_t to) {
        int64_t d = (to - tick) * tempo / info.division;
        if (found < 0 && elapsed + d > us) found = tick * musicppq / info.division + (us - elapsed) * musicppq / tempo;
        elapsed += d;
        tick = to;
    };
    for (const tempochange& c : info.tempos) {
        if (c.tick >= info.length) break;
        span(c.tick);
        tempo = c.usperquarter;
    }
    span(info.length);
    *passus = elapsed;
    return found < 0 ? int64_t(info.length) * musicppq / info.division : found;
}

}  // namespace

int millitomusictime(const midiinfo& info, int64_t ms) {
    if (info.division <= 0 || info.length <= 0 || ms <= 0) return 0;
    int64_t us = ms * 1000, pass = 0;
    musicat(info, 0, &pass);
    int64_t length = int64_t(info.length) * musicppq / info.division;
    if (pass <= 0 || length <= 0) return 0;
    int64_t passes = us / pass;
    int64_t within = musicat(info, us - passes * pass, &pass);
    if (passes > (INT_MAX - within) / length) return INT_MAX;
    return static_cast<int>(passes * length + within);
}

std::string soundfontpath() {
    const char* env = std::getenv("DORN_SOUNDFONT");
    return env && *env ? env : "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

// ---- FluidSynth

// The synthesizer, the tune and the player. The player runs inside the
// synthesizer's rendering, on the audio thread; `lock` keeps the game's
// calls out of a render in progress. No mixer call is made while it is
// held (the mixer renders with its own lock held, and a clocked output
// renders on the calling thread).
struct fluid_device::state {
    std::mutex lock;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    voiceid voice = 0;

    std::vector<uint8_t> file;
    midiinfo info;
    int repeats = 0;
    bool playing = false;
    int64_t base = 0;      // file ticks of the repeats done before the player's own count
    int64_t last = 0;      // the player's last tick
    bool started = false;  // the player has reported its first tick
    int64_t held = 0;      // the position while stopped

    void render(int16_t* out, int frames) {
        std::lock_guard<std::mutex> g(lock);
        if (synth) fluid_synth_write_s16(synth, frames, out, 0, 2, out, 1, 2);
    }

    // Called by the player during a render (lock held): a tick below the
    // last is the start of the next repeat, at the same moment as the last.
    static int tick(void* data, int t) {
        state* s = static_cast<state*>(data);
        if (s->started && t < s->last) s->base += s->last;
        s->last = t;
        s->started = true;
        return FLUID_OK;
    }

    // The player runs on a little past the last time through: the position
    // stops at the end.
    int64_t now() const {
        return playing ? std::min(base + last, (int64_t(repeats) + 1) * info.length) : held;
    }

    void dropplayer() {
        if (player) delete_fluid_player(player);
        player = nullptr;
    }
};

// The mixer is made first, so that it outlives a device made at file scope.
fluid_device::fluid_device() : s(new state) { audio(); }

fluid_device::~fluid_device() {
    close();
    delete s;
}

musicopen fluid_device::open(bool reverb) {
    close();
    for (int level = 0; level < LAST_LOG_LEVEL; level++) fluid_set_log_function(level, nullptr, nullptr);
    std::string font = soundfontpath();
    struct stat st {};
    if (::stat(font.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !fluid_is_soundfont(font.c_str()))
        return musicopen::nosoundfont;
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return musicopen::nosynth;
    fluid_settings_setnum(settings, "synth.sample-rate", mixrate);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setint(settings, "synth.reverb.active", reverb ? 1 : 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        return musicopen::nosynth;
    }
    if (fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return musicopen::nosoundfont;
    }
    voiceid v = audio().createrender([st = s](int16_t* out, int frames) { st->render(out, frames); });
    if (!v) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return musicopen::novoice;
    }
    std::lock_guard<std::mutex> g(s->lock);
    s->settings = settings;
    s->synth = synth;
    s->voice = v;
    return musicopen::ok;
}

void fluid_device::close() {
    if (s->voice) audio().release(s->voice);  // no render runs after this
    s->voice = 0;
    s->dropplayer();
    if (s->synth) delete_fluid_synth(s->synth);
    if (s->settings) delete_fluid_settings(s->settings);
    s->synth = nullptr;
    s->settings = nullptr;
    s->file.clear();
    s->info = midiinfo{};
    s->playing = false;
    s->held = 0;
}

bool fluid_device::sysex(const uint8_t* msg, size_t n) {
    if (n < 2 || msg[0] != 0xF0 || msg[n - 1] != 0xF7) return false;
    std::lock_guard<std::mutex> g(s->lock);
    if (!s->synth) return false;
    return fluid_synth_sysex(s->synth, reinterpret_cast<const char*>(msg + 1), static_cast<int>(n - 2), nullptr,
                             nullptr, nullptr, 0) == FLUID_OK;
}

bool fluid_device::load(const std::vector<uint8_t>& file) {
    stop();
    std::lock_guard<std::mutex> g(s->lock);
    s->dropplayer();
    s->file.clear();
    s->held = 0;
    midiinfo info;
    if (!s->synth || !scanmidi(file.data(), file.size(), info)) return false;
    s->file = file;
    s->info = info;
    s->repeats = 0;
    return true;
}

void fluid_device::unload() {
    stop();
    std::lock_guard<std::mutex> g(s->lock);
    s->dropplayer();
    s->file.clear();
    s->held = 0;
}

bool fluid_device::setrepeats(int n) {
    std::lock_guard<std::mutex> g(s->lock);
    if (s->file.empty() || n < 0) return false;
    s->repeats = n;
    return true;
}

bool fluid_device::play(int from) {
    stop();
    {
        std::lock_guard<std::mutex> g(s->lock);
        if (s->file.empty() || !s->synth) return false;
        s->dropplayer();
        int64_t at = std::max<int64_t>(0, fromusictime(from, s->info.division));
        int64_t len = s->info.length, done = len > 0 ? at / len : 0;
        fluid_player_t* p = new_fluid_player(s->synth);
        if (!p) return false;
        if (fluid_player_add_mem(p, s->file.data(), s->file.size()) != FLUID_OK) {
            delete_fluid_player(p);
            return false;
        }
        int64_t plays = std::max<int64_t>(1, int64_t(s->repeats) + 1 - done);
        fluid_player_set_loop(p, static_cast<int>(std::min<int64_t>(plays, INT_MAX)));
        fluid_player_set_tick_callback(p, state::tick, s);
        if (at > done * len) fluid_player_seek(p, static_cast<int>(at - done * len));
        s->player = p;
        s->base = done * len;
        s->last = at - done * len;
        s->started = false;
        s->playing = true;
        fluid_player_play(p);
    }
    return audio().play(s->voice, true);
}

void fluid_device::stop() {
    {
        std::lock_guard<std::mutex> g(s->lock);
        if (!s->playing) return;
        s->held = s->now();
        s->playing = false;
        if (s->player) fluid_player_stop(s->player);
        fluid_synth_all_sounds_off(s->synth, -1);
    }
    audio().stop(s->voice);
}

bool fluid_device::position(int& t) {
    uint32_t bits = 0;
    if (s->voice) audio().status(s->voice, bits);  // brings a clocked output up to date
    std::lock_guard<std::mutex> g(s->lock);
    if (s->file.empty()) return false;
    t = tomusictime(s->now(), s->info.division);
    return true;
}

// ---- the fake

namespace {

constexpr uint64_t microsperquarter = 500000;  // 120 beats a minute

}  // namespace

musicopen fake_music::open(bool reverb) {
    calls.push_back(reverb ? "open reverb" : "open");
    return opens;
}

void fake_music::close() {
    calls.push_back("close");
    loaded = playing = false;
}

bool fake_music::sysex(const uint8_t* msg, size_t n) {
    std::string line = "sysex";
    for (size_t i = 0; i < n; i++) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", msg[i]);
        line += hex;
    }
    calls.push_back(line);
    return true;
}

bool fake_music::load(const std::vector<uint8_t>& file) {
    midiinfo info;
    playing = false;
    loaded = scanmidi(file.data(), file.size(), info);
    from = 0;
    calls.push_back(loaded ? "load " + std::to_string(info.tracks) + " tracks" : "load refused");
    return loaded;
}

void fake_music::unload() {
    calls.push_back("unload");
    loaded = playing = false;
}

bool fake_music::setrepeats(int n) {
    calls.push_back("repeats " + std::to_string(n));
    return loaded && n >= 0;
}

bool fake_music::play(int t) {
    calls.push_back("play " + std::to_string(t));
    if (!loaded || playfails) return false;
    playing = true;
    from = t;
    since = micros();
    return true;
}

void fake_music::stop() {
    calls.push_back("stop");
    position(from);
    playing = false;
}

bool fake_music::position(int& t) {
    if (!loaded) return false;
    t = playing ? from + static_cast<int>((micros() - since) * musicppq / microsperquarter) : from;
    return true;
}

// ---- the program's device

namespace {

music_device* chosen = nullptr;

}  // namespace

music_device& music() {
    static fluid_device real;
    return chosen ? *chosen : real;
}

void set_music_device(music_device* d) { chosen = d; }

}  // namespace plat
