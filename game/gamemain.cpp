/*
 * Starts the game, runs it frame by frame and releases what it used. gamemain calls gamestartup,
 * repeats gameframe until it returns 0, then calls gameloopend; gameshutdown is a separate, later
 * step. A frame reads input, runs the current state, waits for its time, then draws the overlays
 * and presents the picture. Timing forms a loop: framestatistics measures fps2, autospeedstep
 * picks compspeed from it, and applyspeedclass sets the fpswanted that paceframe uses in the next
 * frame.
 */
#include "game/gamemain.h"


#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/d3d.h"
#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/identity.h"
#include "engine/input.h"
#include "engine/mathlib.h"
#include "engine/memory.h"
#include "engine/music.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/stream.h"
#include "engine/timing.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/costume.h"
#include "game/debugvars.h"
#include "game/face.h"
#include "game/menus.h"
#include "game/moves.h"
#include "game/states.h"
#include "platform/clock.h"
#include "scene/body.h"
#include "scene/imagefile.h"
#include "scene/lod.h"
#include "scene/lwooverride.h"

// Configuration variables (rows of the game's table).
int globalkey;
int compspeed, autospeed, fpswanted = 30;
float fps1, fps2, fpshigh;
int microsec1, waitmicrosec, microsec2;
int globalmx640, globalmy480, mouseidle;
int tourneyrounds;

int cursorsprite = 9;
int drawcursor = 0;
std::string hovertext;
int ratenum = 1, rateden = 1;
float timescale = 1.0f;
int paused = 0;

