/*
 * Draws small triangles into guarded buffers and checks the software rasterizer pixel by pixel:
 * coverage, texel key, depth, mixing, texture wrapping, pitch and bounds. A mesh holds corners in
 * screen pixels and a material one texture with its mode; draw hands both and a target to
 * raster_target, selects texture 0 and sends the faces in order. The rasterizer remembers its
 * target between calls, so draw sets everything anew. The last two tests take shared scenes
 * instead and compare them with stored hashes and with Mesa's picture.
 */
#include "engine/raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/window.h"
#include "tests/support/testsupport.h"
#include "tests/tools/mesagl/mesagl.h"
#include "tests/unit/rasterscenes.h"

using rasterscenes::buildscene;
using rasterscenes::scenetextures;
using rasterscenes::scenetri;

namespace {

constexpr uint16_t guardpixel = 0xDEAD, guardz = 0xBEEF;

// A draw buffer and z-buffer with guard words on both sides.
struct target {
    static constexpr int guard = 256;
    int w, h, pitch;
    std::vector<uint16_t> frame, z;

    // A pitch of 0 means w. Pitch applies to the draw buffer alone; z rows are w wide. clear
    // writes just w pixels of a row, so with a wider pitch the rest keeps its guard value and
    // guardsintact can check it too.
    target(int w_, int h_, int pitch_ = 0) : w(w_), h(h_), pitch(pitch_ ? pitch_ : w_)
    {
        frame.assign(static_cast<size_t>(pitch) * h + 2 * guard, guardpixel);
        z.assign(static_cast<size_t>(w) * h + 2 * guard, guardz);
        clear(0, 0);
    }
    uint16_t* pixels() { return frame.data() + guard; }
    uint16_t* zbuf() { return z.data() + guard; }
    uint16_t& at(int x, int y) { return pixels()[y * pitch + x]; }
    uint16_t& zat(int x, int y) { return zbuf()[y * w + x]; }
    void clear(uint16_t pixel, uint16_t depth)
    {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                at(x, y) = pixel;
                zat(x, y) = depth;
            }
    }
    bool guardsintact() const
    {
        for (int i = 0; i < guard; i++)
            if (frame[i] != guardpixel || frame[frame.size() - 1 - i] != guardpixel || z[i] != guardz ||
                z[z.size() - 1 - i] != guardz)
                return false;
        for (int y = 0; y < h; y++)
            for (int x = w; x < pitch; x++)
                if (frame[guard + y * pitch + x] != guardpixel)
                    return false;
        return true;
    }
};

// Triangles given in screen pixels (y down), with the 12 clip slots in front.
struct mesh {
    int w, h;
    std::vector<vec> verts = std::vector<vec>(12);
    std::vector<texel> texels = std::vector<texel>(12);
    std::vector<face> faces;

    mesh(int w_, int h_) : w(w_), h(h_) {}
    // The rasterizer takes corners relative to the middle of the target, so half the size, rounded
    // down, is taken off. The index counts from behind the 12 slots: the first vertex makes 13
    // entries and gets 0.
    uint32_t vertex(float x, float y, float depth, float u, float v)
    {
        verts.push_back({x - static_cast<float>(w / 2), y - static_cast<float>(h / 2), depth, 1});
        texels.push_back({u, v});
        return static_cast<uint32_t>(verts.size() - 13);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) { faces.push_back({{a, b, c}, 0}); }
    // A w x h rectangle at (x, y) as two clockwise triangles; u, v run from
    // (u0, v0) at its top left to (u1, v1) at its bottom right.
    void rect(float x, float y, float rw, float rh, float depth, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1)
    {
        uint32_t a = vertex(x, y, depth, u0, v0), b = vertex(x + rw, y, depth, u1, v0);
        uint32_t c = vertex(x + rw, y + rh, depth, u1, v1), d = vertex(x, y + rh, depth, u0, v1);
        tri(a, b, c);
        tri(a, c, d);
    }
    const vec* base() const { return verts.data() + 12; }
    const texel* texbase() const { return texels.data() + 12; }
};

