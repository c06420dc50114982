/*
 * Runs the game's screens from a table of function triples, one step per changestate call.
 * setstate only records a request; the next changestate leaves the old screen, enters the
 * requested one and runs it in the same call. Since the switch happens there alone, a screen can
 * ask for another from inside its own functions. Entering a number outside the table stops the
 * machine.
 */
#include "game/states.h"

#include "engine/input.h"
#include "game/configvars.h"
#include "game/costume.h"
#include "game/crskater.h"
#include "game/program.h"
#include "game/screenstates.h"
#include "scene/lod.h"
#include "scene/scenedraw.h"

// Configuration variables (rows of the game's table).
int state, state2;

// The row index is the state number passed to setstate, so the order must not change.
statedef statetable[numstates] = {
    {home_init, home_run, home_exit},                    // 0 home
    {main_init, main_run, main_exit},                    // 1 activities
    {crskater_init, crskater_run, crskater_exit},        // 2 create skater
    {crroutine_init, crroutine_run, crroutine_exit},     // 3 program editor
    {vscrapbook_init, vscrapbook_run, vscrapbook_exit},  // 4 scrapbook viewer
    {regionals_init, regionals_run, roundscreen_exit},   // 5 regionals
    {sectionals_init, sectionals_run, roundscreen_exit}, // 6 sectionals
    {nationals_init, nationals_run, nationals_exit},     // 7 nationals
    {worlds_init, worlds_run, roundscreen_exit},         // 8 worlds
    {meter_init, meter_run, meter_exit},                 // 9 competition skate
    {kissncry_init, kissncry_run, kissncry_exit},        // 10 kiss-and-cry
    {awards_init, awards_run, awards_exit},              // 11 awards
    {license_init, license_run, license_exit},           // 12 licence
    {intro_init, intro_run, intro_exit},                 // 13 intro movie
    {ripple_init, ripple_run, ripple_exit},              // 14 ripple test
    {options_init, options_run, options_exit},           // 15 options
    {credits_init, credits_run, credits_exit},           // 16 credits movie
    {winmovie_init, winmovie_run, winmovie_exit},        // 17 victory movie
};

int introendframe[numintroends] = {99, 232, 388, 626, 888, 1045, 1045, 1045, 1045, 1, 1235, 1202, 1202, 1202, 1202, 149};

// Lies outside the table, so the first change has no exit function to call.
constexpr int nostate = -1000000;
constexpr int maxstateframes = 1000000000;

int curstate = nostate;
int statepending = 1;
int staterunning = 1;
int stateframes = 0;

namespace {

bool validstate(int n) { return n >= 0 && n < numstates; }

}  // namespace

void resetstates() {
    curstate = nostate;
    statepending = 1;
    staterunning = 1;
    stateframes = 0;
    state = 0;
    state2 = 0;
}

void setstate(int n) {
    statepending = 1;
    state2 = n;
    state = n;
    fpshigh = 0;
}

int changestate() {
    if (statepending) {
        // statepending is cleared only after this exit, so a setstate made inside it replaces the
        // target without leaving a second change pending.
        if (validstate(curstate)) statetable[curstate].exit();
        statepending = 0;
        curstate = state2;  // read after the exit, which may redirect the change
        if (!validstate(curstate)) {
            // Only resetstates sets this back to 1.
            staterunning = 0;
            return 0;
        }
        statetable[curstate].init();
        // Counted from 0 after init, so the first run sees 0. A setstate made in init stays
        // pending until the next call, after this state has run once.
        stateframes = 0;
    }
    if (staterunning) {
        statetable[curstate].run();
        // The cap keeps the counter from overflowing.
        if (stateframes < maxstateframes) stateframes++;
    }
    return staterunning;
}

void debugstatekeys(int key, int shift) {
    if (!enabledebprint) return;
    // Any number outside the table ends the run; -1 serves here.
    if (inputchanged[key_escape] && inputheld[key_escape]) setstate(-1);
    if (key == 0x0B) setstate(10 * shift);
    // Key codes 2 to 10 are the digits 1 to 9, so code 4 with shift 1 requests 3 + 10 = 13.
    if (key >= 2 && key <= 10) setstate(key - 1 + 10 * shift);
}

void loadanimdata() {
    camzoom = 3.0f;
    camaspect = 1.0f;
    camdetached = 1;
    loadseqlist("seqlist.seq");
    readlod();
    savedefaultcolors();
}
