/*
 * Gives the game's tunable globals their start values and lists them in one table that joins a
 * text name to a variable's address and type. A config file is read as name and value pairs:
 * readconfig looks each name up with findconfigvar and passes the row to setconfigvalue, which
 * converts the text and writes straight into the variable. Rows for objects can be appended behind
 * the fixed ones and dropped again. The fixed and appended rows share one array and one count, and
 * the name lookup covers just the fixed part.
 */
#include "game/configvars.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/dirstack.h"
#include "engine/listfile.h"
#include "engine/window.h"
#include "game/testnull.h"
#include "scene/lights.h"

// ---- the variables, with their start values ----

// LOW LEVEL CAMERA
float camtx, camty, camtz, cmangp, cmangy, cmangr, camzoom, camaspect;
// HI LEVEL CAMERA
int cammode = 2, camattach = 0;
// Variables without an initializer in these lists still have a defined start value: they have
// static storage, so the language sets them to zero. Here lookaty starts at 0 and camspeed at 2.
float lookaty, camspeed = 2.0f;
int curlwscam;
// SHOW ATTRIBUTES
float newcamx = 0.0f, newcamy = 300.0f, newcamz = -700.0f;
// These are ints although they hold 0 or 1, because their enum rows write a full 32-bit value.
// Narrowing one to bool would need another row type. The value is also the position in noyesnames,
// so showbones at 1 stands for "yes" and shownull at 0 for "no".
int showbones = 1, showobjs = 1, shownull = 0, showcam = 0, showlights = 0, showdrawpass1 = 1, showdrawpass2 = 1;
// These have to stay single bytes: their rows are tagged cv_byte and setconfigvalue writes exactly
// one byte through the pointer.
uint8_t skinred, skingreen, skinblue, hairred, hairgreen, hairblue;
int curfacerot;
float offu = 0.5f, offv = 0.5f;
int thelod = 3;
float crowdslope, precrowd, bellheight = 1.0f, bellwidth = 500.0f;
int snapjsx0 = 148, snapjsy0 = 15, snapjsx1 = 507, snapjsy1 = 319;
int snapcosx0 = 240, snapcosy0 = 140, snapcosx1 = 505, snapcosy1 = 433;
float sweetposx, sweetposy, sweetposz, sweetsclx = 1.0f, sweetscly = 1.0f, sweetsclz = 1.0f;
float skaterscale = 1.3f;
// Vax
int noboundscheck, nobuildmovie = 1, alias;
float finish;
int usegdi, globalkey, meterscore, crowddiff = 80, fatigue;
float lowscore = 4.0f;
int currentanim, runningmilli, changemilli, roundnum;
int tourneyrounds, compete, page3, youplaced;
float scoreavg;
int dosound = 1, cursound, disabletrans, enabledebprint, curcost;
float pitchheight;
float meterpos;
int wheelslot, tune = 10;
float needlesclxst, needlesclxend, needletransxst, needletransx2st, needletransxend, needletransx2end, needlesclx2st,
    needlesclx2end;
