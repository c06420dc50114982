/*
 * Keeps the tune list and drives the music device through a small state machine. readtunes turns
 * the text file into records, and changesound hands the file name of one to Music_PlayFile, which
 * loads it, sets the repeats and starts it. Music_Init must run first: it sets ready, without
 * which no tune loads. The player functions share state and offset; offset holds the position
 * while a tune is paused, and the device itself is asked while it plays.
 */
#include "engine/music.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/dirstack.h"
#include "engine/sound.h"
#include "engine/trace.h"
#include "engine/window.h"
#include "platform/audio.h"
#include "platform/midi.h"
#include "platform/paths.h"

// Configuration variables (rows of the game's table).
int domusic = 1;
int tune = 10;
int runningmilli;

std::vector<tunerecord> tunes;
int numtunes = 0;

namespace {

constexpr int tunerepeats = 9999;
constexpr uint8_t gmsystemon[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// ---- tunes.txt

bool readall(FILE* f, std::string& text) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // fread returns 0 both at the end and on an error, so ferror tells them apart. Text read
    // before an error stays in the string.
    return !std::ferror(f);
}

// What was cut while reading, for one box at the end.
struct cuts {
    int longlines = 0, firstlongline = 0;
    int longfields = 0, firstlongfield = 0;
    bool toomany = false;

    void line(int n) {
        // Only the first line number is kept; the count merely decides whether the box says "and
        // more".
        if (!longlines++) firstlongline = n;
    }
    void field(int n) {
        if (!longfields++) firstlongfield = n;
    }
    void report(const char* name) const {
        std::string text;
        char part[128];
        if (longlines) {
            std::snprintf(part, sizeof part, "Line %d is longer than %d characters%s; cut.\n", firstlongline,
                          tunelinemax, longlines > 1 ? " (and more)" : "");
            text += part;
        }
        if (longfields) {
            std::snprintf(part, sizeof part, "Line %d has a name longer than %d characters%s; cut.\n",
                          firstlongfield, tunefieldmax, longfields > 1 ? " (and more)" : "");
            text += part;
        }
        if (toomany) {
            std::snprintf(part, sizeof part, "More than %d lines; the rest is left out.\n", tunelinesmax);
            text += part;
        }
        if (!text.empty()) warnbox(name, "%s", text.c_str());
    }
};

std::string field(const std::string& s, bool& cut) {
    if (s.size() <= size_t(tunefieldmax)) return s;
    cut = true;
    return s.substr(0, tunefieldmax);
}

// A decimal number: leading blanks skipped, a sign, digits up to the first
// other character; held within int.
int decimal(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) i++;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long v = 0;
    // Holding v at INT_MAX + 1 prevents overflow on long digit strings and still lets -2147483648
    // through. "99999999999" stops at 2147483648 and is then clamped to 2147483647.
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); i++)
        v = std::min<long long>(v * 10 + (s[i] - '0'), INT_MAX + 1LL);
    v = negative ? -v : v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Splits at the first two commas. In "a.mid,Title,1" they are at 5 and 11, so the title has 11 - 5
// - 1 = 5 characters. Missing parts keep their defaults, and a third comma just ends the number.
tunerecord parsetune(const std::string& line, bool& cut) {
    tunerecord t;
    size_t a = line.find(',');
    t.file = field(line.substr(0, a), cut);
    if (a == std::string::npos) return t;
    size_t b = line.find(',', a + 1);
    t.title = field(line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1), cut);
    if (b != std::string::npos) t.enabled = decimal(line.substr(b + 1));
    return t;
}

// ---- the player

bool ready = false;  // the music device is open
int state = music_none;
int offset = 0;  // where the tune plays on from after a pause or seek
// Meaningful only while state is not music_none; Music_MilliToTime relies on that.
plat::midiinfo loaded;  // the tune's chunks and tempo map

bool readtune(const char* name, std::vector<uint8_t>& bytes) {
    plat::fileptr f(plat::openfile(name, "rb"));
    if (!f) return false;
    std::string text;
    if (!readall(f.get(), text)) return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

void Music_CreatePort() {
    switch (plat::music().open(true)) {
        case plat::musicopen::ok:
            ready = true;
            break;
        case plat::musicopen::nosoundfont:
            // ready stays false here, so later loads return 0 without a warning box.
            debugtrace("no SoundFont at %s: no tunes", plat::soundfontpath().c_str());
            break;
        case plat::musicopen::nosynth:
            errorbox("", "Unable to create a performance object.");
        case plat::musicopen::novoice:
            errorbox("Error", "Unable to create the requested DirectMusic port.");
    }
}

}  // namespace

