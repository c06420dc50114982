// One whole frame of the real home screen (intro over: buttons, skater, menu
// movie) at 640x480 and 1280x1024, drawn by the game's own code headless on
// a virtual clock. Only the screen's render is timed: the scene passes into
// the draw buffer (backdrop, bodies, layer-1 blits), not the frame's other
// steps nor the pacing wait.
//
// Devices: 0 the software path as the sample data sets it up, 1 the OpenGL
// device with llvmpipe on one thread (pinned like the software path), 2 the
// OpenGL device with llvmpipe's threads on every core. On the OpenGL device
// the render includes reading the frame back for the 2D layers. At the end
// the OpenGL times are printed against the software time of the same size.
//
// Data: $DORN_BENCH_DATA, default "build/data" (relative to the working
// folder); it is copied to a temporary folder, so it is never written.
// $DORN_BENCH_SHOTS=<folder> also writes each size's frame there as PNG.
//
// Each size runs in its own child process (the game starts once a process),
// started at its first run; the child reports each frame's time down a pipe.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/timesreporter.h"
#include "engine/draw2d.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/gamemain.h"
#include "game/screen.h"
#include "game/states.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

struct noinput final : plat::event_source {
    void pump() override {}
};

std::string datadir()
{
    const char* d = std::getenv("DORN_BENCH_DATA");
    return d && *d ? d : "build/data";
}

bool writeall(int fd, const void* p, size_t n)
{
    auto* c = static_cast<const char*>(p);
    while (n) {
        ssize_t k = write(fd, c, n);
        if (k <= 0) return false;
        c += k, n -= static_cast<size_t>(k);
    }
    return true;
}

bool readall(int fd, void* p, size_t n)
{
    auto* c = static_cast<char*>(p);
    while (n) {
        ssize_t k = read(fd, c, n);
        if (k <= 0) return false;
        c += k, n -= static_cast<size_t>(k);
    }
    return true;
}

