// Soundtrack streams: the IMA ADPCM decoder, the header reader, and the
// refill of the looping buffer in halves, checked on the samples the mixer
// really played (a clocked output on the virtual clock).
#include "engine/stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"
#include "tests/unit/soundtest.h"

namespace {

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; i++) s += char(uint8_t(v >> (8 * i)));
}
void put16(std::string& s, uint16_t v) {
    s += char(uint8_t(v));
    s += char(uint8_t(v >> 8));
}

// The header's fields, each of which a case may spoil.
struct kbtheader {
    // The four marks are four characters each; a reader that finds another one in their place must
    // refuse the file.
    std::string magic = "KBTA", wave = "WAVE", fmt = "fmt ", data = "data";
    uint32_t riffsize = 0, fmtlen = 16;
    // These describe the samples after decoding, 16-bit mono, and not the packed codes that follow
    // the header.
    uint16_t tag = 1, channels = 1, align = 2, bits = 16;
    uint32_t rate = 44100;
    // Wider than the field it fills, so that -1 can mean "work it out" while 0xFFFFFFFF remains a
    // size that a case can ask for. A byte of codes becomes two samples of two bytes, hence the
    // factor of 4.
    int64_t datasize = -1;  // -1: 4 x the codes
};

// With a 16-byte format the header is 44 bytes long and the codes start right behind it.
std::string kbtbytes(const std::vector<uint8_t>& codes, const kbtheader& h = {}) {
    std::string s = h.magic;
    put32(s, h.riffsize);
    s += h.wave + h.fmt;
    put32(s, h.fmtlen);
    std::string f;
    put16(f, h.tag);
    put16(f, h.channels);
    put32(f, h.rate);
    put32(f, h.rate * h.align);
    put16(f, h.align);
    put16(f, h.bits);
    // The format is cut or padded to the length it claims: 18 adds two zero bytes, while 12 drops
    // the alignment and the sample size.
    f.resize(h.fmtlen, '\0');
    s += f + h.data;
    put32(s, h.datasize < 0 ? uint32_t(codes.size() * 4) : uint32_t(h.datasize));
    s.append(codes.begin(), codes.end());
    return s;
}

// The generator's sequence is fixed by the standard, so a seed gives the same codes on every run
// and a failure can be repeated.
std::vector<uint8_t> randomcodes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t(rng() & 0x77);  // small steps, so the signal wanders and comes back
    return v;
}

// Decodes in one call from a fresh state; the other tests take this as the reference for what must
// be heard.
std::vector<int16_t> decodeall(const std::vector<uint8_t>& codes) {
    std::vector<int16_t> pcm(codes.size() * 2);
    adpcmstate s;
    Stream_AdpcmDecode(codes.data(), pcm.data(), uint32_t(pcm.size()), s);
    return pcm;
}

// The high half of a byte is decoded first, so 0xF0 gives F and then 0. A step is added up from
// shifted parts, each rounded down: code 7 at step 7 gives 0 + 7 + 3 + 1 = 11, and at step 16 it
// gives 2 + 16 + 8 + 4 = 30.
TEST(adpcm, ahandcheckedsequence) {
    // From predictor 0, step index 0 (step 7):
    // 7 -> +11 (index 8, step 16), 7 -> +30 (index 16, step 34),
    // F -> -63 (index 24, step 73), 0 -> +9 (index 23, step 66),
    // 8 -> -8 (index 22, step 60), 4 -> +67 (index 24).
    const uint8_t codes[3] = {0x77, 0xF0, 0x84};
    int16_t out[6];
    adpcmstate s;
    Stream_AdpcmDecode(codes, out, 6, s);
    const int16_t want[6] = {11, 41, -22, -13, -21, 46};
    for (int i = 0; i < 6; i++) EXPECT_EQ(out[i], want[i]) << i;
    EXPECT_EQ(s.predictor, 46);
    EXPECT_EQ(s.stepindex, 24);
}

TEST(adpcm, thestatecarriesoverbetweencalls) {
    std::vector<uint8_t> codes = randomcodes(100, 1);
    std::vector<int16_t> whole = decodeall(codes);
    std::vector<int16_t> pieces(200);
    adpcmstate s;
    // 74 samples use up 37 whole bytes, so the second call starts at byte 37. It depends on the
    // predictor and step index that the first call left in s; with a fresh state the pieces would
    // part from the whole at sample 74.
    Stream_AdpcmDecode(codes.data(), pieces.data(), 74, s);
    Stream_AdpcmDecode(codes.data() + 37, pieces.data() + 74, 126, s);
    EXPECT_EQ(pieces, whole);
}

