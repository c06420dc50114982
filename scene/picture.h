// 24-bit pictures: rows top-down, no gap between rows, three bytes a pixel in
// the order blue, green, red, width and height kept beside the pixels.
// Helpers that crop, scale, resample, rotate and copy them, and a few 16-bit
// screen-picture helpers. Pixel buffers come from memalloc and are freed
// with memfree (freergb for an rgbimage).
#pragma once
#include <cstdint>

// One byte of 24-bit picture pixels: a picture is a picture24* of
// width x height x 3 bytes.
using picture24 = uint8_t;

// A picture with its size.
struct rgbimage {
    int32_t width;
    int32_t height;
    picture24* pixels;
};

// The same with 16-bit screen pixels (pixel555 or pixel565).
struct rgbimage16 {
    int32_t width;
    int32_t height;
    uint16_t* pixels;
};

// The scaling tables hold this many columns or rows.
constexpr int maxscalesize = 2000;

// New pixel bytes (memalloc); an allocation failure ends the program.
picture24* newpicture(int width, int height);

// Sets width and height and allocates width x height x 3 bytes (not cleared).
picture24* allocrgb(rgbimage* image, int width, int height);
// Frees the pixels and clears the pointer; width and height stay.
void freergb(rgbimage* image);
// colour is B | G << 8 | R << 16. Outside the picture nothing is written.
void putrgbpixel(rgbimage* image, int x, int y, uint32_t colour);
// The pixel's three bytes, or 0x00 0xFF 0x00 (pure green) outside.
void getrgbpixel(uint8_t* out, const rgbimage* image, int x, int y);
// Copies a w x h rectangle; nothing unless both rectangles lie wholly inside.
void copyrgbrect(const rgbimage* src, rgbimage* dst, int sx, int sy, int dx, int dy, int w, int h);
// Nearest-neighbour copy of an inclusive rectangle onto another; nothing when
// either is empty, reversed, outside its picture or wider or taller than
// maxscalesize.
void scalergbrect(const rgbimage* src, rgbimage* dst, int sx0, int sy0, int sx1, int sy1,
                  int dx0, int dy0, int dx1, int dy1);
// Area-averaging resample of each row to dst's width (rows = src height), and
// of each column to dst's height (columns = src width). dst is allocated by
// the caller.
void resamplergbx(const rgbimage* src, rgbimage* dst);
void resamplergby(const rgbimage* src, rgbimage* dst);
// High-quality copy of an inclusive rectangle onto another (same rules as
// scalergbrect).
void resamplergbrect(const rgbimage* src, rgbimage* dst, int sx0, int sy0, int sx1, int sy1,
                     int dx0, int dy0, int dx1, int dy1);
// A quarter turn clockwise: the top row becomes the right-hand column.
void rotatergb90(rgbimage* image);
// Upside down in place.
void fliprgb(rgbimage* image);
// A width that is not a multiple of 4 is cut down to one (the right-hand
// columns dropped) into a new buffer, the old one freed; otherwise the same
// pixels come back.
picture24* croprgbwidth4(picture24* pixels, int* width, int height);
// Nearest-neighbour rescale of a whole picture (sizes at most maxscalesize).
void scale24(picture24* dst, const picture24* src, int dw, int dh, int sw, int sh);
// Swaps bytes 0 and 2 of every pixel.
void swaprb(picture24* pixels, int width, int height);

// 16-bit helpers.
// Nearest-neighbour rescale of a 16-bit picture to xres columns and dh rows.
void scale16(uint16_t* dst, const uint16_t* src, int dpitch, int dh, int sw, int sh);
void put16pixel(rgbimage16* image, int x, int y, uint16_t colour);
// One-pixel rectangle outline.
void drawbox16(rgbimage16* image, int x0, int y0, int x1, int y1, uint16_t colour);