// Renders the screen once more into the draw buffer; the blit queue still
// holds the frame's backdrop.
double timedrender()
{
    auto t0 = std::chrono::steady_clock::now();
    layer0pending = 1;
    screen_render();
    if (use3d) drawbuffer = lockscreen(&src16pitch);
    blitq_draw(1);
    if (use3d) unlockscreen();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

// The child: a fresh game at w x h on the home screen with the device.
// Answers each 'f' with the seconds of one render (negative: failed), ends
// on anything else.
int child(int w, int h, int device, int in, int out)
{
    if (device < 2) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
        setenv("LP_NUM_THREADS", "1", 1);
    }

    setenv("DORN_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    char tmpl[] = "/tmp/dorn-screenframe-XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const fs::path root = tmpl;
    setenv("DORN_LOCKDIR", root.c_str(), 1);
    setenv("DORN_REGISTRY", (root / "registry").c_str(), 1);

    const char* s = std::getenv("DORN_BENCH_SHOTS");
    const fs::path shots = s && *s ? fs::absolute(s) : fs::path();
    double result = -1;
    std::error_code e;
    fs::copy(datadir(), root / "data", fs::copy_options::recursive, e);
    if (e) {
        std::fprintf(stderr, "screenframe: cannot copy %s: %s\n", datadir().c_str(), e.message().c_str());
    } else {
        // config2.txt names a size; config3.txt is read last. The home
        // screen stays (the sample starts on the licence screen).
        std::ofstream more(root / "data/config/config3.txt", std::ios::app);
        more << "\nxres " << w << "\nyres " << h << "\nstate 0\n";
        if (device > 0) more << "usegdi 0\nselected 1\n";
        more.close();
        xres = w, yres = h;
        fs::current_path(root);

        plat::virtual_clock clock;
        plat::transcript_msgbox boxes;
        noinput input;
        plat::set_msgbox(&boxes);
        plat::set_clock(&clock);
        plat::set_event_source(&input);
        setfatalthrows(true);
        try {
            if (gamestartup() != 1) throw std::runtime_error("start-up ended");
            plat::feed_mouseposition(2, 2);
            int n = 0;
            while (n < 600 && !(curstate == 0 && screenphase == phase_interactive)) gameframe(), n++;
            for (int i = 0; i < 30; i++) gameframe();  // the movie is running
            if (curstate != 0 || screenphase != phase_interactive || xres != w || yres != h)
                throw std::runtime_error("home screen not interactive at the wanted size");
            if (use3d != (device > 0)) throw std::runtime_error("no OpenGL device here");
            if (!shots.empty())
                plat::savelastframe((shots / ("home-" + std::to_string(w) + "x" + std::to_string(h) +
                                              (device ? "-gl" : "") + ".png"))
                                        .string());
            result = 0;
            char c = 0;
            bool ok = writeall(out, &result, sizeof result);
            while (ok && readall(in, &c, 1) && c == 'f') {
                gameframe();
                result = timedrender();
                ok = writeall(out, &result, sizeof result);
            }
            gameloopend();
        } catch (const std::exception& x) {
            std::fprintf(stderr, "screenframe: %s\n", x.what());
            writeall(out, &result, sizeof result);
        }
    }
    fs::current_path("/");
    fs::remove_all(root, e);
    return result < 0 ? 1 : 0;
}

// A running game of one size, kept for every run of its benchmark.
struct game {
    pid_t pid = -1;
    int to = -1, from = -1;
    bool ok = false;
};

struct games {
    std::map<std::array<int, 3>, game> all;
    ~games()
    {
        for (auto& [size, g] : all) {
            close(g.to);
            close(g.from);
            if (g.pid > 0) waitpid(g.pid, nullptr, 0);
        }
    }
    game& get(int w, int h, int device)
    {
        auto [it, fresh] = all.try_emplace({w, h, device});
        game& g = it->second;
        if (!fresh) return g;
        int down[2], up[2];
        if (pipe(down) || pipe(up)) return g;
        std::fflush(nullptr);
        g.pid = fork();
        if (g.pid == 0) {
            for (auto& [size, other] : all)
                if (&other != &g) close(other.to), close(other.from);
            close(down[1]);
            close(up[0]);
            _exit(child(w, h, device, down[0], up[1]));
        }
        close(down[0]);
        close(up[1]);
        g.to = down[1];
        g.from = up[0];
        double t = -1;
        g.ok = g.pid > 0 && readall(g.from, &t, sizeof t) && t >= 0;
        return g;
    }
};

void BM_homeframe(benchmark::State& st)
{
    static games running;
    game& g = running.get(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), static_cast<int>(st.range(2)));
    if (!g.ok) {
        st.SkipWithError("the game did not reach the home screen on this device");
        return;
    }
    double total = 0;
    for (auto _ : st) {
        const char f = 'f';
        double t = -1;
        g.ok = writeall(g.to, &f, 1) && readall(g.from, &t, sizeof t) && t >= 0;
        if (!g.ok) {
            st.SkipWithError("the game stopped");
            return;
        }
        st.SetIterationTime(t);
        total += t;
    }
    st.counters["ms/frame"] = benchmark::Counter(total * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_homeframe)
    ->ArgNames({"w", "h", "device"})
    ->ArgsProduct({{640}, {480}, {0, 1, 2}})
    ->ArgsProduct({{1280}, {1024}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Prints the devices' ratios at the end.
class ratioreporter : public timesreporter {
public:
    void printratios()
    {
        std::printf("\nOpenGL device time / software path time:\n");
        for (const char* size : {"w:640/h:480", "w:1280/h:1024"}) {
            const std::string base = std::string("BM_homeframe/") + size + "/device:";
            auto soft = times.find(base + "0/manual_time");
            if (soft == times.end() || soft->second <= 0) continue;
            for (const char* d : {"1", "2"}) {
                auto gl = times.find(base + d + "/manual_time");
                if (gl != times.end())
                    std::printf("  %-16s %s %6.2f\n", size, *d == '1' ? "llvmpipe, one thread " : "llvmpipe, every core",
                                gl->second / soft->second);
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratioreporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printratios();
    benchmark::Shutdown();
    return 0;
}