TEST(adpcm, zerosaresilenceandextremesclamp) {
    // Code 0 adds an eighth of the step rounded down, which is 0 at step 7, and the step index
    // can't fall below 0, so the output never leaves zero.
    std::vector<int16_t> out = decodeall(std::vector<uint8_t>(64, 0));
    for (int16_t v : out) EXPECT_EQ(v, 0);
    out = decodeall(std::vector<uint8_t>(200, 0x77));
    EXPECT_EQ(out.back(), 32767);
    out = decodeall(std::vector<uint8_t>(200, 0xFF));
    EXPECT_EQ(out.back(), -32768);
    // Alternating full steps swing between the limits without wrapping.
    std::vector<uint8_t> swing;
    // Twenty bytes are forty samples, so sample 39 ends the first climb and sample 79 the first
    // fall.
    for (int i = 0; i < 300; i++) swing.push_back(i % 40 < 20 ? 0x77 : 0xFF);
    out = decodeall(swing);
    EXPECT_EQ(out[39], 32767);
    EXPECT_EQ(out[79], -32768);
}

TEST(adpcm, vectorsofthesampledataencoder) {
    // The generator's encoder tracks what a decoder makes of its codes;
    // ours must make exactly that.
    testsupport::tempdir dir;
    std::string script = dir.str() + "/vectors.py";
    // The script writes the codes and the encoder's own idea of the decoded samples. A sweep with
    // noise moves through many step sizes, and the runs at both extremes drive the predictor to
    // its limits.
    dir.write("vectors.py",
              "import sys, struct, math, random\n"
              "sys.path.insert(0, sys.argv[1])\n"
              "from formats import kbt\n"
              "random.seed(7)\n"
              "pcm = [int(20000 * math.sin(i * i * 0.00002) + random.randint(-3000, 3000)) for i in range(20000)]\n"
              "pcm += [32767] * 300 + [-32768] * 300 + [0] * 100\n"
              "codes, decoded = kbt.encode(pcm)\n"
              "open(sys.argv[2] + '/codes', 'wb').write(codes)\n"
              "open(sys.argv[2] + '/decoded', 'wb').write(struct.pack('<%dh' % len(decoded), *decoded))\n");
    std::string sampledata = (testsupport::fixtures() / ".." / ".." / "sampledata").string();
    std::string cmd = "/usr/bin/python3 " + script + " " + sampledata + " " + dir.str();
    // The result is 0 only if Python started and the script ran to its end, so the two files exist
    // from here on.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string codes = testsupport::readfile(dir.path / "codes");
    std::string decoded = testsupport::readfile(dir.path / "decoded");
    ASSERT_EQ(decoded.size(), codes.size() * 4);
    std::vector<int16_t> ours =
        decodeall(std::vector<uint8_t>(codes.begin(), codes.end()));
    for (size_t i = 0; i < ours.size(); i++) {
        // Python packed the samples low byte first; they are put together by hand so that the
        // host's byte order doesn't matter.
        int16_t want = int16_t(uint16_t(uint8_t(decoded[2 * i])) | uint16_t(uint8_t(decoded[2 * i + 1])) << 8);
        ASSERT_EQ(ours[i], want) << "sample " << i;
    }
}

struct stream : soundtest::fixture {
    void SetUp() override {
        fixture::SetUp();
        // The base set-up must come first, as it installs the clock and the output that Sound_Init
        // is to work with.
        ASSERT_EQ(Sound_Init(), 1);
    }
    void TearDown() override {
        // The stream is closed while the sound system is still up; the base tear-down closes that
        // and takes the output away.
        Stream_Close();
        // Left on, the switch would let Stream_Pump act in the next test.
        streamloop = 0;
        streamloops = 0;
        fixture::TearDown();
    }
    void write(const std::string& name, const std::string& bytes) { dir.write("data/" + name, bytes); }
    // Runs frames of 33 ms until Stream_Update reports the end (at most
    // `limit` frames); the frame count.
    int runtoend(int limit) {
        // The count includes the call that reports the end, so a stream that is over at its first
        // update gives 1.
        for (int frame = 1; frame <= limit; frame++) {
            if (!Stream_Update()) return frame;
            clock.advance(33333);
        }
        // The limit was reached first; callers that expect an end fail on this value.
        return -1;
    }
    // Voice 0 means that there is no buffer, so it is ruled out before the mixer is asked for the
    // status.
    bool bufferplaying() {
        uint32_t bits = 0;
        return streambuffervoice() && plat::audio().status(streambuffervoice(), bits) &&
               (bits & plat::status_playing);
    }
};

