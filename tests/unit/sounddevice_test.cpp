// A click through a real SDL audio device: SDL's disk driver writes what the
// device was given to a file, which must hold the sound as the mixer renders
// it on its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dirstack.h"
#include "engine/datafile.h"
#include "engine/sound.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "tests/support/testsupport.h"

namespace {

// Each byte goes through uint8_t first: where char is signed, a byte of 0x80 or more would
// otherwise widen to a negative number and set the bits above it. Nothing checks the range, so
// four bytes must follow `at`.
uint32_t le32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

// The bytes are taken in pairs, low byte first; an odd byte at the end is dropped by the division.
std::vector<int16_t> samplesof(const std::string& bytes) {
    std::vector<int16_t> v(bytes.size() / 2);
    for (size_t i = 0; i < v.size(); i++) v[i] = int16_t(le16(bytes, 2 * i));
    return v;
}

// The mix of one sound on a mixer of its own, from its first sound on.
std::vector<int16_t> reference(const std::string& bank, int id) {
    // Eight bytes precede the bank's table, its entries are 52 bytes long, and an entry's last
    // four hold the record's offset. For id 1 the offset is read at 8 + 52 + 48 = 108.
    uint32_t at = le32(bank, 8 + 52 * size_t(id) + 48);
    // The name takes the first 64 bytes of a record, and the 44-byte WAV header follows it.
    size_t wav = at + 64;
    plat::pcmformat f{le16(bank, wav + 22), int(le32(bank, wav + 24)), le16(bank, wav + 34), le16(bank, wav + 32)};
    uint32_t size = le32(bank, wav + 40);
    plat::mixer m;
    plat::voiceid v = m.createbuffer(f, size);
    m.write(v, 0, bank.data() + wav + 44, size);
    m.play(v, false);
    // Two seconds of frames, each with a left and a right sample, hence mixrate * 4 samples for
    // mixrate * 2 frames.
    std::vector<int16_t> out(size_t(plat::mixrate) * 4);
    m.render(out.data(), plat::mixrate * 2);
    return out;
}

size_t firstsound(const std::vector<int16_t>& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == 0) i++;
    // Clearing the low bit turns 7 into 6, so a sound that begins on the right side still starts
    // the comparison at a whole frame. For nothing but zeros the result is the size of the vector,
    // which the caller tests for.
    return i & ~size_t(1);  // the frame's left sample
}

TEST(sounddevice, aclickwrittenbythediskdrivermatchesthemixersrender) {
    testsupport::tempdir dir;
    std::string raw = dir.str() + "/out.raw";
    // SDL picks its driver from the environment, so both variables must be set before Sound_Init
    // opens the device.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    dosound = 1;
    setdataroot(testsupport::sampledata().parent_path().string().c_str());
    dirstack_chdir("");
    ASSERT_EQ(Sound_Init(), 1);
    if (std::string(plat::audio_driver()) != "disk") {
        Sound_Close();
        GTEST_SKIP() << "SDL has no disk audio driver here";
    }
    ASSERT_EQ(Sound_LoadTag("sound/sound.tag"), 1);
    constexpr int click = 1;
    plat::sleep_micros(50000);
    Sound_Play(click);
    Sound_WaitDone();
    EXPECT_EQ(Sound_IsPlaying(0), 0);
    plat::sleep_micros(100000);  // a few more periods reach the file
    // The device is closed before the file is read, so that nothing is still being written to it.
    ASSERT_EQ(Sound_Close(), 1);
    setsoundreaphook(nullptr);

    std::vector<int16_t> written = samplesof(testsupport::readfile(raw));
    std::vector<int16_t> want = reference(testsupport::readfile(testsupport::sampledata() / "sound/sound.tag"), click);
    size_t w = firstsound(written), r = firstsound(want);
    ASSERT_LT(w, written.size()) << "the device was given only silence";
    size_t end = want.size();
    while (end > r && want[end - 1] == 0) end--;
    ASSERT_GT(end - r, size_t(plat::mixrate) / 10);  // a click of more than 50 ms
    // Keeps written[w + i] inside the vector in the loop below.
    ASSERT_GE(written.size() - w, end - r);
    int peak = 0;
    for (size_t i = 0; i < end - r; i++) {
        ASSERT_EQ(written[w + i], want[r + i]) << "sample " << i;
        peak = std::max(peak, std::abs(int(want[r + i])));
    }
    EXPECT_GT(peak, 3000);
}

TEST(sounddevice, withoutadevicethegameissilentbutsoundskeeptheirtime) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    plat::virtual_clock clock;
    plat::set_clock(&clock);
    dosound = 1;
    setdataroot(testsupport::sampledata().parent_path().string().c_str());
    dirstack_chdir("");
    ASSERT_EQ(Sound_Init(), 1);
    EXPECT_STREQ(plat::audio_driver(), "");
    ASSERT_EQ(Sound_LoadTag("sound/sound.tag"), 1);
    Sound_Play(3);  // "Goodbye!"
    EXPECT_EQ(Sound_IsPlaying(0), 1);
    Sound_WaitDone();
    // The virtual clock counts microseconds, so the bounds below are half a second and three
    // seconds.
    uint64_t waited = clock.now;
    EXPECT_EQ(Sound_IsPlaying(0), 0);
    EXPECT_GT(waited, 500000u);  // the words take their time
    EXPECT_LT(waited, 3000000u);
    ASSERT_EQ(Sound_Close(), 1);
    setsoundreaphook(nullptr);
    // The clock is a local of this test, so the global pointer to it has to go before it does.
    plat::set_clock(nullptr);
}

}  // namespace
