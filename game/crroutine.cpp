/*
 * Runs the screen where a skating program is put together from the moves on a turning wheel.
 * crroutine_init loads the scene, keeps the nodes it needs in parts, and poses the skater;
 * crroutine_run then recomputes the wheel, timeline, camera and picture dimming from shared
 * globals each frame, and crroutine_exit stores the program and drops the scene pointers. The
 * button handlers change program, wheelslot or tune, refresh slot availability after an edit, pose
 * the skater, and seek the music last so that it follows the pose. routinereturning carries a rink
 * choice across an exit and the next init.
 */
#include "game/crroutine.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/listfile.h"
#include "engine/memory.h"
#include "engine/music.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "game/buttons.h"
#include "game/costume.h"
#include "game/filedialogs.h"
#include "game/gamemain.h"
#include "game/gamevars.h"
#include "game/menus.h"
#include "game/moves.h"
#include "game/program.h"
#include "game/meter.h"
#include "game/rink.h"
#include "game/screen.h"
#include "game/skatecam.h"
#include "game/testnull.h"
#include "platform/midi.h"
#include "platform/paths.h"
#include "scene/body.h"
#include "scene/imagefile.h"
#include "scene/lod.h"
#include "scene/pixconv.h"
#include "scene/scenedraw.h"
#include "scene/sequence.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
int wheelslot, numslots = 128;
float needlesclxst, needlesclxend, needletransxst, needletransx2st, needletransxend, needletransx2end, needlesclx2st,
    needlesclx2end;
int debneedleframes, debtotframes, debcurframe, rout_curframe;
float wheelwidth, wheelcenter, slotshiftx, wheelsx, slotfactor;
float crack0lo, crack5lo, crack0hi, crack5hi;
int leftneedle, rightneedle;

// wheelslot takes its final value as soon as a turn starts; this record is what lets wheelsx lag
// behind it.
wheelturn wheelturning;
const int wheelturnframes[4] = {20, 10, 15, 20};
tunestart pendingtune;
int routinereturning = 0;

