// Printing a 24-bit picture on the default printer: it is resampled into a
// 1280 x 960 picture, which is stretched over the page's printable area and
// sent as one job named "dorn.prt".
#pragma once
#include <cstdint>

constexpr int printbitmapwidth = 1280;
constexpr int printbitmapheight = 960;
constexpr int printsound = 18;

// Prints the picture (rows top-down, bytes blue, green, red). No printer,
// or a printer that fails, is a message box; the game goes on.
void printpicture(const uint8_t* pixels, int width, int height);

// The floating-point state is kept across printing.
void savefpu();
void restorefpu();
