// The real work comes with the sound module; until then there is no sound.
#include "engine/sound.h"

// Configuration variables (rows of the game's table).
int dosound = 1;

int Sound_Init() { return 1; }  // the real work comes with the sound module
int Sound_LoadTag(const char*) { return 1; }  // the real work comes with the sound module
void Sound_Play(int) {}  // the real work comes with the sound module
void Sound_Reap() {}  // the real work comes with the sound module
int Sound_Close() { return 1; }  // the real work comes with the sound module
