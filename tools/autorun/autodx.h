// The DirectX check and set-up offer of the autorun, with the texts of
// lang.ins.
#pragma once
#include <string>

struct langpair {
    std::string caption;  // at most 63 characters
    std::string text;     // at most 511
};
constexpr int langpairs = 16;
extern langpair langins[langpairs];

// Reads lang.ins: lines of up to 511 characters split at "#" into caption
// and text pairs, counted on across lines, at most 16; the number read. A
// missing file shows "Error Opening Script File %s" and gives 0.
int readlangins(const char* file);

// 1 when the DirectX version reported is 7 or more.
int dxversionok();
// Offers the set-up from the disc's DIRECTX7 folder (No ends the program),
// runs it and reports its result.
void dxsetup();
