#include "platform/gldevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/d3d.h"
#include "engine/draw2d.h"
#include "engine/drawbody.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "platform/ddraw.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "scene/scenedraw.h"
#include "tests/support/testsupport.h"
#include "tests/unit/drawtestscene.h"
#include "tests/unit/rasterscenes.h"

using drawtest::testbody;
using drawtest::testnode;

namespace {

constexpr int W = 320, H = 240;
constexpr int slot = maxbodies - 1;  // the body table entries the tests use count down from here
constexpr mat34 flipy = {{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0}};
const char* const noglreason = "no OpenGL 3.3 context here (the line above says why): the device is not offered";

// Per channel of a 16-bit pixel, in steps of its own width.
int channelstep(uint16_t a, uint16_t b, bool is565) {
    const int ra = is565 ? a >> 11 : (a >> 10) & 31, rb = is565 ? b >> 11 : (b >> 10) & 31;
    const int ga = is565 ? (a >> 5) & 63 : (a >> 5) & 31, gb = is565 ? (b >> 5) & 63 : (b >> 5) & 31;
    const int d[3] = {std::abs(ra - rb), std::abs(ga - gb), std::abs((a & 31) - (b & 31))};
    return std::max({d[0], d[1], d[2]});
}

// How two frames differ over the same background: pixels covered by one
// frame and not the other, and pixels covered by both whose channels differ
// by more than the tolerance.
struct difference {
    int covered = 0, coverage = 0, colour = 0, maxstep = 0;
};
difference compare(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, uint16_t background,
                   int tolerance, bool is565 = true) {
    difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        const bool ca = a[i] != background, cb = b[i] != background;
        d.covered += ca;
        d.coverage += ca != cb;
        if (ca && cb) {
            const int s = channelstep(a[i], b[i], is565);
            d.maxstep = std::max(d.maxstep, s);
            d.colour += s > tolerance;
        }
    }
    return d;
}

std::ostream& operator<<(std::ostream& o, const difference& d) {
    return o << "covered " << d.covered << ", coverage differs " << d.coverage << ", colour differs " << d.colour
             << ", largest step " << d.maxstep;
}

// The stated tolerance of the two devices on the same scene: edges may fall
// one pixel apart where a corner lies near a pixel centre (at most 0.5% of
// the covered pixels), and a texel pick may flip where the interpolated
// coordinate lies on a texel boundary (at most 2%).
void expectalike(const difference& d, const std::string& what) {
    EXPECT_GT(d.covered, 1000) << what << ": " << d;
    EXPECT_LE(d.coverage, d.covered / 200 + 8) << what << ": " << d;
    EXPECT_LE(d.colour, d.covered / 50 + 10) << what << ": " << d;
}

struct gltest : ::testing::Test {
    plat::transcript_msgbox boxes;
    std::vector<int> textures;

    void SetUp() override {
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
        if (!plat::glavailable()) GTEST_SKIP() << noglreason;
        usegdi = 0;
        usesysmembuffer = 1;
        disabletrans = 0;
        onebitalpha = 1;
        usealphacutoff = 1;
        alphacutoff = 9;
        uselighting = 0;
        doshadows = 0;
        showdrawpass1 = showdrawpass2 = 1;
        camspace = 0;
        cammat = fixedcammat = flipy;
        halfanglemat = matidentity;
        clearcolour3d = 0x0011113E;
        xres = W;
        yres = H;
    }
    void TearDown() override {
        for (int id : textures) freetex(id);
        for (int i = 0; i < 8; i++) bodies[slot - i] = {};
        drawnode = nullptr;
        closescreen();
        screenreset();
        plat::ddreset();
        blitq_clear();
        layer0pending = 0;
        selected = 0;
        xres = 640;
        yres = 480;
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }

