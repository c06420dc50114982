// Configuration variables that nothing in the game reads.
#pragma once

// Read by nothing; kept so that files that set them still load.
extern float newcamx, newcamy, newcamz;
extern float bellheight;
extern float sweetposx, sweetposy, sweetposz, sweetsclx, sweetscly, sweetsclz;
extern int alias, cursound;
extern float zobj1;
extern int texanim1, texanim2;
