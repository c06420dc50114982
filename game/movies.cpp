#include "game/movies.h"

#include <algorithm>

#include "engine/d3d.h"
#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/drawbody.h"
#include "engine/input.h"
#include "engine/memory.h"
#include "engine/music.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/stream.h"
#include "engine/window.h"
#include "game/gamemain.h"
#include "game/screenstates.h"
#include "game/states.h"
#include "scene/imagefile.h"
#include "scene/picture.h"

movieplayer movie;
licensescreen license;

namespace {

constexpr int blackframecount = 3;
constexpr uint32_t movieclear = 0x00000000;
constexpr uint32_t menuclear = 0x0011113E;  // 17, 17, 62
constexpr int menutune = 10;
constexpr int moviefps = 15, menufps = 30;
constexpr int statehome = 0, stateintro = 13, stateoptions = 15;

const char* const restartmessage =
    "Velmiria Dorn Figure Skating has detected a problem.\n You must restart the game in order to continue playing.";

// ---- opening and closing

void openmoviefile(const char* name, const char* title, const char* text) {
    movie.file = fopendata(name, "rb");
    if (!movie.file) warnbox(title, "%s", text);
}

// Sets the full-colour output and opens the decoder on the movie file; a
// file that did not open fails here too.
bool opendecoder() {
    plat::SetMPEGOption(plat::mpegoption_output, plat::mpegoutput_fullcolour);
    return plat::OpenMPEG(movie.file, &movie.desc) != 0;
}

// The 16-bit buffer of the frame's size; none when the decoder did not open.
void allocbuffer16() {
    const int pixels = movie.desc.width * movie.desc.height;
    movie.buffer16 = pixels > 0 ? static_cast<uint16_t*>(memalloc(pixels * 2)) : nullptr;
}

void startplaying() {
    clearcolour3d = movieclear;
    movie.frame = nullptr;
    movie.framesleft = 1;
    movie.trackrunning = 1;
}

void closemovie() {
    memfree(movie.buffer16);
    movie.buffer16 = nullptr;
    movie.blackframes = 0;
    clearcolour3d = menuclear;
    zclear = 1;
    // The decoder reads from the file: it is closed first.
    plat::CloseMPEG(1);
    if (movie.file) std::fclose(movie.file);
    movie.file = nullptr;
    movie.frame = nullptr;
    movie.desc = plat::mpegdesc{};
    if (dosound) Stream_Close();
    drawcursor = 1;
}

// Credits and victory also give the menus back their frame rate and tune.
void closetomenus() {
    closemovie();
    fpswanted = menufps;
    changesound(menutune);
}

// ---- one frame

// The frame in the screen's 16-bit format, into the 16-bit buffer.
void convertframe(const uint8_t* src, uint16_t* dst, int count) {
    for (int i = 0; i < count; i++, src += 4)
        dst[i] = bitmode == 1 ? rgbto565(src[0], src[1], src[2]) : rgbto555(src[0], src[1], src[2]);
}

// Shows the current frame: 1:1 in the centre of a screen of at least
// 512 x 384 (clipped to it), else converted (when fresh) and scaled to the
// whole screen.
void showframe(bool fresh) {
    if (!movie.frame || !drawbuffer) return;
    const int w = movie.desc.width, h = movie.desc.height;
    if (xres >= moviefullwidth && yres >= moviefullheight) {
        blit32to16centred(movie.frame, drawbuffer, w, h, src16pitch);
    } else if (movie.buffer16) {
        if (fresh) convertframe(movie.frame, movie.buffer16, w * h);
        scale16(drawbuffer, movie.buffer16, src16pitch, yres, w, h);
    }
}

void decodeframe() {
    movie.framesleft = plat::GetMPEGFrame(&movie.frame);
    if (movie.framesleft) movie.frames++;
}

// Space leaves a movie: its press seen held this frame, or a tap whose
// press and release both came since the last frame (taken from the key
// queue).
bool spacepressed() {
    if ((inputchanged[key_space] && inputheld[key_space]) || globalkey == key_space) {
        inputchanged[key_space] = 0;
        return true;
    }
    return false;
}

// On the 3D device beginframe leaves the back buffer unlocked, and the movie
// is written into drawbuffer after it, so the writes go in under a lock of
// the back buffer. The OpenGL device reads its frame back into the buffer's
// memory when it is locked and takes up what was written there before it
// draws again; no triangles follow here, so the picture is the frame.
void lockframe() {
    if (use3d) drawbuffer = lockscreen(&src16pitch);
}
void unlockframe() {
    if (use3d) unlockscreen();
}

struct moviescreen {
    int limit;      // frames decoded, more leave
    int next;       // the state that follows
    bool keepback;  // the frame is not cleared (layer0pending)
    bool skipslow;  // decode only in frames whose work rate keeps up
};

void runmovie(const moviescreen& s) {
    if (movie.trackrunning && dosound) movie.trackrunning = Stream_Update();
    if (s.keepback) layer0pending = 1;
    zclear = 0;
    beginframe();
    lockframe();
    if (movie.blackframes < blackframecount) {
        fillrect(0, 0, xres, yres, 0, drawbuffer);
        movie.blackframes++;
    }
    if (!movie.framesleft || movie.frames > s.limit) setstate(s.next);
    if (movie.framesleft) {
        const bool decode = !s.skipslow || fps2 >= static_cast<float>(fpswanted);
        if (decode) decodeframe();
        showframe(decode);
    }
    if (spacepressed()) setstate(s.next);
    unlockframe();
}

}  // namespace

