// The real work comes with the sound module; until then there is no music.
#include "engine/music.h"

int numtunes = 0;

void readtunes(const char*) {}  // the real work comes with the sound module
void freetunes() {}  // the real work comes with the sound module
int Music_Init() { return 1; }  // the real work comes with the sound module
void Music_Pause() {}  // the real work comes with the sound module
void Music_Resume() {}  // the real work comes with the sound module
void Music_Close() {}  // the real work comes with the sound module
