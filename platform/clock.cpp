/*
 * Supplies the time source behind clock(): the installed one, or else a monotonic clock that is
 * built on first use and counts from then.
 */
#include "platform/clock.h"

#include <ctime>

namespace plat {
namespace {

struct mono_clock final : clock_source {
    uint64_t origin = raw();
    static uint64_t raw() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
    }
    uint64_t micros() override { return raw() - origin; }
    void sleep_micros(uint64_t us) override {
        timespec ts{static_cast<time_t>(us / 1000000u), static_cast<long>((us % 1000000u) * 1000u)};
        // A signal ends nanosleep early with the time left in ts, so the loop sleeps only for the
        // remainder.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};

mono_clock& real_clock() {
    static mono_clock c;
    return c;
}

// Not owned: an installed source must stay alive until it is replaced.
clock_source* current = nullptr;

}  // namespace

void set_clock(clock_source* c) { current = c; }

clock_source& clock() { return current ? *current : real_clock(); }

}  // namespace plat