    // The stand-in's display with its OpenGL device, set up as engineinit does.
    void startgl(uint32_t greenmask = 0x07E0) {
        closescreen();
        screenreset();
        plat::ddreset();
        plat::ddconfig().drivers.front().gl = true;
        plat::ddconfig().greenmask = greenmask;
        ASSERT_EQ(enumdevices(1), 2);
        ASSERT_EQ(devices[1].hardware, 1);
        ASSERT_EQ(initdirectdraw(1, 1), 1);
        ASSERT_EQ(selected, 1);
        use3d = 1;
        const int m = fitmode(W, H);
        ASSERT_EQ(setmode(m), 1);
        int w = 0, h = 0;
        getmode(m, &w, &h, &bitmode);
        ASSERT_EQ(Init3d(w, h), 1);
        ASSERT_EQ(is3dsetup(), 1);
        // Point sampling without perspective correction, as the software rasterizer draws.
        setrenderoptions(renderoptions{1, 0, 0, 0, 0});
    }
    // A texture slot of the cache with its surface; freed after the test.
    int maketex(const std::vector<uint16_t>& texels, int logw, int logh, uint32_t mhflags = 0) {
        mat m{};
        m.mlogw = static_cast<uint8_t>(logw);
        m.mlogh = static_cast<uint8_t>(logh);
        m.mhflags = mhflags;
        m.mpixels = const_cast<uint16_t*>(texels.data());
        const int id = newtex(&m, ("t" + std::to_string(textures.size())).c_str());
        textures.push_back(id);
        return id;
    }
    // The frame as the 2D layers see it after the scene: the locked back buffer.
    std::vector<uint16_t> lockedframe() {
        int pitch = 0;
        const uint16_t* p = lockscreen(&pitch);
        std::vector<uint16_t> out;
        for (int y = 0; y < H; y++) out.insert(out.end(), p + y * pitch, p + y * pitch + W);
        unlockscreen();
        return out;
    }
    uint16_t background() const { return bitmode == 1 ? rgbto565(17, 17, 62) : rgbto555(17, 17, 62); }
};

// ---- the rasterizer's golden scenes, as screen-space triangles


TEST_F(gltest, goldenrasterscenesmatchthesoftwarerasterizer) {
    // The rasterizer keys texel 0 in its opaque mode; the device keys it with
    // the colour key, which 1bitalpha off turns on.
    onebitalpha = 0;
    ASSERT_NO_FATAL_FAILURE(startgl());
    std::vector<int> ids;
    const auto tex = rasterscenes::scenetextures();
    for (const auto& t : tex) ids.push_back(maketex(t, 4, 4));
    for (int which = 0; which < 2; which++) {
        const auto tris = rasterscenes::buildscene(which, W, H);
        ASSERT_EQ(beginscene3d(), 1);
        for (const auto& t : tris) {
            tlvertex v[3];
            for (int k = 0; k < 3; k++)
                v[k] = {t.v[k].sx, t.v[k].sy, t.v[k].w, t.v[k].w, 0xFFFFFFFFu, 0, t.v[k].u, t.v[k].v};
            drawtriangles3d(v, ids[static_cast<size_t>(t.texture)], 0, 3);
        }
        ASSERT_EQ(endscene3d(), 1);
        expectalike(compare(rasterscenes::rasterize(tris, W, H, true, background()), lockedframe(), background(), 0),
                    which ? "fan" : "cube");
    }
}

// ---- bodies through drawbody on both paths

struct object {
    testbody body;
    testnode node;
};

// A rectangle facing the camera, or facing away with back set.
void rect(testbody& b, float x0, float y0, float x1, float y1, float z, float uv = 1, bool back = false) {
    const uint32_t a = b.vertex(x0, y1, z, 0, 0), c = b.vertex(x1, y1, z, uv, 0);
    const uint32_t d = b.vertex(x1, y0, z, uv, uv), e = b.vertex(x0, y0, z, 0, uv);
    if (back) {
        b.tri(a, e, d);
        b.tri(a, d, c);
    } else {
        b.tri(a, c, d);
        b.tri(a, d, e);
    }
}

std::vector<uint16_t> checker(uint16_t a, uint16_t b, int log = 4) {
    const int n = 1 << log;
    std::vector<uint16_t> t(static_cast<size_t>(n * n));
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) t[static_cast<size_t>(y * n + x)] = ((x >> 2) ^ (y >> 2)) & 1 ? a : b;
    return t;
}