namespace {

constexpr int numcompetitionrounds = 4;
constexpr int mouseidlecap = 1000;
constexpr int speedstatesettle = 64;  // frames in a state before autospeed steps
constexpr uint32_t sleepmargin = 2000;  // microseconds of a wait left to the clock

tspsprite* cursorsprites = nullptr;
int numcursorsprites = 0;

int prevmousex = -1, prevmousey = -1;
uint32_t framestamp = 0;
int frametime = 0;
int ring1[32], ring1index, ring1sum;
int ring2[32], ring2index, ring2sum;
int running = 1;

const char* const reacquirefailed =
    "Velmiria Dorn Figure Skating has detected a problem.\n You must restart the game in order to continue playing.";

// Start directory + "data/", and the directory stack at the root.
void setupdataroot() {
    std::error_code e;
    std::string cwd = std::filesystem::current_path(e).string();
    setdataroot(cwd.c_str());
    dirstack_chdir("");
}

void loadcursorsprites() {
    dirstack_push("helperobj");
    numcursorsprites = readtsp(&cursorsprites, "cursor.tsp");
    tsp_to16(cursorsprites, numcursorsprites, bitmode == 1 ? 0x400u : 0u);
    dirstack_pop();
}

void startsound() {
    if (domusic) Music_Init();
    // The sound system is started even when dosound is off; only loading the tag file depends on
    // that setting.
    if (!Sound_Init()) errorbox("Error", "Sound_Init() Failed");
    if (dosound) {
        dirstack_push("");
        if (Sound_LoadTag("sound/sound.tag") == 0) errorbox("Error", "Sound_LoadTag Failed");
        dirstack_pop();
    }
}

// Waits for the window to become active again; 0 when a quit came meanwhile.
int waitforactivation() {
    if (domusic) Music_Pause();
    for (;;) {
        // Messages must be pumped here, or neither the activation nor a quit would be noticed. The
        // 10 ms sleep keeps the wait from spinning.
        if (!pumpmessages()) return 0;
        if (checkactivate()) break;
        plat::sleep_micros(10000);
    }
    if (domusic) Music_Resume();
    if (!ReacquireWinput()) errorbox("Error", "%s", reacquirefailed);
    return 1;
}

void readmouse() {
    getmousepos(&globalmx, &globalmy);
    if (globalmx == prevmousex && globalmy == prevmousey)
        mouseidle = std::min(mouseidle + 1, mouseidlecap);
    else
        mouseidle = 0;
    prevmousex = globalmx;
    prevmousey = globalmy;
    // Scales the position to a 640 x 480 screen whatever the resolution: at a width of 1280, 640
    // becomes 320. A zero size gives 0 and avoids a division by zero.
    globalmx640 = xres > 0 ? globalmx * 640 / xres : 0;
    globalmy480 = yres > 0 ? globalmy * 480 / yres : 0;
}

void lightingtoggle() {
    // Both flags are needed so that the press toggles and the release does not.
    if (!inputchanged[key_f1] || !inputheld[key_f1]) return;
    if (selected < 0 || selected >= devicecount || !devices[selected].hardware) return;
    // Marks the key as handled for code that looks at inputchanged later in the frame.
    inputchanged[key_f1] = 0;
    uselighting = uselighting ? 0 : 1;
}

// Waits until frametime has passed since the last frame stamp: sleeps for the
// bulk of it, then finishes in short steps on the clock. Returns the clock at
// the end of the wait.
uint32_t paceframe() {
    uint32_t waitstart = microsecs();
    // A wanted rate of 0 or less turns pacing off.
    if (fpswanted <= 0) {
        frametime = 0;
        waitmicrosec = 0;
        return waitstart;
    }
    frametime = 1000000 / fpswanted;
    uint32_t now = waitstart;
    // The unsigned difference stays right when the 32-bit microsecond counter wraps.
    while (now - framestamp < static_cast<uint32_t>(frametime)) {
        uint32_t left = static_cast<uint32_t>(frametime) - (now - framestamp);
        // With 10000 microseconds left it sleeps 9000. At 2000 or less it asks for sleeps of one
        // microsecond and rereads the clock, because a long sleep may overrun.
        plat::sleep_micros(left > sleepmargin ? left - sleepmargin / 2 : 1);
        now = microsecs();
    }
    waitmicrosec = static_cast<int>(now - waitstart);
    return now;
}

// A one-pixel rectangle outline from (x0, y0) to (x1, y1), clipped to the screen.
void drawoutline(int x0, int y0, int x1, int y1, uint16_t colour) {
    // Both corners belong to the outline, hence the extra one: from 10 to 12 is three pixels.
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    blitfill16(x0, y0, w, 1, src16pitch, drawbuffer, colour, xres, yres);
    blitfill16(x0, y1, w, 1, src16pitch, drawbuffer, colour, xres, yres);
    blitfill16(x0, y0, 1, h, src16pitch, drawbuffer, colour, xres, yres);
    blitfill16(x1, y0, 1, h, src16pitch, drawbuffer, colour, xres, yres);
}

void drawtooltip() {
    if (hovertext.empty() || xres < 512 || !drawbuffer) return;
    uint16_t colour = makepixel(247, 89, 143);
    int n = static_cast<int>(hovertext.size());
    int x = 0, y = 0;
    placetooltip(n, &x, &y);
    drawtext8opaque(x, y, hovertext.c_str(), drawbuffer, colour, 0xFFFF, src16pitch);
    // Characters are 8 x 8 pixels, so the text ends at x + 8 * n - 1 and y + 7. The white outline
    // lies one pixel outside it and the coloured one a pixel further out.
    drawoutline(x - 1, y - 1, x + 8 * n, y + 8, 0xFFFF);
    drawoutline(x - 2, y - 2, x + 8 * n + 1, y + 9, colour);
}

void drawcursorsprite() {
    if (!drawcursor || !drawbuffer) return;
    // If no sprites were loaded the count is 0, and this check also keeps the null array from
    // being read.
    if (cursorsprite < 0 || cursorsprite >= numcursorsprites) return;
    const tspsprite& s = cursorsprites[cursorsprite];
    if (!s.pixels) return;
    blitkeyclip(static_cast<const uint16_t*>(s.pixels), drawbuffer, globalmx - s.width / 2, globalmy - s.height / 2,
                s.width, s.height, xres, yres, src16pitch, 0);
}

void present() {
    if (use3d) {
        // The screen was locked in gameframe for the overlays and must be unlocked before the
        // flip.
        unlockscreen();
        flipscreen();
    } else if (!usegdi) {
        if (drawbuffer) presentframe(drawbuffer, 0, 0, xres, yres, src16pitch, usesysmembuffer);
    } else {
        gdipresent(getwindow());
    }
}

// The lower limit of 1 prevents a division by zero; 33333 microseconds give about 30 frames per
// second.
float ratefrom(int micros) { return 1000000.0f / static_cast<float>(std::max(micros, 1)); }

void framestatistics() {
    uint32_t now = microsecs();
    int taken = static_cast<int>(std::min<uint32_t>(now - framestamp, INT_MAX));
    microsec1 = rollingavg32(ring1, &ring1index, &ring1sum, taken);
    fps1 = ratefrom(microsec1);
    // Leaves the pacing wait out, so fps2 tells how fast the machine could go: 33000 taken with
    // 13000 waited counts as 20000, or 50 frames per second.
    microsec2 = rollingavg32(ring2, &ring2index, &ring2sum, std::max(taken - waitmicrosec, 0));
    fps2 = ratefrom(microsec2);
    if (fps1 > fpshigh) fpshigh = fps1;
}

}  // namespace

