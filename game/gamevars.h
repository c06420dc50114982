// Configuration variables of game parts that have no module yet, grouped by
// the part that will own them; each group moves into its owner's module
// when that is built. The last group is read by nothing.
#pragma once
#include <cstdint>


// Rivals, kiss-and-cry and awards.
extern int youplaced;
extern float scoreavg;

// Read by nothing; kept so that files that set them still load.
extern float newcamx, newcamy, newcamz;
extern float bellheight;
extern float sweetposx, sweetposy, sweetposz, sweetsclx, sweetscly, sweetsclz;
extern int alias, cursound;
extern float zobj1;
extern int texanim1, texanim2;
