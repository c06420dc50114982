// JPEG files through libjpeg. Pixels are bytes R, G, B.
#pragma once
#include <cstdint>

// Writes header (when not null, headerlen bytes) and then a baseline JPEG of
// the picture. A file that cannot be created ends the program.
void writejpeg(const char* name, int quality, const uint8_t* pixels, int width, int height,
               int headerlen, const uint8_t* header);
// Decodes the JPEG that starts offset bytes into the file. New pixels, or 0
// after a box when the file is missing, not a 3-component image or damaged.
uint8_t* readjpeg(const char* name, int* width, int* height, long offset);