struct bodycase {
    const char* name;
    int onebitalpha;
    int tolerance;  // channel steps a pixel may differ by
    bool colours;   // compared beside the coverage
    void (*build)(std::vector<object>& objects);
};

// A ground of the checker from x0 to x1 at y -1, from depth z0 to z1, with
// the texture repeating uv times.
void ground(testbody& g, float x0, float x1, float z0, float z1, float uv) {
    const uint32_t a = g.vertex(x0, -1, z1, 0, 0), b = g.vertex(x1, -1, z1, uv, 0);
    const uint32_t c = g.vertex(x1, -1, z0, uv, uv), d = g.vertex(x0, -1, z0, 0, uv);
    g.tri(a, b, c);
    g.tri(a, c, d);
    g.addgroup(g.material(checker(rgbto565(200, 230, 255), rgbto565(90, 140, 220)), 4, 4));
}

const bodycase bodycases[] = {
    {"textured ground in perspective with a box in front", 1, 0, true,
     [](std::vector<object>& o) {
         ground(o[0].body, -2, 2, 2.55f, 7.9f, 3);
         // Corners off the pixel grid: rows exactly on a texel boundary would
         // flip whole with the rounding of either device.
         rect(o[1].body, -0.81f, -0.37f, 0.31f, 0.93f, 3, 2);
         o[1].body.addgroup(o[1].body.material(checker(rgbto565(240, 60, 80), rgbto565(255, 220, 40)), 4, 4));
     }},
    // The software path clips after projection and the 3D path in camera
    // space, so their texels are interpolated from other corners: only the
    // covered pixels are compared.
    {"a ground clipped at three edges", 1, 0, false, [](std::vector<object>& o) { ground(o[0].body, -6, 6, 1.5f, 8, 4); }},
    {"colour-keyed holes over a backdrop", 0, 0, true,
     [](std::vector<object>& o) {
         rect(o[0].body, -3, -3, 3, 3, 4);
         o[0].body.addgroup(o[0].body.material(checker(rgbto565(90, 140, 220), rgbto565(200, 230, 255)), 4, 4));
         rect(o[1].body, -1.2f, -1, 1, 1.2f, 2);
         o[1].body.addgroup(o[1].body.material(checker(0, rgbto565(40, 200, 60), 3), 3, 3));
     }},
    {"a half-translucent pane over a backdrop", 1, 1, true,
     [](std::vector<object>& o) {
         rect(o[0].body, -3, -3, 3, 3, 4);
         o[0].body.addgroup(o[0].body.material(checker(rgbto565(90, 140, 220), rgbto565(255, 255, 255)), 4, 4));
         rect(o[1].body, -1.2f, -1, 1, 1.2f, 2);
         o[1].body.addgroup(o[1].body.material(checker(rgbto565(250, 40, 40), rgbto565(40, 40, 250)), 4, 4, 0, 128));
     }},
    {"two-sided sheets seen from the front and from behind, a one-sided one from behind", 1, 0, true,
     [](std::vector<object>& o) {
         for (int i = 0; i < 3; i++) {
             const float x = -2.4f + 1.7f * static_cast<float>(i);
             testbody& b = o[static_cast<size_t>(i)].body;
             // Red on the front, green on the back; the second is seen from
             // behind, the third has no back.
             rect(b, x, -1, x + 1.4f, 1, 3, 1, i >= 1);
             b.addgroup(b.material(checker(rgbto565(250, 40, 40), rgbto565(255, 200, 200)), 4, 4));
             if (i == 2) break;
             rect(b, x, -1, x + 1.4f, 1, 3, 1, i == 0);
             b.addgroup(b.material(checker(rgbto565(40, 200, 60), rgbto565(200, 255, 200)), 4, 4));
         }
     }},
};

