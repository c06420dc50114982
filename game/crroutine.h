// The program editor, state 3 ("Create Your Program"): the move wheel with
// a picture of every move, the category buttons that turn it, the timeline,
// the jukebox, the program's buttons and files, the rinks and trying the
// program on the ice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/screenstates.h"

struct tree;

// ---- the wheel

// The turn in progress: from the previous slot to the target (unwrapped,
// so that the scroll takes the short way), frames left (0: still).
struct wheelturn {
    int prevslot = 0;
    int target = 0;
    int left = 0;
};
extern wheelturn wheelturning;

// Frames of a turn by compspeed.
extern const int wheelturnframes[4];
int wheelturnlength();

// The click turn: ignored while the wheel turns.
void turnwheelby(int mousex640);
// The category turn: to the slot, the short way round, even while turning.
void turnwheelto(int slot);
// One frame of the scroll: wheelsx from the turn, wrapped into W..0.
void stepwheel();
// The strips' x offsets for a scroll offset (W = numslots x slotfactor).
void wheelstrips(float sx, float* strip0, float* strip5);

// One slot picture of wheelprop.txt: the wheel part carrying it and its
// surface on that part.
struct wheelpropentry {
    std::string object;
    std::string surface;
};
// The pairs of a list of 2 x nslots items; any other count is fatal.
std::vector<wheelpropentry> readwheelprop(char* const* items, int count, int nslots);
// Reads routine\wheelprop.txt and finds and keeps every slot's picture.
void loadwheelprop();
void freewheelprop();
// Shows a slot's availability on its picture (only when it changed).
void dimslot(int slot);
void dimslots();

// ---- the timeline

// The linear map of frames 0..3600 onto st..end.
float needlemap(float st, float end, int frames);
// The frame under the mouse on the timeline.
int timerframe(int mousex640);

// ---- the jukebox

// Writes tunes.txt with one tune more; 1 when written (the list then holds
// it), 0 when the file cannot be written (the list is kept as it was).
int addtune(const char* file, const char* title, int enabled);
// 1 when the list holds a tune of that file name (any case).
int tunelist_contains(const char* file);
// The next enabled tune after (dir 1) or before (dir -1) tune; -1 none.
int steptune(int dir);
// Draws the title on the jukebox's title texture.
void drawtitletext(const char* text);
// The delayed start of the tune after next and previous.
struct tunestart {
    int pending = 0;
    uint32_t at = 0;  // tick count
};
extern tunestart pendingtune;
constexpr uint32_t tunestartdelay = 1200;  // milliseconds
// Seeks the current tune to the program time change milli.
void seektoprogram();

// ---- the screen

// Set by the rink buttons: the next init skips the intro and keeps the
// camera and the music.
extern int routinereturning;

// Button handlers.
void but_backroutine(int mousebuttons, tree* t);
void crroutine_importmidi(int mousebuttons, tree* t);
void but_wheel(int mousebuttons, tree* t);
void but_add(int mousebuttons, tree* t);
void but_go(int mousebuttons, tree* t);
void but_startover(int mousebuttons, tree* t);
void but_delete(int mousebuttons, tree* t);
void but_loadprogram(int mousebuttons, tree* t);
void but_saveprogram(int mousebuttons, tree* t);
void but_prg1(int mousebuttons, tree* t);
void but_rnk1(int mousebuttons, tree* t);
void but_rnk2(int mousebuttons, tree* t);
void but_rnk3(int mousebuttons, tree* t);
void but_rnk4(int mousebuttons, tree* t);
void but_timer(int mousebuttons, tree* t);
void but_category(int mousebuttons, tree* t);
void crroutine_prevtune(int mousebuttons, tree* t);
void but_msup(int mousebuttons, tree* t);
void but_favorite(int mousebuttons, tree* t);

// Configuration variables (rows of the game's table).
extern int wheelslot, numslots;
extern float needlesclxst, needlesclxend, needletransxst, needletransx2st, needletransxend, needletransx2end,
    needlesclx2st, needlesclx2end;
extern int debneedleframes, debtotframes, debcurframe, rout_curframe;
extern float wheelwidth, wheelcenter, slotshiftx, wheelsx, slotfactor;
extern float crack0lo, crack5lo, crack0hi, crack5hi;
extern int leftneedle, rightneedle;
