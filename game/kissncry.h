// Kiss-and-cry (state 10): after the skate the eight judges' marks are
// revealed one by one with their spoken numbers while the crowd applauds,
// then the total; the player's place among the round's rivals decides
// which way back is offered.
#pragma once
#include <cstdint>

#include "game/screenstates.h"

struct tree;

// The judges' cards on the screen.
constexpr int numjudgecards = 8;

// The screen's state.
struct kissncrystate {
    float shown[numjudgecards];  // the judges' marks, at least 4.0
    float total;
    uint32_t nextreveal;  // tick count of the next reveal
    int nextjudge;        // 1..8, 9 once the total is shown
    int done;
    int crowdchannel;     // the looping applause; -1 none
    char scoretext[32];   // the number drawn last
};
extern kissncrystate kisscry;

// Spoken marks 4.0, 4.1, ... 6.0, and the cheer that follows a 6.0.
constexpr int numscoresounds = 21;
extern const int scoresounds[numscoresounds];
constexpr int sixpointoh = 69;
constexpr int crowdloopsound = 68, crowdcheersound = 67;

// The first reveal comes this long after the screen opens, the others this
// far apart (milliseconds).
constexpr uint32_t firstreveal = 2300, revealgap = 1300;

// The crowd fades over 15 steps of 100 ms on the way out.
constexpr int crowdfadestep = 250, crowdfadeend = -3750;
constexpr uint32_t crowdfadeinterval = 100;

// Snapshot For Scrapbook.
void kissncry_snapshot(int mousebuttons, tree* t);

// The sound that says a drawn mark ("5.6"): its spoken score, or -1 when it
// lies outside 4.0 .. 6.0.
int kissncry_scoresound(const char* text);
// Draws judge n's mark (1..8) into its card, and the total into its board.
void kissncry_drawjudge(int n);
void kissncry_drawoverall();
// Fades and stops the crowd, waiting as it goes; messages are handled all
// the while, and a quit ends the wait at once.
void kissncry_fadecrowd();

// Configuration variables (rows of the game's table).
extern int youplaced;  // 0 not placed, else 1..3
extern float scoreavg;