TEST_F(gltest, bodiesdrawthesameonbothdevices) {
    for (const bodycase& c : bodycases) {
        onebitalpha = c.onebitalpha;
        ASSERT_NO_FATAL_FAILURE(startgl());
        std::vector<object> objects(3);
        c.build(objects);
        for (size_t i = 0; i < objects.size(); i++) {
            object& o = objects[i];
            if (o.body.groups.empty()) continue;
            const int b = slot - static_cast<int>(i);
            bodies[b] = *o.body.make();
            o.node.fit(b, bodies[b]);
            for (int g = 0; g < bodies[b].nmat; g++) {
                mat& m = bodies[b].mats[g];
                std::vector<uint16_t>& texels = o.body.textures[static_cast<size_t>(g)];
                m.mid = maketex(texels, m.mlogw, m.mlogh, m.mhflags);
            }
        }
        // Every node in pass 1, then in pass 2, as the scene walk draws them.
        auto passes = [&] {
            for (int pass : {1, 2}) {
                drawpass = pass;
                for (object& o : objects)
                    if (!o.body.groups.empty()) {
                        drawnode = &o.node.t;
                        drawbody(o.node.t.bodyid);
                    }
            }
        };
        drawtest::testframe sw(W, H);
        for (int i = 0; i < W * H; i++) sw.frame()[i] = background();
        use3d = 0;
        drawbuffer = sw.frame();
        src16pitch = W;
        swzbuffer = sw.zbuf();
        passes();
        const std::vector<uint16_t> soft = sw.image();
        swzbuffer = nullptr;

        use3d = 1;
        ASSERT_EQ(beginframe(), 1);
        passes();
        ASSERT_EQ(endscene(), 1);
        const std::vector<uint16_t> hard = lockedframe();
        const difference d = compare(soft, hard, background(), c.tolerance);
        if (c.colours) {
            expectalike(d, c.name);
            EXPECT_LE(d.maxstep, c.tolerance + 1) << c.name;
        } else {
            EXPECT_GT(d.covered, 1000) << c.name << ": " << d;
            EXPECT_LE(d.coverage, d.covered / 200 + 8) << c.name << ": " << d;
        }

        for (int id : textures) freetex(id);
        textures.clear();
        for (int i = 0; i < 3; i++) bodies[slot - i] = {};
    }
}

// ---- render states, read back through the lock

// A rectangle of two triangles in screen pixels at depth w, texels 0..u.
void quad(tlvertex* v, float x0, float y0, float x1, float y1, float w, float u = 1, uint32_t diffuse = 0xFFFFFFFF) {
    const tlvertex a{x0, y0, w, w, diffuse, 0, 0, 0}, b{x1, y0, w, w, diffuse, 0, u, 0};
    const tlvertex c{x1, y1, w, w, diffuse, 0, u, 1}, d{x0, y1, w, w, diffuse, 0, 0, 1};
    const tlvertex tris[6] = {a, b, c, a, c, d};
    std::copy(tris, tris + 6, v);
}

uint16_t at(const std::vector<uint16_t>& f, int x, int y) { return f[static_cast<size_t>(y * W + x)]; }

TEST_F(gltest, depthruleandzwrite) {
    ASSERT_NO_FATAL_FAILURE(startgl());
    const uint16_t red = rgbto565(255, 0, 0), blue = rgbto565(0, 0, 255), green = rgbto565(0, 255, 0);
    const int r = maketex({red}, 0, 0), b = maketex({blue}, 0, 0), g = maketex({green}, 0, 0);
    tlvertex v[6];
    ASSERT_EQ(beginscene3d(), 1);
    quad(v, 10, 10, 60, 60, 0.5f);  // nearer first
    drawtriangles3d(v, r, 0, 6);
    quad(v, 30, 30, 90, 90, 0.25f);  // farther: hidden where they overlap
    drawtriangles3d(v, b, 0, 6);
    quad(v, 10, 10, 20, 20, 0.5f);  // the same depth does not win
    drawtriangles3d(v, g, 0, 6);
    quad(v, 100, 10, 150, 60, 0.5f);  // drawn without writing its depth...
    drawtriangles3d(v, r, HASNOZBUFF, 6);
    quad(v, 120, 30, 170, 80, 0.25f);  // ...so a farther one covers it
    drawtriangles3d(v, b, 0, 6);
    ASSERT_EQ(endscene3d(), 1);
    const auto f = lockedframe();
    EXPECT_EQ(at(f, 15, 15), red);
    EXPECT_EQ(at(f, 40, 40), red);
    EXPECT_EQ(at(f, 80, 80), blue);
    EXPECT_EQ(at(f, 130, 40), blue);
    EXPECT_EQ(at(f, 105, 15), red);
    EXPECT_EQ(at(f, 200, 200), background());
}

