// The configuration variable table: the game's named tuning variables, the
// configuration files that set them and the debug overlay that edits them.
#pragma once
#include <cstdint>

#include "engine/screen.h"  // src16pitch is a row of the table

// Row types.
enum configvartype : uint32_t {
    cv_byte = 0,
    cv_short = 1,
    cv_int = 2,
    cv_hex = 3,
    cv_enum = 4,
    cv_float = 5,
    cv_double = 6,
    cv_label = 7,
};

struct configvar {
    const char* name;               // may contain a blank
    void* var;                      // null for labels
    uint32_t type;                  // configvartype
    int32_t step;                   // overlay step; 1/1024 units for float and double
    const char* const* enumnames;   // enum rows: null-terminated list of value names
    int inverted;                   // two-valued enum stored as 1 - value (colorkey)
};

constexpr int fixedconfigvars = 343;
constexpr int maxobjconfigvars = 30;
constexpr int maxconfigvars = fixedconfigvars + maxobjconfigvars;

extern configvar configvars[maxconfigvars];
extern int numconfigvars;

// The screen framework's per-frame rows for the objects under the mouse:
// reset to the fixed rows, then add {name, visible flag, int, step 1}.
// addobjconfigvar returns 0 when the 30 rows are used up.
void resetobjconfigvars();
int addobjconfigvar(const char* name, int* visible);

// Finds a fixed row by exact name (first match); null when unknown.
configvar* findconfigvar(const char* name);

// Reads one configuration file of folder config into the table.
void readconfig(const char* name);
// Stores one value into a row, converted by the row's type.
void setconfigvalue(configvar& row, const char* value);

// The debug overlay lives in game/debugvars.h.

// ---- the variables ----

struct fixcamvec {
    float x, y, z;
};

// LOW LEVEL CAMERA
extern float camtx, camty, camtz, cmangp, cmangy, cmangr, camzoom, camaspect;
// HI LEVEL CAMERA
extern int cammode, camattach;
extern float lookaty, camspeed;
extern int curlwscam;
// SHOW ATTRIBUTES
extern float newcamx, newcamy, newcamz;
extern int showbones, showobjs, shownull, showcam, showlights, showdrawpass1, showdrawpass2;
extern uint8_t skinred, skingreen, skinblue, hairred, hairgreen, hairblue;
extern int curfacerot;
extern float offu, offv;
extern int thelod;
extern float crowdslope, precrowd, bellheight, bellwidth;
extern int snapjsx0, snapjsy0, snapjsx1, snapjsy1;
extern int snapcosx0, snapcosy0, snapcosx1, snapcosy1;
extern float sweetposx, sweetposy, sweetposz, sweetsclx, sweetscly, sweetsclz;
extern float skaterscale;
// Vax
extern int noboundscheck, nobuildmovie, alias;
extern float finish;
extern int usegdi, globalkey, meterscore, crowddiff, fatigue;
extern float lowscore;
extern int currentanim;   // "current anim"
extern int runningmilli;  // "running milli"
extern int changemilli;   // "change milli"
extern int roundnum;      // "round"
extern int tourneyrounds, compete, page3, youplaced;
extern float scoreavg;
extern int dosound, cursound, disabletrans, enabledebprint, curcost;
extern float pitchheight;  // "pitch height"
extern float meterpos;
extern int wheelslot, tune;
extern float needlesclxst, needlesclxend, needletransxst, needletransx2st, needletransxend, needletransx2end,
    needlesclx2st, needlesclx2end;
extern int debneedleframes, debtotframes, debcurframe, rout_totframes, rout_curframe;
extern float wheelwidth, wheelcenter, slotshiftx, wheelsx, slotfactor;
extern float crack0lo, crack5lo, crack0hi, crack5hi;
// camroutine
extern int leftneedle, rightneedle, nummcammodes, curcammode;
extern float camtip, camtipjskate;
extern int hoverstart, hoverfinish;
constexpr int numfixcams = 7;
extern int camtypes[numfixcams];
extern fixcamvec fixcamposs[numfixcams];
extern fixcamvec fixcamrots[numfixcams];
// ANIMATION
extern int play, step, seqnum, stframe, endframe, curframe, restbones, restpage2, fpsmovie, framestep;
// STATE
extern int state, state2;
// LIGHTS (dir0r .. dir2z name the fields of dirlights[0..2], scene/lights.h)
extern int ndirlights;
extern float ambr, ambg, ambb, ambi;
// MISC
extern int numvarieties, rinknum;
extern int cropsx0, cropsy0, cropsx1, cropsy1, cropdx0, cropdy0, cropdx1, cropdy1, cropx, cropy;
extern float cropratx, cropraty;
// Depth scale per game state; rows zbscale[0]..zbscale[20] (and zbscale = [0]).
constexpr int numzbscale = 21;
extern float zbscale[numzbscale];
extern int numslots, uselighting, bitmode;
extern float zobj1;
extern int texanim1, texanim2, usealphacutoff, alphacutoff;
extern int onebitalpha;  // "1bitalpha", and "colorkey" inverted
extern float fixedcamzoom;
extern int doshadows, shadowred, shadowgreen, shadowblue, shadowxpar;
extern int domusic, globalmx, globalmy, globalmx640, globalmy480, mouseidle;
extern int xres, yres, selected, usesysmembuffer, usedialog;
// FRAME RATE
extern int compspeed, autospeed, fpswanted;
extern float fps1, fps2, fpshigh;
extern int microsec1, waitmicrosec, microsec2;
extern float rinkminx, rinkminz, rinkmaxx, rinkmaxz;
extern float movebutcentx, movebutcenty, movebutratx, movebutraty;
extern int performanceend;
extern float skirtscale0x, skirtscale0y, skirtscale0z, skirtscale1x, skirtscale1y, skirtscale1z, skirtscale2x,
    skirtscale2y, skirtscale2z, skirtscale3x, skirtscale3y, skirtscale3z;
extern float skirtoffset0x, skirtoffset0y, skirtoffset0z, skirtoffset1x, skirtoffset1y, skirtoffset1z,
    skirtoffset2x, skirtoffset2y, skirtoffset2z, skirtoffset3x, skirtoffset3y, skirtoffset3z;
extern float bodyscale0x, bodyscale0y, bodyscale0z, bodyscale1x, bodyscale1y, bodyscale1z, bodyscale2x,
    bodyscale2y, bodyscale2z, bodyscale3x, bodyscale3y, bodyscale3z;
