// 2D drawing: pixel formats, the per-frame blit queue, keyed and blended
// blits, the pause dimming, colour conversion and the rectangle routines.
// Pitches are counted in pixels.
#pragma once
#include <cstdint>

#include "engine/font8.h"

// 16-bit pixel formats (bit 15 is the top bit):
//   pixel555   0 rrrrr ggggg bbbbb     screen 5-5-5, ".555" movies
//   pixel565   rrrrr gggggg bbbbb      screen 5-6-5, ".565" movies
//   pixel1555  a rrrrr ggggg bbbbb     textures with 1-bit alpha, ".1ba"
//   pixel4444  aaaa rrrr gggg bbbb     textures with 4-bit alpha, ".4ba"
// Pixel value 0 is the transparent key of every keyed blit and texture.
using pixel555 = uint16_t;
using pixel565 = uint16_t;
using pixel1555 = uint16_t;
using pixel4444 = uint16_t;

// From 8-bit channels, taking the top bits without rounding.
constexpr uint16_t rgbto555(int r, int g, int b)
{
    return uint16_t(((r & 0xFF) >> 3) << 10 | ((g & 0xFF) >> 3) << 5 | ((b & 0xFF) >> 3));
}
constexpr uint16_t rgbto565(int r, int g, int b)
{
    return uint16_t(((r & 0xFF) >> 3) << 11 | ((g & 0xFF) >> 2) << 5 | ((b & 0xFF) >> 3));
}

// The 2D target: the screen's size and pixel format (1 pixel565, 0 pixel555,
// -1 unknown). makepixel, the blended blits and the font use it; the screen
// sets it whenever its mode, pixel format or DIB changes.
struct target2d {
    int w = 0, h = 0, format = -1;
};
void draw2d_settarget(int w, int h, int format);
const target2d& get2dtarget();

// A colour in the target's format (low 8 bits of each channel).
uint16_t makepixel(int r, int g, int b);

// ---- blit queue

// One queued picture blit; pixels null is a marker drawn as a yellow "X".
struct blitqitem {
    int32_t x, y, w, h;         // w is also the picture's pitch
    const uint16_t* pixels;
    int32_t layer;              // 0 under the scene, 1 over it
};
constexpr int blitqmax = 1000;

// Set by a queued layer-0 item (and by the movie screens), so that the frame
// skips its clear and draws layer 0 first.
extern int layer0pending;

void blitq_clear();
void blitq_add(int x, int y, const uint16_t* pixels, int w, int h, int layer);
// Draws the items of one layer into drawbuffer, clipped to xres x yres.
void blitq_draw(int layer);

// ---- keyed and blended blits (source pitch w)

// Skips source pixels equal to key and pixels outside 0..clipw-1, 0..cliph-1.
void blitkeyclip(const uint16_t* src, uint16_t* dst, int x, int y, int w, int h,
                 int clipw, int cliph, int dstpitch, uint16_t key);
// Keyed copy, or with half set a 50% mix with the destination; clipped to
// the 2D target.
void blitkeyhalf(const uint16_t* src, uint16_t* dst, int x, int y, int w, int h,
                 int dstpitch, uint16_t key, int half);
// Keyed copy blended at level 0..256 (0 is a plain keyed copy); clipped to
// the 2D target.
void blitalpha(const uint16_t* src, uint16_t* dst, int x, int y, int w, int h,
               int dstpitch, uint16_t key, int level);
// 24-bit blend of a w x h colour picture through a w x h alpha picture (three
// bytes a pixel, per-channel alpha) into a dstw x dsth picture at (x, y).
void blend24(const uint8_t* alpha, const uint8_t* colour, uint8_t* dst, int x, int y,
             int w, int h, int dstw, int dsth);

// ---- darkening

uint16_t dimpix555(uint16_t c);    // never turns a non-black pixel into 0
uint16_t dimpix565(uint16_t c);
uint16_t dimpix1555(uint16_t c);   // alpha bit kept
uint16_t dimpix4444(uint16_t c);   // alpha nibble kept

// The pause screen: the first call of a pause keeps a darkened copy of the
// xres x yres screen; every call shows that copy.
void dimscreen(uint16_t* screen, int pitch);
// Ends the pause's copy, so that the next pause captures afresh.
void freedimcopy();

// ---- colour conversion (three bytes a pixel: blue, green, red)

void conv24to555(const uint8_t* src, uint16_t* dst, int w, int h);
void conv24to565(const uint8_t* src, uint16_t* dst, int w, int h);

// ---- rectangle routines

// Copies w x h pixels from (sx, sy) of src to (dx, dy) of dst, clipped to the
// destination's clipw x cliph.
void blitcopy16(int dx, int dy, int sx, int sy, int w, int h, int dstpitch, int srcpitch,
                uint16_t* dst, const uint16_t* src, int clipw, int cliph);
// Fills w x h pixels at (x, y) with colour, clipped to clipw x cliph.
void blitfill16(int x, int y, int w, int h, int pitch, uint16_t* dst, uint16_t colour,
                int clipw, int cliph);
// 1 when the processor has MMX. The rectangle routines are portable, so the
// answer changes nothing here.
int hasmmx();
