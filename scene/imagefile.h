// Picture files: TGA, JPEG (through scene/jpeg), PCX, .tsp sprite sets and
// .zed pictures, the backdrop loader, the 16-bit snapshot writer and the
// 24-to-16 conversions of sprites and movie frames.
#pragma once
#include <cstdint>
#include <string>

#include "scene/picture.h"

// Reads a picture by its name: ".jpg" a JPEG, ".cos" the JPEG at byte 50 of a
// costume file, anything else a TGA (24 or 32 bits, uncompressed) opened by
// its bare name in the current data folder, or when that is missing the
// same stem with ".zed". New picture24 pixels, or 0.
picture24* readimage(const char* name, int* width, int* height);
// A TGA file by its whole path; 0 when it is missing or not readable.
picture24* readtgafile(const char* path, int* width, int* height);
// A .zed picture: u32 width, u32 height, one block of width x height x 3.
picture24* readzed(const char* name, int* width, int* height);
// Reads a picture from a data folder into a new power-of-two 16-bit texture
// (the 24-bit copy freed); its size and format flags through the pointers.
uint16_t* readtexture16(const char* folder, const char* name, int* width, int* height, uint32_t* format);

// A backdrop as 16-bit screen pixels (bitmode 1: 565, 0: 555), scaled to
// xres x yres when fit is set and its size differs.
uint16_t* loadscreenimage(const char* name, int* width, int* height, int fit);
// Writes a w x h rectangle at (sx, sy) of a 16-bit picture as a JPEG file.
void writetga16(const char* name, const uint16_t* pixels, int pitch, int sx, int sy, int w, int h,
                int bitmode);

// The PCX reader's 8-bit bitmap.
struct bmp8 {
    uint8_t* pixels;
    int32_t width;
    int32_t height;
};
// fill -1 leaves the pixels uncleared.
uint8_t* bmp8_alloc(bmp8* b, int width, int height, int fill);
void bmp8_free(bmp8* b);

// An 8-bit PCX picture with its 256-colour palette (768 bytes B, G, R).
// New width x height bytes; a missing or malformed file ends the program.
uint8_t* readpcx(const char* name, uint8_t* palette, int* width, int* height);
// The same without the box: null with the reader's complaint in error.
uint8_t* loadpcx(const char* name, uint8_t* palette, int* width, int* height, std::string& error);
// Expands palette indices to palette entries (3 bytes each, as stored).
void pal8to24(const uint8_t* pixels, const uint8_t* palette, int width, int height, picture24* dst);

// One picture of a sprite set: picture24 pixels, or 16-bit pixels once
// tsp_to16 has converted it.
struct tspsprite {
    int32_t width;
    int32_t height;
    void* pixels;
};
// Reads a sprite set into a new array; returns the count (0 when missing).
// A malformed file ends the program.
int readtsp(tspsprite** sprites, const char* name);
void freetsp(tspsprite* sprites, int count);
// Converts every sprite to 16 bits in place, black staying 0 (transparent),
// in the format of the texture flags (0x100 4444, 0x200 1555, 0x400 565, 555).
void tsp_to16(tspsprite* sprites, int count, uint32_t flags);
void convert24to16(const picture24* pixels, uint16_t* dst, uint32_t flags, int width, int height);

// Copies a 32-bit picture (bytes R, G, B, 0) into the centre of the
// xres x yres 16-bit screen in the format of bitmode, clipped to the screen.
void blit32to16centred(const uint8_t* pixels, uint16_t* screen, int width, int height, int pitch);