TEST_F(gltest, alphatextures) {
    ASSERT_NO_FATAL_FAILURE(startgl());
    // 4444: transparent, half and opaque white texels; 1555: a clear and an opaque red one.
    const int four = maketex({0x0FFF, 0x8FFF, 0xFFFF, 0xFFFF}, 2, 0, HAS4BALPHA);
    const int one = maketex({0x7C00, 0xFC00}, 1, 0, HAS1BALPHA);
    const int dark = maketex({rgbto565(0, 0, 64)}, 0, 0);
    tlvertex v[6];
    ASSERT_EQ(beginscene3d(), 1);
    quad(v, 0, 0, 80, 40, 0.5f);  // 20 pixels a texel
    drawtriangles3d(v, four, HAS4BALPHA, 6);
    quad(v, 0, 50, 80, 90, 0.5f);
    drawtriangles3d(v, one, HAS1BALPHA, 6);
    quad(v, 0, 0, 80, 90, 0.25f);  // behind: shows where the alpha test dropped texels
    drawtriangles3d(v, dark, 0, 6);
    ASSERT_EQ(endscene3d(), 1);
    const auto f = lockedframe();
    EXPECT_EQ(at(f, 10, 20), rgbto565(0, 0, 64));  // alpha 0: below the cutoff, no depth written
    EXPECT_EQ(at(f, 50, 20), 0xFFFF);              // opaque
    const uint16_t half = at(f, 30, 20);           // 8/15 of white over the clear colour
    EXPECT_NEAR(half >> 11, (8 * 31 + 7 * 2) / 15, 1);
    EXPECT_NEAR(half & 31, (8 * 31 + 7 * 7) / 15, 1);
    EXPECT_EQ(at(f, 20, 70), rgbto565(0, 0, 64));  // 1555 alpha 0
    EXPECT_EQ(at(f, 60, 70), rgbto565(255, 0, 0));
}

TEST_F(gltest, addressingfilteringandmodulation) {
    ASSERT_NO_FATAL_FAILURE(startgl());
    const uint16_t red = rgbto565(255, 0, 0), blue = rgbto565(0, 0, 255);
    const int t = maketex({red, blue}, 1, 0);
    const int white = maketex({0xFFFF}, 0, 0);
    tlvertex v[6];
    ASSERT_EQ(beginscene3d(), 1);
    quad(v, 0, 0, 80, 10, 0.5f, 2);  // u 0..2: red blue red blue when wrapping
    drawtriangles3d(v, t, 0, 6);
    quad(v, 0, 20, 80, 30, 0.5f, 2);  // clamped: red blue blue blue
    drawtriangles3d(v, t, HASCLAMP, 6);
    quad(v, 0, 40, 20, 50, 0.5f, 1, 0xFF808080);  // white modulated by a grey vertex colour
    drawtriangles3d(v, white, 0, 6);
    ASSERT_EQ(endscene3d(), 1);
    auto f = lockedframe();
    const int xs[4] = {10, 30, 50, 70};
    const uint16_t wrap[4] = {red, blue, red, blue}, clamp[4] = {red, blue, blue, blue};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(at(f, xs[i], 5), wrap[i]) << i;
        EXPECT_EQ(at(f, xs[i], 25), clamp[i]) << i;
    }
    EXPECT_NEAR(at(f, 10, 45) >> 11, 16, 1);
    EXPECT_NEAR((at(f, 10, 45) >> 5) & 63, 32, 1);

    // Linear filtering blends neighbouring texels; point sampling never does.
    for (int filter : {0, 1}) {
        setrenderoptions(renderoptions{1, filter, 0, 0, 0});
        ASSERT_EQ(beginscene3d(), 1);
        quad(v, 0, 0, 80, 10, 0.5f, 2);
        drawtriangles3d(v, t, 0, 6);
        ASSERT_EQ(endscene3d(), 1);
        f = lockedframe();
        int mixed = 0;
        for (int x = 0; x < 80; x++) mixed += at(f, x, 5) != red && at(f, x, 5) != blue;
        if (filter)
            EXPECT_GT(mixed, 20);
        else
            EXPECT_EQ(mixed, 0);
    }
}

