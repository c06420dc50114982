// Sound effects: the bank reader, the 8 channels, reaping and waiting, on
// the mixer with a clocked output (the virtual clock moves the mix).
#include "engine/sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/soundtest.h"

namespace {

using namespace soundtest;

// Sounds 0..3: short (0.1 s), long (2 s), a stereo pair, and a three-channel
// header that plays as two channels.
std::vector<record> standardbank() {
    // Left and right samples alternate with opposite signs, so swapped or merged sides would show.
    // 2205 frames at 22050 a second last 0.1 s.
    std::vector<int16_t> pair;
    for (int i = 0; i < 2205; i++) {
        pair.push_back(8000);
        pair.push_back(-8000);
    }
    return {
        record{"short", 1, 22050, 16, 2, constant(2205, 3000)},
        record{"long", 1, 22050, 16, 2, constant(44100, 1000)},
        record{"stereo", 2, 22050, 16, 4, pair},
        record{"three channels", 3, 22050, 16, 4, pair},
    };
}

struct sound : soundtest::fixture {
    void writebank(const std::string& bytes) { dir.write("data/sound/sound.tag", bytes); }
    int load(const std::vector<record>& records) {
        writebank(bankbytes(records));
        return Sound_LoadTag("sound/sound.tag");
    }
    void start(const std::vector<record>& records = standardbank()) {
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_EQ(Sound_Init(), 1);
        ASSERT_EQ(load(records), 1);
    }
    int busychannels() {
        int n = 0;
        // A voice of 0 marks a free channel.
        for (int ch = 0; ch < numsoundchannels; ch++) n += soundchannelvoice(ch) != 0;
        return n;
    }
    // Moves the clock and lets the mix catch up.
    void advance(uint64_t us) {
        // Moving the clock alone produces no samples; sync makes the output mix up to the new
        // time, so tests read the mix only after this.
        clock.advance(us);
        out.sync();
    }
    // Stereo frames of the mix from frame `from`.
    int16_t left(size_t frame) const { return out.kept[2 * frame]; }
    int16_t right(size_t frame) const { return out.kept[2 * frame + 1]; }
};

TEST_F(sound, nineplaysinoneframegiveeightvoices) {
    start();
    // The ninth play finds no free channel and is dropped without a message box. Each accepted
    // play runs on its own duplicate, so the bank's voices stay untouched.
    for (int i = 0; i < 9; i++) Sound_Play(1);
    EXPECT_EQ(busychannels(), 8);
    EXPECT_EQ(plat::audio().voices(), 4 + 8);  // the bank and eight duplicates
    EXPECT_TRUE(boxes.shown.empty());
    advance(1000);
    EXPECT_EQ(left(out.kept.size() / 2 - 1), 8000);  // eight at 1000 each
}

TEST_F(sound, onesoundplayedtwiceusestwochannels) {
    start();
    Sound_Play(0);
    advance(20000);
    Sound_Play(0);
    EXPECT_NE(soundchannelvoice(0), 0);
    EXPECT_NE(soundchannelvoice(1), 0);
    EXPECT_NE(soundchannelvoice(0), soundchannelvoice(1));
    advance(20000);
    // At 40 ms both copies of the 100 ms sound are still running, so the mix holds 3000 + 3000.
    EXPECT_EQ(left(out.kept.size() / 2 - 1), 6000);
    advance(200000);  // both have ended; the next reap frees them
    Sound_Reap();
    EXPECT_EQ(busychannels(), 0);
}

TEST_F(sound, stereoandmorechannelsplayontwosides) {
    start();
    for (int id : {2, 3}) {
        SCOPED_TRACE(id);
        // The number of frames mixed so far marks where this sound begins; reading ten frames
        // later stays well inside it.
        size_t from = out.kept.size() / 2;
        Sound_Play(id);
        advance(10000);
        EXPECT_EQ(left(from + 10), 8000);
        EXPECT_EQ(right(from + 10), -8000);
        advance(200000);
        Sound_Reap();
    }
}

TEST_F(sound, playchannelonaplayingchanneldoesnothing) {
    start();
    int ch = Sound_GetChannel(1);
    ASSERT_EQ(ch, 0);
    // Volume is in hundredths of a decibel: -600 is -6 dB, a factor of 10^(-6/20) = 0.5012. The
    // second call returns 1 although it changes neither rate, pan, volume nor looping.
    ASSERT_EQ(Sound_PlayChannel(ch, 0, 0, -600, 1), 1);
    EXPECT_EQ(Sound_PlayChannel(ch, 44100, 5000, -10000, 0), 1);
    advance(10000);
    EXPECT_NEAR(left(out.kept.size() / 2 - 1), 1000 * 0.5012, 1);  // still -6 dB, centre
    EXPECT_NEAR(right(out.kept.size() / 2 - 1), 1000 * 0.5012, 1);
    uint32_t bits = 0;
    ASSERT_TRUE(plat::audio().status(soundchannelvoice(ch), bits));
    EXPECT_EQ(bits, plat::status_playing | plat::status_looping);  // still looping
}

TEST_F(sound, akissandcrychannelloopschangesvolumeandstops) {
    start();
    int ch = Sound_GetChannel(0);
    ASSERT_GE(ch, 0);
    ASSERT_EQ(Sound_PlayChannel(ch, 0, 0, 0, 1), 1);
    advance(500000);  // five times the sound's length
    EXPECT_EQ(Sound_IsPlaying(ch), 1);
    // -2000 is -20 dB, a tenth of the amplitude, so 3000 becomes 300.
    EXPECT_EQ(Sound_SetVolume(ch, -2000), 1);
    advance(10000);
    EXPECT_NEAR(left(out.kept.size() / 2 - 1), 300, 1);
    EXPECT_EQ(Sound_StopChannel(ch), 1);
    // Sound_IsPlaying has three answers: 1 while playing, 0 for a channel that holds a stopped
    // sound, and -1 once the channel is empty.
    EXPECT_EQ(Sound_IsPlaying(ch), 0);
    EXPECT_NE(soundchannelvoice(ch), 0);  // kept until the next reap
    Sound_Reap();
    EXPECT_EQ(Sound_IsPlaying(ch), -1);
}

TEST_F(sound, channelcallsonemptyandbadchannels) {
    start();
    // 0 and 7 are valid but empty, -1 and 8 lie just outside the range. Both kinds answer alike:
    // play and stop report 1 with nothing to do, while the setters report 0.
    for (int ch : {0, 7, -1, 8}) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(Sound_PlayChannel(ch, 0, 0, 0, 0), 1);
        EXPECT_EQ(Sound_SetPan(ch, 0), 0);
        EXPECT_EQ(Sound_SetFrequency(ch, 0), 0);
        EXPECT_EQ(Sound_SetVolume(ch, 0), 0);
        EXPECT_EQ(Sound_IsPlaying(ch), -1);
        EXPECT_EQ(Sound_StopChannel(ch), 1);
    }
    // On a channel that holds a sound, the setters check their range: a pan of 10001, a frequency
    // of 50 and a volume above 0 are refused. The channel was taken but never started, hence the
    // final 0.
    int ch = Sound_GetChannel(1);
    EXPECT_EQ(Sound_SetPan(ch, 10001), 0);
    EXPECT_EQ(Sound_SetPan(ch, -10000), 1);
    EXPECT_EQ(Sound_SetFrequency(ch, 50), 0);
    EXPECT_EQ(Sound_SetFrequency(ch, 11025), 1);
    EXPECT_EQ(Sound_SetVolume(ch, 100), 0);
    EXPECT_EQ(Sound_IsPlaying(ch), 0);
}

