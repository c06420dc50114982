// The skating program: the player's routine as a list of moves laid out
// along the ice, its .seq files, the poser, and the rules by which a
// program grows (at most 3600 frames, the skater inside the rink).
#pragma once
#include <cstdint>
#include <vector>

#include "scene/sequence.h"

struct tree;
struct mat;

// Configuration variables.
extern int noboundscheck;      // every move fits the rink
extern int changemilli;        // "change milli": program time of the last pose
extern int rout_totframes;     // the program's length in frames
extern float rinkminx, rinkminz, rinkmaxx, rinkmaxz;  // the rink's box

constexpr int maxprogram = 1024;
// Two minutes at 30 frames a second.
constexpr int maxprogramframes = 3600;
constexpr int maxslots = 128;

struct seqprogram {
    seqentry entries[maxprogram];
    int count;   // entries in use
    int custom;  // 1: the player's own (written with "custom")
};
// The program; its tune is the configuration variable tune.
extern seqprogram program;

// Move-wheel slots: their availability, and the picture the program
// editor's wheel shows for each.
struct slotrec {
    int32_t available;  // the slot's move can be added now
    int32_t shown;      // the availability the picture shows
    std::vector<uint16_t> saved;  // the picture's own pixels
    mat* picture;       // the slot's material on its wheel part; null none
};
extern slotrec slots[maxslots];
extern int numavailslots;

// Reads a .seq file into the program: a bare name from folder routine, a
// full path as it is. Returns the entry count. A file that cannot be opened
// is fatal; so is a favourite routine (seqlist.seq) without moves or with
// unknown moves; any other such file is refused with a box and leaves the
// program as it was.
int loadseqlist(const char* name);
// Writes the program as a .seq file (bare names into folder routine);
// 1 when written. The old file is replaced only once the new one is whole.
int writeseqlist(const char* name);
// Refuses a program already read whose moves the move table does not know
// (the favourite routine is read before the move list at start-up); without
// a table there is nothing to check.
void checkprogrammoves(const char* name);

// Lays the program out on the scene tree (the move base scene) and puts it
// at the frame counted from entry first: callers pass first 0 or frame 0.
void poseprogram(tree* scene, seqprogram& prog, int first, int frame);
// Appends the move when the program stays within maxprogramframes and the
// skater inside the rink; 1 kept, 0 refused.
int addmovetoprogram(int move);
// Whether the entry the last pose started at keeps the skater in the rink.
int moveinrink();
// Trial add of the slot's move (with its first follow-up for a move in
// parts); the program is restored, the pose is not.
int canaddslot(int wheelslot);
// The available flag of every slot and their count.
void updateslotavail();

// The move after entry becomes one of the entry's follow-ups by the meter
// score: 0 and up the clean one, -15..-1 the near miss, below that the fall.
void choosealtmove(int entry, int score);
// Every multi-part move of the program gets its clean ending.
void previewalts();
