// Loading large LightWave objects into bodies, beside OpenSceneGraph's
// osgconv reading the same files (a whole process each, writing .osgb), and
// the ratio osgconv time / our time at the end.
//
// The objects are made at start by bench/objects.py with the sample data's
// own LightWave writer, in a temporary folder: a 28,800-triangle sphere,
// the same with one triangle far off (a stretched bounding box), and a
// 125,000-triangle sphere.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process.h"
#include "bench/ratio.h"
#include "scene/body.h"

namespace fs = std::filesystem;

namespace {

const char* const objects[] = {"sphere29k", "sphere29kfar", "sphere125k"};

fs::path folder;

bool makeobjects()
{
    char tmpl[] = "/tmp/dorn-objbench-XXXXXX";
    if (!mkdtemp(tmpl))
        return false;
    folder = tmpl;
    fs::path script = fs::path(DORN_SOURCE_DIR) / "bench" / "objects.py";
    return benchprocess::run({"python3", script.string(), folder.string()}) == 0;
}

void BM_ours(benchmark::State& st, const std::string& name)
{
    std::error_code ec;
    fs::current_path(folder, ec);
    std::string file = name + ".lwo";
    int nface = 0;
    for (auto _ : st) {
        int b = loadbody(file.c_str());
        nface = bodies[b].nface;
        freebodies();
    }
    st.counters["triangles"] = nface;
}

void BM_osgconv(benchmark::State& st, const std::string& name)
{
    std::vector<std::string> cmd = {"osgconv", (folder / (name + ".lwo")).string(),
                                    (folder / (name + ".osgb")).string()};
    for (auto _ : st)
        if (benchprocess::run(cmd) != 0) {
            st.SkipWithError("osgconv failed (Debian package openscenegraph)");
            return;
        }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!makeobjects()) {
        std::fprintf(stderr, "could not make the objects with bench/objects.py\n");
        return 1;
    }
    for (const char* o : objects) {
        std::string name = o;
        benchmark::RegisterBenchmark(("load/" + name).c_str(), BM_ours, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("osgconv/" + name).c_str(), BM_osgconv, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    int r = benchratio::run(argc, argv,
                            {{"load/", "osgconv/", "osgconv time / our load time:"},
                             {"load/sphere29kfar", "load/sphere29k", "time without the far triangle / time with it:"}});
    fs::remove_all(folder);
    return r;
}
