// Music and tunes: the tune list, changesound and the player's states on the
// recording music device, and one tune through FluidSynth and the mixer.
#include "engine/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/window.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/midi.h"
#include "platform/msgbox.h"
#include "tests/support/testsupport.h"
#include "tests/unit/midifiles.h"

namespace {

using midifiles::rms;

// The General MIDI System On message, spelled as the recording device notes it down. The player
// sends it between two tunes, so that controllers and programs set by the old one don't colour the
// new.
const char* const gmreset = "sysex F0 7E 7F 09 01 F7";

// Puts a virtual clock, a clocked output, a recording message box and a recording music device in
// place of the real ones, over a temporary data folder. The clock stands still until a test
// advances it, so positions can be compared exactly. TearDown closes the player while the device
// and the output are still installed, and only then takes them away.
struct fixture : testing::Test {
    testsupport::tempdir dir;
    plat::virtual_clock clock;
    plat::clocked_output out;
    plat::transcript_msgbox boxes;
    plat::fake_music device;

    void SetUp() override {
        plat::set_clock(&clock);
        plat::set_msgbox(&boxes);
        plat::set_audio_output(&out);
        plat::set_music_device(&device);
        setfatalthrows(true);
        domusic = 1;
        setdataroot(dir.str().c_str());
        // The two files are made with different arguments, 96 and 480, yet the tests below expect
        // the same 1536 time units a second from either.
        write("sound/one.mid", midifiles::tune(96, 16));
        write("sound/two.mid", midifiles::tune(480, 8));
        dirstack_chdir("");
    }
    void TearDown() override {
        Music_Close();
        freetunes();
        domusic = 1;
        setfatalthrows(false);
        plat::set_music_device(nullptr);
        plat::set_audio_output(nullptr);
        plat::set_msgbox(nullptr);
        plat::set_clock(nullptr);
    }
    void write(const std::string& rel, const std::string& text) { dir.write("data/" + rel, text); }
    void write(const std::string& rel, const midifiles::bytes& b) { write(rel, midifiles::text(b)); }
    // The tune list of the two files, and the player started.
    void start() {
        write("routine/tunes.txt", "one.mid,First Tune,1\ntwo.mid,Second Tune,1\n");
        ASSERT_EQ(readtunes("tunes.txt"), 1);
        ASSERT_EQ(Music_Init(), 1);
        // Drops what Music_Init made the device record, so that a test sees just the calls it
        // causes itself.
        device.calls.clear();
    }
    // Music_GetTime leaves its argument alone when no tune is loaded, so -1 comes back in that
    // case.
    int now() {
        int t = -1;
        Music_GetTime(&t);
        return t;
    }
    // Hands over the calls recorded since the last time and empties the record. A bare calls()
    // therefore serves to forget what came before.
    std::vector<std::string> calls() {
        std::vector<std::string> c = device.calls;
        device.calls.clear();
        return c;
    }
};

// ---- tunes.txt

struct tunescase {
    const char* name;
    std::string text;
    std::vector<tunerecord> want;
    bool warned;
};

TEST_F(fixture, readtunestakeseachlineasitstands) {
    const std::string longname(40, 'n');
    // The text before the sevens is 19 characters long, so the cut at 95 leaves 76 sevens. That
    // number is still far too large for an int and reads as 2147483647. The rest of the cut line
    // must be skipped too, or it would show up as a record of its own before next.mid.
    std::string longline = "long.mid,Long Line," + std::string(100, '7');
    // The flag is read as a leading number: blanks before it are skipped and letters after it end
    // it, so "  12abc" gives 12 and "x" gives 0. An empty line still yields an empty record,
    // because tunes are picked by their index and later ones must not move up.
    const tunescase cases[] = {
        {"fields and flags", "a.mid,Title With Blanks,1\nb.mid,Skipped,0\n",
         {{"a.mid", "Title With Blanks", 1}, {"b.mid", "Skipped", 0}}, false},
        {"no title, no flag", "solo.mid\nduo.mid,Duo\n", {{"solo.mid", "", 0}, {"duo.mid", "Duo", 0}}, false},
        {"the flag's number", "a,b,  12abc\nc,d,-3\ne,f,x\ng,h,99999999999", {{"a", "b", 12}, {"c", "d", -3},
         {"e", "f", 0}, {"g", "h", 2147483647}}, false},
        {"blanks kept, later fields ignored", " a.mid , T ,1,more,fields\n", {{" a.mid ", " T ", 1}}, false},
        {"CR LF lines", "a.mid,A,1\r\nb.mid,B,0\r\n", {{"a.mid", "A", 1}, {"b.mid", "B", 0}}, false},
        {"an empty line keeps its place", "a.mid,A,1\n\nc.mid,C,1\n", {{"a.mid", "A", 1}, {}, {"c.mid", "C", 1}},
         false},
        {"names cut to 31", longname + "," + longname + ",1\n",
         {{longname.substr(0, 31), longname.substr(0, 31), 1}}, true},
        {"a line cut to 95", longline + "\nnext.mid,Next,1\n",
         {{"long.mid", "Long Line", 2147483647}, {"next.mid", "Next", 1}}, true},
        {"empty", "", {}, false},
    };
    // Each case overwrites the same file and reads it again, so a list that was added to instead
    // of replaced would fail the size check.
    for (const tunescase& c : cases) {
        write("routine/tunes.txt", c.text);
        boxes.shown.clear();
        ASSERT_EQ(readtunes("tunes.txt"), 1) << c.name;
        ASSERT_EQ(tunes.size(), c.want.size()) << c.name;
        EXPECT_EQ(numtunes, int(tunes.size())) << c.name;
        for (size_t i = 0; i < tunes.size(); i++) {
            EXPECT_EQ(tunes[i].file, c.want[i].file) << c.name << " " << i;
            EXPECT_EQ(tunes[i].title, c.want[i].title) << c.name << " " << i;
            EXPECT_EQ(tunes[i].enabled, c.want[i].enabled) << c.name << " " << i;
        }
        // One box covers the whole list, however much was cut: the case with the long names loses
        // the end of both file and title and still warns once.
        EXPECT_EQ(boxes.shown.size(), c.warned ? 1u : 0u) << c.name;
        // readtunes must leave the folder stack as it found it, whether or not it warned.
        EXPECT_EQ(dirstack_depth(), 0) << c.name;
    }
}

TEST_F(fixture, readtuneskeepsthefirst1024linesandsayswhatitcut) {
    std::string text;
    for (int i = 0; i < 1030; i++) text += "t" + std::to_string(i) + ".mid,Tune " + std::to_string(i) + ",1\n";
    // This line is number 1031 and too long as well, but it lies past the limit. A single box is
    // expected, and it must speak of the 1024 lines.
    text += std::string(120, 'x') + "\n";
    write("routine/tunes.txt", text);
    ASSERT_EQ(readtunes("tunes.txt"), 1);
    ASSERT_EQ(tunes.size(), 1024u);
    EXPECT_EQ(tunes[1023].file, "t1023.mid");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "tunes.txt");
    EXPECT_NE(boxes.shown[0].text.find("More than 1024 lines"), std::string::npos) << boxes.shown[0].text;
}

