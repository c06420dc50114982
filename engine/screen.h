// The screen: display devices, modes, surfaces and presentation.
#pragma once
#include <cstdint>

// The 16-bit pixels the current frame is drawn into, and their pitch in pixels.
extern uint16_t* drawbuffer;
extern int src16pitch;
