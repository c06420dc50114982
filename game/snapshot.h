// Snapshots for the scrapbook: a snapshot names a new page, adds it to the
// book at once and is captured from the next finished frame (the scene,
// both blit layers, the overlay and the tool-tip; not the cursor) as the
// page's JPEG. Rectangles are given in 640 x 480 space, corners inclusive.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The kinds, their prefixes and rectangles.
constexpr int snapskate = 0, snapcostume = 1, snapawards = 2, snapkissncry = 3;
constexpr int numsnapkinds = 4;
struct snapkind {
    const char* prefix;
    const int* x0;
    const int* y0;
    const int* x1;
    const int* y1;
};
extern const snapkind snapkinds[numsnapkinds];

// A snapshot waiting for its frame.
struct pendingsnap {
    std::string name;
    int x0, y0, x1, y1;
};
// Snapshots armed in one frame are all captured from that frame.
extern std::vector<pendingsnap> pendingsnaps;

void snapshot_skate();
void snapshot_costume();
void snapshot_awards();
void snapshot_kissncry();
void snapshot_take(const char* book, int kind);
void snapshot_arm(int x0, int y0, int x1, int y1, const char* name);
// Called by the main loop every frame with the finished frame's pixels.
void snapshot_capture(const uint16_t* pixels, int pitch, int width, int height);

// A rectangle of 640 x 480 space scaled to a width x height frame and kept
// inside it; the width cut to a multiple of 4 where that leaves any.
struct snaprect {
    int x, y, w, h;
};
snaprect snapshot_framerect(const pendingsnap& s, int width, int height);

// Configuration variables (rows of the game's table).
extern int snapjsx0, snapjsy0, snapjsx1, snapjsy1;
extern int snapcosx0, snapcosy0, snapcosx1, snapcosy1;