void placetooltip(int n, int* x, int* y) {
    // Half the text's width is 4 * n, which centres it under the mouse. With yres at 480 and the
    // mouse at 470, y is pulled up from 480 to 464.
    int tx = globalmx - 4 * n, ty = globalmy + 10;
    tx = std::max(tx, 8);
    ty = std::max(ty, 8);
    ty = std::min(ty, yres - 16);
    tx = std::min(tx, xres - 8 * n - 8);
    // A text wider than the screen, or a very low screen, still starts on it
    // with its frame.
    *x = std::max(tx, 2);
    *y = std::max(ty, 2);
}

void getmousepos(int* x, int* y) {
    // -1 means that no position has been set yet, so the pointer starts in the middle.
    if (mousex == -1) {
        mousex = xres / 2;
        mousey = yres / 2;
    }
    if (usegdi) {
        int buttons = 0;
        getwindowmouse(&mousex, &mousey, &buttons);
    } else {
        int dx = 0, dy = 0;
        getmousedelta(&dx, &dy);
        mousex += dx;
        mousey += dy;
    }
    // The running position itself is clamped, so movement beyond the border does not pile up and
    // the pointer turns back at once.
    mousex = std::clamp(mousex, 0, std::max(xres - 1, 0));
    mousey = std::clamp(mousey, 0, std::max(yres - 1, 0));
    *x = mousex;
    *y = mousey;
}

void autospeedstep() {
    if (!autospeed) return;
    if (stateframes >= speedstatesettle && compspeed >= 0 && compspeed <= 3) {
        // The limits for going up and down differ, so a rate near one of them does not switch back
        // and forth: class 3 drops to 2 at 26, but 2 returns to 3 only at 28. Class 0 is first put
        // into 3, or into 2 if the rate is low.
        switch (compspeed) {
            case 0:
                compspeed = 3;
                if (fps2 <= 26) compspeed = 2;
                break;
            case 3:
                if (fps2 <= 26) compspeed = 2;
                break;
            case 2:
                if (fps2 >= 28)
                    compspeed = 3;
                else if (fps2 <= 18)
                    compspeed = 1;
                break;
            case 1:
                if (fps2 >= 19) compspeed = 2;
                break;
        }
    }
    // Outside states 3 and 9 the measured choice is overridden with class 3. The next line must
    // follow this one, since its three states would otherwise end up in class 3.
    if (curstate != 3 && curstate != 9) compspeed = 3;
    if (curstate == 13 || curstate == 16 || curstate == 17) compspeed = 1;
}

void applyspeedclass() {
    switch (compspeed) {
        case 0:
            ratenum = 1, rateden = 1, timescale = 1.0f;
            break;
        case 1:
            // Classes 1 to 3 keep the game at 30 steps a second: 15 frames of 2 steps, 20 frames
            // of 1 and 2 steps in turn, or 30 frames of 1.
            ratenum = 2, rateden = 1, timescale = 2.0f, fpswanted = 15, framestep = 2;
            break;
        case 2:
            ratenum = 3, rateden = 2, timescale = 1.5f, fpswanted = 20;
            framestep = framestep == 1 ? 2 : 1;
            break;
        case 3:
            ratenum = 1, rateden = 1, timescale = 1.0f, fpswanted = 30, framestep = 1;
            break;
        default:
            break;
    }
    // The pause comes after the switch so that its zeros win over the values of the class.
    // fpswanted is kept, so paused frames are still paced.
    if (paused) {
        framestep = 0, timescale = 0.0f, ratenum = 0, rateden = 1;
    } else if (compspeed == 0) {
        framestep = 1, timescale = 1.0f, ratenum = 1, rateden = 1;
    }
}

