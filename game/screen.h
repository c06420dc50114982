// The screen and button framework: a screen is one scene whose timeline
// holds an intro, a still interactive phase and an outro; its buttons are
// objects of the scene named in the button table.
#pragma once
#include <cstdint>

struct tree;

// Screen phases.
constexpr int phase_interactive = 0;
constexpr int phase_intro = 1;
constexpr int phase_leaving = 2;

// Button modes.
constexpr int but_inactive = 0;
constexpr int but_active = 1;
constexpr int but_pressedmode = 2;

// The screen (sceneroot itself lives with the tree module).
extern tree* screenscene;    // the loaded scene under sceneroot
extern int screenphase;
extern int screentarget;     // the state entered when the outro ends
extern int screenskip;       // a click skips the timeline segment
extern int scenelastframe;   // the scene's own last frame

// The buttons.
extern int butmode;
extern int butpressed;       // row of the press, -1 none
extern int butsticky;        // row drawn at half scale, -1 none
extern tree* butdragged;     // tree of a drag in progress, null none
extern int butmouse;         // mouse buttons of the press: 1 left, 2 right
extern uint32_t butpressend; // tick count at which the handler runs
extern int butpopcount;

// Builds the screen from folder\scene; with skipintro set the intro ends at once.
void screen_load(const char* folder, const char* scene, int skipintro);
// One frame of timeline and buttons; first in a state's run function.
void screen_run();
// Aims the camera and draws the frame; last in a state's run function.
void screen_render();
// Starts leaving for a state: plays the outro unless the pressed row says not to.
void screen_leave(int target);
// A state's exit calls these two, in this order.
void screen_exit();
void screen_freescene();

void but_bindall();
void but_bind(tree* t);
// The motion callback of a button tree.
void but_motion(tree* t);
// Lists the trees under the mouse and sets the tool-tip.
void screen_collecthover(tree* t);
// Exit Game: ends the game on the home screen, else goes to the activities.
void but_exitgame(int mousebuttons, tree* t);

// Configuration variables (rows of the game's table).
extern int hoverstart, hoverfinish;
extern int stframe, endframe, curframe;