namespace {

constexpr const char* seqfilter = "seqlist (seq)\0*.seq\0";
constexpr const char* midifilter = "midi files (mid)\0*.mid\0";
constexpr const char* defaultprogram = "default.seq";
constexpr const char* favourite = "seqlist.seq";
constexpr const char* tunelist = "tunes.txt";
constexpr int menutune = 10;
constexpr int programframes = 3600;  // the timeline's full length
constexpr int lastframe = 1000000;   // a pose past the program's end
constexpr int roomframes = 3550;     // below this the wheel must keep a fifth of its slots
constexpr int firstrefill = 5;       // the first slot offered when a move is refused

constexpr int refusesound = 150, deletesound = 20, playsound = 35, savesound = 21;

// The title texture of the jukebox.
constexpr int titlex = 4, titley = 9;
constexpr int fillx = 3, filly = 8, fillh = 14;
constexpr int fillred = 29, fillgreen = 12, fillblue = 77;
constexpr int glyphcut = 5;

// The trees and pictures of the screen.
struct screenparts {
    // These pointers refer into the loaded scene, so crroutine_exit resets the whole struct once
    // the scene is freed. Several may be null, and the per-frame code tests for that.
    tree* velm = nullptr;
    tree* wheel0 = nullptr;
    tree* wheel5 = nullptr;
    tree* mastercam = nullptr;
    tree* loco = nullptr;
    tree* lengthbar = nullptr;
    tree* marker = nullptr;
    tree* bodhead = nullptr;
    tree* save = nullptr;
    mat* title = nullptr;
    tspsprite* glyphs = nullptr;
    int nglyphs = 0;
    uint16_t* backdrop = nullptr;
    int backw = 0, backh = 0;
};
screenparts parts;

void showvelm(int on) {
    if (parts.velm) parts.velm->visible = on;
}

int clampedspeed() { return std::clamp(compspeed, 0, 3); }

// Brings a slot number from either side into 0..numslots-1. With 128 slots, 129 becomes 1; -3
// keeps its sign under %, so adding 128 gives 125.
int wrapslot(int slot) {
    if (numslots <= 0) return 0;
    slot %= numslots;
    return slot < 0 ? slot + numslots : slot;
}

// Loads and checks the variables the wheel and the timeline divide by.
void checkeditorvars() {
    // numslots also bounds the loops over slots[], so a value above maxslots would index past that
    // array.
    if (numslots < 1 || numslots > maxslots)
        errorbox("err", "numslots %d in config.txt is not within 1..%d", numslots, maxslots);
    if (wheelwidth == 0.0f) errorbox("err", "wheelwidth in config.txt is 0");
    // timerframe divides by the distance between the two needles.
    if (leftneedle == rightneedle) errorbox("err", "leftneedle and rightneedle in config.txt are both %d", leftneedle);
}

void loadbackdrop() {
    dirstack_push("crroutine");
    parts.backdrop = loadscreenimage("crroutine.tga", &parts.backw, &parts.backh, 1);
    dirstack_pop();
}

void freebackdrop() {
    memfree(parts.backdrop);
    parts.backdrop = nullptr;
}

// The program's frame at the skater's place in it.
int currentframe() {
    if (!parts.bodhead || !parts.bodhead->seq.seqlist) return 0;
    // seqlist gives the program frame where the playing entry starts, and curframe counts from 1
    // within it. An entry starting at 300 with curframe 1 is therefore program frame 300.
    return parts.bodhead->seq.seqlist->startframe + parts.bodhead->seq.curframe - 1;
}

void placetimeline() {
    // A nonzero debneedleframes swaps in the two debug values, so the needle settings can be tuned
    // without a program of that length.
    int length = debneedleframes ? debtotframes : rout_totframes;
    int at = debneedleframes ? debcurframe : rout_curframe;
    if (parts.lengthbar) {
        // The scale and the offset are mapped from the same frame count and must be tuned as a
        // pair, or the bar drifts as it grows.
        parts.lengthbar->scalestep.x = needlemap(needlesclxst, needlesclxend, length);
        parts.lengthbar->vel.x = needlemap(needletransxst, needletransxend, length);
    }
    if (parts.marker) {
        parts.marker->scalestep.x = needlemap(needlesclx2st, needlesclx2end, at);
        parts.marker->vel.x = needlemap(needletransx2st, needletransx2end, at);
    }
}

void placestrips() {
    float x0 = 0, x5 = 0;
    wheelstrips(wheelsx, &x0, &x5);
    if (parts.wheel0) parts.wheel0->vel.x = x0;
    if (parts.wheel5) parts.wheel5->vel.x = x5;
}

// The camera takeover at the end of the intro: camera 0 is the opening view.
void takecamera() {
    tree* cam = parts.mastercam;
    // Waits until the intro animation has stopped. The phase test also keeps this from removing
    // the motion that but_backroutine puts back once the phase is no longer the intro.
    if (!cam || !cam->motion || screenphase != phase_intro || !screenscene || seq_isplaying(screenscene)) return;
    // Without a motion the scene no longer drives the camera, and crroutine_run starts calling
    // updateskatecam in the same frame.
    cam->motion = nullptr;
    fixcamposs[0] = fixcamvec{cam->pos.x, cam->pos.y, cam->pos.z};
    fixcamrots[0] = fixcamvec{cam->ang.x, cam->ang.y, cam->ang.z};
}

const char* tunetitle(int index) {
    // Gives an empty title for an index outside the list, so drawtitletext then just clears the
    // panel.
    return index >= 0 && index < numtunes && index < int(tunes.size()) ? tunes[size_t(index)].title.c_str() : "";
}

void showtune() { drawtitletext(tunetitle(tune)); }

void posestart() { poseprogram(movebasescene, program, 0, 0); }

void stopskater() {
    if (movebasescene) seq_stop(movebasescene);
}

// The first available slot from slot 5 on; -1 none.
int firstavailable() {
    for (int s = firstrefill; s < numslots; s++)
        if (slots[s].available) return s;
    return -1;
}

void loadglyphs() {
    dirstack_push("helperobj");
    parts.nglyphs = readtsp(&parts.glyphs, "ten24.tsp");
    dirstack_pop();
    if (parts.nglyphs <= 0) errorbox("hey", "can't find ten24.tsp");
    // The glyphs are converted to the title texture's own pixel format because drawtitletext
    // copies texels straight across. parts.title must therefore be found before this runs; without
    // it the format is 0.
    uint32_t format = parts.title ? parts.title->mhflags & (texfmt4444 | texfmt1555 | texfmt565) : 0;
    tsp_to16(parts.glyphs, parts.nglyphs, format);
}

void freeglyphs() {
    freetsp(parts.glyphs, parts.nglyphs);
    parts.glyphs = nullptr;
    parts.nglyphs = 0;
}

// The base name of a chosen file, or a box saying why the jukebox cannot
// list it: its name must fit the tune list's fields and lines.
bool tunename(const std::string& path, std::string& name) {
    // An empty name fails without a box, unlike the two cases below.
    basename(name, path.c_str());
    if (name.empty()) return false;
    if (name.size() > size_t(tunefieldmax)) {
        warnbox("Jukebox", "The file name %s is longer than %d characters; rename the file to add it.", name.c_str(),
                tunefieldmax);
        return false;
    }
    if (name.find(',') != std::string::npos) {
        warnbox("Jukebox", "The file name %s holds a comma; rename the file to add it.", name.c_str());
        return false;
    }
    return true;
}

using dimfn = uint16_t (*)(uint16_t);

// Halves a texel in the texture format of the flags.
dimfn dimmer(uint32_t flags) {
    if (flags & texfmt4444) return dimpix4444;
    if (flags & texfmt1555) return dimpix1555;
    if (flags & texfmt565) return dimpix565;
    // No format flag set means 555 texels.
    return dimpix555;
}

// Whether the file is a MIDI file the music device plays.
bool playablemidi(const std::string& path) {
    plat::fileptr f(plat::openfile(path.c_str(), "rb"));
    if (!f) return false;
    // scanmidi works on memory, so the whole file is gathered first, in pieces of up to 4096
    // bytes.
    std::vector<uint8_t> bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.insert(bytes.end(), buf, buf + n);
    plat::midiinfo info;
    return plat::scanmidi(bytes.data(), bytes.size(), info);
}

// Copies the file into the data root's sound folder under its own name,
// replacing a file of that name only once the copy is whole.
bool copytune(const std::string& from, const std::string& name) {
    // The source is opened before the directory stack moves to the sound folder, so its path is
    // still resolved from the caller's directory.
    plat::fileptr in(plat::openfile(from.c_str(), "rb"));
    if (!in) return false;
    dirstack_push("sound");
    plat::replacefile out(name.c_str());
    bool ok = static_cast<bool>(out);
    char buf[8192];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in.get())) > 0) ok = std::fwrite(buf, 1, n, out.get()) == n;
    // fread returns 0 both at the end of the file and on a read error, so ferror must tell them
    // apart before the commit. After any failure commit is not reached and an existing file of
    // that name stays.
    ok = ok && !std::ferror(in.get()) && out.commit();
    dirstack_pop();
    return ok;
}

}  // namespace

