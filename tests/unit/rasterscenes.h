// The rasterizer's golden scenes as screen-space triangles, for the
// rasterizer's own tests and for the devices that must draw them alike.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/raster.h"
#include "scene/body.h"
#include "tests/tools/mesagl/mesagl.h"

namespace rasterscenes {

// A small scene: per triangle a flat texture index and its corners.
struct scenetri {
    // Each corner holds screen x and y in pixels, then 1/z as w, then u and v.
    mesagl::vertex v[3];
    int texture;
};

// Textures of the scenes: a checker, stripes, and flat colours (565).
inline std::vector<std::vector<uint16_t>> scenetextures()
{
    std::vector<uint16_t> checker(16 * 16), stripes(16 * 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            // Squares of 4 x 4 texels: x 5, y 0 gives 1 ^ 0 and so 0xFFE0, while x 5, y 6 gives 1
            // ^ 1 and so 0x041F.
            checker[y * 16 + x] = ((x >> 2) ^ (y >> 2)) & 1 ? 0xFFE0 : 0x041F;
            stripes[y * 16 + x] = (x & 4) ? 0xF800 : ((x & 2) ? 0 : 0x07E0);
        }
    // The order fixes what scenetri::texture means: 0 is the checker, 1 the stripes.
    return {checker, stripes};
}

// A cube seen in perspective beside a ground plane, and a fan of slivers.
inline std::vector<scenetri> buildscene(int which, int w, int h)
{
    std::vector<scenetri> out;
    // Both axes scale by w / 2, so pixels stay square, and y is negated because screen rows grow
    // downward. z must not be 0. With w 320, x 1 at z 2 lands at 160 + 160 x 0.5 = 240.
    auto project = [&](float x, float y, float z, float u, float v) {
        const float f = 1.0f / z;
        return mesagl::vertex{w / 2 + x * (w / 2) * f, h / 2 - y * (w / 2) * f, f, u, v};
    };
    if (which == 0) {
        const float c[8][3] = {{-1, -1, 3}, {1, -1, 3}, {1, 1, 3}, {-1, 1, 3},
                               {-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}};
        const int quads[6][4] = {{3, 2, 1, 0}, {2, 6, 5, 1}, {7, 3, 0, 4}, {7, 6, 2, 3}, {0, 1, 5, 4}, {6, 7, 4, 5}};
        // Turns the corner about the vertical axis through the cube's centre at z 4, then maps y
        // from -1..1 to -0.6..1.2, above the ground at -1.2. The turned z stays above 2.5, so
        // project never divides by 0.
        auto rot = [](const float* p, float a) {
            return std::array<float, 3>{p[0] * std::cos(a) + (p[2] - 4) * std::sin(a), p[1] * 0.9f + 0.3f,
                                        -p[0] * std::sin(a) + (p[2] - 4) * std::cos(a) + 4};
        };
        for (int q = 0; q < 6; q++) {
            std::array<float, 3> p[4];
            for (int k = 0; k < 4; k++)
                p[k] = rot(c[quads[q][k]], 0.6f);
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            mesagl::vertex m[4];
            for (int k = 0; k < 4; k++)
                m[k] = project(p[k][0], p[k][1], p[k][2], uv[k][0], uv[k][1]);
            out.push_back({{m[0], m[1], m[2]}, q & 1});
            out.push_back({{m[0], m[2], m[3]}, q & 1});
        }
        // The near edge runs far past the screen: with w 320 its corners lie at x -320 and 640, so
        // the rasterizer has to cut the triangles at the frame's sides.
        mesagl::vertex g[4] = {project(-6, -1.2f, 2, 0, 0), project(6, -1.2f, 2, 4, 0), project(6, -1.2f, 9, 4, 4),
                               project(-6, -1.2f, 9, 0, 4)};
        out.push_back({{g[3], g[2], g[1]}, 0});
        out.push_back({{g[3], g[1], g[0]}, 0});
    } else {
        const float cx = w * 0.45f, cy = h * 0.55f;
        for (int i = 0; i < 24; i++) {
            // 0.2618 is a 24th of a full turn. The rim's w climbs from 0.30 to 0.53 against 0.5 at
            // the centre, so wedges that meet on screen differ in depth along their shared edge.
            const float a0 = i * 0.2618f, a1 = (i + 1) * 0.2618f, r = 0.4f * w;
            mesagl::vertex o{cx, cy, 0.5f, 0.5f, 0.5f};
            mesagl::vertex p{cx + r * std::cos(a0), cy + r * std::sin(a0), 0.3f + 0.01f * i, std::cos(a0), 0};
            mesagl::vertex q{cx + r * std::cos(a1), cy + r * std::sin(a1), 0.3f + 0.01f * i, std::cos(a1), 1};
            out.push_back({{o, p, q}, i & 1});
        }
    }
    return out;
}

// The scene through the software rasterizer (opaque, keyed mode) into a
// w x h frame cleared to the background.
inline std::vector<uint16_t> rasterize(const std::vector<scenetri>& tris, int w, int h, bool is565,
                                       uint16_t background)
{
    auto textures = scenetextures();
    std::vector<mat> mats(textures.size());
    for (size_t i = 0; i < mats.size(); i++) {
        mats[i] = {};
        mats[i].mflags = raster_opaque;
        mats[i].mlogw = 4;
        mats[i].mlogh = 4;
        // The material only points at the texels, so textures has to outlive the drawing below.
        mats[i].mpixels = textures[i].data();
    }
    // Depths are given as 1/z, so a buffer of 0 means infinitely far.
    std::vector<uint16_t> frame(static_cast<size_t>(w) * static_cast<size_t>(h), background),
        z(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // Twelve spare entries stay in front of the pointers passed to raster_target, so indices -12
    // to -1 still fall inside the vectors.
    std::vector<vec> verts(12);
    std::vector<texel> texels(12);
    for (const scenetri& s : tris)
        for (const mesagl::vertex& v : s.v) {
            // The rasterizer gets coordinates measured from the frame's centre: sx 240 in a width
            // of 320 becomes 80.
            verts.push_back({v.sx - w / 2, v.sy - h / 2, v.w, 1});
            texels.push_back({v.u, v.v});
        }
    // Taken only after the last push_back, since growing the vectors would move their data.
    raster_target(verts.data() + 12, texels.data() + 12, nullptr, frame.data(), z.data(), mats.data(), w, h, w,
                  is565);
    for (size_t i = 0; i < tris.size(); i++) {
        raster_texture(tris[i].texture);
        face f{{uint32_t(3 * i), uint32_t(3 * i + 1), uint32_t(3 * i + 2)}, 0};
        raster_triangle(&f);
    }
    return frame;
}

}  // namespace rasterscenes
