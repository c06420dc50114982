#include "game/gamevars.h"


// Scrapbook snapshots.
int snapjsx0 = 148, snapjsy0 = 15, snapjsx1 = 507, snapjsy1 = 319;
int snapcosx0 = 240, snapcosy0 = 140, snapcosx1 = 505, snapcosy1 = 433;

// Program editor.
int wheelslot, numslots = 128;
float needlesclxst, needlesclxend, needletransxst, needletransx2st, needletransxend, needletransx2end, needlesclx2st,
    needlesclx2end;
int debneedleframes, debtotframes, debcurframe, rout_curframe;
float wheelwidth, wheelcenter, slotshiftx, wheelsx, slotfactor;
float crack0lo, crack5lo, crack0hi, crack5hi;
int leftneedle, rightneedle;

// Competition skate.
float skaterscale = 1.3f;
float finish;
int meterscore, crowddiff = 80, fatigue;
float lowscore = 4.0f;
int currentanim;
int page3;
float pitchheight;
float meterpos;
int numvarieties, performanceend = 1;
float judges[numjudges];


// Read by nothing.
float newcamx = 0.0f, newcamy = 300.0f, newcamz = -700.0f;
float bellheight = 1.0f;
float sweetposx, sweetposy, sweetposz, sweetsclx = 1.0f, sweetscly = 1.0f, sweetsclz = 1.0f;
int alias, cursound;
float zobj1;
int texanim1, texanim2;
