// Presenting a finished 640 x 480 frame into a 1280 x 1024 window, both
// ways: through the window surface with our scaler, and through SDL's
// renderer (OpenGL; Mesa's llvmpipe where there is no GPU); the ratio
// renderer time / surface time at the end. Beside them the scaler alone,
// into memory, for both 16-bit layouts.
//
// The window needs a display (run under Xvfb with a 1280x1024 screen:
// xvfb-run -s "-screen 0 1280x1024x24"); without one the window cases are
// skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "platform/presenter.h"
#include "platform/window.h"

namespace {

std::vector<uint16_t> testframe(int w, int h, uint32_t seed = 12345)
{
    std::vector<uint16_t> f(static_cast<size_t>(w) * h);
    uint32_t x = seed;
    for (uint16_t& p : f) {
        x = x * 1103515245u + 12345u;
        p = static_cast<uint16_t>(x >> 16);
    }
    return f;
}

void BM_scale(benchmark::State& st, plat::pixelformat f)
{
    const int w = 640, h = 480, W = 1280, H = 1024;
    std::vector<uint16_t> src = testframe(w, h);
    std::vector<uint32_t> dst(static_cast<size_t>(W) * H);
    plat::placement p = plat::integerfit(W, H, w, h);
    for (auto _ : st) {
        plat::scaleframe(src.data(), w, h, w, f, dst.data(), W, p, plat::layout32{});
        benchmark::DoNotOptimize(dst.data());
    }
    st.SetItemsProcessed(st.iterations() * p.w * p.h);
}
BENCHMARK_CAPTURE(BM_scale, rgb565, plat::pixelformat::rgb565)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_scale, rgb555, plat::pixelformat::rgb555)->Unit(benchmark::kMicrosecond);

intptr_t quietproc(void*, unsigned, uintptr_t, intptr_t) { return 0; }

// Every frame differs from the one before in every row (two frames taken in
// turn), or, with same, the frame never changes (a still screen).
void BM_present(benchmark::State& st, const char* path, bool same)
{
    if (plat::headless()) {
        st.SkipWithError("no display");
        return;
    }
    setenv("DORN_PRESENTER", path, 1);
    plat::registerclass("presentbench", quietproc);
    plat::windowparams wp;
    wp.classname = "presentbench";
    wp.title = "present bench";
    wp.fullscreen = true;
    if (!plat::createwindow(wp)) {
        st.SkipWithError("no window");
        return;
    }
    std::string used = plat::presenterinuse();
    std::vector<uint16_t> frames[2] = {testframe(640, 480), testframe(640, 480, 777)};
    int i = 0;
    for (auto _ : st)
        plat::present(frames[same ? 0 : i++ & 1].data(), 640, 480, 640, plat::pixelformat::rgb565);
    plat::message m;
    while (plat::peekmessage(m) && plat::getmessage(m)) {
    }
    plat::destroywindow();
    unsetenv("DORN_PRESENTER");
    if (used != path)
        st.SkipWithError(("the window took the " + used + " way").c_str());
}
BENCHMARK_CAPTURE(BM_present, surface, "surface", false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_present, renderer, "renderer", false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_present, surface_still, "surface", true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_present, renderer_still, "renderer", true)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::run(argc, argv,
                           {{"BM_present/surface", "BM_present/renderer", "renderer time / surface time:"}});
}