// ---- the wheel

int wheelturnlength() { return wheelturnframes[clampedspeed()]; }

void turnwheelby(int mousex640) {
    // A click during a turn is dropped, because wheelslot already holds the slot being turned to.
    if (wheelturning.left > 0 || wheelwidth == 0.0f) return;
    wheelturning.prevslot = wheelslot;
    wheelturning.left = wheelturnlength();
    slotshiftx = (static_cast<float>(mousex640) - wheelcenter) / wheelwidth;
    // floor, not truncation, makes the slot just left of the centre count as -1: a shift of -0.3
    // gives -1, where a plain cast would give 0. The target stays unwrapped: from slot 127, a
    // shift of 2.4 gives target 129 while wheelslot becomes 1.
    wheelturning.target = wheelslot + static_cast<int>(std::floor(slotshiftx));
    wheelslot = wrapslot(wheelturning.target);
}

void turnwheelto(int slot) {
    wheelturning.prevslot = wheelslot;
    wheelturning.left = wheelturnlength();
    wheelslot = wrapslot(slot);
    int target = wheelslot;
    // A target more than half the wheel away is moved by one full round, so the scroll crosses the
    // seam instead. With 128 slots, going from 120 to 5 aims at 133, and going from 5 to 120 aims
    // at -8.
    if (target > wheelturning.prevslot + numslots / 2) target -= numslots;
    else if (target < wheelturning.prevslot - numslots / 2) target += numslots;
    wheelturning.target = target;
}

