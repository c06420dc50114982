// Small Standard MIDI files for the music tests, written here byte by byte.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace midifiles {

using bytes = std::vector<uint8_t>;

inline void put(bytes& b, std::initializer_list<int> v) {
    for (int x : v) b.push_back(static_cast<uint8_t>(x));
}
inline void put32(bytes& b, uint32_t v) { put(b, {int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}); }
inline void varlen(bytes& b, uint32_t v) {
    bytes rev{uint8_t(v & 0x7F)};
    while (v >>= 7) rev.push_back(uint8_t(0x80 | (v & 0x7F)));
    b.insert(b.end(), rev.rbegin(), rev.rend());
}

inline bytes header(int format, int tracks, int division) {
    bytes b;
    put(b, {'M', 'T', 'h', 'd'});
    put32(b, 6);
    put(b, {format >> 8, format & 255, tracks >> 8, tracks & 255, division >> 8, division & 255});
    return b;
}

inline bytes chunk(const bytes& events) {
    bytes b;
    put(b, {'M', 'T', 'r', 'k'});
    put32(b, uint32_t(events.size()));
    b.insert(b.end(), events.begin(), events.end());
    return b;
}

// Events of one track: at bpm (when given), program prog on channel ch,
// then a loud note on every quarter note for quarters quarter notes (each
// held for most of it), running status after the first, then the end of
// the track on the last beat's end.
inline bytes notes(int division, int quarters, int bpm = 0, int ch = 0, int prog = 0, int key = 60) {
    bytes e;
    if (bpm) {
        uint32_t us = uint32_t(60000000 / bpm);
        put(e, {0, 0xFF, 0x51, 3, int(us >> 16), int(us >> 8 & 255), int(us & 255)});
    }
    put(e, {0, 0xC0 | ch, prog});
    int held = division * 3 / 4;
    for (int q = 0; q < quarters; q++) {
        varlen(e, uint32_t(q == 0 ? 0 : division - held));
        if (q == 0)
            put(e, {0x90 | ch, key + q % 5, 110});
        else
            put(e, {key + q % 5, 110});
        varlen(e, uint32_t(held));
        put(e, {key + q % 5, 0});  // note-on of velocity 0 ends it
    }
    varlen(e, uint32_t(division - held));
    put(e, {0xFF, 0x2F, 0});
    return e;
}

// A format-0 tune of quarters quarter notes.
inline bytes tune(int division, int quarters, int bpm = 120) {
    bytes b = header(0, 1, division);
    bytes t = chunk(notes(division, quarters, bpm));
    b.insert(b.end(), t.begin(), t.end());
    return b;
}

inline std::string text(const bytes& b) { return std::string(b.begin(), b.end()); }

// The root mean square of rendered samples from..to (0 for none).
inline double rms(const std::vector<int16_t>& s, size_t from, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    if (to <= from) return 0;
    double e = 0;
    for (size_t i = from; i < to; i++) e += double(s[i]) * s[i];
    return std::sqrt(e / double(to - from));
}

}  // namespace midifiles
