// The game state machine: 18 screens, each an init, run and exit function.
#pragma once

constexpr int numstates = 18;

struct statedef {
    void (*init)();
    void (*run)();
    void (*exit)();
};
extern statedef statetable[numstates];

// The last frame of each screen's intro on its scene timeline, states 0..15.
constexpr int numintroends = 16;
extern int introendframe[numintroends];

extern int curstate;      // -1000000 before the first state
extern int statepending;  // a change is waiting for the next changestate
extern int staterunning;  // 0 once a state outside 0..17 was entered
extern int stateframes;   // frames run in the current state

// Requests state n; it is entered at the next changestate. The last request wins.
void setstate(int n);
// One step: exit and init on a pending change, then the current state's run.
// Returns staterunning.
int changestate();
// Debug jumps (only with enabledebprint): Esc ends the game, digits pick a state.
void debugstatekeys(int key, int shift);
// The game's part of engine start-up.
void loadanimdata();

// Back to the start: state 0 pending, no current state (for tests).
void resetstates();

// Configuration variables (rows of the game's table).
extern int state, state2;  // wanted and requested state
