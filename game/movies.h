// The screens that show full-screen pictures instead of a scene: the licence
// screen (state 12: two pictures with a cross-fade) and the intro, credits
// and victory movies (states 13, 16, 17: MPEG-1 video with a soundtrack
// stream beside it). The state functions are in screenstates.h.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/mpeg.h"

// The movie being played; only one plays at a time.
struct movieplayer {
    FILE* file = nullptr;
    plat::mpegdesc desc;              // its width and height are the frame's
    const uint8_t* frame = nullptr;   // the decoder's current frame (bytes R, G, B, 0)
    uint16_t* buffer16 = nullptr;     // the frame in 16 bits, for screens that scale it
    int framesleft = 0;               // 1 until the decoder reports the end
    int frames = 0;                   // frames decoded
    int blackframes = 0;              // of the first three, filled black
    int trackrunning = 0;             // the soundtrack still plays
};
extern movieplayer movie;

// Frame limits: a movie leaves in the first frame that finds more frames
// decoded than this (that frame still shows one more picture).
constexpr int intro_framelimit = 480;
constexpr int credits_framelimit = 2100;
constexpr int winmovie_framelimit = 245;
// Smaller screens show the movie scaled to the whole screen.
constexpr int moviefullwidth = 512, moviefullheight = 384;

// The licence screen: the shown picture fades into the second one.
struct licensescreen {
    uint16_t* shown = nullptr;
    uint16_t* second = nullptr;
    int shownw = 0, shownh = 0, secondw = 0, secondh = 0;
    int phase = 0;          // 0 licence, 1 fading, 2 second picture
    uint32_t deadline = 0;  // tick count of the next phase
};
extern licensescreen license;

constexpr uint32_t license_firstmillis = 5000;
constexpr uint32_t license_phasemillis = 3000;

// One step of the cross-fade: every colour channel of every pixel of the
// shown picture moves one step toward the second picture's.
void license_fadestep();
