// One clock for the whole program: microseconds and milliseconds since the
// clock started. Tests install a virtual clock that moves only when slept on
// or advanced by hand.
#pragma once
#include <cstdint>

namespace plat {

struct clock_source {
    virtual ~clock_source() = default;
    virtual uint64_t micros() = 0;
    virtual void sleep_micros(uint64_t us) = 0;
};

struct virtual_clock final : clock_source {
    uint64_t now = 0;
    uint64_t micros() override { return now; }
    void sleep_micros(uint64_t us) override { now += us; }
    void advance(uint64_t us) { now += us; }
};

// nullptr restores the real monotonic clock.
void set_clock(clock_source* c);
clock_source& clock();

inline uint64_t micros() { return clock().micros(); }
inline uint32_t millis() { return static_cast<uint32_t>(clock().micros() / 1000); }
inline void sleep_micros(uint64_t us) { clock().sleep_micros(us); }

}  // namespace plat
