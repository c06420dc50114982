// The mixer: voices sharing samples, resampling, volume and pan in the
// device's units, loops, saturation, render voices and the clocked output.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/clock.h"

namespace {

using plat::mixer;
using plat::pcmformat;

// Each test builds its own mixer, feeds it short known samples and compares the rendered frames
// with values worked out by hand or by a formula. Helpers turn samples into bytes, create a filled
// voice and render interleaved stereo. Most tests call render directly; the last attaches an
// output that follows a virtual clock. A format lists channels, rate, bits and bytes per frame.
const pcmformat mono16{1, 44100, 16, 2};
const pcmformat stereo16{2, 44100, 16, 4};

// Low byte first: -2 is 0xFFFE and becomes FE, FF. Going through uint16_t keeps the sign out of
// the shift.
std::vector<uint8_t> le16bytes(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b;
    for (int16_t v : s) {
        b.push_back(uint8_t(uint16_t(v)));
        b.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return b;
}

// Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
plat::voiceid makevoice(mixer& m, const pcmformat& f, const std::vector<int16_t>& s) {
    std::vector<uint8_t> b = le16bytes(s);
    plat::voiceid v = m.createbuffer(f, uint32_t(b.size()));
    EXPECT_NE(v, 0);
    EXPECT_TRUE(m.write(v, 0, b.data(), uint32_t(b.size())));
    return v;
}

// Two values a frame: out[2 * n] is the left side of frame n, out[2 * n + 1] the right.
std::vector<int16_t> render(mixer& m, int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    m.render(out.data(), frames);
    return out;
}

// Takes hundredths of a decibel: -600 is -6 dB, a factor of about 0.501, and -2000 gives 0.1. At
// -10000 the result is full silence, not the tiny factor of the formula.
double gainof(int db100) { return db100 <= -10000 ? 0.0 : std::pow(10.0, db100 / 2000.0); }

// A ramp that is easy to interpolate by hand.
std::vector<int16_t> ramp(int n, int step, int start = 0) {
    std::vector<int16_t> s;
    for (int i = 0; i < n; i++) s.push_back(int16_t(start + i * step));
    return s;
}

struct mixcase {
    const char* what;
    // A frequency of 0 stands for the rate of the recording; pan and volume are in hundredths of a
    // decibel.
    int rate, frequency, pan, volume;
};

TEST(mixer, knownpcmatknownvolumepanandfrequency) {
    const mixcase cases[] = {
        {"as recorded", 44100, 0, 0, 0},
        {"quieter", 44100, 0, 0, -600},
        {"panned left", 44100, 0, -3000, 0},
        {"panned right and quieter", 44100, 0, 2500, -1200},
        {"hard left", 44100, 0, -10000, 0},
        {"silent", 44100, 0, 0, -10000},
        {"half rate", 22050, 0, 0, 0},
        {"odd rate", 11025, 0, 0, 0},
        {"played faster", 22050, 33075, 0, -300},
        {"played slower", 44100, 30000, 1000, 0},
    };
    for (const mixcase& c : cases) {
        SCOPED_TRACE(c.what);
        mixer m;
        // Runs from -7000 to -7000 + 399 * 37 = 7763, inside 16 bits, so wrapping can't disturb
        // the comparison.
        std::vector<int16_t> src = ramp(400, 37, -7000);
        plat::voiceid v = makevoice(m, pcmformat{1, c.rate, 16, 2}, src);
        ASSERT_TRUE(m.setfrequency(v, c.frequency));
        ASSERT_TRUE(m.setpan(v, c.pan));
        ASSERT_TRUE(m.setvolume(v, c.volume));
        ASSERT_TRUE(m.play(v, false));
        std::vector<int16_t> out = render(m, 200);
        double hz = c.frequency ? c.frequency : c.rate;
        // Pan only weakens the far side. Pan 2500 at volume -1200 leaves the right at -12 dB and
        // puts the left at -37 dB.
        double left = gainof(c.volume) * (c.pan > 0 ? gainof(-c.pan) : 1.0);
        double right = gainof(c.volume) * (c.pan < 0 ? gainof(c.pan) : 1.0);
        for (int n = 0; n < 200; n++) {
            // Where output frame n falls in the source: at 22050 Hz frame 3 lies at 1.5, halfway
            // between samples 1 and 2.
            double at = n * hz / 44100.0;
            int i = int(at);
            // Keeps the interpolation from reading past the last sample. The fastest case reaches
            // 199 * 33075 / 44100 = 149.25, well short of 400.
            if (i + 1 >= int(src.size())) break;
            double s = src[size_t(i)] + (src[size_t(i) + 1] - src[size_t(i)]) * (at - i);
            // One step of tolerance covers rounding differences between the mixer and this
            // formula.
            ASSERT_NEAR(out[2 * n], s * left, 1.0) << "frame " << n;
            ASSERT_NEAR(out[2 * n + 1], s * right, 1.0) << "frame " << n;
        }
    }
}

TEST(mixer, stereoandeightbitsamples) {
    mixer m;
    plat::voiceid st = makevoice(m, stereo16, {1000, -2000, 3000, -4000});
    ASSERT_TRUE(m.setpan(st, 2000));  // the left side at -20 dB
    ASSERT_TRUE(m.play(st, false));
    std::vector<int16_t> out = render(m, 2);
    EXPECT_NEAR(out[0], 100, 1);
    EXPECT_EQ(out[1], -2000);
    EXPECT_NEAR(out[2], 300, 1);
    EXPECT_EQ(out[3], -4000);

    mixer m8;
    plat::voiceid v = m8.createbuffer(pcmformat{1, 44100, 8, 1}, 3);
    // 8-bit samples are unsigned around 0x80, so 0xFF is +127 and 0x00 is -128, each scaled by
    // 256.
    const uint8_t bytes[3] = {0x80, 0xFF, 0x00};
    ASSERT_TRUE(m8.write(v, 0, bytes, 3));
    ASSERT_TRUE(m8.play(v, false));
    out = render(m8, 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 127 * 256);
    EXPECT_EQ(out[4], -128 * 256);
}

TEST(mixer, themixsaturates) {
    mixer m;
    plat::voiceid a = makevoice(m, mono16, {30000, -30000, 20000});
    plat::voiceid b = makevoice(m, mono16, {30000, -30000, -20000});
    m.play(a, false);
    m.play(b, false);
    std::vector<int16_t> out = render(m, 3);
    // 30000 + 30000 would wrap to a negative number in 16 bits; the mix must stop at the limit.
    // The third frame cancels to 0.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -32768);
    EXPECT_EQ(out[4], 0);
}

TEST(mixer, duplicatessharesamplesbutnotpositions) {
    mixer m;
    plat::voiceid a = makevoice(m, mono16, {100, 200, 300, 400});
    ASSERT_TRUE(m.setvolume(a, -2000));
    plat::voiceid b = m.duplicate(a);
    ASSERT_NE(b, 0);
    const int16_t later[1] = {5000};  // a change after duplicating reaches both
    // Overwrites the first sample alone, two bytes.
    ASSERT_TRUE(m.write(a, 0, le16bytes({later[0]}).data(), 2));
    m.play(b, false);
    std::vector<int16_t> out = render(m, 2);
    EXPECT_NEAR(out[0], 500, 1);  // the copied volume: -20 dB
    EXPECT_NEAR(out[2], 20, 1);
    uint32_t pa = 99, pb = 0;
    ASSERT_TRUE(m.position(a, pa));
    ASSERT_TRUE(m.position(b, pb));
    EXPECT_EQ(pa, 0u);
    // Positions count bytes: two frames of two bytes. The original was not played and stays at 0.
    EXPECT_EQ(pb, 4u);
    ASSERT_TRUE(m.release(a));
    out = render(m, 2);  // the duplicate keeps the samples alive
    // The third sample, 300, at -20 dB.
    EXPECT_NEAR(out[0], 30, 1);
    EXPECT_EQ(m.voices(), 1);
}

TEST(mixer, aonceplayedvoicestopsattheendandaloopwraps) {
    mixer m;
    plat::voiceid once = makevoice(m, mono16, {1, 2, 3});
    plat::voiceid loop = makevoice(m, mono16, {10, 20, 30});
    m.play(once, false);
    m.play(loop, true);
    uint32_t bits = 0;
    ASSERT_TRUE(m.status(loop, bits));
    EXPECT_EQ(bits, plat::status_playing | plat::status_looping);
    std::vector<int16_t> out = render(m, 7);
    // The first three frames are sums, 1 + 10, 2 + 20 and 3 + 30; then the once-played voice is
    // over and the loop runs alone.
    const int16_t want[7] = {11, 22, 33, 10, 20, 30, 10};
    for (int n = 0; n < 7; n++) EXPECT_EQ(out[2 * n], want[n]) << n;
    ASSERT_TRUE(m.status(once, bits));
    EXPECT_EQ(bits, 0u);
    ASSERT_TRUE(m.status(loop, bits));
    EXPECT_EQ(bits & plat::status_playing, plat::status_playing);
    uint32_t at = 0;
    ASSERT_TRUE(m.position(loop, at));
    EXPECT_EQ(at, 2u);  // one frame into the third pass
    ASSERT_TRUE(m.stop(loop));
    out = render(m, 2);
    EXPECT_EQ(out[0], 0);
    // Byte 4 is the third frame, 30. Played without looping, the voice ends after it and the next
    // frame is silent.
    ASSERT_TRUE(m.setposition(loop, 4));
    m.play(loop, false);
    out = render(m, 2);
    EXPECT_EQ(out[0], 30);
    EXPECT_EQ(out[2], 0);
}

TEST(mixer, refusesformatsandvaluesthedevicewouldnot) {
    mixer m;
    // In turn: three channels, none, 24 bits, two frame sizes that don't agree with channels and
    // bits, and a rate too low and one too high.
    const pcmformat bad[] = {
        {3, 22050, 16, 6}, {0, 22050, 16, 0}, {1, 22050, 24, 3}, {1, 22050, 16, 4},
        {2, 22050, 16, 2}, {1, 99, 16, 2},    {1, 100001, 16, 2},
    };
    for (const pcmformat& f : bad) EXPECT_EQ(m.createbuffer(f, 1024), 0) << f.channels << " " << f.bits;
    EXPECT_EQ(m.createbuffer(mono16, 1), 0);  // less than one frame
    plat::voiceid v = m.createbuffer(mono16, 8);
    ASSERT_NE(v, 0);
    EXPECT_FALSE(m.setpan(v, 10001));
    EXPECT_FALSE(m.setpan(v, -10001));
    EXPECT_FALSE(m.setvolume(v, 1));
    EXPECT_FALSE(m.setvolume(v, -10001));
    EXPECT_FALSE(m.setfrequency(v, 99));
    EXPECT_FALSE(m.setfrequency(v, 100001));
    // 6 + 4 bytes would end at 10 in a buffer of 8.
    EXPECT_FALSE(m.write(v, 6, "abcd", 4));  // past the end
    // The position just past the last byte is refused too.
    EXPECT_FALSE(m.setposition(v, 8));
    EXPECT_FALSE(m.play(v + 1, false));  // no such voice
    EXPECT_TRUE(m.release(v));
    EXPECT_FALSE(m.release(v));
    uint32_t bits;
    EXPECT_FALSE(m.status(v, bits));
}

TEST(mixer, arendervoicetakesitssamplesfromitsfunction) {
    mixer m;
    int calls = 0;
    plat::voiceid v = m.createrender([&calls](int16_t* out, int frames) {
        calls++;
        for (int n = 0; n < frames; n++) {
            out[2 * n] = int16_t(1000 * (n + 1));
            out[2 * n + 1] = int16_t(-1000 * (n + 1));
        }
    });
    ASSERT_NE(v, 0);
    EXPECT_EQ(m.duplicate(v), 0);
    render(m, 4);
    EXPECT_EQ(calls, 0);  // not before it plays
    ASSERT_TRUE(m.setvolume(v, -600));
    m.play(v, true);
    std::vector<int16_t> out = render(m, 3);
    // One call delivers all three frames, and the voice's volume is applied to what the function
    // wrote.
    EXPECT_EQ(calls, 1);
    for (int n = 0; n < 3; n++) {
        EXPECT_NEAR(out[2 * n], 1000 * (n + 1) * gainof(-600), 1);
        EXPECT_NEAR(out[2 * n + 1], -1000 * (n + 1) * gainof(-600), 1);
    }
}

TEST(mixer, theclockedoutputrendersastheclockmoves) {
    plat::virtual_clock clock;
    plat::set_clock(&clock);
    mixer m;
    plat::clocked_output out;
    out.keep = true;
    ASSERT_TRUE(out.open(m));
    m.attach(&out);
    plat::voiceid v = makevoice(m, pcmformat{1, 22050, 16, 2}, std::vector<int16_t>(2205, 1200));  // 0.1 s
    m.play(v, false);
    // The clock counts microseconds: 0.05 s is 2205 frames at 44100 Hz, two values each, and half
    // of the voice's 0.1 s.
    clock.advance(50000);
    uint32_t bits = 0;
    ASSERT_TRUE(m.status(v, bits));
    EXPECT_EQ(bits, plat::status_playing);
    EXPECT_EQ(out.kept.size(), 2u * 2205);
    EXPECT_EQ(out.kept.front(), 1200);
    out.stalled = true;
    // Long enough to finish the voice if the stalled output still consumed it.
    clock.advance(100000);
    ASSERT_TRUE(m.status(v, bits));
    EXPECT_EQ(bits, plat::status_playing);  // a hung device plays nothing on
    out.stalled = false;
    // 0.05 s was played before the stall; 0.06 s more passes the end at 0.1 s.
    clock.advance(60000);
    ASSERT_TRUE(m.status(v, bits));
    EXPECT_EQ(bits, 0u);
    // The output and the clock are locals, so both are withdrawn from the shared state before they
    // go out of scope.
    m.attach(nullptr);
    out.close();
    plat::set_clock(nullptr);
}

}  // namespace
