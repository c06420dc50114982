// The competition skate, state 9: the program skated on a rink to its tune
// while the player stops the power meter's needle once for every jump.
// Where the needle stops decides how the jump ends (a landing, a stumble or
// a fall) and what it counts as (hit, near miss, fall); eight judges mark
// the skate when the screen is left.
#pragma once
#include <cstdint>

#include "game/screenstates.h"

struct tree;
struct seqentry;

// ---- the needle

constexpr int needle_idle = 0, needle_falling = 1, needle_rising = 2;
constexpr float needlerest = -2.6f;  // a stop here is 100 percent
constexpr float needlelow = -10.0f;  // the falling needle turns back below this
constexpr float needlehigh = 4.6f;   // the rising needle stops itself above this
constexpr float needlefloor = -6.0f; // clicks do not stop the rising needle at or below this

extern int needlestate;
extern float needlevel;         // per frame at 30 frames a second
extern int currentdiff;         // difficulty of the move the needle runs for
extern seqentry* currententry;  // its program entry; null none
extern int laststop;            // percentage of the last stop, 0 none pending

// Fatigue slows the needle down as it falls: fatigue + 100 is its speed in
// percent. It stays within these bounds, so the needle always moves.
constexpr int fatiguefloor = -50, fatiguemax = 100;

// The percentage of a stop at needle position pos: 100 at needlerest, one
// less every 0.072 away, 0 from 7.2 away. Positions on a boundary give the
// same percentage whether they were worked out in float or in double.
int needlepercent(double pos);
// Where the sweet spot shows the hits of a move of this difficulty (0: the
// whole scale).
void placesweetspot(int difficulty);
// One frame of the needle: the skater's cue and start difficulties
// (movecuediff, movestartdiff) and whether the player clicked.
void needle_frame(int cuediff, int startdiff, int click);
void needle_start(int difficulty);
void needle_stop();
// The needle moves by its velocity (times timescale) and its object follows.
void needle_move();
// The left mouse button or the space bar went down this frame.
int meter_click();

// ---- what the skate counts

extern int hits, nearmisses, falls;

struct movelogrow {
    int32_t percent;
    int32_t move;
    float x, z;  // where the entry started (the move base scene's position)
    int32_t difficulty;
    int32_t variety;
};
constexpr int maxmovelog = 300;
extern movelogrow movelog[maxmovelog];
extern int nummovelog;

// The judges' marks of the last skate (4.0 .. 6.0 in tenths), kept until
// the next one; the kiss-and-cry screen shows them.
constexpr int numjudges = 8;
extern float judges[numjudges];

// Varieties 1..numvarieties (at most maxvarieties) that no move of the
// program has.
int idlevarieties();
// Seconds of the program skated so far.
float skatedseconds();
// The marks for a skate of that length and those counts; each judge draws
// from the shared random generator.
void scorejudges(float seconds, int nearmissed, int fell, int idle, int scored, float out[numjudges]);
// Marks the skate into judges (every judge lowscore when no jump was
// stopped) and clears the tallies.
void meter_judge();

// ---- the screen

// The nodes found at init; null outside the screen.
struct meternodes {
    tree* skater = nullptr;     // skaterroo.lwo
    tree* loconull = nullptr;
    tree* needle = nullptr;     // needle.lwo
    tree* sweetspot = nullptr;  // sweetspt.lwo
    tree* pitch = nullptr;      // pitch Null
    tree* camera = nullptr;     // carries the meter
    seqentry* first = nullptr;  // the skater's first program entry
};
extern meternodes meter;

// Each frame: current anim, and when a new entry has begun its skate sound
// (fatigue less 3, not below 0); the crowd's wow also draws a cheer and adds
// 10.
void meter_entrychange();

// "Pause" (logo.lwo) and "Return" (butbka.lwo).
void meter_pause(int mousebuttons, tree* t);
void meter_return(int mousebuttons, tree* t);

// Configuration variables (rows of the game's table).
extern float skaterscale;
extern float finish;  // needle position at the last stop
extern int meterscore, crowddiff, fatigue;
extern float lowscore;
extern int currentanim;    // "current anim": entry the skater plays
extern int page3;          // the skate came from the program editor
extern float pitchheight;  // "pitch height"
extern float meterpos;
extern int numvarieties, performanceend;
