// The set-up shared by the tests that play sounds: a writer of test banks,
// a data root in a fresh folder, the virtual clock, boxes to a transcript
// and a clocked output that keeps what it played.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "tests/support/testsupport.h"

namespace soundtest {

// One record of a test bank: a name and a WAV header's fields.
struct record {
    // A name keeps its first 63 characters in the bank. The other fields are written as they are
    // given, so a test can describe a format that its samples don't have.
    std::string name;
    int channels = 1, rate = 22050, bits = 16, blockalign = 2;
    std::vector<int16_t> samples;
};

// The lowest byte goes first: 0x01020304 is appended as 04 03 02 01.
inline void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; i++) s += char(uint8_t(v >> (8 * i)));
}
inline void put16(std::string& s, uint16_t v) {
    s += char(uint8_t(v));
    s += char(uint8_t(v >> 8));
}
// Overwrites in place without growing the string, so the four bytes at `at` must exist already.
inline void set32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) s[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

inline std::string recordbytes(const record& r) {
    std::string s = r.name.substr(0, 63);
    s.resize(64, '\0');
    uint32_t size = uint32_t(r.samples.size() * 2);
    s += "RIFF";
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the format chunk and 8 of the
    // data chunk's head make 36, plus the samples.
    put32(s, 36 + size);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, uint16_t(r.channels));
    put32(s, uint32_t(r.rate));
    put32(s, uint32_t(r.rate * r.blockalign));
    put16(s, uint16_t(r.blockalign));
    put16(s, uint16_t(r.bits));
    s += "data";
    put32(s, size);
    for (int16_t v : r.samples) put16(s, uint16_t(v));
    return s;
}

// The table comes first and its offsets count from the start of the bank. With two records, the
// first of 10 samples, the records start at 8 + 104 = 112; the first takes 64 + 44 + 20 = 128
// bytes, so the second lies at 240.
inline std::string bankbytes(const std::vector<record>& records) {
    std::string head, body;
    put32(head, uint32_t(records.size()));
    put32(head, uint32_t(records.size() * 52));
    uint32_t at = uint32_t(8 + 52 * records.size());
    for (const record& r : records) {
        std::string entry(48, '\0');
        put32(entry, at);
        head += entry;
        std::string rec = recordbytes(r);
        body += rec;
        at += uint32_t(rec.size());
    }
    return head + body;
}

inline std::vector<int16_t> constant(int frames, int16_t v) { return std::vector<int16_t>(size_t(frames), v); }

struct fixture : testing::Test {
    testsupport::tempdir dir;
    plat::virtual_clock clock;
    plat::clocked_output out;
    plat::transcript_msgbox boxes;

    void SetUp() override {
        plat::set_clock(&clock);
        plat::set_msgbox(&boxes);
        plat::set_audio_output(&out);
        setfatalthrows(true);
        // Keeps the played frames in out.kept, where a test can compare them sample by sample.
        out.keep = true;
        dosound = 1;
        std::filesystem::create_directories(dir.path / "data");
        setdataroot(dir.str().c_str());
        dirstack_chdir("");
    }
    void TearDown() override {
        // Clears the faults a test has set, so that Sound_Close runs without them.
        plat::audio_faults() = plat::audiofaults{};
        Sound_Close();
        dosound = 1;
        setsoundreaphook(nullptr);
        setfatalthrows(false);
        // The globals point at members of this fixture, so they are reset before the members are
        // destroyed, but only after Sound_Close has had its use of them.
        plat::set_audio_output(nullptr);
        plat::set_msgbox(nullptr);
        plat::set_clock(nullptr);
    }
};

}  // namespace soundtest