TEST_F(fixture, amissinglistisempty) {
    // A good list is read first, so that the empty one afterwards shows that a failed read clears
    // the old records rather than keeping them.
    write("routine/tunes.txt", "a.mid,A,1\n");
    ASSERT_EQ(readtunes("tunes.txt"), 1);
    EXPECT_EQ(readtunes("other.txt"), 0);
    EXPECT_TRUE(tunes.empty());
    EXPECT_EQ(numtunes, 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(dirstack_depth(), 0);
}

TEST_F(fixture, writetuneswriteseachrecordasaline) {
    write("routine/tunes.txt", "old.mid,Old,1\n");
    tunes = {{"a.mid", "Title With Blanks", 1}, {"B.MID", "B", 0}};
    ASSERT_EQ(writetunes("tunes.txt"), 1);
    EXPECT_EQ(testsupport::readfile(dir.path / "data/routine/tunes.txt"), "a.mid,Title With Blanks,1\nB.MID,B,0\n");
    // Emptied so that the records checked below can only have come from the file.
    tunes.clear();
    ASSERT_EQ(readtunes("tunes.txt"), 1);
    ASSERT_EQ(tunes.size(), 2u);
    EXPECT_EQ(tunes[1].file, "B.MID");
    EXPECT_EQ(tunes[0].title, "Title With Blanks");
    EXPECT_EQ(dirstack_depth(), 0);
    // A folder of the same name now stands where the file should go. writetunes must report 0 and
    // leave the folder in place.
    std::filesystem::remove(dir.path / "data/routine/tunes.txt");
    std::filesystem::create_directory(dir.path / "data/routine/tunes.txt");
    EXPECT_EQ(writetunes("tunes.txt"), 0);  // cannot be replaced
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "data/routine/tunes.txt"));
}

TEST_F(fixture, thesamplelisthaselevententunesormoreandthemenutune) {
    std::filesystem::create_directories(dir.path / "data/routine");
    // The data root is the temporary folder, so the sample list has to be copied there before
    // readtunes can find it.
    std::filesystem::copy(testsupport::sampledata() / "routine" / "tunes.txt", dir.path / "data/routine/tunes.txt");
    ASSERT_EQ(readtunes("tunes.txt"), 1);
    ASSERT_GE(tunes.size(), 11u);
    // Index 10 is the eleventh record, the menu tune, which must not be switched off.
    EXPECT_NE(tunes[10].enabled, 0);
    int disabled = 0;
    for (const tunerecord& t : tunes) {
        disabled += t.enabled == 0;
        // A blank in each title means that a reader which split at blanks would be noticed on the
        // sample list too.
        EXPECT_NE(t.title.find(' '), std::string::npos) << t.title;
        EXPECT_TRUE(std::filesystem::is_regular_file(testsupport::sampledata() / "sound" / t.file)) << t.file;
    }
    EXPECT_GE(disabled, 1);
    EXPECT_TRUE(boxes.shown.empty());
}

