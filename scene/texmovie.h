// Surface textures, texture sequences and texture movies: a surface whose
// picture names a numbered sequence gets its frames pre-converted and
// .zed-packed in one movie file per pixel format, played back frame by frame.
#pragma once
#include <cstdint>
#include <string>

#include "scene/body.h"
#include "scene/lwo.h"
#include "scene/pixconv.h"

// Movie file header: frame count, mhflags when built, 0, width, height (u32
// little-endian); then per frame a u32 size and a .zed block of w x h texels.
constexpr int movieheadersize = 20;

// Recognises "<base><digits>.<ext> (sequence)": base without digits and
// extension, the digit count (0 for a single picture) and, with count set,
// the number of consecutive frames from 1 (.tga or .zed); without count 2
// stands for "more than one". A single picture gives base = image, 1 frame.
void parsesequence(const char* image, std::string& base, int* digits, int* nframes, int count);
// Digits just before the 4-character extension; none ends the program.
int seqdigits(const char* name);
// Frame k of a sequence: base, k in digits digits, ".tga" (digits 0: base).
std::string seqframename(const std::string& base, int digits, int k);

// 1 when the file opens for reading in the current data folder.
int fileexists(const char* name);
// Last-write time in nanoseconds, 0 when the file is missing.
int64_t filelastwrite(const char* name);
// 1 when source was written after target; always 0 while nobuildmovie is set.
int sourcenewer(const char* source, const char* target);

// Creates the surface's texture into m and registers it in the texture
// cache; for sequences also (re)builds the movie files when their frames are
// newer and remembers the movie to play.
void buildmovie(const surf* s, mat* m);

// Opens the movie of the last sequence texture built; returns its frame count.
int movie_open();
// Unpacks the next frame into the texture and uploads it; returns the counter.
int movie_nextframe();
void movie_close();
// Forgets the movie to play (the screen's scene that named it is gone).
void movie_clearname();

// Configuration variables (rows of the game's table).
extern int nobuildmovie;
