// The software rasterizer by triangle size and mode, and whole frames of
// many textured, z-buffered triangles at 640 x 480 and 1280 x 1024; beside
// them Mesa's llvmpipe on one thread drawing the same triangles, and the
// ratio of the two times at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/draw2d.h"
#include "engine/raster.h"
#include "tests/tools/mesagl/mesagl.h"

namespace {

// ---- the triangles: screen pixels, depth w, texels, a material per triangle

struct trilist {
    int w = 0, h = 0;
    std::vector<mesagl::vertex> v;  // three per triangle
    std::vector<int> material;      // one per triangle
};

// Entry k of the three vectors describes one texture: its rows are packed without gaps, 1 << (logw
// + logh) texels in all.
struct texset {
    std::vector<std::vector<uint16_t>> texels;
    std::vector<int> logw, logh;
};

// Builds six checkerboards, 64 x 64 for k = 0 to 2 and 128 x 128 for the rest. The fixed seed
// gives both renderers the same texels, although each builds its own set.
texset maketextures()
{
    texset t;
    std::mt19937 rng(3);
    for (int k = 0; k < 6; k++) {
        const int lw = k < 3 ? 6 : 7, lh = lw;
        std::vector<uint16_t> px(static_cast<size_t>(1) << (lw + lh));
        // The OR keeps both colours from being 0, the value that marks the holes in the keyed
        // texture below.
        const uint16_t a = static_cast<uint16_t>(rng() | 0x0821), b = static_cast<uint16_t>(rng() | 0x0821);
        for (int y = 0; y < (1 << lh); y++)
            for (int x = 0; x < (1 << lw); x++) {
                uint16_t c = ((x >> 3) ^ (y >> 3)) & 1 ? a : b;
                if (k == 5 && ((x + y) & 15) == 0)
                    c = 0;  // a keyed texture
                px[(static_cast<size_t>(y) << lw) + x] = c;
            }
        t.texels.push_back(std::move(px));
        t.logw.push_back(lw);
        t.logh.push_back(lh);
    }
    return t;
}

// Right triangles with legs of size pixels, clockwise, anywhere on the target.
trilist sizedtriangles(int size, int count, int w, int h)
{
    trilist t;
    t.w = w;
    t.h = h;
    std::mt19937 rng(static_cast<unsigned>(size));
    // Drawing the corner from 0 to w - size and h - size keeps the whole triangle on the target,
    // so size must not exceed w or h. The generator is seeded with size, so both renderers get the
    // same list.
    std::uniform_real_distribution<float> px(0, static_cast<float>(w - size)), py(0, static_cast<float>(h - size));
    std::uniform_real_distribution<float> depth(0.05f, 0.95f);
    for (int i = 0; i < count; i++) {
        const float x = px(rng), y = py(rng), z = depth(rng), s = static_cast<float>(size);
        t.v.push_back({x, y, z, 0, 0});
        // Texture coordinates grow by 1/64 a pixel whatever the size: legs of 120 reach 1.875,
        // legs of 8 only 0.125.
        t.v.push_back({x + s, y, z, s / 64, 0});
        t.v.push_back({x, y + s, z, 0, s / 64});
        // Neighbours never share a material, so 1000 triangles cost 1000 texture changes in
        // rasterframe and 1000 batches in glframe.
        t.material.push_back(i % 5);
    }
    return t;
}

// A menu-like screen: a textured floor of cells and a dozen lit globes and
// boxes standing on it, seen in perspective; the scene scales to the frame.
trilist menuscreen(int w, int h)
{
    trilist t;
    t.w = w;
    t.h = h;
    const float hw = static_cast<float>(w / 2), hh = static_cast<float>(h / 2);
    // Both axes scale by half the width, which keeps shapes undistorted at either frame shape. At
    // 640 x 480, x = 1 and z = 2 land at 320 + 160 = 480. Depth is 0.9 / z, so it grows towards
    // the viewer, and z must stay above 0. Nothing is clipped here: the floor's corner at x = -4,
    // z = 1.2 falls near -747.
    auto project = [&](float x, float y, float z, float u, float v) {
        const float f = 1.0f / z;
        return mesagl::vertex{hw + x * hw * f, hh - y * hw * f, 0.9f * f, u, v};
    };
    auto tri = [&](const mesagl::vertex& a, const mesagl::vertex& b, const mesagl::vertex& c, int m) {
        const double area =
            (double(b.sx) - a.sx) * (double(c.sy) - b.sy) - (double(b.sy) - a.sy) * (double(c.sx) - b.sx);
        // With y pointing down, a positive area means clockwise, the winding sizedtriangles() also
        // uses. Writing the test as a negation drops zero areas and NaN too.
        if (!(area > 0))
            return;  // back faces, as both renderers cull them
        t.v.push_back(a);
        t.v.push_back(b);
        t.v.push_back(c);
        t.material.push_back(m);
    };
    // The floor, 24 x 16 cells from z = 1.2 to 6.
    for (int j = 0; j < 16; j++)
        for (int i = 0; i < 24; i++) {
            // z1 is the far edge and so the upper one on screen; a, b, c, d therefore run
            // clockwise and both halves of the cell pass tri().
            const float x0 = -4 + i / 3.0f, x1 = x0 + 1 / 3.0f, z0 = 1.2f + j * 0.3f, z1 = z0 + 0.3f;
            mesagl::vertex a = project(x0, -0.8f, z1, 0, 0), b = project(x1, -0.8f, z1, 1, 0);
            mesagl::vertex c = project(x1, -0.8f, z0, 1, 1), d = project(x0, -0.8f, z0, 0, 1);
            tri(a, b, c, 0);
            tri(a, c, d, 0);
        }
    // Globes, 16 x 24 quads each.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> ux(-2.2f, 2.2f), uz(2.4f, 5.5f), ur(0.25f, 0.5f);
    for (int g = 0; g < 12; g++) {
        // Adding the radius to the floor's height of -0.8 stands the globe on the floor. The
        // nearest point is at z = 2.4 - 0.5 = 1.9, well clear of the division by zero in
        // project().
        const float cx = ux(rng), cz = uz(rng), r = ur(rng), cy = -0.8f + r;
        // Materials 1 to 5, leaving 0 to the floor; globes 4 and 9 get the keyed texture.
        const int m = 1 + g % 5;
        for (int a = 0; a < 16; a++)
            for (int b = 0; b < 24; b++) {
                // u runs from 0 to 4 around the globe and v from 0 to 4 down it. Column 24 is not
                // wrapped to 0, otherwise u would run backwards from 23 / 6 to 0 across the last
                // column.
                auto at = [&](int ia, int ib) {
                    const float th = 3.14159265f * ia / 16, ph = 6.2831853f * ib / 24;
                    return project(cx + r * std::sin(th) * std::cos(ph), cy + r * std::cos(th),
                                   cz + r * std::sin(th) * std::sin(ph), ib / 6.0f, ia / 4.0f);
                };
                const mesagl::vertex p = at(a, b), q = at(a, b + 1), s = at(a + 1, b + 1), u = at(a + 1, b);
                tri(p, q, s, m);
                tri(p, s, u, m);
                tri(p, s, q, m);  // the other winding of each: the far half of the globe
                tri(p, u, s, m);
            }
    }
    return t;
}

// ---- drawing them with the rasterizer

struct rasterframe {
    // Owns everything the rasterizer is pointed at. The materials hold raw pointers into textures,
    // so a copy of this struct would still refer to the original's texels.
    int w, h;
    std::vector<uint16_t> pixels, z;
    std::vector<vec> verts;
    std::vector<texel> texels;
    std::vector<mat> mats;
    std::vector<face> faces;
    std::vector<int> material;
    texset textures;