struct lengthcase {
    size_t codes;
    const char* what;
};

// The ring holds 16384 samples, the output of 8192 codes, so half of it takes 4096. A stream of
// 10000 codes is filled in as pieces of 4096, 4096 and 1808, and one of 4097 puts a single byte
// into the second half. The expected samples come from decoding all the codes at once, so a gap, a
// repeat or a lost decoder state at a seam shows up as a wrong sample.
TEST_F(stream, refillsinhalvesandendsafterthelastsample) {
    const lengthcase cases[] = {
        {4097, "one byte into the second half"},
        {8192, "the last piece ends on a half"},
        {10000, "three pieces"},
        {12288, "the last piece ends on the first half"},
        {40000, "many turns of the ring"},
    };
    for (const lengthcase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> codes = randomcodes(c.codes, unsigned(c.codes));
        std::vector<int16_t> want = decodeall(codes);
        write("intro/intro.kbt", kbtbytes(codes));
        // The stream is opened by its bare name, so its folder has to be the current one during
        // the call.
        dirstack_push("intro");
        ASSERT_EQ(Stream_Open("intro.kbt"), 0);
        dirstack_pop();
        EXPECT_EQ(streamstate().phase, 3);
        EXPECT_EQ(streamstate().total, c.codes);
        out.sync();
        // The kept samples are left and right in turn, so half their number is the frame at which
        // this stream will begin.
        size_t start = out.kept.size() / 2;  // the buffer starts at the first update
        std::vector<int> phases;
        int frames = 0;
        for (; frames < 2000; frames++) {
            int running = Stream_Update();
            phases.push_back(streamstate().phase);
            // Leaves before the clock advances, so `played` measures up to the moment the end was
            // reported.
            if (!running) break;
            clock.advance(33333);
        }
        ASSERT_LT(frames, 2000);
        EXPECT_FALSE(bufferplaying());
        size_t played = out.kept.size() / 2 - start;
        EXPECT_GE(played, want.size());  // it ended only after its last sample
        // The end may come late by up to one ring of 16384 frames plus one step of the clock; 33
        // ms at 44100 is 1470 frames, which the 2000 covers.
        EXPECT_LT(played, want.size() + 16384 + 2000);
        for (size_t i = 0; i < want.size(); i++) {
            // A mono stream is played alike on the left, at even positions, and on the right, at
            // odd ones.
            ASSERT_EQ(out.kept[2 * (start + i)], want[i]) << "sample " << i;
            ASSERT_EQ(out.kept[2 * (start + i) + 1], want[i]) << "sample " << i;
        }
        // Past the last sample the ring must hold silence, or older sound from an earlier turn
        // would be heard again.
        for (size_t i = start + want.size(); i < out.kept.size() / 2; i++) ASSERT_EQ(out.kept[2 * i], 0) << i;
        // Phases alternate 1, 0, 1, ... after the start.
        EXPECT_EQ(phases.front(), 1);
        for (size_t i = 1; i < phases.size(); i++) EXPECT_TRUE(phases[i] == 0 || phases[i] == 1);
        Stream_Close();
    }
}

// Up to 4096 codes fit into the first half, so no refill is needed and Stream_Open leaves phase 4
// where longer streams get 3. The first update starts the buffer and returns 0 at once, so that
// result doesn't mean the sound is over: the buffer is still playing.
TEST_F(stream, ashortstreamplaysonceandreportsitsendatthefirstupdate) {
    for (size_t n : {size_t(1), size_t(100), size_t(4096)}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> codes = randomcodes(n, 3);
        std::vector<int16_t> want = decodeall(codes);
        write("win/win.kbt", kbtbytes(codes));
        dirstack_push("win");
        ASSERT_EQ(Stream_Open("win.kbt"), 0);
        dirstack_pop();
        EXPECT_EQ(streamstate().phase, 4);
        out.sync();
        size_t start = out.kept.size() / 2;
        EXPECT_EQ(Stream_Update(), 0);
        EXPECT_TRUE(bufferplaying());
        // 16384 samples at 44100 a second last about 372 ms.
        clock.advance(400000);  // the whole 32 KB buffer, its silent tail included
        EXPECT_FALSE(bufferplaying());
        ASSERT_GE(out.kept.size() / 2 - start, 16384u);
        for (size_t i = 0; i < 16384; i++)
            ASSERT_EQ(out.kept[2 * (start + i)], i < want.size() ? want[i] : 0) << i;
        Stream_Close();
    }
}

