// The player's face on the skater's head.
#pragma once

// Turns the head's texture coordinates by curfacerot degrees about
// (offu, offv), always from the unturned coordinates of the body type.
void rotatefaceuvs();

// Configuration variables (rows of the game's table).
extern int curfacerot;
extern float offu, offv;
