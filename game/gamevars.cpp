/*
 * Gives storage to settings; scales and bell height start at one, uninitialised ones zero.
 */
#include "game/gamevars.h"

// Read by nothing.
float newcamx = 0.0f, newcamy = 300.0f, newcamz = -700.0f;
float bellheight = 1.0f;
float sweetposx, sweetposy, sweetposz, sweetsclx = 1.0f, sweetscly = 1.0f, sweetsclz = 1.0f;
int alias, cursound;
float zobj1;
int texanim1, texanim2;