    rasterframe(const trilist& t, int mode)
        : w(t.w), h(t.h), pixels(static_cast<size_t>(t.w) * t.h), z(static_cast<size_t>(t.w) * t.h),
          textures(maketextures())
    {
        // Twelve entries stand ahead of the triangles' own. draw() passes data() + 12, so vertex
        // index 0 in a face means entry 12; change both places together.
        verts.assign(12, vec{});
        texels.assign(12, texel{});
        for (const mesagl::vertex& v : t.v) {
            // Moves the origin from the top left corner to the middle of the frame: at 640 x 480,
            // (0, 0) becomes (-320, -240).
            verts.push_back({v.sx - w / 2, v.sy - h / 2, v.w, 1});
            texels.push_back({v.u, v.v});
        }
        for (size_t i = 0; i < t.material.size(); i++)
            faces.push_back({{uint32_t(3 * i), uint32_t(3 * i + 1), uint32_t(3 * i + 2)}, 0});
        material = t.material;
        for (size_t k = 0; k < textures.texels.size(); k++) {
            mat m{};
            m.mflags = mode;
            m.mlogw = textures.logw[k];
            m.mlogh = textures.logh[k];
            m.mpixels = textures.texels[k].data();
            mats.push_back(m);
        }
    }
    // Runs before each draw(). Without the depth reset, a second frame would be tested against the
    // first one's depths and time different work. Zero is the depth that 0.9 / z tends to far
    // away.
    void clear()
    {
        std::memset(z.data(), 0, z.size() * 2);
        std::fill(pixels.begin(), pixels.end(), uint16_t(0x1111));
    }
    void draw()
    {
        raster_target(verts.data() + 12, texels.data() + 12, nullptr, pixels.data(), z.data(), mats.data(), w, h, w,
                      1);
        // No material is -1, so the first triangle always selects its texture. After that a run of
        // equal materials costs one call: the whole floor needs just one.
        int current = -1;
        for (size_t i = 0; i < faces.size(); i++) {
            if (material[i] != current) {
                current = material[i];
                raster_texture(current);
            }
            raster_triangle(&faces[i]);
        }
    }
};

// ---- the same with Mesa

struct glframe {
    std::unique_ptr<mesagl::context> gl = std::make_unique<mesagl::context>();
    std::vector<mesagl::context::batch> batches;
    std::vector<unsigned> batchtexture;
    // Stays false when no context opened; batches is then empty, and callers must check this
    // before frame().
    bool ok = false;

