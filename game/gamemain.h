// The game's main function, its frame loop and its shutdown.
#pragma once
#include <functional>
#include <string>

// Start-up, the frame loop until the game ends, and the loop's teardown.
void gamemain();
// Called by the entry point after gamemain returns.
void gameshutdown();
// The mouse in screen pixels, clamped to the screen.
void getmousepos(int* x, int* y);

// The cursor sprite drawn at the mouse, and whether to draw it this frame.
extern int cursorsprite;
extern int drawcursor;
// The tool-tip; empty means none.
extern std::string hovertext;
// The rate clock (texture movies advance ratenum/rateden a frame) and the
// animation time factor of time-based motion.
extern int ratenum, rateden;
extern float timescale;

// The frame loop split into callable parts, for the headless tests.
// gamestartup runs the start-up steps; it returns 0 when the first message
// pump already reported a quit. gameframe runs one pass of the loop and
// returns 0 when the loop is to end. gameloopend is the loop's teardown.
int gamestartup();
int gameframe();
void gameloopend();
// Runs up to n frames (n < 0: until the loop ends), calling after each frame
// with the frame's index; the callback returns false to stop early.
// Returns the number of frames run.
int rungameframes(int n, const std::function<bool(int)>& afterframe = {});

// Where a tool-tip of n characters goes for the mouse at globalmx, globalmy.
void placetooltip(int n, int* x, int* y);

// The competition's pause flag: while set the scene and the rate clock stand
// still and the frame is dimmed.
extern int paused;

// The speed class steps of one frame, on their own for the tests.
void autospeedstep();
void applyspeedclass();

// Configuration variables (rows of the game's table).
extern int globalkey;
extern int compspeed, autospeed, fpswanted;
extern float fps1, fps2, fpshigh;
extern int microsec1, waitmicrosec, microsec2;
extern int globalmx640, globalmy480, mouseidle;
extern int tourneyrounds;