void stepwheel() {
    if (wheelturning.left > 0) {
        // Counting down first makes the first frame move already and the last frame reach t = 1,
        // which lands exactly on the target.
        wheelturning.left--;
        float n = static_cast<float>(wheelturnlength());
        float t = (n - static_cast<float>(wheelturning.left)) / n;
        float a = static_cast<float>(wheelturning.prevslot) * slotfactor;
        float b = static_cast<float>(wheelturning.target) * slotfactor;
        // The factor t*t*(3-2t) eases the turn in and out: a quarter of the time covers about 0.16
        // of the way, half the time covers half.
        wheelsx = a + (b - a) * t * t * (3.0f - 2.0f * t);
    } else {
        wheelsx = static_cast<float>(wheelslot) * slotfactor;
    }
    // w is one full round of the wheel and is negative when slotfactor is, which the two tests
    // below rely on. With 128 slots and a factor of -1, target 129 scrolls to -129 and wraps to
    // -1, while target -8 scrolls to 8 and wraps to -120.
    float w = static_cast<float>(numslots) * slotfactor;
    if (wheelsx < w) wheelsx -= w;
    if (wheelsx > 0.0f) wheelsx += w;
}

// Places the two halves of the wheel so that the seam between them stays out of view. With a round
// w of -128, a scroll of -10 lies in the first quarter and takes the lo offsets, -100 lies in the
// last quarter and takes the hi offsets, and -64 uses the scroll as it is with the second strip at
// 0.
void wheelstrips(float sx, float* strip0, float* strip5) {
    float w = static_cast<float>(numslots) * slotfactor;
    if (sx > 0.25f * w) {
        *strip0 = crack0lo + sx;
        *strip5 = crack5lo;
    } else if (sx < 0.75f * w) {
        *strip0 = crack0hi + sx;
        *strip5 = crack5hi;
    } else {
        *strip0 = sx;
        *strip5 = 0.0f;
    }
}

std::vector<wheelpropentry> readwheelprop(char* const* items, int count, int nslots) {
    // Two items make one slot, so 128 slots need 256 items. The check comes before the loop, which
    // reads items[2 * i + 1] without a further bound.
    if (count != 2 * nslots)
        errorbox("err", "numlines %d in wheelprop.txt not equal to numslots %d in config.txt", count / 2, nslots);
    std::vector<wheelpropentry> out(static_cast<size_t>(nslots));
    // The position in the list is the slot number. The strings are copied, so the caller may free
    // the list afterwards.
    for (int i = 0; i < nslots; i++) out[size_t(i)] = {items[2 * i], items[2 * i + 1]};
    return out;
}

void loadwheelprop() {
    checkeditorvars();
    dirstack_push("routine");
    int count = 0;
    char** items = readlistfile("wheelprop.txt", &count);
    dirstack_pop();
    std::vector<wheelpropentry> entries = readwheelprop(items, count, numslots);
    freelist(items, count);
    for (int i = 0; i < numslots; i++) {
        slotrec& s = slots[i];
        s.picture = findmat(findtreebody(entries[size_t(i)].object.c_str()), entries[size_t(i)].surface.c_str());
        int w = 0, h = 0;
        uint16_t* px = matinfo(s.picture, &w, &h, nullptr);
        // Keeps the undimmed texels, which dimslot needs to restore the picture. A picture without
        // pixels leaves the copy empty.
        s.saved.assign(px, px ? px + size_t(w) * size_t(h) : px);
        // Both flags start equal because the texture is still at full brightness; dimslot redraws
        // once updateslotavail has made them differ.
        s.available = 1;
        s.shown = 1;
    }
}