int gamestartup() {
    setupdataroot();
    readlwooverrides();
    readsetup();
    options_load("options.txt");
    readtunes("tunes.txt");
    readconfig("config.txt");
    readconfig("config2.txt");
    readconfig("config3.txt");
    if (!createmainwindow(xres, yres, usegdi ? 0 : 1, 0)) errorbox("Error", "can't create the window");
    randseed(gettime());
    tourneyrounds = numcompetitionrounds;
    if (usegdi) creategdidib(xres, yres, 16);
    engineinit();
    loadcursorsprites();
    startsound();
    // Stamped after the loading, so the time spent on it does not count towards the first frame.
    framestamp = microsecs();
    setrenderoptions(renderoptions{1, 1, 1, 1, 0});
    setkeyrepeat(1);
    setkeyrepeatrate(350, 50);
    hidecursor();
    running = 1;
    // A quit that arrives during startup returns 0, and gamemain then skips the loop.
    return pumpmessages();
}

int gameframe() {
    if (checkdeactivate() && !waitforactivation()) return 0;
    if (dosound) Sound_Reap();
    PollWinput();
    if (domusic) Stream_Pump();
    globalkey = getkey();
    readmouse();
    debugstatekeys(globalkey, inputheld[key_lshift] || inputheld[key_rshift] ? 1 : 0);
    debugvarkey(globalkey);
    lightingtoggle();
    // Emptied before the state runs and drawn after it by blitq_draw, so blits queued in
    // changestate reach this frame.
    blitq_clear();
    running = changestate();
    if (state != curstate) setstate(state);
    inputchanged[code_mouse0] = 0;
    inputchanged[code_mouse1] = 0;
    // The wait comes before lockscreen, so the screen is not held locked while sleeping.
    uint32_t waitend = paceframe();
    if (use3d) drawbuffer = lockscreen(&src16pitch);
    drawdebugvars();
    drawtooltip();
    // Choosing the class before applying it lets the choice take effect in this frame. It is based
    // on fps2 from the frame before.
    autospeedstep();
    applyspeedclass();
    blitq_draw(1);
    // snapshot_capture(drawbuffer, src16pitch, xres, yres): wired when the scrapbook exists.
    if (paused && drawbuffer) dimscreen(drawbuffer, src16pitch);
    // Drawn after the dimming, so the cursor keeps its full brightness during a pause.
    drawcursorsprite();
    present();
    framestatistics();
    // framestatistics needs the old stamp, so it is replaced only now. Using the end of the wait
    // rather than the present time counts the drawing towards the next frame's share.
    framestamp = waitend;
    return pumpmessages() && running;
}

void gameloopend() {
    freelwooverrides();
    showcursor();
    memfree(swzbuffer);
    swzbuffer = nullptr;
    freetunes();
    freetsp(cursorsprites, numcursorsprites);
    // The pointer and count are cleared together, so drawcursorsprite would draw nothing after
    // this.
    cursorsprites = nullptr;
    numcursorsprites = 0;
    freebodies();
}

int rungameframes(int n, const std::function<bool(int)>& afterframe) {
    int frames = 0;
    // A negative n runs until a frame or the callback ends the loop.
    while (n < 0 || frames < n) {
        int more = gameframe();
        frames++;
        // The callback gets the frame's index from 0 and is also called for the frame that asked
        // to stop. That frame is included in the returned count.
        if (afterframe && !afterframe(frames - 1)) break;
        if (!more) break;
    }
    return frames;
}

void gamemain() {
    if (gamestartup()) rungameframes(-1);
    gameloopend();
}

void gameshutdown() {
    if (!Sound_Close()) warnbox("hey", "Sound_Close() Fail");
    if (domusic) Music_Close();
    freelod();
    freemovetable();
    clearbodymark();
    freebodies();
    // Matches gamestartup, which creates this bitmap only under usegdi.
    if (usegdi) freegdidib();
    freeglobaltextures();
    freefacepicture();
    // Comes last, after the releases above.
    memstats();
}
