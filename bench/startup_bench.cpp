// Start-up: the whole game process, from its start until it has shown its
// first frame and ended, five runs each. The game ends after its first frame
// because its data copy asks for state 18 (outside the state table) in
// config3.txt. Under X (DISPLAY set) in the plain window and full screen,
// through the window surface and through SDL's renderer; headless beside
// them. The ratios at the end: renderer time / surface time, and headless
// time / surface time (what the window costs).
//
// Data: $DORN_BENCH_DATA, default the build's data folder; it is copied to
// a temporary folder with its own lock folder and registry file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/process.h"
#include "bench/ratio.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

fs::path datadir()
{
    const char* d = std::getenv("DORN_BENCH_DATA");
    return d && *d ? fs::path(d) : fs::path(DORN_BUILD_DIR) / "data";
}

// One copy of the data per display mode, each ending after its first frame.
bool makecopies()
{
    char tmpl[] = "/tmp/dorn-startbench-XXXXXX";
    if (!mkdtemp(tmpl))
        return false;
    root = tmpl;
    for (const char* mode : {"window", "fullscreen"}) {
        std::error_code e;
        fs::create_directories(root / mode, e);
        fs::copy(datadir(), root / mode / "data", fs::copy_options::recursive, e);
        if (e) {
            std::fprintf(stderr, "startup: cannot copy %s: %s\n", datadir().c_str(), e.message().c_str());
            return false;
        }
        std::ofstream cfg(root / mode / "data" / "config" / "config3.txt", std::ios::app);
        cfg << "\nstate 18\nusegdi " << (std::string(mode) == "window" ? 1 : 0) << "\n";
        if (!cfg)
            return false;
    }
    setenv("DORN_LOCKDIR", root.c_str(), 1);
    setenv("DORN_REGISTRY", (root / "registry").c_str(), 1);
    return true;
}

void BM_startup(benchmark::State& st, const std::string& way, const std::string& mode)
{
    bool headless = way == "headless";
    const char* display = std::getenv("DISPLAY");
    if (!headless && !(display && *display)) {
        st.SkipWithError("no display");
        return;
    }
    std::string exe = (fs::path(DORN_BUILD_DIR) / "dorn.exe").string();
    if (headless)
        setenv("DORN_HEADLESS", "1", 1);
    else
        setenv("DORN_PRESENTER", way.c_str(), 1);
    for (auto _ : st)
        if (benchprocess::run({exe}, (root / mode).string()) != 0) {
            st.SkipWithError("dorn.exe did not end with status 0");
            break;
        }
    unsetenv("DORN_HEADLESS");
    unsetenv("DORN_PRESENTER");
}

}  // namespace

int main(int argc, char** argv)
{
    unsetenv("DORN_HEADLESS");
    if (!makecopies())
        return 1;
    for (const char* way : {"surface", "renderer", "headless"})
        for (const char* mode : {"window", "fullscreen"}) {
            std::string name = std::string("startup/") + way + "/" + mode;
            benchmark::RegisterBenchmark(name.c_str(), BM_startup, std::string(way), std::string(mode))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(5);
        }
    int r = benchratio::run(argc, argv,
                            {{"startup/surface/", "startup/renderer/", "renderer time / surface time:"},
                             {"startup/surface/", "startup/headless/", "headless time / surface time:"}});
    fs::remove_all(root);
    return r;
}
