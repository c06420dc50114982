// The real work comes with the sound module; until then there is no stream.
#include "engine/stream.h"

void Stream_Pump() {}  // the real work comes with the sound module
int Stream_Open(const char*) { return 0; }  // the real work comes with the sound module
int Stream_Update() { return 0; }  // the real work comes with the sound module
void Stream_Close() {}  // the real work comes with the sound module
