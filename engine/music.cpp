// The real work comes with the sound module; until then there is no music.
#include "engine/music.h"

// Configuration variables (rows of the game's table).
int domusic = 1;
int tune = 10;
int runningmilli;

void readtunes(const char*) {}  // the real work comes with the sound module
void freetunes() {}  // the real work comes with the sound module
int Music_Init() { return 1; }  // the real work comes with the sound module
void Music_Pause() {}  // the real work comes with the sound module
void Music_Resume() {}  // the real work comes with the sound module
void Music_Close() {}  // the real work comes with the sound module
void Music_Stop() {}  // the real work comes with the sound module
void changesound(int) {}  // the real work comes with the sound module