TEST_F(sound, emptyoroutofrangeidsplaynothing) {
    std::vector<record> bank = standardbank();
    bank.push_back(record{"empty", 1, 22050, 16, 2, {}});  // id 4 has no samples
    start(bank);
    // 4 exists but is empty, 5 is the first id past this bank, and 255 and 256 lie on either side
    // of the 256-sound limit.
    for (int id : {4, 5, 255, 256, -1, 100000}) {
        SCOPED_TRACE(id);
        Sound_Play(id);
        EXPECT_EQ(Sound_GetChannel(id), -1);
    }
    EXPECT_EQ(busychannels(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(sound, waitdonebeforeanyplayreturnsatonce) {
    start();
    uint64_t t0 = clock.now;
    Sound_WaitDone();
    EXPECT_EQ(clock.now, t0);
}

TEST_F(sound, waitdonesleepsuntilthelastplayhasended) {
    start();
    Sound_Play(1);  // 2 s
    Sound_Play(0);  // 0.1 s, the last play
    uint64_t t0 = clock.now;
    Sound_WaitDone();
    uint64_t waited = clock.now - t0;
    // The wait follows the most recent play, 0.1 s, and not the longer sound started before it.
    // The upper bound allows less than 5 ms of oversleep on the virtual clock.
    EXPECT_GE(waited, 100000u);
    EXPECT_LT(waited, 105000u);
    EXPECT_EQ(Sound_IsPlaying(0), 1);  // the long one goes on
}

TEST_F(sound, waitdonefollowstheplaynotthechannel) {
    start();
    Sound_Play(0);
    advance(200000);
    Sound_Reap();  // channel 0 is free again...
    int ch = Sound_GetChannel(1);
    ASSERT_EQ(ch, 0);
    ASSERT_EQ(Sound_PlayChannel(ch, 0, 0, 0, 1), 1);  // ...and loops another sound
    uint64_t t0 = clock.now;
    // Channel 0 is now looping sound 1, so a wait that went by channel number would not end here.
    // The play it belongs to is over, and the clock must not move.
    Sound_WaitDone();
    EXPECT_EQ(clock.now, t0);
}

TEST_F(sound, waitdoneendsonadevicethathangs) {
    start();
    Sound_Play(0);
    // A stalled output never finishes the sound, so the wait has to give up by time, and the voice
    // still reports that it is playing.
    out.stalled = true;
    uint64_t t0 = clock.now;
    Sound_WaitDone();
    uint64_t waited = clock.now - t0;
    EXPECT_GE(waited, 100000u);  // the sound's length and a little more
    EXPECT_LT(waited, 400000u);
    EXPECT_EQ(Sound_IsPlaying(0), 1);
}

TEST_F(sound, reapgoesonpastachannelitcannotread) {
    start();
    Sound_Play(0);
    Sound_Play(0);
    Sound_Play(0);
    advance(200000);
    // The fault is tied to one voice, that of channel 1. Reaping must pass over it, keep it and
    // still free channel 2; once the fault is cleared, the next reap frees it.
    plat::audio_faults().statusfails = soundchannelvoice(1);
    Sound_Reap();
    EXPECT_EQ(soundchannelvoice(0), 0);
    EXPECT_NE(soundchannelvoice(1), 0);
    EXPECT_EQ(soundchannelvoice(2), 0);
    plat::audio_faults().statusfails = 0;
    Sound_Reap();
    EXPECT_EQ(busychannels(), 0);
}

TEST_F(sound, openingadatafilereapsfinishedchannels) {
    start();
    Sound_Play(0);
    advance(200000);
    EXPECT_EQ(busychannels(), 1);
    // Reaping happens as part of opening a data file, even when the file is not found.
    FILE* f = fopendata("nothing-here", "rb");
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(busychannels(), 0);
}

TEST_F(sound, afailingplayandafailingduplicate) {
    start();
    plat::audio_faults().playfails = true;
    Sound_Play(0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Error");
    EXPECT_EQ(boxes.shown[0].text, "sound play failed");
    // The play fault is cleared first, so the second half meets only the duplicate fault. A failed
    // play shows a box and goes on, while a failed duplicate is fatal.
    plat::audio_faults() = plat::audiofaults{};
    plat::audio_faults().duplicatefails = true;
    EXPECT_EQ(testsupport::fataltext([] { Sound_GetChannel(1); }), "hey|duplicate buffer fail!");
}

TEST_F(sound, closereleaseseverythingorstopsatabufferthatstays) {
    start();
    Sound_Play(0);
    // Closing releases the playing duplicate and sounds 0 and 1, then stops at sound 2 and returns
    // 0. Sound 3 has not been tried yet, which makes two voices left, and a second call finishes
    // the work.
    plat::audio_faults().releasefails = soundvoice(2);
    EXPECT_EQ(Sound_Close(), 0);
    EXPECT_EQ(plat::audio().voices(), 2);  // sounds 2 and 3 are still held
    plat::audio_faults() = plat::audiofaults{};
    EXPECT_EQ(Sound_Close(), 1);
    EXPECT_EQ(plat::audio().voices(), 0);
    EXPECT_FALSE(soundready());
    EXPECT_EQ(Sound_Close(), 1);  // not ready
}

TEST_F(sound, withdosoundoffnothingisopened) {
    dosound = 0;
    out.failopen = true;  // opening would fail
    // With dosound at 0 the calls report success without touching the device: even a bank that
    // does not exist loads with 1, and an idle channel answers 0 instead of -1.
    EXPECT_EQ(Sound_Init(), 1);
    EXPECT_FALSE(soundready());
    EXPECT_EQ(Sound_LoadTag("sound/no-such.tag"), 1);
    Sound_Play(0);
    EXPECT_EQ(Sound_GetChannel(0), -1);
    EXPECT_EQ(Sound_IsPlaying(0), 0);
    EXPECT_EQ(plat::audio().voices(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(sound, adevicethatcannotopenfailsinit) {
    out.failopen = true;
    EXPECT_EQ(Sound_Init(), 0);
    EXPECT_FALSE(soundready());
}

TEST_F(sound, amissingbankcannotbeopened) {
    ASSERT_EQ(Sound_Init(), 1);
    // 0 means that the file could not be opened; a file that opens but holds a bad bank gives -1.
    EXPECT_EQ(Sound_LoadTag("sound/sound.tag"), 0);
}

struct badbank {
    const char* what;
    std::string bytes;
    const char* message;
};

TEST_F(sound, atruncatedorlyingbankisrefused) {
    ASSERT_EQ(Sound_Init(), 1);
    const std::string good = bankbytes(standardbank());
    std::string over = good, table = good, offset = good, datasize = good, header = good;
    // The table size is raised along with the count, 257 x 52, so that the limit of 256 is what
    // refuses the bank and not a mismatch of the two.
    set32(over, 0, 257);
    set32(over, 4, 257 * 52);
    set32(table, 4, 4 * 52 + 1);
    // The table starts at byte 8 with 52 bytes an entry, and an entry keeps its record's offset at
    // byte 48. Pointing record 2 to 100 bytes before the end leaves too little room for it.
    set32(offset, 8 + 52 * 2 + 48, uint32_t(good.size()) - 100);  // record 2 runs past the end
    // Record 3 is the last one, so it starts its own size before the end of the file. Past its
    // first 64 bytes comes a WAV header, with the bits per sample at 34 and the data size at 40.
    size_t rec3 = good.size() - recordbytes(standardbank()[3]).size();
    set32(datasize, rec3 + 64 + 40, 1u << 30);  // record 3's data runs past the end
    set32(header, rec3 + 64 + 34, 24);          // 24-bit samples
    // Cutting at 60 bytes keeps one table entry of four, 8 + 52. Cutting the last 2 bytes leaves
    // the table whole and shortens the data of record 3, so the message names that record.
    const badbank cases[] = {
        {"empty file", "", "bad sound bank"},
        {"count alone", good.substr(0, 4), "bad sound bank"},
        {"over 256 sounds", over, "bad sound bank"},
        {"table size not count x 52", table, "bad sound bank"},
        {"table cut short", good.substr(0, 60), "bad sound bank"},
        {"record past the end", offset, "bad sound record 2"},
        {"data past the end", datasize, "bad sound record 3"},
        {"file cut in the last record", good.substr(0, good.size() - 2), "bad sound record 3"},
        {"a format the device refuses", header, "fail in csb"},
    };
    for (const badbank& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        writebank(c.bytes);
        EXPECT_EQ(Sound_LoadTag("sound/sound.tag"), -1);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title, "fail");
        EXPECT_EQ(boxes.shown[0].text, c.message);
    }
    // The sounds read before a bad record stay loaded.
    writebank(datasize);
    EXPECT_EQ(Sound_LoadTag("sound/sound.tag"), -1);
    EXPECT_NE(soundvoice(2), 0);
    EXPECT_EQ(soundvoice(3), 0);
    // A bank with no records is valid and loads with 1, unlike the empty file above, which lacks
    // even the count.
    writebank(bankbytes({}));
    EXPECT_EQ(Sound_LoadTag("sound/sound.tag"), 1);
}

TEST_F(sound, thesampledatabankholdseverysoundthegameplays) {
    ASSERT_EQ(Sound_Init(), 1);
    setdataroot(testsupport::sampledata().parent_path().string().c_str());
    dirstack_chdir("");
    ASSERT_EQ(Sound_LoadTag("sound/sound.tag"), 1);
    EXPECT_TRUE(boxes.shown.empty());
    for (int id = 0; id <= 160; id++) EXPECT_NE(soundvoice(id), 0) << id;
    plat::pcmformat f;
    uint32_t bytes = 0;
    for (int id : {67, 68}) {
        ASSERT_TRUE(plat::audio().describe(soundvoice(id), f, bytes));
        EXPECT_EQ(f.channels, 2) << id;  // the crowd is in stereo
    }
    // Every spoken score and a few effects are heard: not silent, not clipped flat.
    for (int id : {1, 3, 46, 55, 66, 68, 69, 100, 148}) {
        SCOPED_TRACE(id);
        // The peak is searched from here on, so the sounds tested before do not count.
        size_t from = out.kept.size() / 2;
        int ch = Sound_GetChannel(id);
        ASSERT_GE(ch, 0);
        ASSERT_EQ(Sound_PlayChannel(ch, 0, 0, 0, 0), 1);
        advance(300000);
        int peak = 0;
        for (size_t i = from; i < out.kept.size() / 2; i++) peak = std::max(peak, std::abs(int(left(i))));
        EXPECT_GT(peak, 3000);
        // Stopping and reaping frees the channel and keeps the tail of this sound out of the next
        // one's peak.
        Sound_StopChannel(ch);
        Sound_Reap();
    }
}

}  // namespace