struct material {
    std::vector<uint16_t> texels;
    mat m{};
    material(int logw, int logh, std::vector<uint16_t> t, int mode) : texels(std::move(t))
    {
        m.mlogw = logw;
        m.mlogh = logh;
        m.mflags = mode;
        // This points into the object's own vector, so the material must outlive the drawing, and
        // a copy would still point at the texels of the first.
        m.mpixels = texels.data();
    }
};

void draw(target& t, const mesh& s, const material& m, int is565 = 1)
{
    raster_target(s.base(), s.texbase(), nullptr, t.pixels(), t.zbuf(), &m.m, t.w, t.h, t.pitch, is565);
    raster_texture(0);
    for (const face& f : s.faces)
        raster_triangle(&f);
}

int written(target& t, uint16_t background)
{
    int n = 0;
    for (int y = 0; y < t.h; y++)
        for (int x = 0; x < t.w; x++)
            n += t.at(x, y) != background;
    return n;
}

// One texel, log sizes 0: whatever u and v are, the same value comes out.
material flat(uint16_t texel, int mode) { return material(0, 0, {texel}, mode); }

TEST(raster, drawsonlyclockwisecorners)
{
    target t(16, 12);
    material m = flat(0x1234, raster_opaque);
    mesh cw(16, 12), ccw(16, 12), turned(16, 12);
    cw.tri(cw.vertex(2, 2, 0.5f, 0, 0), cw.vertex(10, 2, 0.5f, 0, 0), cw.vertex(2, 8, 0.5f, 0, 0));
    ccw.tri(ccw.vertex(2, 2, 0.5f, 0, 0), ccw.vertex(2, 8, 0.5f, 0, 0), ccw.vertex(10, 2, 0.5f, 0, 0));
    turned.tri(turned.vertex(2, 8, 0.5f, 0, 0), turned.vertex(2, 2, 0.5f, 0, 0), turned.vertex(10, 2, 0.5f, 0, 0));

    draw(t, ccw, m);
    EXPECT_EQ(written(t, 0), 0);
    draw(t, cw, m);
    const std::vector<uint16_t> first = t.frame;
    // The triangle covers 8 * 6 / 2 = 24 pixels, so more than 20 leaves room for rounding at the
    // slope.
    EXPECT_GT(written(t, 0), 20);
    // Depth has to be cleared as well: the same corners at the same depth would not win against
    // themselves.
    t.clear(0, 0);
    draw(t, turned, m);  // the same corners in another starting order
    EXPECT_EQ(t.frame, first);
}

