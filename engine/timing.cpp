/*
 * Thin reads of the platform clock and the processor's cycle counter, plus a running average that
 * updates its sum and so needs no loop.
 */
#include "engine/timing.h"

#include "platform/clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

uint32_t microsecs() { return static_cast<uint32_t>(plat::micros()); }

// The ring must hold 32 entries whose total is sum, with index in 0 to 31, or the average drifts
// for good.
int rollingavg32(int* ring, int* index, int* sum, int sample) {
    *sum += sample - ring[*index];
    ring[*index] = sample;
    *index = (*index + 1) & 31;
    return *sum >> 5;
}

uint64_t readtsc() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return plat::micros() * 1000u;
#endif
}
