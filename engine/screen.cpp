#include "engine/screen.h"

uint16_t* drawbuffer = nullptr;
int src16pitch = 0;