TEST(raster, rowsroundtoevenandcolumnstakecentresontheleftedge)
{
    // Corners at half pixels: rows round(0.5) = 0 .. round(2.5) = 2 and
    // round(1.5) = 2 .. round(3.5) = 4; a pixel centre on the left edge is in,
    // one on the right edge is out.
    struct tc {
        float x, y, rw, rh;
        int x0, x1, r0, r1;
    } cases[] = {{0.5f, 0.5f, 3.0f, 2.0f, 0, 3, 0, 2}, {1.5f, 1.5f, 2.0f, 2.0f, 1, 3, 2, 4},
                 {2.25f, 0.75f, 4.0f, 2.5f, 2, 6, 1, 3}};
    // In the third case rows run from round(0.75) = 1 up to round(3.25) = 3, not included. The
    // first centre right of 2.25 is 2.5, column 2, and the last before 6.25 is 5.5, column 5.
    for (const tc& c : cases) {
        target t(8, 8);  // even half sizes: rows round the same about the centre and the corner
        mesh s(8, 8);
        s.rect(c.x, c.y, c.rw, c.rh, 0.5f);
        draw(t, s, flat(1, raster_opaque));
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                const bool in = x >= c.x0 && x < c.x1 && y >= c.r0 && y < c.r1;
                EXPECT_EQ(t.at(x, y), in ? 1 : 0) << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}

TEST(raster, flattrianglesdrawnothing)
{
    target t(16, 12);
    mesh s(16, 12);
    // All three y values round to 2, so the first and last row are the same and nothing lies
    // between them.
    s.tri(s.vertex(1, 2.1f, 0.5f, 0, 0), s.vertex(9, 2.3f, 0.5f, 0, 0), s.vertex(4, 2.45f, 0.5f, 0, 0));  // one row
    s.tri(s.vertex(1, 1, 0.5f, 0, 0), s.vertex(5, 5, 0.5f, 0, 0), s.vertex(9, 9, 0.5f, 0, 0));           // a line
    draw(t, s, flat(1, raster_nozbuffer));
    EXPECT_EQ(written(t, 0), 0);
}

TEST(raster, keyskipstexelzeroexceptwithoutzbuffer)
{
    // Texture columns 0 and 1: the key and a colour; u runs 0..1 over 8 pixels.
    for (int mode : {raster_opaque, raster_halfmix, raster_nozbuffer}) {
        target t(8, 2);
        t.clear(0x5555, 0);
        mesh s(8, 2);
        // With two columns of texels over 8 pixels, centre 3.5 gives u = 0.44 and the key, centre
        // 4.5 gives 0.56 and the colour. A skipped texel leaves the depth alone too; a drawn one
        // writes 0.5 * 65536 = 32768, except without z-buffer.
        s.rect(0, 0, 8, 2, 0.5f);
        draw(t, s, material(1, 0, {0, 0x7FFF}, mode));
        for (int x = 0; x < 8; x++) {
            if (x < 4) {
                EXPECT_EQ(t.at(x, 0), mode == raster_nozbuffer ? 0 : 0x5555) << mode << " " << x;
                EXPECT_EQ(t.zat(x, 0), 0) << mode;
            } else {
                EXPECT_NE(t.at(x, 0), 0x5555) << mode << " " << x;
                EXPECT_EQ(t.zat(x, 0), mode == raster_nozbuffer ? 0 : 32768) << mode;
            }
        }
    }
}

TEST(raster, nearerdepthwinsstrictly)
{
    target t(8, 4);
    auto layer = [&](float depth, uint16_t texel) {
        mesh s(8, 4);
        s.rect(0, 0, 8, 4, depth);
        draw(t, s, flat(texel, raster_opaque));
    };
    layer(0.25f, 0x1111);
    EXPECT_EQ(t.at(3, 2), 0x1111);
    EXPECT_EQ(t.zat(3, 2), 16384);  // w * 65536
    layer(0.25f, 0x2222);           // the same depth does not win
    EXPECT_EQ(t.at(3, 2), 0x1111);
    layer(0.2f, 0x3333);  // farther
    EXPECT_EQ(t.at(3, 2), 0x1111);
    // One step of the 16-bit depth is enough to win.
    layer(16385.0f / 65536.0f, 0x4444);
    EXPECT_EQ(t.at(3, 2), 0x4444);
    EXPECT_EQ(t.zat(3, 2), 16385);
    EXPECT_EQ(written(t, 0x4444), 0);
}

TEST(raster, halfmixmasksthelowbitofeverychannel)
{
    // The results match masking both pixels with 0xF7DF (565) or 0x7BDF (555), adding and then
    // halving. The mask drops the low bits of red and green, which would slide into the channel
    // below; blue's low bit falls out by itself. Red over blue: 0xF000 + 0x001F = 0xF01F, halved
    // 0x780F. Halving before adding would give 0xF7DE for white over white.
    struct tc {
        int is565;
        uint16_t texel, below, out;
    } cases[] = {
        {1, 0xFFFF, 0xFFFF, 0xF7DF},  // white over white, 565
        {1, 0xFFFF, 0x0000, 0x7BEF},  // white over black: each channel halved
        {0, 0x7FFF, 0x7FFF, 0x7BDF},  // 555
        {0, 0x7FFF, 0x0000, 0x3DEF},
        {1, 0xF800, 0x001F, 0x780F},  // red over blue: red's low bit goes
    };
    for (const tc& c : cases) {
        target t(4, 2);
        t.clear(c.below, 0);
        mesh s(4, 2);
        s.rect(0, 0, 4, 2, 0.5f);
        draw(t, s, flat(c.texel, raster_halfmix), c.is565);
        EXPECT_EQ(t.at(1, 1), c.out) << std::hex << c.texel << " over " << c.below;
    }
}

TEST(raster, texturecoordinateswrap)
{
    const std::vector<uint16_t> ramp = {1, 2, 3, 4};
    // Each case steps one texel per pixel. At u0 = -0.5 the first centre is u = -0.375, texel
    // -1.5, which rounds down to -2 and wraps to index 2, value 3.
    struct tc {
        float u0, u1;
        int width;
        std::vector<uint16_t> row;
    } cases[] = {
        {0.0f, 3.0f, 12, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},  // three repeats
        {-0.5f, 0.5f, 4, {3, 4, 1, 2}},                          // negative u from the end
        {-2.0f, -1.0f, 4, {1, 2, 3, 4}},
    };
    for (const tc& c : cases) {
        target t(c.width, 2);
        mesh s(c.width, 2);
        s.rect(0, 0, static_cast<float>(c.width), 2, 0.5f, c.u0, 0, c.u1, 0);
        draw(t, s, material(2, 0, ramp, raster_nozbuffer));
        for (int x = 0; x < c.width; x++)
            EXPECT_EQ(t.at(x, 1), c.row[x]) << c.u0 << " at " << x;
    }
    // v picks rows, also past the end: 2 x 2 texels, v from 0.5 to 1.5.
    target t(2, 4);
    mesh s(2, 4);
    // v grows by a quarter per row from 0.5, so rows 0 and 1 show the second texel row and rows 2
    // and 3, past 1.0, the first again.
    s.rect(0, 0, 2, 4, 0.5f, 0, 0.5f, 1, 1.5f);
    draw(t, s, material(1, 1, {1, 2, 3, 4}, raster_nozbuffer));
    EXPECT_EQ(t.at(0, 0), 3);
    EXPECT_EQ(t.at(1, 1), 4);
    EXPECT_EQ(t.at(0, 2), 1);
    EXPECT_EQ(t.at(1, 3), 2);
}

TEST(raster, pitchwiderthanwidth)
{
    mesh s(16, 8);
    s.tri(s.vertex(1, 0.5f, 0.5f, 0, 0), s.vertex(15, 3, 0.25f, 1, 0), s.vertex(3, 7.5f, 0.75f, 0, 1));
    material m(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, raster_opaque);
    target packed(16, 8), wide(16, 8, 24);
    draw(packed, s, m);
    // Same triangle, 8 spare pixels per row. Depth, u and v differ at every corner, so an error in
    // stepping from row to row would show in pixels or depths.
    draw(wide, s, m);
    EXPECT_TRUE(wide.guardsintact());
    EXPECT_GT(written(packed, 0), 40);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) {
            EXPECT_EQ(wide.at(x, y), packed.at(x, y)) << x << "," << y;
            EXPECT_EQ(wide.zat(x, y), packed.zat(x, y)) << x << "," << y;
        }
}

