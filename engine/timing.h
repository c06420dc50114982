// The microsecond clock, the rolling average and the time-stamp counter.
#pragma once
#include <cstdint>

// Low 32 bits of the clock in microseconds; take differences modulo 2^32.
uint32_t microsecs();
// Mean of the last 32 samples kept in ring (index and sum updated).
int rollingavg32(int* ring, int* index, int* sum, int sample);
uint64_t readtsc();
