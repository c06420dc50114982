// The costume's rules on their own: the palette tints, cycling through the
// choices, the .cos file's layout and checks; and the skater's body type on
// a small scene of the test's own.
#include "game/costume.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/costumefile.h"
#include "game/states.h"
#include "scene/body.h"
#include "scene/jpeg.h"
#include "scene/scenedraw.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"
#include "tests/unit/lwotestfile.h"

namespace {

using bytes = std::vector<uint8_t>;

// ---- tints

struct tintcase {
    bool hair;            // tintpalskinhair, else tintpalskin
    int entry, channel;   // channel 0 blue, 1 green, 2 red
    int value;            // the entry's byte before
    int skin[3], hairc[3];  // red, green, blue
    int expect;
};

TEST(tint, rangesscalesandclamps) {
    const tintcase cases[] = {
        // skin 128 leaves the skin range, except that values below 8 become 8
        {false, 0, 0, 3, {128, 128, 128}, {}, 8},
        {false, 28, 2, 200, {128, 128, 128}, {}, 200},
        // each channel by its own colour byte: blue is byte 0, red byte 2
        {false, 10, 0, 100, {255, 128, 64}, {}, 50},
        {false, 10, 2, 100, {255, 128, 64}, {}, 199},
        {false, 10, 2, 200, {255, 128, 64}, {}, 255},
        // entries 32-63: a quarter of the entry and three quarters skin
        {false, 32, 1, 100, {0, 200, 0}, {}, 175},
        {false, 63, 0, 0, {0, 0, 0}, {}, 8},
        // entries 29-31 and 64 on are the picture's own
        {false, 30, 1, 77, {255, 255, 255}, {}, 77},
        {false, 64, 1, 77, {255, 255, 255}, {}, 77},
        // with hair: skin without the floor of 8, hair on 64-95, 29-63 kept
        {true, 0, 0, 3, {128, 128, 128}, {10, 10, 10}, 3},
        {true, 5, 2, 100, {64, 0, 0}, {}, 50},
        {true, 70, 2, 100, {0, 0, 0}, {64, 200, 255}, 50},
        {true, 95, 0, 100, {0, 0, 0}, {64, 200, 255}, 199},
        {true, 95, 0, 200, {0, 0, 0}, {64, 200, 255}, 255},
        {true, 40, 1, 90, {255, 255, 255}, {255, 255, 255}, 90},
        {true, 96, 1, 90, {255, 255, 255}, {255, 255, 255}, 90},
    };
    for (const tintcase& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << " channel " << c.channel);
        uint8_t palette[768];
        std::memset(palette, 1, sizeof palette);
        palette[c.entry * 3 + c.channel] = uint8_t(c.value);
        if (c.hair)
            tintpalskinhair(palette, c.skin[0], c.skin[1], c.skin[2], c.hairc[0], c.hairc[1], c.hairc[2]);
        else
            tintpalskin(palette, c.skin[0], c.skin[1], c.skin[2]);
        EXPECT_EQ(palette[c.entry * 3 + c.channel], c.expect);
    }
}

TEST(tint, hairsurfaces) {
    EXPECT_EQ(ishairsurface("hairtie"), 1);
    EXPECT_EQ(ishairsurface("side"), 1);
    EXPECT_EQ(ishairsurface("Side"), 0);
    EXPECT_EQ(ishairsurface("head"), 0);
}

// ---- cycling

TEST(cyclechoice, nextpreviousdesignsandvariants) {
    struct row {
        int current, count, mode, expect;
    } rows[] = {
        {6, 8, 1, 7}, {7, 8, 1, 0}, {0, 8, 2, 7}, {3, 8, 2, 2},
        // designs of four: floors to the group, wraps by the count
        {5, 8, 3, 0}, {1, 8, 3, 4}, {5, 8, 4, 0}, {1, 8, 4, 4}, {0, 8, 4, 4},
        // variants stay within their group of four
        {5, 8, 5, 6}, {6, 8, 5, 7}, {7, 8, 5, 4}, {4, 8, 6, 7}, {0, 8, 6, 3}, {2, 8, 6, 1},
        // a list of one, and a group without choices
        {0, 1, 1, 0}, {0, 1, 2, 0}, {0, 0, 1, 0}, {0, 0, 4, 0},
        // design modes need a count that is a multiple of four
        {0, 6, 3, -1}, {2, 6, 5, -1}, {2, 6, 1, 3},
    };
    for (const row& r : rows)
        EXPECT_EQ(cyclechoice(r.current, r.count, r.mode), r.expect)
            << r.current << " of " << r.count << ", mode " << r.mode;
}

// ---- the .cos file

