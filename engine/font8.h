// The built-in 8x8 font of the debug overlay and the tool-tips.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

// 256 glyphs of 64 bytes: glyph c is bytes 64c..64c+63, row r bytes 8r..8r+7
// left to right; a non-zero byte is ink.
constexpr int font8glyphs = 256;
constexpr int font8glyphbytes = 64;
extern const std::array<uint8_t, font8glyphs * font8glyphbytes> font8;

// The font table: a pointer to each glyph and a copy of the bitmap.
struct font8table {
    const uint8_t* glyph[font8glyphs];
    uint8_t bits[font8glyphs * font8glyphbytes];
};
std::unique_ptr<font8table> buildfont8();

// Glyphs clip to the 2D target (draw2d_settarget); the code is taken as an
// unsigned byte.
void drawglyph8(int x, int y, int code, uint16_t colour, uint16_t* dst, int pitch);
void drawglyph8opaque(int x, int y, int code, uint16_t ink, uint16_t paper, uint16_t* dst, int pitch);
// Glyph i of the text at (x + 8i, y); no line breaks.
void drawtext8(int x, int y, const char* text, uint16_t* dst, uint16_t colour, int pitch);
void drawtext8opaque(int x, int y, const char* text, uint16_t* dst, uint16_t ink, uint16_t paper, int pitch);
