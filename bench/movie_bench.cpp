// One 640x480 movie frame decoded and shown as the movie screens do it (the
// decoder's next frame, then the copy into the centre of a 16-bit screen),
// as a share of the frame budget at the movies' 15 frames a second; beside
// it, libmpeg2's own player (mpeg2dec, to 32-bit RGB, no output) and ffmpeg
// (one thread, to 32-bit RGB, no output) decoding the same file, timed per
// frame over the whole file. The ratios are printed at the end.
//
// Data: $DORN_BENCH_DATA, default "build/data" (relative to the working
// folder): its intro/intro.mpg.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/screen.h"
#include "platform/mpeg.h"
#include "scene/imagefile.h"

namespace {

constexpr double budgetms = 1000.0 / 15;

std::string moviefile() {
    const char* d = std::getenv("DORN_BENCH_DATA");
    return std::string(d && *d ? d : "build/data") + "/intro/intro.mpg";
}

struct movie {
    FILE* f = nullptr;
    plat::mpegdesc desc;
    int frames = 0;
    bool open() {
        close();
        f = std::fopen(moviefile().c_str(), "rb");
        plat::SetMPEGOption(plat::mpegoption_output, plat::mpegoutput_fullcolour);
        return f && plat::OpenMPEG(f, &desc);
    }
    void close() {
        plat::CloseMPEG(1);
        if (f) std::fclose(f);
        f = nullptr;
    }
};

// Frames of the file as our decoder counts them.
int countframes() {
    movie m;
    if (!m.open()) return 0;
    const uint8_t* frame = nullptr;
    int n = 0;
    while (plat::GetMPEGFrame(&frame)) n++;
    m.close();
    return n;
}

void BM_ours_frame640(benchmark::State& st) {
    movie m;
    if (!m.open() || m.desc.width != 640 || m.desc.height != 480) {
        st.SkipWithError(("no 640x480 movie at " + moviefile()).c_str());
        return;
    }
    xres = 640, yres = 480, bitmode = 1;
    std::vector<uint16_t> screen(640 * 480);
    const uint8_t* frame = nullptr;
    for (auto _ : st) {
        if (!plat::GetMPEGFrame(&frame)) {
            st.PauseTiming();
            m.open();
            st.ResumeTiming();
            if (!plat::GetMPEGFrame(&frame)) break;
        }
        blit32to16centred(frame, screen.data(), m.desc.width, m.desc.height, 640);
        benchmark::DoNotOptimize(screen.data());
    }
    m.close();
}

// A command decoding the whole movie, timed per frame.
void runcommand(benchmark::State& st, const std::string& cmd) {
    static const int frames = countframes();
    if (frames == 0 || std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) {
        st.SkipWithError(("cannot run: " + cmd).c_str());
        return;
    }
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
        std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        if (rc != 0) {
            st.SkipWithError("the command failed");
            break;
        }
        st.SetIterationTime(dt.count() / frames);
    }
}

void BM_mpeg2dec_frame640(benchmark::State& st) { runcommand(st, "mpeg2dec -s -o nullrgb32 '" + moviefile() + "'"); }
void BM_ffmpeg_frame640(benchmark::State& st) {
    runcommand(st, "ffmpeg -nostdin -threads 1 -i '" + moviefile() + "' -pix_fmt rgb0 -f null -");
}

BENCHMARK(BM_ours_frame640)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mpeg2dec_frame640)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ffmpeg_frame640)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The others run with a fixed count of manual-time iterations, so their
// names carry more after the common part.
void printshare(const benchratio::timetable& ms) {
    auto ours = ms.find("BM_ours_frame640");
    if (ours == ms.end() || ours->second <= 0) return;
    std::printf("\none 640x480 frame decoded and shown: %.2f ms, %.1f%% of the %.1f ms budget at 15 fps\n",
                ours->second, 100.0 * ours->second / budgetms, budgetms);
    for (const auto& [name, t] : ms)
        for (const char* other : {"BM_mpeg2dec_frame640", "BM_ffmpeg_frame640"})
            if (name.rfind(other, 0) == 0)
                std::printf("  %-22s %.2f ms a frame, its time / ours %.2f\n", other + 3, t, t / ours->second);
}

}  // namespace

int main(int argc, char** argv) { return benchratio::run(argc, argv, {}, printshare); }