// A grid of cells over the whole target, split into triangles, with inner
// corners moved in quarter pixels, so that many edges pass through pixel
// centres. No corner sits on a row's centre line: there two edges that are
// not shared meet, each walked from its own corner.
mesh jitteredgrid(int w, int h, int cells, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> jitter(-6, 6);
    mesh s(w, h);
    std::vector<uint32_t> ids;
    const float cw = static_cast<float>(w) / cells, ch = static_cast<float>(h) / cells;
    for (int j = 0; j <= cells; j++)
        for (int i = 0; i <= cells; i++) {
            float x = i * cw, y = j * ch;
            if (i > 0 && i < cells)
                x += jitter(rng) * 0.25f;
            if (j > 0 && j < cells) {
                int k = jitter(rng);
                // Cells are whole pixels high in the test below, so k = 2, -2, 6 or -6 would put y
                // on a half. Adding 1 moves it a quarter on: 2 becomes 0.75, -6 becomes -1.25.
                y += (k == 2 || k == -2 || k == 6 || k == -6 ? k + 1 : k) * 0.25f;
            }
            ids.push_back(s.vertex(x, y, 0.5f, 0, 0));
        }
    for (int j = 0; j < cells; j++)
        for (int i = 0; i < cells; i++) {
            // Clockwise from the top left: a, b, c, d. The diagonal changes direction from cell to
            // cell, so that shared edges slope both ways.
            uint32_t a = ids[j * (cells + 1) + i], b = a + 1, d = a + cells + 1, c = d + 1;
            if ((i + j) & 1) {
                s.tri(a, b, c);
                s.tri(a, c, d);
            } else {
                s.tri(a, b, d);
                s.tri(b, c, d);
            }
        }
    return s;
}

