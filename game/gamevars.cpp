#include "game/gamevars.h"


// Program editor.
int wheelslot, numslots = 128;
float needlesclxst, needlesclxend, needletransxst, needletransx2st, needletransxend, needletransx2end, needlesclx2st,
    needlesclx2end;
int debneedleframes, debtotframes, debcurframe, rout_curframe;
float wheelwidth, wheelcenter, slotshiftx, wheelsx, slotfactor;
float crack0lo, crack5lo, crack0hi, crack5hi;
int leftneedle, rightneedle;

// Rivals, kiss-and-cry and awards.
int youplaced;
float scoreavg;

// Read by nothing.
float newcamx = 0.0f, newcamy = 300.0f, newcamz = -700.0f;
float bellheight = 1.0f;
float sweetposx, sweetposy, sweetposz, sweetsclx = 1.0f, sweetscly = 1.0f, sweetsclz = 1.0f;
int alias, cursound;
float zobj1;
int texanim1, texanim2;