TEST_F(gltest, twodlayersunderandoverthescene) {
    ASSERT_NO_FATAL_FAILURE(startgl());
    const uint16_t yellow = rgbto565(255, 255, 0), red = rgbto565(255, 0, 0);
    std::vector<uint16_t> backdrop(static_cast<size_t>(W * H), yellow);
    const int r = maketex({red}, 0, 0);
    tlvertex v[6];
    for (int frame = 0; frame < 2; frame++) {  // the second frame starts from a flipped chain
        blitq_clear();
        blitq_add(0, 0, backdrop.data(), W, H, 0);
        ASSERT_EQ(layer0pending, 1);
        ASSERT_EQ(beginframe(), 1);  // clears, draws layer 0, begins the scene
        quad(v, 100, 100, 140, 140, 0.5f);
        drawtriangles3d(v, r, 0, 6);
        ASSERT_EQ(endscene(), 1);
        drawbuffer = lockscreen(&src16pitch);  // the main loop's lock for the overlays
        drawbuffer[5 * src16pitch + 5] = 0x1234;
        unlockscreen();
        flipscreen();
        const plat::frame& shown = plat::lastframe();
        ASSERT_EQ(shown.width, W);
        auto px = [&](int x, int y) { return shown.pixels[static_cast<size_t>(y * shown.width + x)]; };
        EXPECT_EQ(px(50, 50), yellow) << frame;
        EXPECT_EQ(px(120, 120), red) << frame;
        EXPECT_EQ(px(5, 5), 0x1234) << frame;
    }
}

TEST_F(gltest, changedandreusedtexturesareuploadedagain) {
    ASSERT_NO_FATAL_FAILURE(startgl());
    std::vector<uint16_t> texels = {rgbto565(255, 0, 0)};
    mat m{};
    m.mpixels = texels.data();
    const int id = newtex(&m, "changing");
    tlvertex v[6];
    quad(v, 0, 0, 20, 20, 0.5f);
    auto drawn = [&](int tex) {
        beginscene3d();
        drawtriangles3d(v, tex, 0, 6);
        endscene3d();
        return at(lockedframe(), 10, 10);
    };
    EXPECT_EQ(drawn(id), rgbto565(255, 0, 0));
    texels[0] = rgbto565(0, 255, 0);
    updatetex(&m);
    EXPECT_EQ(drawn(id), rgbto565(0, 255, 0));
    freetex(id);
    std::vector<uint16_t> other = {rgbto565(0, 0, 255)};
    const int again = maketex(other, 0, 0);
    ASSERT_EQ(again, id);  // the same slot, a new surface
    EXPECT_EQ(drawn(again), rgbto565(0, 0, 255));
}

TEST_F(gltest, fivefivefivescreens) {
    ASSERT_NO_FATAL_FAILURE(startgl(0x03E0));
    ASSERT_EQ(bitmode, 0);
    const uint16_t c = rgbto555(40, 200, 120);
    const int t = maketex({c}, 0, 0);
    tlvertex v[6];
    ASSERT_EQ(beginscene3d(), 1);
    quad(v, 0, 0, 20, 20, 0.5f);
    drawtriangles3d(v, t, 0, 6);
    ASSERT_EQ(endscene3d(), 1);
    const auto f = lockedframe();
    EXPECT_EQ(at(f, 10, 10), c);
    EXPECT_EQ(at(f, 100, 100), rgbto555(17, 17, 62));
}

}  // namespace
