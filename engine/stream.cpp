// The real work comes with the sound module; until then there is no stream.
#include "engine/stream.h"

void Stream_Pump() {}  // the real work comes with the sound module