// ---- changesound and the player

TEST_F(fixture, changesoundplaysthetunefromitsstartrepeated) {
    start();
    changesound(0);
    // Nothing was loaded before, so neither an unload nor a reset comes first. The repeat count
    // has to reach the device before play does.
    EXPECT_EQ(calls(), (std::vector<std::string>{"load 1 tracks", "repeats 9999", "play 0"}));
    EXPECT_EQ(musicstate(), music_playing);
    EXPECT_EQ(dirstack_depth(), 0);
    // A new tune: the old one goes, then the reset, then the new file.
    changesound(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"unload", gmreset, "load 1 tracks", "repeats 9999", "play 0"}));
}

TEST_F(fixture, changesoundoutsidethelistorwithoutmusicdoesnothing) {
    start();
    // The list holds two tunes, so 2 is the first index past its end. The last try uses a valid
    // index and is held back by domusic alone.
    for (int index : {-1, 2, 1000}) changesound(index);
    domusic = 0;
    changesound(0);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(musicstate(), music_none);
}

TEST_F(fixture, pauseandresumegoonfromwheretheystopped) {
    start();
    changesound(0);
    // The clock counts microseconds, so this is one second, and the player's time runs at 1536
    // units a second.
    clock.advance(1000000);
    EXPECT_EQ(now(), 1536);
    Music_Pause();
    EXPECT_EQ(musicstate(), music_paused);
    clock.advance(2000000);
    // Two seconds went by while paused and must not count.
    EXPECT_EQ(now(), 1536);
    Music_Resume();
    EXPECT_EQ(musicstate(), music_playing);
    clock.advance(500000);
    // Half a second adds 768 units to the 1536 where the pause began.
    EXPECT_EQ(now(), 1536 + 768);
    // Forgets the calls made so far, so that the two pauses below are seen alone.
    calls();
    // Pausing twice, or while stopped, and resuming while playing or stopped
    // change nothing.
    Music_Pause();
    Music_Pause();
    // Only the first pause reaches the device; the second finds the tune already paused.
    EXPECT_EQ(calls(), (std::vector<std::string>{"stop"}));
    Music_Stop();
    EXPECT_EQ(musicstate(), music_loaded);
    calls();
    Music_Pause();
    Music_Resume();
    // A seek on a stopped tune is dropped as well, so the device hears nothing of the three calls.
    Music_Seek(100);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(musicstate(), music_loaded);
}

TEST_F(fixture, thetimeafteraseekisthetimesoughtthenmoveson) {
    start();
    changesound(0);
    clock.advance(300000);
    // The 0.3 seconds played before the seek must not be added to the new position: half a second
    // later the time is 5000 + 768 = 5768.
    Music_Seek(5000);
    EXPECT_EQ(now(), 5000);
    clock.advance(500000);
    EXPECT_EQ(now(), 5768);
    // A time before the start is taken as the start.
    Music_Seek(-20);
    EXPECT_EQ(now(), 0);
}

TEST_F(fixture, stoppingwhilepausedleavesitstoppedandrewound) {
    start();
    changesound(0);
    clock.advance(1000000);
    Music_Pause();
    // Stopping has to end the paused state too. Otherwise the Music_Resume below would set a tune
    // going that was meant to be silent.
    Music_Stop();
    EXPECT_EQ(musicstate(), music_loaded);
    EXPECT_EQ(now(), 0);
    calls();
    Music_Resume();  // as the main loop does when the window comes back
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(musicstate(), music_loaded);
}

