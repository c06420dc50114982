/*
 * Times three 16-bit blits between buffers in memory. Each benchmark allocates its buffers before
 * the loop, so only the blit is measured, and DoNotOptimize keeps the compiler from dropping the
 * writes.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/draw2d.h"

namespace {

// A whole 640 x 480 frame copied and filled, and a cursor-sized keyed sprite.
void BM_blitcopy16_frame(benchmark::State& st)
{
    // Destination rows are 648 pixels against the source's 640, so the copy has to step from row
    // to row.
    std::vector<uint16_t> src(640 * 480, 0x1234), dst(648 * 480);
    for (auto _ : st) {
        blitcopy16(1, 0, 0, 0, 640, 480, 648, 640, dst.data(), src.data(), 647, 480);
        benchmark::DoNotOptimize(dst.data());
    }
    st.SetBytesProcessed(st.iterations() * 640 * 480 * 2);
}
BENCHMARK(BM_blitcopy16_frame);

void BM_blitfill16_frame(benchmark::State& st)
{
    std::vector<uint16_t> dst(640 * 480);
    for (auto _ : st) {
        blitfill16(0, 0, 640, 480, 640, dst.data(), 0x7BEF, 640, 480);
        benchmark::DoNotOptimize(dst.data());
    }
    st.SetBytesProcessed(st.iterations() * 640 * 480 * 2);
}
BENCHMARK(BM_blitfill16_frame);

void BM_blitkeyclip_sprite(benchmark::State& st)
{
    std::vector<uint16_t> sprite(32 * 32), dst(640 * 480);
    // Pixels 0, 3, 6 and so on are 0; the rest are nonzero.
    for (size_t i = 0; i < sprite.size(); i++)
        sprite[i] = i % 3 ? uint16_t(i) : 0;
    for (auto _ : st) {
        blitkeyclip(sprite.data(), dst.data(), 300, 200, 32, 32, 640, 480, 640, 0);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_blitkeyclip_sprite);

}  // namespace
