#include "game/gamevars.h"


// Scrapbook snapshots.
int snapjsx0 = 148, snapjsy0 = 15, snapjsx1 = 507, snapjsy1 = 319;
int snapcosx0 = 240, snapcosy0 = 140, snapcosx1 = 505, snapcosy1 = 433;

// Moves and programs.
int noboundscheck;
int changemilli;
float rinkminx = -1840.0f, rinkminz = -892.0f, rinkmaxx = 1848.0f, rinkmaxz = 892.0f;

// Program editor.
int wheelslot, numslots = 128;
float needlesclxst, needlesclxend, needletransxst, needletransx2st, needletransxend, needletransx2end, needlesclx2st,
    needlesclx2end;
int debneedleframes, debtotframes, debcurframe, rout_totframes, rout_curframe;
float wheelwidth, wheelcenter, slotshiftx, wheelsx, slotfactor;
float crack0lo, crack5lo, crack0hi, crack5hi;
int leftneedle, rightneedle;

// Skating camera director.
float crowdslope, precrowd, bellwidth = 500.0f;
int nummcammodes = 7, curcammode;
float camtip, camtipjskate;
int camtypes[numfixcams] = {0, 1, 4, 2, 3, 3, 3};
fixcamvec fixcamposs[numfixcams] = {
    {0, 0, 0}, {0, 117, -1189}, {0, 92, -828}, {0, 143, -316}, {2058, 143, 0}, {248, 143, 1185}, {-2312, 143, -31},
};
fixcamvec fixcamrots[numfixcams] = {
    {0, 0, 0}, {9, 0, 0}, {6, 0, 0}, {21, 0, 0}, {8, -90, 0}, {0, -180, 0}, {0, -270, 0},
};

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