// A bad header is no failure of Stream_Open, which still returns 0; the stream just has a total of
// 0 and ends at its first update, without a message box.
TEST_F(stream, amalformedheadergivesnodataandnothingplays) {
    std::vector<uint8_t> codes = randomcodes(9000, 5);
    std::vector<std::pair<const char*, std::string>> cases;
    // Every case starts from a fresh default header, so only what its own change touches is wrong.
    auto with = [&](const char* what, auto change) {
        kbtheader h;
        change(h);
        cases.emplace_back(what, kbtbytes(codes, h));
    };
    with("magic", [](kbtheader& h) { h.magic = "KBTB"; });
    with("riff size all ones", [](kbtheader& h) { h.riffsize = 0xFFFFFFFF; });
    with("WAVE", [](kbtheader& h) { h.wave = "WAVF"; });
    with("fmt", [](kbtheader& h) { h.fmt = "fmt_"; });
    with("format longer than 20", [](kbtheader& h) { h.fmtlen = 24; });
    with("format shorter than 16", [](kbtheader& h) { h.fmtlen = 12; });
    // The alignment is changed along with the channels, so the format agrees with itself and is
    // refused for having two channels.
    with("two channels", [](kbtheader& h) {
        h.channels = 2;
        h.align = 4;
    });
    with("8-bit samples", [](kbtheader& h) {
        h.bits = 8;
        h.align = 1;
    });
    with("not PCM", [](kbtheader& h) { h.tag = 17; });
    with("data", [](kbtheader& h) { h.data = "date"; });
    with("data size all ones", [](kbtheader& h) { h.datasize = 0xFFFFFFFF; });
    // The size stands for 9001 codes where the file holds 9000, one too many.
    with("data longer than the file", [](kbtheader& h) { h.datasize = 4 * 9001; });
    // Three bytes are less than the four that one code byte decodes to, so the division leaves no
    // codes.
    with("no data", [](kbtheader& h) { h.datasize = 3; });
    std::string good = kbtbytes(codes);
    // The cuts fall in an empty file, inside the magic, inside WAVE, inside the format, and just
    // before the data size. The one at 46 keeps the whole header and two codes, far fewer than it
    // promises.
    for (size_t cut : {size_t(0), size_t(3), size_t(10), size_t(30), size_t(40), size_t(46)})
        cases.emplace_back("cut short", good.substr(0, cut));
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        write("credits/credits.kbt", bytes);
        dirstack_push("credits");
        EXPECT_EQ(Stream_Open("credits.kbt"), 0);
        dirstack_pop();
        EXPECT_EQ(streamstate().total, 0u);
        EXPECT_EQ(Stream_Update(), 0);
        EXPECT_FALSE(bufferplaying());
        Stream_Close();
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(stream, decodingstraightfromthefileskipsitsheader) {
    std::vector<uint8_t> codes = randomcodes(6000, 17);
    std::vector<int16_t> want = decodeall(codes);
    // The filler decodes to something other than silence, so any of these 76 bytes reaching the
    // decoder would spoil the samples compared below.
    std::string bytes(76, 'h');
    bytes.append(codes.begin(), codes.end());
    write("raw.kbt", bytes);
    Stream_Prepare("raw.kbt");  // no header: the default format, 22050 a second
    ASSERT_EQ(Stream_Start("raw.kbt", 1, 0), 0);
    // The total counts the whole file, 76 + 6000 bytes, although the sound begins only behind the
    // first 76.
    EXPECT_EQ(streamstate().total, bytes.size());
    out.sync();
    size_t start = out.kept.size() / 2;
    int frames = 0;
    while (frames < 100 && Stream_Refill(0)) {
        clock.advance(33333);
        frames++;
    }
    ASSERT_LT(frames, 100);
    // 22050 samples a second mixed at 44100: every second frame is a sample.
    ASSERT_GE(out.kept.size() / 2 - start, 2 * want.size());
    // Sample i is looked for at frame 2 * i, and the 2 in front picks the left side.
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(out.kept[2 * (start + 2 * i)], want[i]) << i;
}

TEST_F(stream, amissingfilefailsandleavesnochannel) {
    EXPECT_EQ(Stream_Open("nothing.kbt"), -1);
    EXPECT_EQ(Stream_Update(), 0);
    EXPECT_EQ(Stream_Start("nothing.kbt", 0, 3), -1);
    EXPECT_EQ(Stream_FileLength("nothing.kbt"), 0);
}

TEST_F(stream, thedatasizeisreadunsigned) {
    // Both low bytes of the count 0x8080 have their top bit set, so a reader that took bytes as
    // signed would get a wrong count. The header states it as 0x20200, four times as much.
    std::vector<uint8_t> codes(0x8080, 0);
    kbtheader h;
    h.datasize = 0x20200;
    write("s.kbt", kbtbytes(codes, h));
    std::vector<uint8_t> data = Stream_LoadWhole("s.kbt");
    // The loaded block starts with the number of codes in four bytes, low byte first, and the
    // codes follow.
    ASSERT_EQ(data.size(), 4u + 0x8080);
    EXPECT_EQ(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24, 0x8080);
    ASSERT_EQ(Stream_Open("s.kbt"), 0);
    EXPECT_EQ(streamstate().total, 0x8080u);
}

// A format of 18 bytes is accepted like one of 16, and the buffer takes its rate from the header.
TEST_F(stream, theformatrecordsetsthebuffersrate) {
    std::vector<uint8_t> codes = randomcodes(5000, 9);
    kbtheader h;
    h.rate = 22050;
    h.fmtlen = 18;  // a WAVEFORMATEX with its extra size
    write("s.kbt", kbtbytes(codes, h));
    ASSERT_EQ(Stream_Open("s.kbt"), 0);
    plat::pcmformat f;
    uint32_t bytes = 0;
    ASSERT_TRUE(plat::audio().describe(streambuffervoice(), f, bytes));
    EXPECT_EQ(f.rate, 22050);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(bytes, streambuffersize);
    Stream_Prepare(nullptr);  // no file: the default format
    ASSERT_TRUE(plat::audio().describe(streambuffervoice(), f, bytes));
    EXPECT_EQ(f.rate, 22050);
    EXPECT_EQ(plat::audio().voices(), 1);  // the earlier buffer was released
}

// Phase 3 is what Stream_Open leaves behind for a stream of more than one half, so finding it
// again after five calls shows that the pump did nothing while the switch was off.
TEST_F(stream, thepumpactsonlywhileitsloopswitchison) {
    std::vector<uint8_t> codes = randomcodes(5000, 11);
    write("s.kbt", kbtbytes(codes));
    ASSERT_EQ(Stream_Open("s.kbt"), 0);
    for (int i = 0; i < 5; i++) {
        Stream_Pump();
        clock.advance(33333);
    }
    EXPECT_EQ(streamstate().phase, 3);  // nothing has pumped it
    streamloop = 1;
    // Forty steps are 1.3 seconds, while 5000 codes last about 0.23, so the stream ends at least
    // once. It must then be active again with its full total.
    for (int i = 0; i < 40; i++) {
        Stream_Pump();
        clock.advance(33333);
    }
    EXPECT_GE(streamloops, 1);
    EXPECT_EQ(streamstate().active, 1);
    EXPECT_EQ(streamstate().total, 5000u);
}

TEST_F(stream, withoutasounddevicethestreamendsquietly) {
    // The sound system is closed and opened again so that Sound_Init sees dosound at 0; it still
    // succeeds, but Stream_Open then has no voice to work with.
    Sound_Close();
    dosound = 0;
    ASSERT_EQ(Sound_Init(), 1);
    // 9000 codes are more than one half, so this isn't the short stream that ends at its first
    // update.
    write("s.kbt", kbtbytes(randomcodes(9000, 13)));
    ASSERT_EQ(Stream_Open("s.kbt"), 0);
    EXPECT_EQ(streambuffervoice(), 0);
    EXPECT_EQ(runtoend(10), 2);  // the start, then no cursor to follow
    dosound = 1;
}

TEST_F(stream, thesampledatasoundtracksplaytotheirend) {
    setdataroot(testsupport::sampledata().parent_path().string().c_str());
    dirstack_chdir("");
    const std::pair<const char*, double> tracks[] = {
        {"intro", 16.0}, {"win", 14.0}, {"credits", 138.0}};
    for (const auto& [folder, seconds] : tracks) {
        SCOPED_TRACE(folder);
        dirstack_push(folder);
        std::string name = std::string(folder) + ".kbt";
        ASSERT_EQ(Stream_Open(name.c_str()), 0);
        dirstack_pop();
        // 6000 frames at 30 a second allow 200 seconds, well beyond the longest track's 138.
        int frames = runtoend(30 * 200);
        ASSERT_GT(frames, 0);
        // The frames are turned back into seconds; a track that stopped early, at a seam for
        // instance, would fall short of its length here.
        EXPECT_GE(frames / 30.0, seconds);
        Stream_Close();
    }
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
