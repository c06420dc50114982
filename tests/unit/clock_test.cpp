/*
 * Checks that the virtual clock moves only by sleeps and explicit advances, its milliseconds
 * rounded down, and that a real sleep lasts at least as long as asked.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(clock, virtualclockmovesonlywhenasked) {
    plat::virtual_clock vc;
    plat::set_clock(&vc);
    EXPECT_EQ(plat::micros(), 0u);
    plat::sleep_micros(1500);
    EXPECT_EQ(plat::micros(), 1500u);
    EXPECT_EQ(plat::millis(), 1u);
    vc.advance(2'000'000);
    EXPECT_EQ(plat::millis(), 2001u);
    // Unhooks the clock before vc goes out of scope.
    plat::set_clock(nullptr);
}

TEST(clock, realclockismonotonic) {
    uint64_t a = plat::micros();
    plat::sleep_micros(2000);
    uint64_t b = plat::micros();
    EXPECT_GE(b - a, 2000u);
}
