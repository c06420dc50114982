// The debug overlay over the configuration variable table.
#pragma once

// The overlay's keys; called once a frame with the key taken from the queue.
void debugvarkey(int key);
// Draws the overlay into the frame; called once a frame after pacing.
void drawdebugvars();
// The overlay's colour ramp: a triangle wave of period 64.
int debugramp(int v);
// Applies the ANIMATION rows (seqnum, play, step) to the current scene.
void debuganim();

// The overlay's state: shown, the selected row, the colour phase.
extern int debugvarson;
extern int debugvarsel;
extern int debugvarphase;

// The text of one row as the overlay shows it (without the marker).
void debugvartext(int row, char* out, int size);

// Configuration variables (rows of the game's table).
extern int enabledebprint;
extern int play, step, seqnum;  // debuganim's controls