void freewheelprop() {
    for (slotrec& s : slots) {
        s.saved.clear();
        // clear alone would keep the memory allocated, since slots outlives the screen.
        s.saved.shrink_to_fit();
        s.picture = nullptr;
    }
}

void dimslot(int slot) {
    if (slot < 0 || slot >= maxslots) return;
    slotrec& s = slots[slot];
    // Equal flags mean the texture already shows the right state, which makes the call from
    // crroutine_run cheap for unchanged slots.
    if (!s.picture || s.available == s.shown) return;
    s.shown = s.available;
    int w = 0, h = 0;
    uint16_t* px = matinfo(s.picture, &w, &h, nullptr);
    size_t n = std::min(s.saved.size(), size_t(w) * size_t(h));
    if (!px) return;
    dimfn dim = dimmer(s.picture->mhflags);
    // Dims from the saved copy and never from the texture itself, so repeated changes cannot
    // darken a picture further and full brightness comes back exactly.
    for (size_t i = 0; i < n; i++) px[i] = s.available ? s.saved[i] : dim(s.saved[i]);
    updatetex(s.picture);
}

void dimslots() {
    for (int i = 0; i < std::min(numslots, maxslots); i++) dimslot(i);
}

// ---- the timeline

float needlemap(float st, float end, int frames) {
    // Nothing is clamped: 1800 frames give the midpoint of st and end, and more than 3600 run past
    // end.
    return st + static_cast<float>(frames) * (end - st) / static_cast<float>(programframes);
}

int timerframe(int mousex640) {
    if (leftneedle == rightneedle) return 0;
    // With needles at 100 and 500, a mouse at 200 gives 100 * 3600 / 400 = frame 900. A position
    // outside the needles gives a frame outside 0..3600.
    return static_cast<int>(static_cast<float>(mousex640 - leftneedle) * static_cast<float>(programframes) /
                            static_cast<float>(rightneedle - leftneedle));
}

// ---- the jukebox

int addtune(const char* file, const char* title, int enabled) {
    // The record goes in first because writetunes takes no list of its own; a failed write takes
    // it out again and brings numtunes back in step.
    tunes.push_back(tunerecord{file, title, enabled});
    numtunes = int(tunes.size());
    if (writetunes(tunelist)) return 1;
    tunes.pop_back();
    numtunes = int(tunes.size());
    return 0;
}

int tunelist_contains(const char* file) {
    for (const tunerecord& t : tunes)
        if (strcasecmp(t.file.c_str(), file) == 0) return 1;
    return 0;
}

int steptune(int dir) {
    int n = std::min(numtunes, int(tunes.size()));
    if (n <= 0) return -1;
    int t = std::clamp(tune, 0, n - 1);
    // Takes n steps, so the last one comes back to the starting tune: a tune that is the sole
    // enabled one finds itself. With 3 tunes and tune at 2, dir 1 tries 0, 1 and 2.
    for (int i = 0; i < n; i++) {
        t += dir;
        if (t >= n) t = 0;
        if (t < 0) t = n - 1;
        if (tunes[size_t(t)].enabled) return t;
    }
    return -1;
}

void drawtitletext(const char* text) {
    if (!parts.title) return;
    int w = 0, h = 0;
    uint16_t* px = matinfo(parts.title, &w, &h, nullptr);
    if (!px) return;
    uint8_t bgr[3] = {fillblue, fillgreen, fillred};
    uint16_t colour = 0;
    convert24to16(bgr, &colour, parts.title->mhflags, 1, 1);
    // Paints over the old title first; a shorter new title would otherwise leave old letters
    // standing at its right.
    blitfill16(fillx, filly, w - 5, fillh, w, px, colour, w, h);
    int x = titlex;
    for (const char* c = text; c && *c; c++) {
        // Glyphs are indexed by character code, except that a space uses the last glyph. The cast
        // keeps codes above 127 from turning negative.
        int g = *c == ' ' ? parts.nglyphs - 1 : static_cast<unsigned char>(*c);
        // A character without a glyph is left out and takes no width.
        if (g < 0 || g >= parts.nglyphs) continue;
        const tspsprite& s = parts.glyphs[g];
        // The bottom five rows of a glyph are cut off, so one no taller than that draws nothing
        // but still advances x.
        if (s.pixels && s.height > glyphcut)
            blitkeyclip(static_cast<const uint16_t*>(s.pixels), px, x, titley, s.width, s.height - glyphcut, w - 7, h,
                        w, 0);
        x += s.width;
    }
    updatetex(parts.title);
}

