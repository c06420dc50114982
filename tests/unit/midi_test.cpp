// The music device: the Standard MIDI file scan, music time, and FluidSynth
// rendering into the mixer on a clocked output (the virtual clock moves the
// mix, and the samples are kept).
#include "platform/midi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "tests/support/testsupport.h"
#include "tests/unit/midifiles.h"

namespace {

using midifiles::bytes;
using midifiles::rms;

// One row of the scan table: make builds the file, ok says whether scanmidi must take it, and the
// last four are the expected fields. length is in the file's own ticks, so 8 quarters at division
// 96 give 768.
struct scancase {
    const char* name;
    std::function<bytes()> make;
    bool ok;
    int format, tracks, division, length;
};

bytes cat(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A format-1 file: a conductor track and two note tracks of 4 and 6 quarters.
bytes twotracks() {
    bytes conductor;
    midifiles::put(conductor, {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0});
    // The note tracks run 4 * 240 = 960 and 6 * 240 = 1440 ticks. The longer one comes last, so a
    // scan that kept an earlier track's length would fail.
    return cat(cat(cat(midifiles::header(1, 3, 240), midifiles::chunk(conductor)),
                   midifiles::chunk(midifiles::notes(240, 4, 0, 1))),
               midifiles::chunk(midifiles::notes(240, 6, 0, 9)));
}

// The bytes of a one-track file around the given events.
bytes events(std::initializer_list<int> e, int division = 96) {
    bytes ev;
    midifiles::put(ev, e);
    return cat(midifiles::header(0, 1, division), midifiles::chunk(ev));
}

TEST(scanmidi, readsthefilesitcanplayandrefusestherest) {
    const scancase cases[] = {
        {"format 0", [] { return midifiles::tune(96, 8); }, true, 0, 1, 96, 768},
        {"format 1, the longest track", twotracks, true, 1, 3, 240, 1440},
        {"a chunk of another kind is skipped",
         [] {
             bytes b = midifiles::header(0, 1, 96);
             bytes other = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
             return cat(cat(b, other), midifiles::chunk(midifiles::notes(96, 2)));
         },
         true, 0, 1, 96, 192},
        {"a longer header", [] {
             bytes b = midifiles::header(0, 1, 480);
             // The stated header length goes from 6 to 8 and two bytes are added at offset 14,
             // where the header ended, so the track is found only by following the stated length.
             b[7] = 8;
             b.insert(b.begin() + 14, {0, 0});
             return cat(b, midifiles::chunk(midifiles::notes(480, 1)));
         }, true, 0, 1, 480, 480},
        {"no end-of-track event: the chunk ends it", [] { return events({0x60, 0x90, 60, 100, 0x60, 60, 0}); },
         true, 0, 1, 96, 192},
        {"a system exclusive and a long delta", [] {
             // The exclusive holds 3 bytes, F7 included. The delta 81 00 is 1 * 128 + 0, so the
             // end of the track falls on tick 128.
             return events({0, 0xF0, 3, 0x7E, 0x09, 0xF7, 0x81, 0x00, 0xFF, 0x2F, 0});
         }, true, 0, 1, 96, 128},
        {"empty", [] { return bytes{}; }, false, 0, 0, 0, 0},
        {"another header", [] {
             bytes b = midifiles::tune(96, 2);
             b[0] = 'R';
             return b;
         }, false, 0, 0, 0, 0},
        {"SMPTE time", [] { return midifiles::tune(0xE728, 2); }, false, 0, 0, 0, 0},
        {"division 0", [] { return midifiles::tune(0, 2); }, false, 0, 0, 0, 0},
        {"format 2", [] {
             bytes b = midifiles::tune(96, 2);
             b[9] = 2;
             return b;
         }, false, 0, 0, 0, 0},
        {"format 0 with two tracks", [] {
             return cat(cat(midifiles::header(0, 2, 96), midifiles::chunk(midifiles::notes(96, 1))),
                        midifiles::chunk(midifiles::notes(96, 1)));
         }, false, 0, 0, 0, 0},
        {"a track chunk past the end", [] {
             bytes b = midifiles::tune(96, 4);
             // Drops the 3 bytes of the end-of-track event while the chunk still states its full
             // length, which now reaches 3 bytes past the data.
             b.resize(b.size() - 3);
             return b;
         }, false, 0, 0, 0, 0},
        {"fewer tracks than announced", [] {
             return cat(midifiles::header(1, 2, 96), midifiles::chunk(midifiles::notes(96, 1)));
         }, false, 0, 0, 0, 0},
        {"data with no status", [] { return events({0, 60, 100, 0, 0xFF, 0x2F, 0}); }, false, 0, 0, 0, 0},
        {"a delta of five bytes", [] { return events({0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0}); }, false,
         0, 0, 0, 0},
        {"a meta event past its chunk", [] { return events({0, 0xFF, 0x03, 40, 'a', 'b'}); }, false, 0, 0, 0, 0},
        {"a note cut by the chunk's end", [] { return events({0, 0x90, 60}); }, false, 0, 0, 0, 0},
        {"a system message", [] { return events({0, 0xF2, 1, 1, 0, 0xFF, 0x2F, 0}); }, false, 0, 0, 0, 0},
        {"an absurd length", [] {
             bytes e;
             // FF FF FF 7F is the largest four-byte delta, 268435455. Five of them make 1342177275
             // ticks, which fits a signed 32-bit number, but at division 96 music time is eight
             // times as much and does not fit.
             for (int i = 0; i < 5; i++) midifiles::put(e, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0});
             midifiles::put(e, {0, 0xFF, 0x2F, 0});
             return cat(midifiles::header(0, 1, 96), midifiles::chunk(e));
         }, false, 0, 0, 0, 0},
    };
    for (const scancase& c : cases) {
        bytes b = c.make();
        plat::midiinfo info;
        // An ASSERT, as a wrong verdict leaves no fields worth comparing; it ends the whole test,
        // not just this case.
        ASSERT_EQ(plat::scanmidi(b.data(), b.size(), info), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.tracks, c.tracks) << c.name;
        EXPECT_EQ(info.division, c.division) << c.name;
        EXPECT_EQ(info.length, c.length) << c.name;
    }
}

TEST(musictime, convertsfromthefilesdivision) {
    // Music time has 768 units a quarter note, so a position is ticks * 768 / division.
    EXPECT_EQ(plat::tomusictime(96, 96), 768);
    EXPECT_EQ(plat::tomusictime(480 * 3 + 240, 480), 768 * 3 + 384);
    EXPECT_EQ(plat::tomusictime(1, 960), 0);  // rounded down
    // 2^40 quarters are far more than 32 bits hold, and the result stops at the largest value
    // instead of wrapping.
    EXPECT_EQ(plat::tomusictime(int64_t(1) << 40, 1), INT32_MAX);
    EXPECT_EQ(plat::fromusictime(768 * 5, 120), 600);
    EXPECT_EQ(plat::fromusictime(1000, 768), 1000);
}

// A format-1 file: track 0 holds the tempo map (us a quarter note at each
// tick), track 1 one quarter note after another up to quarters.
bytes tempomap(int division, const std::vector<std::pair<int, int>>& tempos, int quarters) {
    bytes t;
    int at = 0;
    for (auto [tick, us] : tempos) {
        // The ticks in tempos must not go down, since each delta is the distance from the tick
        // before as an unsigned number.
        midifiles::varlen(t, uint32_t(tick - at));
        midifiles::put(t, {0xFF, 0x51, 3, us >> 16, us >> 8 & 255, us & 255});
        at = tick;
    }
    midifiles::put(t, {0, 0xFF, 0x2F, 0});
    bytes b = midifiles::header(1, 2, division);
    // No bpm is passed, so the note track holds no tempo event of its own and track 0 alone sets
    // the speed.
    bytes c0 = midifiles::chunk(t), c1 = midifiles::chunk(midifiles::notes(division, quarters));
    b.insert(b.end(), c0.begin(), c0.end());
    b.insert(b.end(), c1.begin(), c1.end());
    return b;
}

TEST(musictime, millisecondsfollowthetempomapthroughtherepeats) {
    // ms is the time played and want the music time then, counted on through the repeats and not
    // wrapped at the tune's end.
    struct tcase {
        const char* name;
        bytes file;
        int ms, want;
    } cases[] = {
        // No tempo event: 120 beats a minute, a quarter note every 500 ms.
        {"default tempo", midifiles::tune(96, 8, 0), 500, 768},
        {"default, a millisecond", midifiles::tune(96, 8, 0), 1, 1},  // 1.536, rounded down
        {"start", midifiles::tune(96, 8, 0), 0, 0},
        // 60 beats a minute: a quarter a second, whatever the division.
        {"slow", midifiles::tune(480, 8, 60), 1500, 768 + 384},
        {"fast", midifiles::tune(960, 8, 240), 250, 768},
        // Four quarters at 120, then 60: 2 s, then a quarter a second.
        {"tempo change", tempomap(192, {{0, 500000}, {768, 1000000}}, 8), 3000, 4 * 768 + 768},
        {"tempo change before it", tempomap(192, {{0, 500000}, {768, 1000000}}, 8), 1000, 2 * 768},
        // Eight quarters at 120 last 4 s; 9 s is the second repeat plus 1 s.
        {"repeats", midifiles::tune(96, 8, 120), 9000, 2 * 8 * 768 + 2 * 768},
    };
    for (const tcase& c : cases) {
        plat::midiinfo info;
        ASSERT_TRUE(plat::scanmidi(c.file.data(), c.file.size(), info)) << c.name;
        EXPECT_EQ(plat::millitomusictime(info, c.ms), c.want) << c.name;
    }
    plat::midiinfo none;
    EXPECT_EQ(plat::millitomusictime(none, 5000), 0);
    // Past what music time holds, it stays at its end.
    plat::midiinfo info;
    bytes f = midifiles::tune(96, 1, 120);
    ASSERT_TRUE(plat::scanmidi(f.data(), f.size(), info));
    // At 120 beats a minute a millisecond is 1.536 units, so INT32_MAX ms would be about 3.3
    // billion, past the 2147483647 that fits.
    EXPECT_EQ(plat::millitomusictime(info, INT32_MAX), INT32_MAX);
}

// ---- FluidSynth on the mixer

struct fluid : testing::Test {
    // The installed pointers refer to these members, so TearDown has to take them out before the
    // fixture is destroyed.
    plat::virtual_clock clock;
    plat::clocked_output out;
    plat::fluid_device dev;