TEST(raster, sharededgesarewrittenexactlyonce)
{
    for (unsigned seed = 1; seed <= 8; seed++) {
        const int w = 64, h = 48;
        mesh grid = jitteredgrid(w, h, 8, seed);
        std::vector<int> count(w * h, 0);
        material m = flat(1, raster_nozbuffer);
        for (const face& f : grid.faces) {
            // Each triangle gets a fresh target, and with texel 1 the pixels add up to how often
            // each was written. A single shared target would show gaps but hide double writes.
            target t(w, h);
            mesh one(w, h);
            one.verts = grid.verts;
            one.texels = grid.texels;
            one.faces = {f};
            draw(t, one, m);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    count[y * w + x] += t.at(x, y);
                }
        }
        int wrong = 0;
        for (int i = 0; i < w * h; i++)
            if (count[i] != 1) {
                wrong++;
                ADD_FAILURE() << "pixel " << i % w << "," << i / w << " written " << count[i] << " times";
            }
        EXPECT_EQ(wrong, 0) << "seed " << seed;
    }
}

TEST(raster, randomtrianglesstayinsidethebuffers)
{
    std::mt19937 rng(7);
    // near stays around the 40 x 30 target; far goes beyond what a 32-bit integer holds, to catch
    // conversions that overflow. Every seventh triangle uses far for its corners.
    std::uniform_real_distribution<float> near(-80.0f, 120.0f), far(-3.0e9f, 3.0e9f), unit(0.0f, 1.0f);
    std::vector<uint16_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    for (int mode : {raster_opaque, raster_halfmix, raster_nozbuffer}) {
        target t(40, 30, 44);
        material m(6, 6, texels, mode);
        mesh s(40, 30);
        for (int i = 0; i < 3000; i++) {
            auto coord = [&] { return (i % 7 == 0) ? far(rng) : near(rng); };
            // Depths go up to 1, 2 and 3 at the three corners, past the 16-bit range, and u up to
            // a million repeats at the last.
            uint32_t a = s.vertex(coord(), coord(), unit(rng), unit(rng) * 9 - 4, unit(rng) * 9 - 4);
            uint32_t b = s.vertex(coord(), coord(), unit(rng) * 2, unit(rng), unit(rng));
            uint32_t c = s.vertex(coord(), coord(), unit(rng) * 3, unit(rng) * 1e6f, unit(rng));
            s.tri(a, b, c);
        }
        // Slivers across the whole target and corners just past its edges.
        s.tri(s.vertex(-0.4f, -1e-3f, 0.5f, 0, 0), s.vertex(40.4f, 1e-3f, 0.5f, 0, 0), s.vertex(20, 30.5f, 0.5f, 0, 0));
        s.tri(s.vertex(-1e7f, 0.49f, 0.5f, 0, 0), s.vertex(1e7f, 0.51f, 0.5f, 0, 0), s.vertex(0, 0.52f, 0.5f, 0, 0));
        s.tri(s.vertex(0, -1, 0.5f, 0, 0), s.vertex(40, -1, 0.5f, 0, 0), s.vertex(40, 31, 0.5f, 0, 0));
        draw(t, s, m);
        EXPECT_TRUE(t.guardsintact()) << "mode " << mode;
        EXPECT_GT(written(t, 0), 0);
    }
}