// The callers pose the program first and seek afterwards.
void seektoprogram() { Music_Seek(Music_MilliToTime(changemilli)); }

// ---- the screen

void crroutine_init() {
    drawcursor = 1;
    page3 = 0;  // a practice on the training rink comes straight back here
    Sound_Reap();
    screen_load("crroutine", "crroutine.lws", routinereturning);
    loadbackdrop();

    attachmovescene();
    loadwheelprop();
    rink_loadtree();
    previewalts();
    loadcategories();
    // turnwheelto would silently wrap a slot outside the wheel to some other one, so a bad
    // category is reported here.
    for (int i = 0; i < numcategories; i++)
        if (categories[i].wheelslot < 0 || categories[i].wheelslot >= numslots)
            errorbox("err", "catagory '%s' names slot %d; the wheel has %d slots", categories[i].name,
                     categories[i].wheelslot, numslots);

    parts.velm = findtreebody("butvelm.lwo");
    parts.wheel0 = findtreebody("wheel00.lwo");
    parts.wheel5 = findtreebody("wheel05.lwo");
    parts.mastercam = findtree("mastercam");
    parts.loco = findtree("loconull");
    parts.lengthbar = findtreebody("timer green length.lwo");
    parts.marker = findtreebody("timer red position.lwo");
    parts.bodhead = findtree("bodheadingnull");
    parts.title = findmat(findtreebody("musicnme.lwo"), "musicnme");
    testnull_create();
    body& bar = bodies[parts.lengthbar->bodyid];
    // Widens the bar's bounding box far beyond its mesh, so the box does not depend on the length
    // that placetimeline scales the bar to.
    bar.boxmin.x = -10000.0f;
    bar.boxmax.x = 10000.0f;
    skatecam_setnodes(parts.mastercam, parts.loco);

    updateslotavail();
    posestart();
    if (!routinereturning) seektoprogram();

    // Comes after the title texture is found and before showtune, which draws with these glyphs.
    loadglyphs();
    showtune();
    stopskater();

    if (!routinereturning) skatecam_reset(0);

    loadbodies();
    setbodytype();
    applylod(sceneroot);

    if (!routinereturning) {
        Music_Stop();
        changesound(tune);
    }

    // Button value 3 loads the default program without a dialog, or starts an empty one if that
    // file is missing.
    but_loadprogram(3, nullptr);
    showvelm(program.custom);
    // Multiplies the scale that the newly loaded scene gave the node, so it must run once per
    // load.
    parts.loco->scalestep.x *= skaterscale;
    parts.loco->scalestep.y *= skaterscale;
    parts.loco->scalestep.z *= skaterscale;

    pendingtune = tunestart{};
    // Cleared last, since the steps above, but_loadprogram among them, still test it.
    routinereturning = 0;
    parts.save = findtreebody("butsave.lwo");
}

void crroutine_run() {
    if (parts.save) parts.save->visible = program.count > 0;
    screen_run();
    // The signed difference stays right when the tick count wraps. With at = 100 just after the
    // wrap and a clock of 0xFFFFFFF0, the difference is -116, so the tune still waits.
    if (pendingtune.pending && static_cast<int32_t>(gettime() - pendingtune.at) >= 0) {
        changesound(tune);
        pendingtune.pending = 0;
    }
    takecamera();
    rout_curframe = currentframe();
    placetimeline();
    // The scroll is stepped before placestrips, which places the strips from wheelsx.
    stepwheel();
    placestrips();
    if (parts.mastercam && !parts.mastercam->motion) updateskatecam();
    dimslots();
    updatecamera();
    testnull_update();
    if (parts.backdrop) blitq_add(0, 0, parts.backdrop, parts.backw, parts.backh, 0);
    screen_render();
}

