// The LightWave object reader: points, triangles and surfaces with their
// texture settings, read from a FORM LWOB file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/mathlib.h"  // vec

// One triangle: point indices as in the file and the 0-based surface index.
struct lwopoly {
    uint32_t i[3];
    int32_t surf;
};

// One texture of a surface. tsize and tctr use x, y and z only.
struct surftex {
    char image[64];   // picture file name, folders removed; empty when none
    int32_t textype;  // 0 planar, 1 cylindrical, 2 spherical
    vec tsize;
    vec tctr;
    float tfp0;       // wraps around the width (cylindrical, spherical)
    float tfp1;       // wraps around the height (spherical)
    uint16_t tflg;    // 0x1 axis X, 0x2 axis Y (neither: Z), 0x10 negative
    uint16_t clamp;   // 1 unless the texture repeats both ways
};

struct surf {
    char name[64];
    uint16_t lumi;    // 0..255
    uint16_t tran;    // 0..255
    int32_t twosided;
    int32_t no4ba;    // the texture must not use the 4-bit-alpha format
    float smoothdot;  // cosine of the smoothing angle; -2.0 when none
    surftex ctex;     // colour texture
    surftex ttex;     // transparency texture
};

struct lwo {
    vec* points;
    lwopoly* pols;
    surf* surfs;
    int32_t npoints;
    int32_t npols;
    int32_t nsurf;
};

// Texture bits of surftex::tflg.
constexpr uint16_t TFLG_AXISX = 0x1, TFLG_AXISY = 0x2, TFLG_NEGATIVE = 0x10;

// Limits of what the reader accepts.
constexpr int lwomaxsurfs = 256;     // surfaces in SRFS
constexpr int lwomaxstring = 260;    // bytes of a string with its zero

// The name of the object being read, for messages (set by loadlwo).
extern char lwoobjname[256];

// An open object file: its bytes, the read position and the end of the
// chunk being read; no read goes past end.
struct lwofile {
    const uint8_t* data;
    size_t size;
    size_t pos;
    size_t end;
};

// Reads the file into *o: 1, or 0 when it cannot be opened. A malformed file
// ends the program with a box.
int readlwo(const char* name, lwo* o);
// The same on the bytes of a file already read; name is used in messages.
int readlwodata(const uint8_t* data, size_t size, const char* name, lwo* o);
void freelwo(lwo* o);

// Reads a zero-terminated string, even-padded, into buf (lwomaxstring bytes);
// returns the bytes read. A string that does not end within lwomaxstring
// bytes and the chunk ends the program with a box.
int readlwostring(lwofile* f, char* buf);