// ---- the intro movie, state 13

void intro_init() {
    movie.frames = 0;
    drawcursor = 0;
    dirstack_push("intro");
    openmoviefile("intro.mpg", "Error", "open intro.mpg fail");
    if (!opendecoder()) warnbox("hey", "OpenMPEG failed");
    allocbuffer16();
    if (dosound && Stream_Open("intro.kbt") < 0) errorbox("Error", "%s", restartmessage);
    dirstack_pop();
    startplaying();
}

void intro_run() { runmovie({intro_framelimit, statehome, true, false}); }

void intro_exit() { closemovie(); }

// ---- the credits movie, state 16

void credits_init() {
    Sound_Reap();
    movie.frames = 0;
    drawcursor = 0;
    Music_Stop();
    dirstack_push("credits");
    openmoviefile("credits.mpg", "hey", "open test.mpg fail");
    if (!opendecoder()) warnbox("hey", "OpenMPEG failed");
    allocbuffer16();
    const bool silent = dosound && Stream_Open("credits.kbt") < 0;
    if (silent) warnbox("hey", "yikes, bad playkbt");
    dirstack_pop();
    startplaying();
    if (silent) movie.trackrunning = 0;
    fpswanted = moviefps;
}

void credits_run() { runmovie({credits_framelimit, stateoptions, true, false}); }

void credits_exit() { closetomenus(); }

// ---- the victory movie, state 17

void winmovie_init() {
    movie.frames = 0;
    drawcursor = 0;
    if (domusic) Music_Stop();
    dirstack_push("win");
    openmoviefile("win.mpg", "hey", "open test.mpg fail");
    if (!opendecoder()) errorbox("Error", "%s", restartmessage);
    allocbuffer16();
    if (dosound && Stream_Open("win.kbt") < 0) errorbox("Error", "%s", restartmessage);
    dirstack_pop();
    startplaying();
    fpswanted = moviefps;
}

void winmovie_run() { runmovie({winmovie_framelimit, statehome, false, true}); }

void winmovie_exit() {
    closetomenus();
    // Whatever was asked for, the victory movie leads home.
    setstate(statehome);
}

// ---- the licence screen, state 12

namespace {

uint16_t stepchannel(uint16_t from, uint16_t to, uint16_t mask, uint16_t one) {
    uint16_t a = from & mask, b = to & mask;
    if (a < b)
        a = static_cast<uint16_t>(a + one);
    else if (a > b)
        a = static_cast<uint16_t>(a - one);
    return static_cast<uint16_t>((from & ~mask) | a);
}

}  // namespace

void license_fadestep() {
    if (!license.shown || !license.second) return;
    const bool is565 = bitmode == 1;
    const uint16_t rmask = is565 ? 0xF800 : 0x7C00, rone = is565 ? 0x0800 : 0x0400;
    const uint16_t gmask = is565 ? 0x07E0 : 0x03E0, gone = 0x0020;
    const uint16_t bmask = 0x001F, bone = 0x0001;
    const int count = std::min({xres * yres, license.shownw * license.shownh, license.secondw * license.secondh});
    for (int i = 0; i < count; i++) {
        uint16_t p = license.shown[i];
        const uint16_t q = license.second[i];
        p = stepchannel(p, q, rmask, rone);
        p = stepchannel(p, q, gmask, gone);
        p = stepchannel(p, q, bmask, bone);
        license.shown[i] = p;
    }
}

void license_init() {
    license.phase = 0;
    drawcursor = 0;
    dirstack_push("license");
    license.shown = loadscreenimage("license.tga", &license.shownw, &license.shownh, 1);
    license.second = loadscreenimage("test.tga", &license.secondw, &license.secondh, 1);
    dirstack_pop();
    license.deadline = gettime() + license_firstmillis;
}

void license_run() {
    layer0pending = 1;
    if (license.phase == 1) license_fadestep();
    blitq_add(0, 0, license.shown, license.shownw, license.shownh, 0);
    beginframe();
    // Tick counts are compared by their difference, which survives the wrap.
    if (static_cast<int32_t>(gettime() - license.deadline) >= 0) {
        if (license.phase == 2) setstate(stateintro);
        license.phase++;
        license.deadline += license_phasemillis;
    }
}

void license_exit() {
    memfree(license.shown);
    memfree(license.second);
    license.shown = license.second = nullptr;
}