    // Clock and output go in before audio_open, and keep is set before anything is mixed, so
    // out.kept holds the samples from the start. The synth opens last, on the open mixer; without
    // a usable SoundFont the test stops here and names the path.
    void SetUp() override {
        plat::set_clock(&clock);
        plat::set_audio_output(&out);
        out.keep = true;
        ASSERT_TRUE(plat::audio_open());
        ASSERT_EQ(dev.open(true), plat::musicopen::ok) << "the SoundFont " << plat::soundfontpath();
    }
    void TearDown() override {
        dev.close();
        plat::audio_close();
        plat::set_audio_output(nullptr);
        plat::set_clock(nullptr);
    }
    // Moves the clock on and returns the position then.
    int after(uint64_t ms) {
        // The clock counts microseconds. It moves first, so the position read is the one after
        // that time has passed; after(0) reads the position without moving the clock.
        clock.advance(ms * 1000);
        int t = -1;
        EXPECT_TRUE(dev.position(t));
        return t;
    }
    size_t frames() const { return out.kept.size() / 2; }
};

TEST_F(fluid, asecondofatuneisheardandstopsilencesitatonce) {
    ASSERT_TRUE(dev.load(midifiles::tune(96, 16)));
    ASSERT_TRUE(dev.setrepeats(0));
    ASSERT_TRUE(dev.play(0));
    after(1000);
    ASSERT_GE(frames(), size_t(plat::mixrate));
    EXPECT_GT(rms(out.kept, 0, out.kept.size()), 300.0);
    dev.stop();
    size_t stopped = out.kept.size();
    after(500);
    EXPECT_GT(out.kept.size(), stopped + 40000);
    // Exactly 0 means each sample after the stop is 0, so no note may ring on.
    EXPECT_EQ(rms(out.kept, stopped, out.kept.size()), 0.0);
}

TEST_F(fluid, thepositionisinmusictimewhateverthedivision) {
    for (int division : {96, 480, 960}) {
        ASSERT_TRUE(dev.load(midifiles::tune(division, 16)));
        ASSERT_TRUE(dev.play(0));
        EXPECT_EQ(after(0), 0) << division;
        // One second is two quarters, 1536 units. The slack of 8 units is about 5 ms at this
        // tempo.
        EXPECT_NEAR(after(1000), 2 * plat::musicppq, 8) << division;  // 120 beats a minute
        dev.stop();
        int held = after(0);
        EXPECT_EQ(after(700), held) << division;
    }
}

TEST_F(fluid, playfromapositiongoesonfromthere) {
    ASSERT_TRUE(dev.load(midifiles::tune(192, 16)));
    // 3000 units are 3000 * 192 / 768 = 750 ticks exactly, so the start can be compared without
    // slack.
    ASSERT_TRUE(dev.play(3000));
    EXPECT_EQ(after(0), 3000);
    EXPECT_NEAR(after(500), 3000 + plat::musicppq, 8);
    size_t from = out.kept.size();
    after(1000);
    EXPECT_GT(rms(out.kept, from, out.kept.size()), 300.0);
}

TEST_F(fluid, repeatsloopthetuneandthepositioncountsthem) {
    // Two quarter notes: one second a time through.
    ASSERT_TRUE(dev.load(midifiles::tune(120, 2)));
    // Three repeats come on top of the first time through: four passes of 1536 units, 6144 in all,
    // lasting 4 s.
    ASSERT_TRUE(dev.setrepeats(3));
    ASSERT_TRUE(dev.play(0));
    // 2.5 s are 5 quarters, the middle of the third pass; the position counts on and doesn't
    // return to 0 at each loop.
    EXPECT_NEAR(after(2500), 5 * plat::musicppq, 8);
    size_t third = out.kept.size();
    EXPECT_NEAR(after(1000), 7 * plat::musicppq, 8);
    EXPECT_GT(rms(out.kept, third, out.kept.size()), 300.0);
    // After the fourth time through it ends and stays silent.
    int end = after(1500);
    EXPECT_NEAR(end, 8 * plat::musicppq, 8);
    EXPECT_EQ(after(1000), end);
    size_t quiet = out.kept.size();
    after(500);
    // The limit is near silence, not the exact 0 that is asked for after a stop.
    EXPECT_LT(rms(out.kept, quiet, out.kept.size()), 5.0);
}

TEST_F(fluid, playpasttheendstartsalaterrepeat) {
    ASSERT_TRUE(dev.load(midifiles::tune(96, 2)));
    ASSERT_TRUE(dev.setrepeats(5));
    // 3840 units less two passes of 1536 leave 768, one quarter into the two-quarter tune. With 5
    // repeats there are six passes, so this start and the second played after it lie before the
    // end.
    ASSERT_TRUE(dev.play(5 * plat::musicppq));  // the middle of the third time through
    EXPECT_EQ(after(0), 5 * plat::musicppq);
    EXPECT_NEAR(after(1000), 7 * plat::musicppq, 8);
}

TEST_F(fluid, refusedfilesandcallswithouttune) {
    int t = 0;
    EXPECT_FALSE(dev.position(t));
    EXPECT_FALSE(dev.play(0));
    EXPECT_FALSE(dev.setrepeats(1));
    // Four bytes are a tag without a header; the failed load leaves the device without a tune, so
    // position still fails.
    EXPECT_FALSE(dev.load(bytes{'M', 'T', 'h', 'd'}));
    EXPECT_FALSE(dev.position(t));
    ASSERT_TRUE(dev.load(midifiles::tune(96, 4)));
    EXPECT_FALSE(dev.setrepeats(-1));
    EXPECT_TRUE(dev.position(t));
    dev.unload();
    EXPECT_FALSE(dev.position(t));
    EXPECT_FALSE(dev.play(0));
}

TEST_F(fluid, takesthegeneralmidiresetandrefusesbrokenmessages) {
    const uint8_t gm[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(dev.sysex(gm, sizeof gm));
    EXPECT_FALSE(dev.sysex(gm, 5));      // no F7
    EXPECT_FALSE(dev.sysex(gm + 1, 5));  // no F0
}

TEST_F(fluid, thesampletunesplay) {
    for (const char* name : {"tune01.mid", "tune10.mid"}) {
        std::string file = testsupport::readfile(testsupport::sampledata() / "sound" / name);
        // The second tune is loaded while the first still plays, with no stop in between.
        ASSERT_TRUE(dev.load(bytes(file.begin(), file.end()))) << name;
        ASSERT_TRUE(dev.play(0));
        size_t from = out.kept.size();
        after(2000);
        EXPECT_GT(rms(out.kept, from, out.kept.size()), 300.0) << name;
    }
}

// FluidSynth's own command-line player renders each sample tune, as a
// player of the files would hear them (all at once, one process a tune).
TEST(sampletunes, fluidsynthsplayerrendersthem) {
    testsupport::tempdir dir;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(testsupport::sampledata() / "sound"))
        if (e.path().extension() == ".mid") files.push_back(e.path());
    ASSERT_GE(files.size(), 11u);
    std::string script = "status=0\npids=\n";
    // The number in the raw file's name is the index into files, by which the loop below finds it
    // again. The output asked for, signed 16 bits at 44100, is what that loop assumes when it
    // turns bytes into seconds.
    for (size_t i = 0; i < files.size(); i++)
        script += "fluidsynth -ni -q -o synth.cpu-cores=1 -T raw -O s16 -r 44100 -F '" + dir.str() + "/" +
                  std::to_string(i) + ".raw' '" + plat::soundfontpath() + "' '" + files[i].string() +
                  "' >/dev/null 2>&1 &\npids=\"$pids $!\"\n";
    // Waits for each process by its id, since a bare wait returns 0 whatever the players returned;
    // one failure is enough to fail the script.
    script += "for p in $pids; do wait $p || status=1; done\nexit $status\n";
    std::string path = dir.write("render.sh", script).string();
    ASSERT_EQ(std::system(("bash '" + path + "'").c_str()), 0) << "fluidsynth (Debian package fluidsynth) failed";
    for (size_t i = 0; i < files.size(); i++) {
        std::string file = testsupport::readfile(files[i]);
        plat::midiinfo info;
        EXPECT_TRUE(plat::scanmidi(reinterpret_cast<const uint8_t*>(file.data()), file.size(), info)) << files[i];
        std::string pcm = testsupport::readfile(dir.path / (std::to_string(i) + ".raw"));
        std::vector<int16_t> s(pcm.size() / 2);
        // With no samples s.data() may be null, which memcpy must not be given even for 0 bytes.
        if (!s.empty()) std::memcpy(s.data(), pcm.data(), s.size() * 2);
        double seconds = double(s.size()) / 2 / 44100;
        EXPECT_GT(seconds, 5.0) << files[i];
        EXPECT_LT(seconds, 30.0) << files[i];
        EXPECT_GT(rms(s, 0, s.size()), 300.0) << files[i];
    }
}

TEST(fluidsoundfont, missingorbrokenmeansnomusic) {
    testsupport::tempdir dir;
    std::string notfont = dir.write("font.sf2", "not a SoundFont").string();
    for (const std::string& path : {dir.str() + "/missing.sf2", dir.str(), notfont}) {
        // The variable belongs to the whole process, so the checks here are EXPECTs, which let the
        // test reach unsetenv after a failure.
        setenv("DORN_SOUNDFONT", path.c_str(), 1);
        EXPECT_EQ(plat::soundfontpath(), path);
        plat::fluid_device dev;
        EXPECT_EQ(dev.open(true), plat::musicopen::nosoundfont) << path;
        EXPECT_FALSE(dev.load(midifiles::tune(96, 2))) << path;
    }
    unsetenv("DORN_SOUNDFONT");
    EXPECT_EQ(plat::soundfontpath(), "/usr/share/sounds/sf2/TimGM6mb.sf2");
}

TEST(fluidvoice, nofreevoiceisreported) {
    // The fault switches are global, so the reset at the end has to run, or later tests would
    // still have createfails set.
    plat::audio_faults().createfails = true;
    plat::fluid_device dev;
    EXPECT_EQ(dev.open(true), plat::musicopen::novoice);
    plat::audio_faults() = plat::audiofaults{};
}

}  // namespace
