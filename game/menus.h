// The menu screens: home (state 0), activities (state 1), options
// (state 15) and the four round screens that open a competition round
// (regionals 5, sectionals 6, nationals 7, worlds 8), the texture movie they
// play, and the player's options kept in options.txt.
#pragma once
#include <cstdint>
#include <string>

#include "game/screenstates.h"

struct tree;

// The texture-movie clock of the menu screens.
struct menumovieclock {
    int running = 0;
    int32_t accum = 0;
};
extern menumovieclock menumovie;
// One frame of the clock at rate movie frames a second.
void menumovie_step(int rate);

// The player's name: capitals and blanks, at most maxplayername characters.
constexpr int maxplayername = 31;
extern std::string playername;
extern int printformat;  // 0 portrait, 1 landscape

// Name entry on the options screen.
extern int nameentry;
extern int caretblink;
extern int namewidth;  // drawn width of the name in pixels
extern int textlimit;  // name texture width - 33

// Button handlers.
void home_letsgoskate(int mousebuttons, tree* t);
void but_tourn(int mousebuttons, tree* t);
void round_compete(int mousebuttons, tree* t);
void options_togglenameentry(int mousebuttons, tree* t);
void options_toggleprintformat(int mousebuttons, tree* t);
void options_cycledetail(int mousebuttons, tree* t);

// options.txt in folder config.
void options_load(const char* name);
void options_save(const char* name);

// The name texture of the options screen.
int options_namewidth();
void options_drawname();
void options_drawcaret(int on);
void options_namekey();
void options_showprintformat();
void options_showdetail(int level);

// Configuration variables (rows of the game's table).
extern int fpsmovie;  // menu texture movie rate
extern int roundnum;  // "round"
extern int compete, rinknum;
