// The .cos costume file (folder costume, little-endian): the leotard,
// skirt and boot choices, the body type and the face width; with a face
// (width not 0) also its height, the skin and hair colours, the crop
// rectangle, the face rotation and, from byte 50 on, a JPEG of the face.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/picture.h"

struct tree;

constexpr size_t cosnofacesize = 20;
constexpr size_t cosheadersize = 50;
constexpr int cosquality = 90;

struct cosfile {
    uint32_t leotard = 0, skirt = 0, boots = 0, bodytype = 0;
    uint32_t facewidth = 0, faceheight = 0;  // 0: no face
    uint8_t skin[3] = {}, hair[3] = {};      // red, green, blue
    uint32_t crop[4] = {};                   // cropsx0, cropsy0, cropsx1, cropsy1
    uint32_t rotation = 0;
};

// Reads a costume file's bytes. "" when they make a costume the game can
// use, with the face picture in face (pixels blue, green, red; null when
// the file has none); otherwise what is wrong, and face stays empty.
std::string cos_parse(const uint8_t* data, size_t size, cosfile& cos, rgbimage& face);
// Whether the choices lie within the groups' counts (0: any).
std::string cos_checkchoices(const cosfile& cos, const uint32_t counts[3]);
// The costume's first 20 bytes, or with a face the 50-byte header.
std::vector<uint8_t> cos_header(const cosfile& cos);

// The current skater as a costume file record.
cosfile currentcostume();

// Appends to the 50-byte header buffer; passing 50 bytes is fatal.
void cos_addheader(const void* bytes, int length);

// Load Skater and Save Skater; button 3 uses "default.cos" without a dialog.
void loadcostume(int mousebuttons, tree* t);
void savecostume(int mousebuttons, tree* t);
// The same on a named file of the current folder (or a whole path): 1 when
// the skater was loaded or saved. A file that cannot be opened is 0 without
// a box; a damaged one, or one that cannot be written, says so.
int loadcostumefile(const char* name);
int savecostumefile(const char* name, int quiet);