int debneedleframes, debtotframes, debcurframe, rout_totframes, rout_curframe;
float wheelwidth, wheelcenter, slotshiftx, wheelsx, slotfactor;
float crack0lo, crack5lo, crack0hi, crack5hi;
// camroutine
int leftneedle, rightneedle, nummcammodes = 7, curcammode;
float camtip, camtipjskate;
int hoverstart = 15, hoverfinish = 120;
// Each number is a position in camtypenames, so the start values read: 0 dontmove, 1 scrollx, 2
// scrollxz, 3 follow, and 4 to 6 tvcam. The table below groups entry i with entry i of fixcamposs
// and fixcamrots, so the three arrays have to be reordered together.
int camtypes[numfixcams] = {0, 1, 4, 2, 3, 3, 3};
fixcamvec fixcamposs[numfixcams] = {
    {0, 0, 0}, {0, 117, -1189}, {0, 92, -828}, {0, 143, -316}, {2058, 143, 0}, {248, 143, 1185}, {-2312, 143, -31},
};
fixcamvec fixcamrots[numfixcams] = {
    {0, 0, 0}, {9, 0, 0}, {6, 0, 0}, {21, 0, 0}, {8, -90, 0}, {0, -180, 0}, {0, -270, 0},
};
// ANIMATION
int play, step, seqnum, stframe, endframe, curframe, restbones, restpage2 = 1, fpsmovie = 15, framestep = 1;
// STATE
int state, state2;
// LIGHTS
int ndirlights;
float ambr, ambg, ambb, ambi;
// MISC
int numvarieties, rinknum;
int cropsx0, cropsy0, cropsx1 = 127, cropsy1 = 127, cropdx0, cropdy0, cropdx1, cropdy1, cropx, cropy;
float cropratx = 1.0f, cropraty = -1.0f;
// The table reaches element 0 through two rows, "zbscale[0]" and "zbscale". They differ in their
// fourth field but write the same float, so if a config file names both, the later line wins.
float zbscale[numzbscale];
int numslots = 128, uselighting = 1, bitmode;
float zobj1;
int texanim1, texanim2, usealphacutoff = 1, alphacutoff = 9;
// Two rows write this variable with opposite senses: "1bitalpha" stores the number as given, while
// "colorkey" stores one minus it. Setting colorkey to 1 therefore clears onebitalpha, and a file
// that names both ends with whatever the later line stored.
int onebitalpha = 1;
float fixedcamzoom = 3.2f;
int doshadows = 1, shadowred = 130, shadowgreen = 173, shadowblue = 201, shadowxpar = 50;
int domusic = 1, globalmx, globalmy, globalmx640, globalmy480, mouseidle;
int xres = 640, yres = 480, selected, usesysmembuffer, usedialog;
// FRAME RATE
int compspeed, autospeed, fpswanted = 30;
float fps1, fps2, fpshigh;
int microsec1, waitmicrosec, microsec2;
// The x limits are not mirror images (-1840 and 1848) while the z limits are (-892 and 892), so
// one x limit can't be had by changing the sign of the other.
float rinkminx = -1840.0f, rinkminz = -892.0f, rinkmaxx = 1848.0f, rinkmaxz = 892.0f;
float movebutcentx, movebutcenty, movebutratx, movebutraty;
int performanceend = 1;
float skirtscale0x, skirtscale0y, skirtscale0z, skirtscale1x, skirtscale1y, skirtscale1z, skirtscale2x, skirtscale2y,
    skirtscale2z, skirtscale3x, skirtscale3y, skirtscale3z;
float skirtoffset0x, skirtoffset0y, skirtoffset0z, skirtoffset1x, skirtoffset1y, skirtoffset1z, skirtoffset2x,
    skirtoffset2y, skirtoffset2z, skirtoffset3x, skirtoffset3y, skirtoffset3z;
float bodyscale0x, bodyscale0y, bodyscale0z, bodyscale1x, bodyscale1y, bodyscale1z, bodyscale2x, bodyscale2y,
    bodyscale2z, bodyscale3x, bodyscale3y, bodyscale3z;

// ---- the table ----

namespace {

// In each name list the position of a name is the number stored in the variable, so inserting or
// reordering names changes the meaning of saved values and of the start values above. The closing
// null marks the end, since a table row carries no name count.
const char* const noyesnames[] = {"no", "yes", nullptr};
// The swapped order belongs to the inverted row "colorkey". A config value of 1 is stored as 0,
// and position 0 here holds "yes", so the name still agrees with what the file asked for.
const char* const yesnonames[] = {"yes", "no", nullptr};
// The start value of cammode is 2, which is "reset" in this list.
const char* const cammodenames[] = {"lookat", "fly", "reset", nullptr};
const char* const camattachnames[] = {"attachlws", "attachroot", nullptr};
const char* const bitmodenames[] = {"bitmode555", "bitmode565", nullptr};
// Positions 1 to 3 are the three speeds; 0, the start value of compspeed, is "disabled".
const char* const compspeednames[] = {"disabled", "slow 15fps", "med 20fps", "fast 30fps", nullptr};
const char* const camtypenames[] = {"dontmove", "scrollx", "follow", "tvcam", "scrollxz", nullptr};

// A heading or spacer row has no variable behind it, so its pointer is null and nothing may write
// through it. The cv_label type is what keeps setconfigvalue from doing so.
constexpr configvar label(const char* n) { return {n, nullptr, cv_label, 0, nullptr, 0}; }
// The row keeps only an untyped address plus a type tag, and setconfigvalue trusts the tag when it
// casts back. Taking the variable by typed reference makes the compiler reject a float passed to
// introw or an int passed to byterow, a mismatch that a hand-written row would hide. The s
// argument goes into the fourth field, which plays no part in storing a value.
constexpr configvar byterow(const char* n, uint8_t& v, int s) { return {n, &v, cv_byte, s, nullptr, 0}; }
// An int variable is later written as int32_t, so this relies on int being 32 bits wide.
constexpr configvar introw(const char* n, int& v, int s = 1) { return {n, &v, cv_int, s, nullptr, 0}; }
constexpr configvar floatrow(const char* n, float& v, int s) { return {n, &v, cv_float, s, nullptr, 0}; }
// With inverted at 1 the row stores one minus the number it is given, which lets two rows show one
// variable in opposite senses. It only makes sense for a variable that holds 0 or 1.
constexpr configvar enumrow(const char* n, int& v, const char* const* names, int inverted = 0) {
    return {n, &v, cv_enum, 1, names, inverted};
}

}  // namespace