void crroutine_exit() {
    // An empty program is not saved; the favourite is loaded in its place, so the default file
    // keeps its last contents.
    if (program.count == 0) {
        loadseqlist(favourite);
        posestart();
    } else {
        but_saveprogram(3, nullptr);
    }
    wheelturning.left = 0;
    freeglyphs();
    detachmovescene();
    screen_exit();
    freebackdrop();
    screen_freescene();
    freewheelprop();
    testnull = nullptr;
    // The tune goes on playing when a rink was picked or page3 is 1; other ways out bring back the
    // menu tune.
    if (!routinereturning && page3 != 1) {
        Music_Stop();
        changesound(menutune);
    }
    parts = screenparts{};
}

// ---- the buttons

void but_backroutine(int, tree*) {
    // Gives the camera back to the scene's animation, which also stops updateskatecam in
    // crroutine_run.
    if (parts.mastercam) parts.mastercam->motion = tree_evalmotion;
}

void but_wheel(int, tree*) { turnwheelby(globalmx640); }

void but_category(int, tree* t) {
    const char* name = t ? t->name : "";
    // A category button is matched by its node name, ignoring case.
    for (int i = 0; i < numcategories; i++)
        if (strcasecmp(categories[i].name, name) == 0) {
            turnwheelto(categories[i].wheelslot);
            return;
        }
    errorbox("err", "catagory not found '%s'", name);
}

void but_add(int, tree*) {
    if (wheelturning.left > 0) return;
    int m = slottomove(wheelslot);
    if (m < 0) return;
    int n = program.count;
    const moverec& move = movetable[m];
    if (move.partcount != 1 && !move.followups.empty()) {
        // A move of several parts goes in together with its first follow-up or not at all: if the
        // second add fails, the count is put back to n.
        if (addmovetoprogram(m) && !addmovetoprogram(move.followups[0])) program.count = n;
    } else {
        addmovetoprogram(m);
    }
    updateslotavail();
    int available = numavailslots;
    if (program.count <= n) {
        // Nothing was added, so the skater is posed at the end of the program as it stands.
        poseprogram(movebasescene, program, 0, lastframe);
        return;
    }
    poseprogram(movebasescene, program, n, 0);
    if (move.editorsound >= 0) {
        // Refuses a move that leaves too little choice while there is still time to fill. With 128
        // slots the limit is 25, so 24 available slots and a program under 3550 frames undo the
        // add.
        if (available < numslots / 5 && rout_totframes < roomframes) {
            Sound_Play(refusesound);
            // Button value 3 keeps but_delete from playing its own sound over the refusal.
            but_delete(3, nullptr);
            int s = firstavailable();
            if (s >= 0) turnwheelto(s);
        } else {
            Sound_Play(move.editorsound);
        }
    }
    showvelm(1);
    program.custom = 1;
}

void but_delete(int mousebuttons, tree*) {
    if (program.count <= 0) return;
    auto laterpart = [](int entry) {
        int m = program.entries[entry].sequence;
        return validmove(m) && movetable[m].partindex > 0;
    };
    // A last entry that is a later part goes together with the entry before it, undoing what
    // but_add put in as a pair.
    bool both = laterpart(program.count - 1);
    program.count--;
    if (both && program.count > 0) program.count--;
    int p = program.count;
    // Steps back to the first part of a pair, so the pose does not begin halfway through a move.
    // For A, B1, B2, C, deleting C leaves p at 2 and poses from entry 1, which is B1; deleting
    // again removes both parts and poses from A.
    if (p > 0 && laterpart(p - 1)) p--;
    updateslotavail();
    showvelm(1);
    program.custom = 1;
    if (mousebuttons == 1 || mousebuttons == 2) Sound_Play(deletesound);
    poseprogram(movebasescene, program, std::max(p - 1, 0), 0);
    seektoprogram();
}

void but_go(int, tree*) {
    if (program.count <= 0) return;
    Sound_Play(playsound);
    posestart();
    seektoprogram();
}

