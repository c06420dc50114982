/*
 * Checks microsecond differences across the 32-bit wrap and the rounding of a 32-entry rolling
 * average.
 */
#include "engine/timing.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(timing, microsecsdifferencessurvivethewrap) {
    plat::virtual_clock vc;
    vc.now = (1ull << 32) - 10;
    plat::set_clock(&vc);
    uint32_t a = microsecs();
    EXPECT_EQ(a, 0xfffffff6u);
    vc.advance(25);
    uint32_t b = microsecs();
    EXPECT_EQ(b, 15u);
    EXPECT_EQ(b - a, 25u);
    plat::set_clock(nullptr);
}

TEST(timing, rollingaverageoflast32) {
    int ring[32] = {}, index = 0, sum = 0;
    EXPECT_EQ(rollingavg32(ring, &index, &sum, 64), 2);  // diluted by the zeros
    for (int i = 1; i < 32; i++) rollingavg32(ring, &index, &sum, 64);
    EXPECT_EQ(index, 0);
    // The ring holds 32 x 64 = 2048; 96 replaces one 64, and 2080 / 32 is 65.
    EXPECT_EQ(rollingavg32(ring, &index, &sum, 96), 65);
    EXPECT_EQ(index, 1);
    // Negative means round towards minus infinity.
    int r2[32] = {}, i2 = 0, s2 = 0;
    // Plain integer division of -1 by 32 would give 0.
    EXPECT_EQ(rollingavg32(r2, &i2, &s2, -1), -1);
}