// The order of the rows matters only in that the fixed ones must come first, and their number has
// to equal fixedconfigvars. Were that constant too small, the last rows could not be found by name
// and appended object rows would overwrite them; were it too large, empty rows would lie in
// between. Array entries beyond the listed ones are zeroed, so their name is null. The name is
// what a config file must spell, and it can differ from the variable: "round" sets roundnum. The
// last label is the heading for the object rows that follow it.
configvar configvars[maxconfigvars] = {
    label("---- new LOW LEVEL CAMERA ----"),
    floatrow("camtx", camtx, 16384),
    floatrow("camty", camty, 16384),
    floatrow("camtz", camtz, 16384),
    floatrow("cmangp", cmangp, 16384),
    floatrow("cmangy", cmangy, 16384),
    floatrow("cmangr", cmangr, 16384),
    floatrow("camzoom", camzoom, 256),
    floatrow("camaspect", camaspect, 64),
    label(""),
    label("---- new HI LEVEL CAMERA ----"),
    enumrow("cammode", cammode, cammodenames),
    enumrow("camattach", camattach, camattachnames),
    floatrow("lookaty", lookaty, 4096),
    floatrow("camspeed", camspeed, 512),
    introw("curlwscam", curlwscam),
    label(""),
    label("---- SHOW ATTRIBUTES ----"),
    floatrow("newcamx", newcamx, 16384),
    floatrow("newcamy", newcamy, 16384),
    floatrow("newcamz", newcamz, 16384),
    enumrow("showbones", showbones, noyesnames),
    enumrow("showobjs", showobjs, noyesnames),
    enumrow("shownull", shownull, noyesnames),
    enumrow("showcam", showcam, noyesnames),
    enumrow("showlights", showlights, noyesnames),
    enumrow("showdrawpass1", showdrawpass1, noyesnames),
    enumrow("showdrawpass2", showdrawpass2, noyesnames),
    byterow("skinred", skinred, 4),
    byterow("skingreen", skingreen, 4),
    byterow("skinblue", skinblue, 4),
    byterow("hairred", hairred, 4),
    byterow("hairgreen", hairgreen, 4),
    byterow("hairblue", hairblue, 4),
    introw("curfacerot", curfacerot, 4),
    floatrow("offu", offu, 64),
    floatrow("offv", offv, 64),
    introw("thelod", thelod),
    floatrow("crowdslope", crowdslope, 1024),
    floatrow("precrowd", precrowd, 1024),
    floatrow("bellheight", bellheight, 1024),
    floatrow("bellwidth", bellwidth, 1024),
    introw("snapjsx0", snapjsx0),
    introw("snapjsy0", snapjsy0),
    introw("snapjsx1", snapjsx1),
    introw("snapjsy1", snapjsy1),
    introw("snapcosx0", snapcosx0),
    introw("snapcosy0", snapcosy0),
    introw("snapcosx1", snapcosx1),
    introw("snapcosy1", snapcosy1),
    floatrow("sweetposx", sweetposx, 1024),
    floatrow("sweetposy", sweetposy, 1024),
    floatrow("sweetposz", sweetposz, 1024),
    floatrow("sweetsclx", sweetsclx, 1024),
    floatrow("sweetscly", sweetscly, 1024),
    floatrow("sweetsclz", sweetsclz, 1024),
    floatrow("skaterscale", skaterscale, 64),
    label(""),
    label("---- Vax ----"),
    introw("noboundscheck", noboundscheck),
    introw("nobuildmovie", nobuildmovie),
    introw("alias", alias),
    floatrow("finish", finish, 1024),
    introw("usegdi", usegdi),
    introw("globalkey", globalkey),
    introw("meterscore", meterscore),
    introw("crowddiff", crowddiff),
    introw("fatigue", fatigue),
    floatrow("lowscore", lowscore, 1024),
    introw("current anim", currentanim),
    introw("running milli", runningmilli),
    introw("change milli", changemilli),
    introw("round", roundnum),
    introw("tourneyrounds", tourneyrounds),
    introw("compete", compete),
    introw("page3", page3),
    introw("youplaced", youplaced),
    floatrow("scoreavg", scoreavg, 1),
    introw("dosound", dosound),
    introw("cursound", cursound),
    introw("disabletrans", disabletrans),
    introw("enabledebprint", enabledebprint),
    introw("curcost", curcost),
    floatrow("pitch height", pitchheight, 1024),
    introw("src16pitch", src16pitch),
    floatrow("meterpos", meterpos, 1024),
    introw("wheelslot", wheelslot),
    introw("tune", tune),
    floatrow("needlesclxst", needlesclxst, 64),
    floatrow("needlesclxend", needlesclxend, 64),
    floatrow("needletransxst", needletransxst, 64),
    floatrow("needletransx2st", needletransx2st, 64),
    floatrow("needletransxend", needletransxend, 64),
    floatrow("needletransx2end", needletransx2end, 64),
    floatrow("needlesclx2st", needlesclx2st, 64),
    floatrow("needlesclx2end", needlesclx2end, 64),
    enumrow("debneedleframes", debneedleframes, noyesnames),
    introw("debtotframes", debtotframes),
    introw("debcurframe", debcurframe),
    introw("rout_totframes", rout_totframes),
    introw("rout_curframe", rout_curframe),
    floatrow("wheelwidth", wheelwidth, 1024),
    floatrow("wheelcenter", wheelcenter, 1024),
    floatrow("slotshiftx", slotshiftx, 1024),
    floatrow("wheelsx", wheelsx, 1024),
    floatrow("slotfactor", slotfactor, 1024),
    floatrow("crack0lo", crack0lo, 1024),
    floatrow("crack5lo", crack5lo, 1024),
    floatrow("crack0hi", crack0hi, 1024),
    floatrow("crack5hi", crack5hi, 1024),
    label(""),
    label("---- camroutine ----"),
    introw("leftneedle", leftneedle),
    introw("rightneedle", rightneedle),
    introw("nummcammodes", nummcammodes),
    introw("curcammode", curcammode),
    floatrow("camtip", camtip, 1024),
    floatrow("camtipjskate", camtipjskate, 1024),
    introw("hoverstart", hoverstart),
    introw("hoverfinish", hoverfinish),
    enumrow("camtypes[0]", camtypes[0], camtypenames),
    floatrow("fixcamposs[0].x", fixcamposs[0].x, 1024),
    floatrow("fixcamposs[0].y", fixcamposs[0].y, 1024),
    floatrow("fixcamposs[0].z", fixcamposs[0].z, 1024),
    floatrow("fixcamrots[0].x", fixcamrots[0].x, 1024),
    floatrow("fixcamrots[0].y", fixcamrots[0].y, 1024),
    floatrow("fixcamrots[0].z", fixcamrots[0].z, 1024),
    enumrow("camtypes[1]", camtypes[1], camtypenames),
    floatrow("fixcamposs[1].x", fixcamposs[1].x, 1024),
    floatrow("fixcamposs[1].y", fixcamposs[1].y, 1024),
    floatrow("fixcamposs[1].z", fixcamposs[1].z, 1024),
    floatrow("fixcamrots[1].x", fixcamrots[1].x, 1024),
    floatrow("fixcamrots[1].y", fixcamrots[1].y, 1024),
    floatrow("fixcamrots[1].z", fixcamrots[1].z, 1024),
    enumrow("camtypes[2]", camtypes[2], camtypenames),
    floatrow("fixcamposs[2].x", fixcamposs[2].x, 1024),
    floatrow("fixcamposs[2].y", fixcamposs[2].y, 1024),
    floatrow("fixcamposs[2].z", fixcamposs[2].z, 1024),
    floatrow("fixcamrots[2].x", fixcamrots[2].x, 1024),
    floatrow("fixcamrots[2].y", fixcamrots[2].y, 1024),
    floatrow("fixcamrots[2].z", fixcamrots[2].z, 1024),
    enumrow("camtypes[3]", camtypes[3], camtypenames),
    floatrow("fixcamposs[3].x", fixcamposs[3].x, 1024),
    floatrow("fixcamposs[3].y", fixcamposs[3].y, 1024),
    floatrow("fixcamposs[3].z", fixcamposs[3].z, 1024),
    floatrow("fixcamrots[3].x", fixcamrots[3].x, 1024),
    floatrow("fixcamrots[3].y", fixcamrots[3].y, 1024),
    floatrow("fixcamrots[3].z", fixcamrots[3].z, 1024),
    enumrow("camtypes[4]", camtypes[4], camtypenames),
    floatrow("fixcamposs[4].x", fixcamposs[4].x, 1024),
    floatrow("fixcamposs[4].y", fixcamposs[4].y, 1024),
    floatrow("fixcamposs[4].z", fixcamposs[4].z, 1024),
    floatrow("fixcamrots[4].x", fixcamrots[4].x, 1024),
    floatrow("fixcamrots[4].y", fixcamrots[4].y, 1024),
    floatrow("fixcamrots[4].z", fixcamrots[4].z, 1024),
    enumrow("camtypes[5]", camtypes[5], camtypenames),
    floatrow("fixcamposs[5].x", fixcamposs[5].x, 1024),
    floatrow("fixcamposs[5].y", fixcamposs[5].y, 1024),
    floatrow("fixcamposs[5].z", fixcamposs[5].z, 1024),
    floatrow("fixcamrots[5].x", fixcamrots[5].x, 1024),
    floatrow("fixcamrots[5].y", fixcamrots[5].y, 1024),
    floatrow("fixcamrots[5].z", fixcamrots[5].z, 1024),
    enumrow("camtypes[6]", camtypes[6], camtypenames),
    floatrow("fixcamposs[6].x", fixcamposs[6].x, 1024),
    floatrow("fixcamposs[6].y", fixcamposs[6].y, 1024),
    floatrow("fixcamposs[6].z", fixcamposs[6].z, 1024),
    floatrow("fixcamrots[6].x", fixcamrots[6].x, 1024),
    floatrow("fixcamrots[6].y", fixcamrots[6].y, 1024),
    floatrow("fixcamrots[6].z", fixcamrots[6].z, 1024),
    label(""),
    label("---- ANIMATION ----"),
    enumrow("play", play, noyesnames),
    introw("step", step),
    introw("seqnum", seqnum),
    introw("stframe", stframe),
    introw("endframe", endframe),
    introw("curframe", curframe),
    enumrow("restbones", restbones, noyesnames),
    introw("restpage2", restpage2),
    introw("fpsmovie", fpsmovie),
    introw("framestep", framestep),
    label(""),
    label("---- STATE ----"),
    introw("state", state),
    introw("state2", state2),
    label(""),
    label("---- LIGHTS ----"),
    introw("ndirlights", ndirlights),
    floatrow("ambr", ambr, 16384),
    floatrow("ambg", ambg, 16384),
    floatrow("ambb", ambb, 16384),
    floatrow("ambi", ambi, 64),
    label("----"),
    floatrow("dir0r", dirlights[0].r, 16384),
    floatrow("dir0g", dirlights[0].g, 16384),
    floatrow("dir0b", dirlights[0].b, 16384),
    floatrow("dir0i", dirlights[0].i, 64),
    floatrow("dir0x", dirlights[0].x, 64),
    floatrow("dir0y", dirlights[0].y, 64),
    floatrow("dir0z", dirlights[0].z, 64),
    label("----"),
    floatrow("dir1r", dirlights[1].r, 16384),
    floatrow("dir1g", dirlights[1].g, 16384),
    floatrow("dir1b", dirlights[1].b, 16384),
    floatrow("dir1i", dirlights[1].i, 64),
    floatrow("dir1x", dirlights[1].x, 64),
    floatrow("dir1y", dirlights[1].y, 64),
    floatrow("dir1z", dirlights[1].z, 64),
    label("----"),
    floatrow("dir2r", dirlights[2].r, 16384),
    floatrow("dir2g", dirlights[2].g, 16384),
    floatrow("dir2b", dirlights[2].b, 16384),
    floatrow("dir2i", dirlights[2].i, 64),
    floatrow("dir2x", dirlights[2].x, 64),
    floatrow("dir2y", dirlights[2].y, 64),
    floatrow("dir2z", dirlights[2].z, 64),
    label(""),
    label("---- MISC ----"),
    introw("numvarieties", numvarieties),
    introw("rinknum", rinknum),
    introw("cropsx0", cropsx0),
    introw("cropsy0", cropsy0),
    introw("cropsx1", cropsx1),
    introw("cropsy1", cropsy1),
    introw("cropdx0", cropdx0),
    introw("cropdy0", cropdy0),
    introw("cropdx1", cropdx1),
    introw("cropdy1", cropdy1),
    introw("cropx", cropx),
    introw("cropy", cropy),
    floatrow("cropratx", cropratx, 1024),
    floatrow("cropraty", cropraty, 1024),
    label(""),
    floatrow("zbscale[0]", zbscale[0], 0),
    floatrow("zbscale[1]", zbscale[1], 0),
    floatrow("zbscale[2]", zbscale[2], 0),
    floatrow("zbscale[3]", zbscale[3], 0),
    floatrow("zbscale[4]", zbscale[4], 0),
    floatrow("zbscale[5]", zbscale[5], 0),
    floatrow("zbscale[6]", zbscale[6], 0),
    floatrow("zbscale[7]", zbscale[7], 0),
    floatrow("zbscale[8]", zbscale[8], 0),
    floatrow("zbscale[9]", zbscale[9], 0),
    floatrow("zbscale[10]", zbscale[10], 0),
    floatrow("zbscale[11]", zbscale[11], 0),
    floatrow("zbscale[12]", zbscale[12], 0),
    floatrow("zbscale[13]", zbscale[13], 0),
    floatrow("zbscale[14]", zbscale[14], 0),
    floatrow("zbscale[15]", zbscale[15], 0),
    floatrow("zbscale[16]", zbscale[16], 0),
    floatrow("zbscale[17]", zbscale[17], 0),
    floatrow("zbscale[18]", zbscale[18], 0),
    floatrow("zbscale[19]", zbscale[19], 0),
    floatrow("zbscale[20]", zbscale[20], 0),
    introw("numslots", numslots),
    enumrow("uselighting", uselighting, noyesnames),
    enumrow("bitmode", bitmode, bitmodenames),
    floatrow("zobj1", zobj1, 32768),
    floatrow("zbscale", zbscale[0], 64),
    introw("texanim1", texanim1),
    introw("texanim2", texanim2),
    enumrow("usealphacutoff", usealphacutoff, noyesnames),
    introw("alphacutoff", alphacutoff, 4),
    enumrow("1bitalpha", onebitalpha, noyesnames),
    enumrow("colorkey", onebitalpha, yesnonames, 1),
    floatrow("testnullx", testnullx, 4096),
    floatrow("testnully", testnully, 4096),
    floatrow("testnullz", testnullz, 4096),
    floatrow("fixedcamzoom", fixedcamzoom, 256),
    introw("doshadows", doshadows),
    introw("shadowred", shadowred),
    introw("shadowgreen", shadowgreen),
    introw("shadowblue", shadowblue),
    introw("shadowxpar", shadowxpar),
    introw("domusic", domusic),
    introw("globalmx", globalmx),
    introw("globalmy", globalmy),
    introw("globalmx640", globalmx640),
    introw("globalmy480", globalmy480),
    introw("mouseidle", mouseidle),
    introw("xres", xres),
    introw("yres", yres),
    introw("selected", selected),
    introw("usesysmembuffer", usesysmembuffer),
    enumrow("usedialog", usedialog, noyesnames),
    label(""),
    label("---- FRAME RATE ----"),
    enumrow("compspeed", compspeed, compspeednames),
    introw("autospeed", autospeed),
    introw("fpswanted", fpswanted),
    floatrow("fps1", fps1, 1024),
    floatrow("fps2", fps2, 1024),
    floatrow("fpshigh", fpshigh, 1024),
    introw("microsec1", microsec1),
    introw("waitmicrosec", waitmicrosec),
    introw("microsec2", microsec2),
    label(""),
    floatrow("rinkminx", rinkminx, 4096),
    floatrow("rinkminz", rinkminz, 4096),
    floatrow("rinkmaxx", rinkmaxx, 4096),
    floatrow("rinkmaxz", rinkmaxz, 4096),
    floatrow("movebutcentx", movebutcentx, 1024),
    floatrow("movebutcenty", movebutcenty, 1024),
    floatrow("movebutratx", movebutratx, 1024),
    floatrow("movebutraty", movebutraty, 1024),
    introw("performanceend", performanceend),
    floatrow("skirtscale0x", skirtscale0x, 64),
    floatrow("skirtscale0y", skirtscale0y, 64),
    floatrow("skirtscale0z", skirtscale0z, 64),
    floatrow("skirtscale1x", skirtscale1x, 64),
    floatrow("skirtscale1y", skirtscale1y, 64),
    floatrow("skirtscale1z", skirtscale1z, 64),
    floatrow("skirtscale2x", skirtscale2x, 64),
    floatrow("skirtscale2y", skirtscale2y, 64),
    floatrow("skirtscale2z", skirtscale2z, 64),
    floatrow("skirtscale3x", skirtscale3x, 64),
    floatrow("skirtscale3y", skirtscale3y, 64),
    floatrow("skirtscale3z", skirtscale3z, 64),
    floatrow("skirtoffset0x", skirtoffset0x, 64),
    floatrow("skirtoffset0y", skirtoffset0y, 64),
    floatrow("skirtoffset0z", skirtoffset0z, 64),
    floatrow("skirtoffset1x", skirtoffset1x, 64),
    floatrow("skirtoffset1y", skirtoffset1y, 64),
    floatrow("skirtoffset1z", skirtoffset1z, 64),
    floatrow("skirtoffset2x", skirtoffset2x, 64),
    floatrow("skirtoffset2y", skirtoffset2y, 64),
    floatrow("skirtoffset2z", skirtoffset2z, 64),
    floatrow("skirtoffset3x", skirtoffset3x, 64),
    floatrow("skirtoffset3y", skirtoffset3y, 64),
    floatrow("skirtoffset3z", skirtoffset3z, 64),
    floatrow("bodyscale0x", bodyscale0x, 64),
    floatrow("bodyscale0y", bodyscale0y, 64),
    floatrow("bodyscale0z", bodyscale0z, 64),
    floatrow("bodyscale1x", bodyscale1x, 64),
    floatrow("bodyscale1y", bodyscale1y, 64),
    floatrow("bodyscale1z", bodyscale1z, 64),
    floatrow("bodyscale2x", bodyscale2x, 64),
    floatrow("bodyscale2y", bodyscale2y, 64),
    floatrow("bodyscale2z", bodyscale2z, 64),
    floatrow("bodyscale3x", bodyscale3x, 64),
    floatrow("bodyscale3y", bodyscale3y, 64),
    floatrow("bodyscale3z", bodyscale3z, 64),
    label("---- BUTTONS ----"),
};

