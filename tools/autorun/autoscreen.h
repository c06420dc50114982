// The autorun's screen: one 24-bit bitmap (three bytes a pixel, blue,
// green, red, rows top-down) of the backdrop's size, its palette, and the
// picture readers and blits that draw into it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct dibsection {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;  // width * height * 3
};
extern dibsection dib;

// The logical palette of pal2.act: 256 entries of red, green, blue, 0.
extern uint8_t palette[256][4];
extern int havepalette;

constexpr int dibmaxside = 4096;

// An uncompressed TGA: width and height at bytes 12 and 14, bits at 16, the
// descriptor at 17, pixels from byte 18; top-left origin read as stored,
// bottom-left rows last to first. Empty when the file is missing, short,
// or not 24 or 32 bits of a size up to dibmaxside.
std::vector<uint8_t> readtga(const char* path, int& width, int& height, int& bits);
// The last 768 bytes of the file as 256 red, green, blue triples; 1/0.
int readact(const char* path, uint8_t pal[256][4]);
// The screen bitmap; ends the program ("error", "create dib section fail")
// when it cannot be made.
void makedib(int width, int height, int bits);

// Copies w x h 24-bit pixels of a source of pitch w * 3 into a bitmap of
// dw x dh at (x, y), clipped to it; blitkeyed skips a source pixel with
// any byte equal to 0.
void blitrows(int x, int y, int w, int h, int dw, int dh, const uint8_t* src, uint8_t* dst);
void blitkeyed(int x, int y, int w, int h, int dw, int dh, const uint8_t* src, uint8_t* dst);
