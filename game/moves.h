// The move table: every move of routine\lwsfiles.txt with its place on the
// move wheel, its sounds, difficulty, variety and follow-up moves; the move
// base scene that holds every move as one sequence; and the category table
// of the move wheel's buttons.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct tree;

constexpr int maxmoves = 128;
constexpr int maxcategories = 30;
constexpr int maxfollowups = 100;
// Varieties run 1..maxvarieties (the judges' table).
constexpr int maxvarieties = 64;

struct moverec {
    std::string scenename;   // scene file in folder routine
    int32_t wheelslot;       // wheel slot offering the move; other values: not on the wheel
    int32_t editorsound;     // played when added in the editor; negative none
    int32_t skatesound;      // played when it starts on the ice; -1 none
    int32_t partcount = 1;   // M of "part N of M"
    int32_t partindex = 0;   // N - 1
    std::vector<int32_t> followups;         // move numbers: clean, near miss, fall
    std::vector<std::string> followupnames; // while loading only
    int32_t difficulty = 50;  // 0..100
    int32_t variety = 1;
};

extern moverec movetable[maxmoves];
extern int nummoves;
// The scene of the first move with every move merged in as a sequence:
// move i is sequence i of each of its trees. Null before loadmovetable.
extern tree* movebasescene;

struct catrec {
    int32_t wheelslot;  // first slot of the category's moves
    char name[64];      // the category button's object file name
};
extern catrec categories[maxcategories];
extern int numcategories;

// Reads lwsfiles.txt in folder routine, builds the table and the move base
// scene, resolves the follow-ups and names the skater "skaterroo.lwo".
void loadmovetable();
void freemovetable();
// The steps of loadmovetable without the scenes: the records of a list of
// tokens (the table is emptied first), and the follow-up names turned into
// move numbers. Malformed lists are fatal.
void readmovelist(char* const* items, int count);
void resolvefollowups();

// Links the move base scene under the scene root (and unlinks it); while
// it is attached, body searches for "skater2.lwo" find "skaterroo.lwo".
void attachmovescene();
void detachmovescene();

// Reads catagories.txt in folder routine: pairs of object name and slot.
void loadcategories();

// The first move offered at a wheel slot; -1 none.
int slottomove(int wheelslot);
// 1 for the first part of a move in several parts.
int ismultipartstart(int move);
// Whether move is a known move number.
inline bool validmove(int move) { return move >= 0 && move < nummoves; }

// The competition's cues: the move's difficulty when the skater tree plays
// the first part of a multi-part move at frame 14 or 15 (start) or 6 or 7
// (cue); else 0.
int movestartdiff(const tree* skater);
int movecuediff(const tree* skater);