// Counts the rows in use, and is also the index where the next object row goes. It never drops
// below fixedconfigvars here. Resetting it clears nothing: old object rows stay in the array past
// the count until new ones overwrite them.
int numconfigvars = fixedconfigvars;

// ---- reading ----

void resetobjconfigvars() { numconfigvars = fixedconfigvars; }

// Appends a row that shows an object's visible flag as a plain int. Only the two pointers are
// kept, so both the name text and the flag must live as long as the row is in use. Names are not
// compared with existing rows, so adding one twice gives two rows.
int addobjconfigvar(const char* name, int* visible) {
    // A full table is refused before anything is written, so the count stays as it was and the
    // caller learns of it from the 0.
    if (numconfigvars >= maxconfigvars) return 0;
    // The old count is the index and then grows by one: the first call after a reset fills row
    // fixedconfigvars and leaves the count at fixedconfigvars + 1.
    configvars[numconfigvars++] = {name, visible, cv_int, 1, nullptr, 0};
    return 1;
}

// Stops at fixedconfigvars rather than numconfigvars, so an object row can't be set from a config
// file and an object name can't shadow a variable. The match is exact, including case. Where a
// name occurs more than once, as "----" does among the labels, the first row is returned. The
// result points into the table itself, and is null when no row matches.
configvar* findconfigvar(const char* name) {
    for (int i = 0; i < fixedconfigvars; i++)
        if (configvars[i].name && std::strcmp(configvars[i].name, name) == 0) return &configvars[i];
    return nullptr;
}

