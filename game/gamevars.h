// Configuration variables of game parts that have no module yet, grouped by
// the part that will own them; each group moves into its owner's module
// when that is built. The last group is read by nothing.
#pragma once
#include <cstdint>


// Scrapbook snapshots.
extern int snapjsx0, snapjsy0, snapjsx1, snapjsy1;
extern int snapcosx0, snapcosy0, snapcosx1, snapcosy1;

// Program editor.
extern int wheelslot, numslots;
extern float needlesclxst, needlesclxend, needletransxst, needletransx2st, needletransxend, needletransx2end,
    needlesclx2st, needlesclx2end;
extern int debneedleframes, debtotframes, debcurframe, rout_curframe;
extern float wheelwidth, wheelcenter, slotshiftx, wheelsx, slotfactor;
extern float crack0lo, crack5lo, crack0hi, crack5hi;
extern int leftneedle, rightneedle;

// Competition skate.
extern float skaterscale;
extern float finish;
extern int meterscore, crowddiff, fatigue;
extern float lowscore;
extern int currentanim;  // "current anim"
extern int page3;
extern float pitchheight;  // "pitch height"
extern float meterpos;
extern int numvarieties, performanceend;
// The judges' marks of the last skate.
constexpr int numjudges = 8;
extern float judges[numjudges];


// Read by nothing; kept so that files that set them still load.
extern float newcamx, newcamy, newcamz;
extern float bellheight;
extern float sweetposx, sweetposy, sweetposz, sweetsclx, sweetscly, sweetsclz;
extern int alias, cursound;
extern float zobj1;
extern int texanim1, texanim2;
