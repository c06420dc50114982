// The player's face on the skater's head.
#pragma once
#include "scene/picture.h"

// The player's face picture (blue, green, red, rows top-down); pixels null:
// none.
extern rgbimage facepicture;

// Turns the head's texture coordinates by curfacerot degrees about
// (offu, offv), always from the unturned coordinates of the body type.
void rotatefaceuvs();

// Configuration variables (rows of the game's table).
extern int curfacerot;
extern float offu, offv;