TEST_F(fixture, atunethatcannotbeloadedisawarningandsilence) {
    write("sound/bad.mid", "not a MIDI file");
    write("routine/tunes.txt", "one.mid,One,1\ngone.mid,Gone,1\nbad.mid,Bad,1\n");
    ASSERT_EQ(readtunes("tunes.txt"), 1);
    ASSERT_EQ(Music_Init(), 1);
    // A missing file, a file that isn't MIDI, then the missing one again: each failure must warn
    // anew and leave nothing behind that changes the next try.
    for (int index : {1, 2, 1}) {
        boxes.shown.clear();
        changesound(index);
        ASSERT_EQ(boxes.shown.size(), 1u) << index;
        EXPECT_EQ(boxes.shown[0].text, "DMUSIC MIDI PLAYER: GetObject failed.");
        EXPECT_EQ(musicstate(), music_none);
        // Any odd value would do. It shows that Music_GetTime doesn't write to its argument when
        // no tune is loaded.
        int t = 77;
        Music_GetTime(&t);
        EXPECT_EQ(t, 77);
        EXPECT_EQ(dirstack_depth(), 0);
    }
    boxes.shown.clear();
    // After three failures a good tune must still start, without a box.
    changesound(0);
    EXPECT_EQ(musicstate(), music_playing);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(fixture, thedevicesfailuresendtheprogramwiththeirtexts) {
    start();
    device.playfails = true;
    EXPECT_EQ(testsupport::fataltext([] { changesound(0); }), "Error|PlaySegment failed.");
    device.playfails = false;
    while (dirstack_depth() > 0) dirstack_pop();  // the box left the folder pushed

    // The player is closed so that the next Music_Init opens the device again and meets the
    // failure set here.
    Music_Close();
    device.opens = plat::musicopen::nosynth;
    // The expected string is the box title, a bar and the box text; nothing before the bar means
    // an empty title.
    EXPECT_EQ(testsupport::fataltext([] { Music_Init(); }), "|Unable to create a performance object.");
    device.opens = plat::musicopen::novoice;
    EXPECT_EQ(testsupport::fataltext([] { Music_Init(); }), "Error|Unable to create the requested DirectMusic port.");
    Music_Close();
    // This time the device isn't told to fail in a new way; it is the audio output that refuses to
    // open.
    out.failopen = true;
    EXPECT_EQ(testsupport::fataltext([] { Music_Init(); }), "|Unable to initialize Performance.");
}

TEST_F(fixture, withoutasoundfontthegamerunswithouttunes) {
    write("routine/tunes.txt", "one.mid,One,1\n");
    ASSERT_EQ(readtunes("tunes.txt"), 1);
    device.opens = plat::musicopen::nosoundfont;
    // A missing sound font is no error: Music_Init still returns 1 and shows no box, and the
    // player calls that follow must turn into nothing.
    ASSERT_EQ(Music_Init(), 1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"open reverb"}));
    changesound(0);
    Music_Pause();
    Music_Resume();
    Music_Seek(10);
    Music_Stop();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(musicstate(), music_none);
    EXPECT_TRUE(boxes.shown.empty());
    // The device never opened properly, so closing the player must not send it a close.
    Music_Close();
    EXPECT_TRUE(calls().empty());
}

TEST_F(fixture, closereleasesthedeviceandtheoutputitopened) {
    start();
    changesound(0);
    // Music_Init opened the audio output, so Music_Close has to close it again, as the last check
    // shows.
    EXPECT_TRUE(plat::audio_isopen());
    calls();
    Music_Close();
    EXPECT_EQ(calls(), (std::vector<std::string>{"close"}));
    EXPECT_EQ(musicstate(), music_none);
    EXPECT_FALSE(plat::audio_isopen());
}

// ---- through FluidSynth and the mixer

// Brings the clocked output up to date.
void mix() {
    uint32_t bits = 0;
    // The status itself isn't wanted; asking for it makes the output catch up with the clock.
    plat::audio().status(0, bits);
}

TEST_F(fixture, asecondofatuneisheardandpausesilencesit) {
    // With no device set the player falls back on the real synthesizer. This must come before
    // start(), whose Music_Init opens the device.
    plat::set_music_device(nullptr);
    out.keep = true;
    start();
    changesound(1);
    ASSERT_EQ(musicstate(), music_playing);
    clock.advance(1000000);
    // The real player need not land exactly on the clock's time; 8 units are about 5 milliseconds.
    EXPECT_NEAR(now(), 1536, 8);
    // One second of two channels, hence twice the mixing rate.
    ASSERT_GE(out.kept.size(), size_t(2 * plat::mixrate));
    EXPECT_GT(rms(out.kept, 0), 300.0);
    Music_Pause();
    // Marks where the paused part begins. now() has already brought the output up to date, so no
    // samples of the tune are still to come after this mark.
    size_t paused = out.kept.size();
    clock.advance(1000000);
    mix();
    EXPECT_NEAR(now(), 1536, 8);
    // Makes sure that silence was really mixed during the pause; without new samples the loudness
    // check below would prove nothing.
    EXPECT_GT(out.kept.size(), paused + plat::mixrate);
    EXPECT_EQ(rms(out.kept, paused), 0.0);
    Music_Resume();
    size_t resumed = out.kept.size();
    clock.advance(1000000);
    // Two seconds of playing make 2 * 1536 = 3072; the paused second in between is left out.
    EXPECT_NEAR(now(), 3072, 8);
    EXPECT_GT(rms(out.kept, resumed), 300.0);
}

}  // namespace