void but_startover(int, tree*) {
    program.count = 0;
    program.entries[0].sequence = 0;
    updateslotavail();
    posestart();
    seektoprogram();
    showvelm(1);
    program.custom = 1;
}

void but_loadprogram(int mousebuttons, tree*) {
    dirstack_push("routine");
    std::string name = defaultprogram;
    if (mousebuttons != 3) {
        name = openfiledlg(seqfilter);
        if (name.empty()) {
            // Each way out of this function pops the directory pushed at its top; a missed pop
            // would leave later file names resolving in the wrong folder.
            dirstack_pop();
            return;
        }
    }
    // Opened merely to see whether the file exists; loadseqlist is given the name and not this
    // handle.
    FILE* f = fopendata(name.c_str(), "rb");
    if (!f) {
        but_startover(3, nullptr);
        dirstack_pop();
        return;
    }
    std::fclose(f);
    loadseqlist(name.c_str());
    updateslotavail();
    if (!routinereturning) {
        // The tune is changed before the seek below, so that the seek applies to the new one.
        changesound(tune);
        showtune();
    }
    posestart();
    if (!routinereturning) seektoprogram();
    showvelm(program.custom);
    stopskater();
    dirstack_pop();
}

void but_saveprogram(int mousebuttons, tree*) {
    if (program.count <= 0) return;
    Sound_Play(savesound);
    dirstack_push("routine");
    std::string name = defaultprogram;
    if (mousebuttons != 3) name = savefiledlg(seqfilter);
    // A cancelled dialog gives an empty name and nothing is written.
    if (!name.empty()) writeseqlist(name.c_str());
    dirstack_pop();
}

void but_favorite(int, tree*) {
    loadseqlist(favourite);
    updateslotavail();
    changesound(tune);
    showtune();
    posestart();
    seektoprogram();
    stopskater();
    showvelm(0);
    program.custom = 0;
}

void but_timer(int, tree*) {
    int frame = timerframe(globalmx640);
    rout_curframe = frame;
    // A click past the program's end poses nothing, and crroutine_run sets rout_curframe from the
    // skater again.
    if (frame < rout_totframes) {
        poseprogram(movebasescene, program, 0, frame);
        seektoprogram();
    }
}

void but_prg1(int, tree*) { page3 = 1; }

namespace {

void pickrink(int rink) {
    // The flag outlives crroutine_exit, which leaves the music alone because of it, and is cleared
    // at the end of the next crroutine_init.
    rinknum = rink;
    routinereturning = 1;
}

void nexttune(int dir) {
    int t = steptune(dir);
    if (t < 0) return;  // no tune is enabled
    tune = t;
    showtune();
    Music_Stop();
    // The title changes at once but the tune waits. Another press overwrites the record and
    // restarts the delay, so stepping quickly through the list starts just the tune it ends on.
    pendingtune = tunestart{1, gettime() + tunestartdelay};
}

}  // namespace

void but_rnk1(int, tree*) { pickrink(0); }
void but_rnk2(int, tree*) { pickrink(1); }
void but_rnk3(int, tree*) { pickrink(2); }
void but_rnk4(int, tree*) { pickrink(3); }

void but_msup(int, tree*) { nexttune(1); }
void crroutine_prevtune(int, tree*) { nexttune(-1); }

void crroutine_importmidi(int, tree*) {
    std::string chosen = openfiledlgc(midifilter);
    if (chosen.empty()) return;
    std::string name;
    // A tune already in the list is passed over without a message.
    if (!tunename(chosen, name) || tunelist_contains(name.c_str())) return;
    if (!playablemidi(chosen)) {
        warnbox("Jukebox", "%s is not a MIDI file the jukebox can play.", name.c_str());
        return;
    }
    // The copy comes before addtune, so the list does not gain a tune whose file failed to copy.
    if (!copytune(chosen, name)) {
        warnbox("Jukebox", "%s could not be copied into the sound folder.", name.c_str());
        return;
    }
    std::string title;
    stemname(title, name.c_str());
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!addtune(name.c_str(), title.c_str(), 1)) return;
    // addtune appends, so the new tune is the last one.
    tune = numtunes - 1;
    changesound(tune);
    showtune();
}
