// Hand-built bodies, scene nodes and frames for the drawing tests: the
// records are filled directly, each owning its arrays, so that the tests
// need neither object files nor the tree module.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/mathlib.h"
#include "scene/body.h"
#include "scene/tree.h"

namespace drawtest {

// A body of one frame; vertices, faces and groups are added in order.
struct testbody {
    std::vector<vec> verts, norms;
    std::vector<texel> texels = std::vector<texel>(texelspare);
    std::vector<face> faces;
    std::vector<::group> groups;
    std::vector<mat> mats;
    std::vector<std::vector<uint16_t>> textures;
    vec* vp = nullptr;
    vec* np = nullptr;
    body b{};

    uint32_t vertex(float x, float y, float z, float u = 0, float v = 0, vec n = {0, 0, -1, 1})
    {
        verts.push_back({x, y, z, 1});
        norms.push_back(n);
        texels.push_back({u, v});
        return static_cast<uint32_t>(verts.size() - 1);
    }
    void tri(uint32_t a, uint32_t c, uint32_t d) { faces.push_back({{a, c, d}, 0}); }
    // A rectangle in the plane z facing the camera (clockwise on the screen
    // with y up in the scene and down on the screen).
    void quad(float x0, float y0, float x1, float y1, float z)
    {
        uint32_t a = vertex(x0, y1, z, 0, 0), c = vertex(x1, y1, z, 1, 0);
        uint32_t d = vertex(x1, y0, z, 1, 1), e = vertex(x0, y0, z, 0, 1);
        tri(a, c, d);
        tri(a, d, e);
    }
    // A material with a 2^logw x 2^logh texture.
    int material(std::vector<uint16_t> texels_, int logw, int logh, uint32_t mhflags = 0, int mtrans = 255,
                 int mid = 0)
    {
        textures.push_back(std::move(texels_));
        mat m{};
        m.mlogw = logw;
        m.mlogh = logh;
        m.mhflags = mhflags;
        m.mtrans = mtrans;
        m.mid = mid;
        mats.push_back(m);
        return static_cast<int>(mats.size() - 1);
    }
    // The faces and vertices added since the last group, drawn with mat m.
    void addgroup(int m)
    {
        int f0 = 0, v0 = 0;
        for (const ::group& g : groups) {
            f0 = g.face + g.nface;
            v0 = g.vert + g.nvert;
        }
        groups.push_back({m, v0, static_cast<int>(verts.size()) - v0, f0, static_cast<int>(faces.size()) - f0});
    }
    body* make()
    {
        vp = verts.data();
        np = norms.data();
        for (size_t i = 0; i < mats.size(); i++)
            mats[i].mpixels = textures[i].data();
        b = {};
        b.verts = &vp;
        b.norms = &np;
        b.texels = texels.data() + texelspare;
        b.faces = faces.data();
        b.groups = groups.data();
        b.mats = mats.data();
        b.nframe = 1;
        b.nvert = static_cast<int>(verts.size());
        b.nface = static_cast<int>(faces.size());
        b.ngroup = static_cast<int>(groups.size());
        b.nmat = static_cast<int>(mats.size());
        b.boxmin = b.boxmax = verts.empty() ? vec{} : verts[0];
        for (const vec& v : verts) {
            b.boxmin = {std::min(b.boxmin.x, v.x), std::min(b.boxmin.y, v.y), std::min(b.boxmin.z, v.z), 1};
            b.boxmax = {std::max(b.boxmax.x, v.x), std::max(b.boxmax.y, v.y), std::max(b.boxmax.z, v.z), 1};
        }
        b.boneboxmin = b.boxmin;
        b.boneboxmax = b.boxmax;
        return &b;
    }
};

// A scene node with its work buffers and children.
struct testnode {
    tree t{};
    std::vector<vec> w0, w1;
    std::vector<uint8_t> w2, w3;
    std::vector<uint32_t> colours;
    std::vector<tree*> kids;

    explicit testnode(uint32_t flags = TF_LWS)
    {
        t.scale = {1, 1, 1, 0};
        t.scalestep = {1, 1, 1, 0};
        t.worldmat = t.finalmat = t.lightmat = matidentity;
        t.visible = 1;
        t.bodyid = -1;
        t.zoom = 2.0f;
        t.opacity = 1.0f;
        t.clipresult = 99;  // never tested
        t.treeflags = flags;
        t.litidx = -1;
    }
    testnode(const testnode&) = delete;
    testnode& operator=(const testnode&) = delete;

    // Work buffers for a body, as a node gets them with its body.
    void fit(int bodyid, const body& b)
    {
        t.bodyid = bodyid;
        w0.assign(static_cast<size_t>(b.nvert) + 12, vec{});
        w1.assign(static_cast<size_t>(b.nvert) + 12, vec{});
        w2.assign(static_cast<size_t>(b.nvert) * 4, 0);
        w3.assign(static_cast<size_t>(b.nface) * 4, 0);
        colours.assign(static_cast<size_t>(b.nvert) + colourspare, 0);
        t.w0 = w0.data();
        t.w1 = w1.data();
        t.w2 = w2.data();
        t.w3 = w3.data();
        t.colours = colours.data() + colourspare;
    }
    void add(testnode& child)
    {
        kids.push_back(&child.t);
        child.t.parent = &t;
        t.children = kids.data();
        t.nchildren = static_cast<int>(kids.size());
        t.capacity = t.nchildren;
    }
};

// A frame and z-buffer with guard words on both sides.
struct testframe {
    static constexpr int guard = 128;
    static constexpr uint16_t guardword = 0xA5A5;
    int w, h, pitch;
    std::vector<uint16_t> pixels, z;
    testframe(int w_, int h_, int pitch_ = 0) : w(w_), h(h_), pitch(pitch_ ? pitch_ : w_)
    {
        pixels.assign(static_cast<size_t>(pitch) * h + 2 * guard, guardword);
        z.assign(static_cast<size_t>(w) * h + 2 * guard, guardword);
        clear();
    }
    uint16_t* frame() { return pixels.data() + guard; }
    uint16_t* zbuf() { return z.data() + guard; }
    uint16_t at(int x, int y) const { return pixels[guard + static_cast<size_t>(y) * pitch + x]; }
    void clear()
    {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                pixels[guard + static_cast<size_t>(y) * pitch + x] = 0;
                z[guard + static_cast<size_t>(y) * w + x] = 0;
            }
    }
    int drawn() const
    {
        int n = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                n += at(x, y) != 0;
        return n;
    }
    bool guardsintact() const
    {
        for (int i = 0; i < guard; i++)
            if (pixels[i] != guardword || pixels[pixels.size() - 1 - i] != guardword || z[i] != guardword ||
                z[z.size() - 1 - i] != guardword)
                return false;
        return true;
    }
    std::vector<uint16_t> image() const
    {
        std::vector<uint16_t> out;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                out.push_back(at(x, y));
        return out;
    }
};

}  // namespace drawtest