    glframe(const trilist& t)
    {
        if (!gl->open(t.w, t.h)) {
            std::fprintf(stderr, "no Mesa: %s\n", gl->why().c_str());
            return;
        }
        ok = true;
        texset textures = maketextures();
        std::vector<unsigned> names;
        for (size_t k = 0; k < textures.texels.size(); k++)
            names.push_back(gl->maketexture(textures.texels[k].data(), textures.logw[k], textures.logh[k], true));
        // Joins neighbouring triangles of one material into a batch without reordering them, so
        // textures change as often as in rasterframe::draw(). Materials 0, 0, 1, 1, 1 give batches
        // of 6 and 9 vertices.
        size_t i = 0;
        while (i < t.material.size()) {
            size_t j = i;
            while (j < t.material.size() && t.material[j] == t.material[i])
                j++;
            batches.push_back(gl->prepare(&t.v[3 * i], static_cast<int>(3 * (j - i))));
            batchtexture.push_back(names[t.material[i]]);
            i = j;
        }
    }
    void frame(mesagl::mode m)
    {
        gl->clear(0x1111, true);
        for (size_t k = 0; k < batches.size(); k++) {
            gl->usetexture(batchtexture[k]);
            gl->draw(batches[k], m);
        }
        // OpenGL may return from draw calls before the drawing is done, so the frame has to be
        // finished inside the timed loop.
        gl->finish();
    }
};

// Sums triangle areas, half the cross product of two edges: legs of 30 give about 450. Overlaps
// count again and depth rejection is ignored, so this is area submitted, not pixels written.
int64_t pixelsof(const trilist& t)
{
    double n = 0;
    for (size_t i = 0; i < t.material.size(); i++) {
        const mesagl::vertex &a = t.v[3 * i], &b = t.v[3 * i + 1], &c = t.v[3 * i + 2];
        n += std::fabs((double(b.sx) - a.sx) * (double(c.sy) - a.sy) - (double(b.sy) - a.sy) * (double(c.sx) - a.sx)) /
             2;
    }
    return static_cast<int64_t>(n);
}

constexpr int sizedcount = 1000;

// state.range(0): leg length in pixels; range(1): mode.
void BM_raster_triangles(benchmark::State& st)
{
    const int size = static_cast<int>(st.range(0)), mode = static_cast<int>(st.range(1));
    trilist t = sizedtriangles(size, sizedcount, 640, 480);
    rasterframe f(t, mode);
    for (auto _ : st) {
        f.clear();
        f.draw();
        benchmark::DoNotOptimize(f.pixels.data());
    }
    st.SetItemsProcessed(st.iterations() * sizedcount);
    const double pixels = static_cast<double>(pixelsof(t)) * static_cast<double>(st.iterations());
    st.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_raster_triangles)
    ->ArgNames({"size", "mode"})
    ->ArgsProduct({{8, 30, 120}, {1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

void BM_mesa_triangles(benchmark::State& st)
{
    const int size = static_cast<int>(st.range(0)), mode = static_cast<int>(st.range(1));
    trilist t = sizedtriangles(size, sizedcount, 640, 480);
    // Opening the context, loading the textures and preparing the batches happen before the loop
    // and are not timed.
    glframe g(t);
    if (!g.ok) {
        st.SkipWithError("no Mesa");
        return;
    }
    for (auto _ : st)
        g.frame(static_cast<mesagl::mode>(mode));
    st.SetItemsProcessed(st.iterations() * sizedcount);
    st.SetLabel(g.gl->renderername());
}
// The arguments must match those of BM_raster_triangles, because the ratios pair names that are
// equal after the BM_raster_ and BM_mesa_ prefixes. The mode numbers also go to both renderers
// unchanged.
BENCHMARK(BM_mesa_triangles)
    ->ArgNames({"size", "mode"})
    ->ArgsProduct({{8, 30, 120}, {1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

// A whole frame: colour and depth cleared, then the menu screen's triangles.
void BM_raster_frame(benchmark::State& st)
{
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    trilist t = menuscreen(w, h);
    rasterframe f(t, raster_opaque);
    for (auto _ : st) {
        f.clear();
        f.draw();
        benchmark::DoNotOptimize(f.pixels.data());
    }
    // Counts what tri() kept, after back faces were dropped.
    st.counters["triangles"] = static_cast<double>(t.material.size());
}
BENCHMARK(BM_raster_frame)->ArgNames({"w", "h"})->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMillisecond);

void BM_mesa_frame(benchmark::State& st)
{
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    trilist t = menuscreen(w, h);
    glframe g(t);
    if (!g.ok) {
        st.SkipWithError("no Mesa");
        return;
    }
    for (auto _ : st)
        g.frame(mesagl::opaque);
    st.counters["triangles"] = static_cast<double>(t.material.size());
    st.SetLabel(g.gl->renderername());
}
BENCHMARK(BM_mesa_frame)->ArgNames({"w", "h"})->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Set before any benchmark opens a context, and replaces a value from the caller's
    // environment, so that llvmpipe draws on one thread.
    setenv("LP_NUM_THREADS", "1", 1);
    return benchratio::run(argc, argv, {{"BM_raster_", "BM_mesa_", "llvmpipe (one thread) time / software rasterizer time:"}});
}
