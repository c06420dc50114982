// 24-bit pictures to 16-bit texels: the table of sixteen converters and the
// choice of texture format.
#pragma once
#include <cstdint>

#include "scene/picture.h"

// Texture format flags (the format bits of mhflags).
constexpr uint32_t texfmt4444 = 0x100, texfmt1555 = 0x200, texfmt565 = 0x400, texfmt555 = 0;

// superconvert24to16 options.
constexpr int convcolourkey = 0x1;  // black is transparent
constexpr int convpow2 = 0x2;       // power-of-two size, new buffer

// (colour, cw, ch, alpha, aw, ah, destination, dw, dh). A source of another
// size than the destination is rescaled to it first (nearest neighbour).
using converterfn = void (*)(const picture24* colour, int cw, int ch, const picture24* alpha, int aw,
                             int ah, uint16_t* dst, int dw, int dh);
struct converter {
    const char* name;
    converterfn fn;
};
// Index = variant + 4 x format; format 0 555, 1 565, 2 1555, 3 4444; variant
// 0 no picture, 1 no colour key, 2 colour key, 3 colour and alpha picture.
constexpr int nconverters = 16;
extern const converter converters[nconverters];

void bothnull2555(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void convert888nck2555(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void convert888ck2555(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void bothnull2565(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void convert888nck2565(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void convert888ck2565(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void bothnull21ba(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void convert888nck21ba(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void convert888ck21ba(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void bothnull24ba(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void convert888nck24ba(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void convert888ck24ba(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);
void convert2src24ba(const picture24*, int, int, const picture24*, int, int, uint16_t*, int, int);

// Set from the surface being converted: no 4444 texture even with alpha.
extern int disable4444;

// Converts colour (and alpha, either may be null) to 16-bit texels. Exactly
// one of informat and outformat is given: the format to use, or where the
// chosen format is stored. With convpow2 the size becomes a power of two (at
// most 256) stored through w and h, and a new buffer (memalloc) of
// count frames is stored through pixels; without it the given buffer, w and h
// are used and the frame at index count is written.
void superconvert24to16(const picture24* colour, int cw, int ch, const picture24* alpha, int aw, int ah,
                        int options, uint16_t** pixels, int* w, int* h, const uint32_t* informat,
                        uint32_t* outformat, int count);

// floor(log2 n), at most 8; n < 1 ends the program.
int texlog2(int n);
// Inverts every byte.
void negbytes(uint8_t* pixels, int n);