int readtunes(const char* name) {
    // Emptied before the file is opened, so a failed read leaves an empty list and a count of 0.
    freetunes();
    dirstack_push("routine");
    plat::fileptr f(plat::openfile(name, "rt"));
    std::string text;
    bool read = f && readall(f.get(), text);
    f.reset();
    // The folder is restored before the early return, so push and pop balance on both paths.
    dirstack_pop();
    if (!read) return 0;
    cuts cut;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack its newline. A final newline adds no record, but an empty line in
        // between does, which keeps n equal to the line number in the file.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Tested only when another line exists, so a file of exactly 1024 lines gives no warning.
        if (int(tunes.size()) == tunelinesmax) {
            cut.toomany = true;
            break;
        }
        int n = int(tunes.size()) + 1;
        // The line is cut before it is split, so an overlong one can lose its enabled field, which
        // then reads as 0.
        if (line.size() > size_t(tunelinemax)) {
            line.resize(tunelinemax);
            cut.line(n);
        }
        bool longfield = false;
        tunes.push_back(parsetune(line, longfield));
        if (longfield) cut.field(n);
    }
    numtunes = int(tunes.size());
    cut.report(name);
    return 1;
}

int writetunes(const char* name) {
    dirstack_push("routine");
    plat::replacefile out(name);
    bool ok = static_cast<bool>(out);
    for (const tunerecord& t : tunes)
        if (ok) ok = std::fprintf(out.get(), "%s,%s,%d\n", t.file.c_str(), t.title.c_str(), t.enabled) > 0;
    // After one failed write the remaining lines and the commit are skipped. The folder is popped
    // only after the commit.
    ok = ok && out.commit();
    dirstack_pop();
    return ok ? 1 : 0;
}

void freetunes() {
    tunes.clear();
    numtunes = 0;
}

void changesound(int index) {
    // Both limits are tested because other code may change the list and numtunes separately.
    if (!domusic || index < 0 || index >= numtunes || index >= int(tunes.size())) return;
    // Music_PlayFile opens names in the current folder, so the sound folder must be current around
    // the call.
    dirstack_push("sound");
    debugtrace("changing sound to %d", index);
    Music_PlayFile(tunes[size_t(index)].file.c_str(), tunerepeats);
    dirstack_pop();
}

int Music_Init() {
    ready = false;
    state = music_none;
    offset = 0;
    // The audio device may already be open, in which case it is used as it is.
    if (!plat::audio_isopen() && !plat::audio_open()) errorbox("", "Unable to initialize Performance.");
    Music_CreatePort();
    return 1;
}

int Music_LoadFile(const char* name) {
    if (!ready) return 0;
    // The old tune goes before the new file is read, so a failed load leaves the state at
    // music_none and nothing to resume.
    if (state != music_none) {
        plat::music().unload();
        Music_ResetGM();
        offset = 0;
        state = music_none;
    }
    std::vector<uint8_t> bytes;
    if (!readtune(name, bytes) || !plat::music().load(bytes)) {
        warnbox("", "DMUSIC MIDI PLAYER: GetObject failed.");
        return 0;
    }
    // Music_MilliToTime converts with this tempo map, so it must be refreshed with each tune
    // loaded.
    plat::scanmidi(bytes.data(), bytes.size(), loaded);
    state = music_loaded;
    return 1;
}

void Music_SetRepeats(int count) {
    if (!plat::music().setrepeats(count)) warnbox("Error", "set repeats fail");
}

void Music_ResetGM() {
    if (ready) plat::music().sysex(gmsystemon, sizeof gmsystemon);
}

void Music_PlayFile(const char* name, int repeats) {
    // A load that fails has already released the previous tune, so returning here leaves silence.
    if (!Music_LoadFile(name)) return;
    Music_SetRepeats(repeats);
    if (!plat::music().play(0)) errorbox("Error", "PlaySegment failed.");
    offset = 0;
    state = music_playing;
}

void Music_Pause() {
    if (state != music_playing) return;
    plat::music().stop();
    plat::music().position(offset);
    state = music_paused;
}

void Music_Resume() {
    if (state != music_paused) return;
    // If the device refuses to play, the tune stays paused and keeps its offset, so resuming can
    // be tried again.
    if (plat::music().play(offset)) state = music_playing;
}

void Music_Seek(int t) {
    if (state != music_playing) return;
    plat::music().stop();
    offset = std::max(t, 0);
    // Marked as paused before restarting, so a failed play leaves a tune that Music_Resume can
    // continue from the new position. A negative t has become 0.
    state = music_paused;
    if (plat::music().play(offset)) state = music_playing;
}

void Music_Stop() {
    if (state != music_playing && state != music_paused) return;
    plat::music().stop();
    offset = 0;
    // The tune stays loaded but cannot be resumed, since Music_Resume accepts only the paused
    // state.
    state = music_loaded;
}

int Music_MilliToTime(int ms) { return state == music_none ? 0 : plat::millitomusictime(loaded, ms); }

// With no tune *t is not written, so the caller should give it a value beforehand.
void Music_GetTime(int* t) {
    if (state == music_playing)
        plat::music().position(*t);
    else if (state != music_none)
        *t = offset;
}

void Music_Close() {
    if (ready) plat::music().close();
    ready = false;
    state = music_none;
    offset = 0;
    // The audio device is left open while the sound side still reports itself ready.
    if (!soundready()) plat::audio_close();
}

int musicstate() { return state; }