bytes u32s(std::initializer_list<uint32_t> v) {
    bytes out;
    for (uint32_t x : v)
        for (int i = 0; i < 4; i++) out.push_back(uint8_t(x >> (8 * i)));
    return out;
}

cosfile withface(int w, int h) {
    cosfile c;
    c.leotard = 5, c.skirt = 2, c.boots = 1, c.bodytype = 3;
    c.facewidth = uint32_t(w), c.faceheight = uint32_t(h);
    c.skin[0] = 200, c.skin[1] = 150, c.skin[2] = 120;
    c.hair[0] = 90, c.hair[1] = 60, c.hair[2] = 30;
    c.crop[0] = 10, c.crop[1] = 20, c.crop[2] = 100, c.crop[3] = 127;
    c.rotation = 359;
    return c;
}

// A JPEG of a w x h picture (bytes R, G, B), as the costume file holds it.
bytes jpegof(int w, int h) {
    bytes rgb(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = uint8_t(i % 3 == 0 ? 220 : i % 3 == 1 ? 120 : 40);
    FILE* f = std::tmpfile();
    EXPECT_EQ(writejpegto(f, cosquality, rgb.data(), w, h), 1);
    bytes out(size_t(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    std::fclose(f);
    return out;
}

TEST(cosfile, headerbytes) {
    cosfile none;
    none.leotard = 7, none.skirt = 4, none.boots = 3, none.bodytype = 2;
    EXPECT_EQ(cos_header(none), u32s({7, 4, 3, 2, 0}));

    bytes want = u32s({5, 2, 1, 3, 64, 48});
    for (uint8_t b : {200, 150, 120, 90, 60, 30}) want.push_back(b);
    bytes tail = u32s({10, 20, 100, 127, 359});
    want.insert(want.end(), tail.begin(), tail.end());
    ASSERT_EQ(want.size(), cosheadersize);
    EXPECT_EQ(cos_header(withface(64, 48)), want);
}

TEST(cosfile, readsbackwhatitwrites) {
    // without a face: 20 bytes
    cosfile none;
    none.leotard = 11, none.skirt = 4, none.boots = 2, none.bodytype = 1;
    bytes file = cos_header(none);
    cosfile got;
    rgbimage face{};
    EXPECT_EQ(cos_parse(file.data(), file.size(), got, face), "");
    EXPECT_EQ(cos_header(got), file);
    EXPECT_EQ(face.pixels, nullptr);

    // with a face: the header and the face picture
    cosfile c = withface(8, 6);
    file = cos_header(c);
    bytes jpeg = jpegof(8, 6);
    file.insert(file.end(), jpeg.begin(), jpeg.end());
    EXPECT_EQ(cos_parse(file.data(), file.size(), got, face), "");
    EXPECT_EQ(cos_header(got), cos_header(c));
    ASSERT_NE(face.pixels, nullptr);
    EXPECT_EQ(face.width, 8);
    EXPECT_EQ(face.height, 6);
    // blue, green, red: about 40, 120, 220
    EXPECT_NEAR(face.pixels[0], 40, 8);
    EXPECT_NEAR(face.pixels[1], 120, 8);
    EXPECT_NEAR(face.pixels[2], 220, 8);
    freergb(&face);
}

TEST(cosfile, refusesdamagedfiles) {
    bytes jpeg = jpegof(8, 6);
    auto file = [&](const cosfile& c, const bytes& picture) {
        bytes f = cos_header(c);
        f.insert(f.end(), picture.begin(), picture.end());
        return f;
    };
    cosfile badtype;
    badtype.bodytype = 4;
    cosfile lowcrop = withface(8, 6), narrow = withface(8, 6), turned = withface(8, 6), flat = withface(8, 6),
            big = withface(9, 6);
    lowcrop.crop[3] = 128;
    narrow.crop[2] = narrow.crop[0] + 15;
    turned.rotation = 360;
    flat.faceheight = 0;
    bytes good = file(withface(8, 6), jpeg);
    bytes damaged = good;
    for (size_t i = cosheadersize + 20; i < damaged.size(); i++) damaged[i] = uint8_t(i * 37);
    struct row {
        const char* what;
        bytes data;
        const char* reason;
    } rows[] = {
        {"empty", {}, "the file is too short"},
        {"19 bytes", bytes(good.begin(), good.begin() + 19), "the file is too short"},
        {"body type 4", file(badtype, {}), "it names body type 4"},
        {"header cut", bytes(good.begin(), good.begin() + 49), "the file ends inside its header"},
        {"no picture", bytes(good.begin(), good.begin() + 50), "its face picture cannot be read"},
        {"picture cut", bytes(good.begin(), good.begin() + 80), "its face picture cannot be read"},
        {"damaged picture", damaged, "its face picture cannot be read"},
        {"picture ends early", bytes(good.begin(), good.end() - 12), "its face picture cannot be read"},
        {"crop edge", file(lowcrop, jpeg), "its crop edge 128 lies outside 0..127"},
        {"narrow crop", file(narrow, jpeg), "its crop rectangle 10,20-25,127 is too small"},
        {"rotation", file(turned, jpeg), "its face rotation 360 lies outside 0..359"},
        {"no height", file(flat, jpeg), "its face has no height"},
        {"other size", file(big, jpeg), "its face picture is 8x6, not 9x6"},
    };
    for (const row& r : rows) {
        cosfile got;
        rgbimage face{};
        EXPECT_EQ(cos_parse(r.data.data(), r.data.size(), got, face), r.reason) << r.what;
        EXPECT_EQ(face.pixels, nullptr) << r.what;
    }
}

TEST(cosfile, choicesbeyondthelists) {
    cosfile c;
    c.leotard = 11, c.skirt = 4, c.boots = 4;
    const uint32_t counts[3] = {12, 5, 5};
    EXPECT_EQ(cos_checkchoices(c, counts), "");
    c.skirt = 5;
    EXPECT_EQ(cos_checkchoices(c, counts), "it chooses skirt 6 of 5");
    const uint32_t unknown[3] = {12, 0, 5};
    EXPECT_EQ(cos_checkchoices(c, unknown), "");
    c.leotard = 12;
    EXPECT_EQ(cos_checkchoices(c, counts), "it chooses leotard 13 of 12");
}

TEST(cosfile, theheaderbufferholdsfiftybytes) {
    setfatalthrows(true);
    cos_header(withface(4, 4));
    EXPECT_EQ(testsupport::fataltext([] { cos_addheader("x", 1); }), "err|too much cos");
    setfatalthrows(false);
}

// ---- body types

// A skater: a triangle of head and a grid of n x n points of body.
std::string skater(int n) {
    lwotest::object o;
    int head = o.surface("head"), rest = o.surface("body");
    o.tri(o.point(0, -1, 0), o.point(0, -2, 0), o.point(1, -1, 0), head);
    int first = 3;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) o.point(float(x), float(y), 0);
    for (int y = 0; y + 1 < n; y++)
        for (int x = 0; x + 1 < n; x++) {
            int a = first + y * n + x;
            o.tri(a, a + n, a + 1, rest);
            o.tri(a + 1, a + n, a + n + 1, rest);
        }
    return o.bytes();
}

tree* named(const char* name, int bodyid, tree* parent) {
    tree* t = newtree(0, bodyid);
    std::snprintf(t->name, sizeof t->name, "%s", name);
    linkchildtoparent(t, parent);
    return t;
}

struct bodytypes : testing::Test {
    testsupport::tempdir dir;
    std::filesystem::path old = std::filesystem::current_path();
    void SetUp() override {
        setfatalthrows(true);
        std::filesystem::current_path(dir.path);
    }
    void TearDown() override {
        freetree(sceneroot);
        sceneroot = nullptr;
        clearbodymark();
        freebodies();
        bodytype = 0;
        use3d = 0;
        curstate = -1000000;
        std::filesystem::current_path(old);
    }
};

// Body types whose skaters differ in size: the skater's colour and work
// buffers follow the body it shows, so prelighting writes inside them.
TEST_F(bodytypes, theskaterbuffersfollowitsbody) {
    const int sizes[numbodytypes] = {2, 9, 3, 12};
    for (int i = 0; i < numbodytypes; i++) {
        std::string name = "skater" + std::to_string(i + 2) + ".lwo";
        dir.write(name, skater(sizes[i]));
        bodyids[i] = loadbody(name.c_str());
    }
    sceneroot = newtree(4, -1);
    tree* t = named("skater2.lwo", bodyids[0], sceneroot);
    named("skirt.lwo", -1, sceneroot);
    named("loconull", -1, sceneroot);
    curstate = 1;
    use3d = 1;
    uselighting = 1;
    ambr = ambg = ambb = 100;
    ambi = 1;
    for (int type : {1, 2, 3, 0, 3}) {
        bodytype = type;
        setbodytype();
        ASSERT_EQ(t->bodyid, bodyids[type]);
        prelight();
        const body& b = bodies[t->bodyid];
        ASSERT_GE(b.nvert, sizes[type] * sizes[type]);
        EXPECT_EQ(t->colours[b.nvert - 1], 0x646464u) << "type " << type;
    }
}

}  // namespace