TEST(raster, atargetkeepswhatisnotgiven)
{
    // A second call with only a new draw buffer keeps the vertices, texels,
    // materials and sizes of the first.
    target a(8, 4), b(8, 4);
    mesh s(8, 4);
    s.rect(0, 0, 8, 4, 0.5f);
    material m = flat(9, raster_opaque);
    draw(a, s, m);
    // Null pointers and zero sizes mean keep. The z-buffer has to be b's own: a's already holds
    // this depth, and equal depth does not win.
    raster_target(nullptr, nullptr, nullptr, b.pixels(), b.zbuf(), nullptr, 0, 0, 0, 1);
    raster_texture(0);
    for (const face& f : s.faces)
        raster_triangle(&f);
    EXPECT_EQ(a.frame, b.frame);
}

// ---- golden frames, and Mesa's software OpenGL on the same triangles

uint64_t fnv(const std::vector<uint16_t>& px)
{
    // Each pixel goes in low byte first, whatever the machine's byte order. The stored hashes
    // depend on this order and on the start value, so a change to either makes both golden values
    // invalid.
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : px) {
        h = (h ^ (p & 0xFF)) * 1099511628211ull;
        h = (h ^ (p >> 8)) * 1099511628211ull;
    }
    return h;
}


TEST(raster, goldenscenes)
{
    const int w = 160, h = 120;
    const uint64_t expected[2] = {0x12a392023b2e80d0ull, 0x855eabb7938095a9ull};
    const char* names[2] = {"raster_cube.png", "raster_fan.png"};
    for (int which = 0; which < 2; which++) {
        std::vector<uint16_t> frame = rasterscenes::rasterize(buildscene(which, w, h), w, h, true, 0x0010);
        // With this variable set the pictures and hashes are written out and nothing is compared.
        // The printed hashes then have to be put into expected by hand; the PNG files are not read
        // here.
        if (std::getenv("DORN_WRITE_GOLDEN")) {
            plat::writepng((testsupport::fixtures() / "golden" / names[which]).string(), frame.data(), w, h, w,
                           plat::pixelformat::rgb565);
            std::printf("%s %016llx\n", names[which], static_cast<unsigned long long>(fnv(frame)));
            continue;
        }
        EXPECT_EQ(fnv(frame), expected[which]) << names[which];
    }
}

TEST(raster, matchesmesaonthesametriangles)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "Mesa leaves allocations behind at exit, which LeakSanitizer reports";
#endif
    const int w = 160, h = 120;
    mesagl::context gl;
    if (!gl.open(w, h))
        GTEST_SKIP() << "no Mesa: " << gl.why();
    std::vector<unsigned> textures;
    for (const auto& t : scenetextures())
        textures.push_back(gl.maketexture(t.data(), 4, 4, true));
    for (int which = 0; which < 2; which++) {
        std::vector<scenetri> tris = buildscene(which, w, h);
        std::vector<uint16_t> ours = rasterscenes::rasterize(tris, w, h, true, 0x0010);
        // Both pictures start from the same background value, since a pixel counts as covered when
        // it differs from it.
        gl.clear(0x0010, true);
        for (const scenetri& s : tris) {
            gl.usetexture(textures[s.texture]);
            gl.draw(gl.prepare(s.v, 3), mesagl::opaque);
        }
        gl.finish();
        std::vector<uint16_t> theirs = gl.read(true);
        int covered = 0, coverage = 0, colour = 0;
        for (int i = 0; i < w * h; i++) {
            const bool a = ours[i] != 0x0010, b = theirs[i] != 0x0010;
            covered += a;
            coverage += a != b;
            colour += a && b && ours[i] != theirs[i];
        }
        // Edges may fall differently by subpixel snapping, texel picks by
        // the affine against the perspective-free interpolation order.
        EXPECT_GT(covered, 2000);
        // The limits grow with the scene: at 10000 covered pixels, fewer than 55 may differ in
        // coverage and fewer than 210 in colour, the latter counted where both drew.
        EXPECT_LT(coverage, covered / 200 + 5) << "scene " << which;
        EXPECT_LT(colour, covered / 50 + 10) << "scene " << which;
    }
}

}  // namespace
