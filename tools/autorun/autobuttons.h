// The autorun's fourteen sprite buttons, its sprite fonts, the pages they
// make up, and the install path typed on the path page.
#pragma once
#include <initializer_list>
#include <string>

#include "scene/imagefile.h"

enum { but_hover = 1, but_animation = 2, but_picture = 3 };

enum {
    row_install, row_play, row_readme, row_movie, row_exit, row_path, row_next,
    row_back, row_register, row_hot, row_support, row_setup, row_unin, row_warning,
    autobuttoncount
};

struct autobutton {
    const char* image;
    tspsprite* frames;
    int x, y;
    int width, height;  // of frame 0, set at load
    int frame;
    int framecount;
    int mode;
    int visible;
    void (*click)(int row);
};
extern autobutton autobuttons[autobuttoncount];

// A sprite set: its frames and their count.
struct spriteset {
    tspsprite* frames = nullptr;
    int count = 0;
};
extern spriteset font, font2, line, num;

// What the window procedure saw since the last frame.
struct autoinput {
    int mousex = 0, mousey = 0;
    int click = 0;       // left button down
    int key = 0;         // the character typepath handles, upper-cased
    std::string typed;   // characters typed since the last frame, in order
};
extern autoinput autoin;

extern int pathpage;     // the path page is showing
extern int cursorblink;  // which of the two cursor glyphs
extern int pathendx;     // where drawpath ended

// Restores the table's initial values (frames not loaded).
void resetbuttons();
// Loads each row's sprite set (a missing one shows "can't open %s" and the
// row stays empty) and the four fonts (a missing one ends the program).
void loadbuttons();
// Frees the frames of the 14 rows and of the four fonts.
void freebuttonimages();

// Draws every visible row, runs hover, click and animation, then the
// progress bar while copying and the path page's text.
void updatebuttons();
void drawpath();
// The pending key on the path page: A-Z, 0-9, "\", blank and ":" (only as
// the second character) are appended while there is room, backspace takes
// the last character away; the free-space warning follows.
void typepath();
// The warning row's frame for the free space of the install path.
void updatewarning();

// Pages: the rows shown and hidden.
void showrows(std::initializer_list<int> rows, int visible);