namespace {

// atoi's conversion without its overflow: the low 32 bits of the number.
int32_t texttoint(const char* s) { return static_cast<int32_t>(std::strtoll(s, nullptr, 10)); }

// Parses as double first because casting a double outside the float range is undefined behaviour.
// Such numbers become infinity of the same sign instead: "1e39" gives plus infinity. Text that
// does not start with a number gives 0, as strtod does.
float texttofloat(const char* s) {
    double d = std::strtod(s, nullptr);
    if (d > FLT_MAX) return HUGE_VALF;
    if (d < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(d);
}

}  // namespace

// Converts the text according to the row's type and overwrites the variable at once. No range is
// checked, so an enum can receive a number that has no name in its list. Text without a leading
// number stores 0, or 1 in an inverted row.
void setconfigvalue(configvar& row, const char* value) {
    switch (row.type) {
        // The cast keeps the low 8 bits, so values outside 0 to 255 wrap instead of being clamped:
        // "300" stores 44 and "-1" stores 255.
        case cv_byte:
            *static_cast<uint8_t*>(row.var) = static_cast<uint8_t>(texttoint(value));
            break;
        // Numbers too wide for 32 bits are cut to their low half, so "4294967297" stores 1.
        case cv_int:
            *static_cast<int32_t*>(row.var) = texttoint(value);
            break;
        // Enums are read as numbers, not by name: "play 1" turns play on, but "play yes" has no
        // digits, converts to 0 and turns it off.
        case cv_enum: {
            // The subtraction for inverted rows is done unsigned because 1 - v in signed
            // arithmetic would overflow for very negative values. Normal input just swaps, 0 to 1
            // and 1 to 0; other numbers are not rejected, so 5 becomes -4.
            int32_t v = texttoint(value);
            *static_cast<int32_t*>(row.var) = row.inverted ? static_cast<int32_t>(1u - static_cast<uint32_t>(v)) : v;
            break;
        }
        case cv_float:
            *static_cast<float*>(row.var) = texttofloat(value);
            break;
        // Label rows have to end up here because their variable pointer is null. A config line can
        // match a label's name, as the lookup does not skip labels.
        default:  // short, hex, double and label rows take a value and store nothing
            break;
    }
}

namespace {

// Folder config is current while a file is read, however the reading ends.
struct configfolder {
    // The push and the pop are tied to the object's lifetime, so the early return for an empty
    // list restores the previous folder just as the normal end does.
    configfolder() { dirstack_push("config"); }
    ~configfolder() { dirstack_pop(); }
    // A copy would pop the folder a second time when destroyed and unbalance the stack, so copying
    // is ruled out.
    configfolder(const configfolder&) = delete;
    configfolder& operator=(const configfolder&) = delete;
};

// Owns the string array that readlistfile hands back, and releases it with the count it was filled
// with. The count must therefore stay unchanged after reading, and no item pointer may be kept
// once the object is gone.
struct itemlist {
    char** items = nullptr;
    int count = 0;
    itemlist() = default;
    ~itemlist() { freelist(items, count); }
    // Two copies would hold the same array and free it twice.
    itemlist(const itemlist&) = delete;
    itemlist& operator=(const itemlist&) = delete;
};

}  // namespace

// Reads the file as a flat run of alternating names and values. A line "state 7" arrives as the
// items "state" and "7", finds the row for state and stores 7. Variables the file does not name
// keep their current value, and a name given twice ends with the later value. The folder is
// declared before the list, so on leaving, the list is freed first and the folder is restored
// last.
void readconfig(const char* name) {
    configfolder folder;
    itemlist list;
    list.items = readlistfile(name, &list.count);
    // With no items there is nothing to set, so the variables stay untouched and no error is
    // shown.
    if (list.count == 0) return;
    // An odd count means that some name or value lacks its partner, which would shift every later
    // pair by one. The message names config.txt whatever file was asked for.
    if (list.count & 1) errorbox("err", "config.txt not right try lines like: state 7");
    // Testing i + 1 keeps the value's index inside the list: with 5 items the pairs start at 0 and
    // 2, and the lone item 4 is not read as a name.
    for (int i = 0; i + 1 < list.count; i += 2) {
        configvar* row = findconfigvar(list.items[i]);
        if (!row) errorbox("err", "entry '%s' not in the list", list.items[i]);
        // Each pair is stored before the next name is looked up, so the pairs ahead of a faulty
        // entry have already taken effect when the error appears.
        setconfigvalue(*row, list.items[i + 1]);
    }
}
