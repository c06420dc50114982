// JPEG files through libjpeg. Pixels are bytes R, G, B.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Writes header (when not null, headerlen bytes) and then a baseline JPEG of
// the picture. A file that cannot be created ends the program.
void writejpeg(const char* name, int quality, const uint8_t* pixels, int width, int height,
               int headerlen, const uint8_t* header);
// Decodes the JPEG that starts offset bytes into the file. New pixels, or 0
// after a box when the file is missing, not a 3-component image or damaged.
uint8_t* readjpeg(const char* name, int* width, int* height, long offset);
// Writes a baseline JPEG into an open file; 0 on a library error.
int writejpegto(FILE* f, int quality, const uint8_t* pixels, int width, int height);
// Decodes a JPEG held in memory. New pixels, or 0 (and no box) when it is
// not a 3-component picture, damaged or cut short.
uint8_t* decodejpegbytes(const uint8_t* data, size_t size, int* width, int* height);
