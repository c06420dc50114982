/*
 * Checks how the engine sets up a 3D device, makes textures and sets drawing states, using a fake
 * device in place of a real driver. The fixture's hardware() describes a driver to the platform
 * layer and then makes the set-up calls in their required order, ending in Init3d. During that,
 * the engine creates the fake device, which notes the states it is given, and the tests read them
 * back through lastdevice. Settings, driver list and screen are globals, so they are reset around
 * each test, and anything that steers set-up must be changed before hardware() is called.
 */
#include "engine/d3d.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "platform/msgbox.h"
#include "scene/body.h"

namespace {

// Records what the engine asks of the device.
struct fakedevice final : plat::d3ddevice {
    std::vector<plat::ddpixelformat> texformats;
    // Keeps the last value of each state. A state that was never set has no entry, so count() can
    // tell that apart from one set to 0, but reading with [] adds an entry of 0.
    std::map<plat::d3drs, uint32_t> rs;
    std::map<plat::d3dtss, uint32_t> tss;
    plat::d3dviewport viewport;
    plat::ddsurface* texture = nullptr;
    int draws = 0, scenes = 0;

    plat::hresult enumtextureformats(const std::function<bool(const plat::ddpixelformat&)>& fn) override {
        // The callback returns false to end the enumeration, so formats later in the list may
        // never be offered.
        for (const auto& f : texformats)
            if (!fn(f)) break;
        return plat::dderr::ok;
    }
    plat::hresult getcaps() override { return plat::dderr::ok; }
    plat::hresult createviewport() override { return plat::dderr::ok; }
    plat::hresult addviewport() override { return plat::dderr::ok; }
    plat::hresult setviewport(const plat::d3dviewport& v) override {
        viewport = v;
        return plat::dderr::ok;
    }
    plat::hresult setcurrentviewport() override { return plat::dderr::ok; }
    plat::hresult setrenderstate(plat::d3drs s, uint32_t v) override {
        rs[s] = v;
        return plat::dderr::ok;
    }
    plat::hresult settexturestagestate(int, plat::d3dtss s, uint32_t v) override {
        // The stage number is dropped, so a state set on two stages shows only the later value.
        tss[s] = v;
        return plat::dderr::ok;
    }
    plat::hresult clear(int, int, int, int, uint32_t, float) override { return plat::dderr::ok; }
    plat::hresult beginscene() override {
        scenes++;
        return plat::dderr::ok;
    }
    plat::hresult endscene() override { return plat::dderr::ok; }
    plat::hresult settexture(int, plat::ddsurface* t) override {
        texture = t;
        return plat::dderr::ok;
    }
    plat::hresult drawtriangles(const plat::d3dtlvertex*, int, uint32_t) override {
        draws++;
        return plat::dderr::ok;
    }
};

// Borrowed: the engine owns the device through the unique_ptr that makedevice returns, so this is
// valid only as long as the engine keeps it.
fakedevice* lastdevice = nullptr;

// The masks stand in the order red, green, blue, alpha. Here each has four bits; in the next
// format alpha is the top bit alone and the colours have five each.
constexpr plat::ddpixelformat fmt4444{plat::ddpf_rgb | plat::ddpf_alphapixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr plat::ddpixelformat fmt1555{plat::ddpf_rgb | plat::ddpf_alphapixels, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};

struct d3dtest : ::testing::Test {
    plat::transcript_msgbox boxes;

    void SetUp() override {
        plat::set_msgbox(&boxes);
        // Makes a fatal error throw fatal_error, so that a test can catch it and read its text.
        setfatalthrows(true);
        plat::ddreset();
        screenreset();
        usegdi = 0;
        usesysmembuffer = 0;
        onebitalpha = 1;
        usealphacutoff = 1;
        alphacutoff = 9;
        lastdevice = nullptr;
    }
    void TearDown() override {
        closescreen();
        screenreset();
        plat::ddreset();
        selected = 0;
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
    }
    // A driver with a hardware device offering the given texture formats,
    // set up as engineinit does.
    int hardware(std::vector<plat::ddpixelformat> formats, bool zformat = true, bool device = true) {
        plat::dddriver d;
        d.primary = false;
        d.guid.bytes[0] = 9;
        d.description = "Fake HAL";
        d.hw3d = true;
        plat::ddconfig().drivers = {d};
        plat::ddconfig().texturememory = 16000000;
        if (zformat) plat::ddconfig().zformats = {{plat::ddpf_zbuffer, 16, 0, 0, 0, 0}};
        if (device)
            plat::ddconfig().makedevice = [formats](plat::ddsurface*) {
                auto dev = std::make_unique<fakedevice>();
                dev->texformats = formats;
                // The address is taken before the pointer is moved away below, as dev is empty
                // after that.
                lastdevice = dev.get();
                return std::unique_ptr<plat::d3ddevice>(std::move(dev));
            };
        // The software device is entry 0, so one described driver makes two devices, and the fake
        // one is chosen as number 1.
        EXPECT_EQ(enumdevices(1), 2);
        EXPECT_EQ(initdirectdraw(1, 1), 1);
        use3d = devices[selected].hardware;
        EXPECT_EQ(setmode(fitmode(640, 480)), 1);
        return Init3d(640, 480);
    }
};

TEST_F(d3dtest, softwaredevicemakesnothing) {
    ASSERT_EQ(initdirectdraw(0, 1), 1);
    // Set-up without hardware counts as a success, so callers have to ask is3dsetup() whether
    // there is a device.
    EXPECT_EQ(Init3d(640, 480), 1);
    EXPECT_EQ(is3dsetup(), 0);
    EXPECT_EQ(beginscene3d(), 0);
    setrenderoptions(renderoptions{1, 1, 1, 1, 0});  // nothing to set
}

TEST_F(d3dtest, setsupthehardwaredevice) {
    ASSERT_EQ(hardware({fmt4444, fmt1555}), 1);
    ASSERT_NE(lastdevice, nullptr);
    EXPECT_EQ(is3dsetup(), 1);
    EXPECT_EQ(gethas4444(), 1);
    EXPECT_EQ(gethas1555(), 1);
    EXPECT_EQ(lastdevice->viewport.width, 640);
    EXPECT_EQ(lastdevice->viewport.clipx, -1.0f);
    EXPECT_EQ(lastdevice->viewport.clipheight, 2.0f);
    // The greater depth value wins, the reverse of the more usual "less" test.
    EXPECT_EQ(lastdevice->rs[plat::d3drs::zfunc], plat::d3dv::cmp_greater);
    // The state was never touched, which is stronger than being 0: with a one-bit alpha format in
    // use, no colour key is needed.
    EXPECT_EQ(lastdevice->rs.count(plat::d3drs::colorkeyenable), 0u);

    setrenderoptions(renderoptions{1, 1, 1, 1, 0});
    EXPECT_EQ(lastdevice->rs[plat::d3drs::textureperspective], 1u);
    EXPECT_EQ(lastdevice->rs[plat::d3drs::edgeantialias], 1u);
    EXPECT_EQ(lastdevice->tss[plat::d3dtss::minfilter], plat::d3dv::tfn_linear);
    EXPECT_EQ(lastdevice->tss[plat::d3dtss::mipfilter], plat::d3dv::tfp_linear);
}

TEST_F(d3dtest, onebitalphaoffkeysplaintextures) {
    // Has to come before hardware(), since the formats are settled during set-up. The driver still
    // offers 1555, but it is not taken up.
    onebitalpha = 0;
    ASSERT_EQ(hardware({fmt1555}), 1);
    EXPECT_EQ(gethas1555(), 0);
    EXPECT_EQ(lastdevice->rs[plat::d3drs::colorkeyenable], 1u);

    mat m{};
    // Sizes are powers of two: 2 means 4 texels a side, so 16 texels of two bytes.
    m.mlogw = m.mlogh = 2;
    m.mtexdata = m.mpixels = static_cast<uint16_t*>(memcalloc(16 * 2));
    // Texel 5 in a picture 4 wide is row 1, column 1, found on the surface at one pitch plus 1.
    // The pitch counts 16-bit pixels here and may be larger than 4.
    m.mpixels[5] = 0x1234;
    int id = newtex(&m, "plain");
    plat::ddsurface* s = texsurface(id);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->haskey());
    EXPECT_EQ(s->pixels()[s->pitch() + 1], 0x1234);  // row by row at the surface's pitch
    m.mpixels[5] = 0x4321;
    updatetex(&m);
    // Read through the same pointer as before, so the update has to write into the existing
    // surface and not make a new one.
    EXPECT_EQ(s->pixels()[s->pitch() + 1], 0x4321);
    freetex(id);
}

TEST_F(d3dtest, fourbitalphawinsoveronebit) {
    ASSERT_EQ(hardware({fmt4444, fmt1555}), 1);
    mat m{};
    // 3 and 1 give 8 by 2 texels, again 16 in all. The different sides would show up a swap of
    // width and height.
    m.mlogw = 3;
    m.mlogh = 1;
    m.mhflags = HAS4BALPHA | HAS1BALPHA;
    m.mtexdata = m.mpixels = static_cast<uint16_t*>(memcalloc(16 * 2));
    int id = newtex(&m, "both");
    plat::ddpixelformat f;
    ASSERT_NE(texsurface(id), nullptr);
    texsurface(id)->getpixelformat(&f);
    EXPECT_EQ(f.amask, 0xF000u);
    EXPECT_EQ(texsurface(id)->width(), 8);
    EXPECT_FALSE(texsurface(id)->haskey());  // 1555 in use: no colour key
    freetex(id);
}

TEST_F(d3dtest, opaquebatchkeepsthealphatestofablendedone) {
    ASSERT_EQ(hardware({fmt4444, fmt1555}), 1);
    tlvertex v[3]{};
    drawtriangles3d(v, 0, HAS4BALPHA | HASCLAMP | HASNOZBUFF, 3);
    EXPECT_EQ(lastdevice->rs[plat::d3drs::alphablendenable], 1u);
    EXPECT_EQ(lastdevice->rs[plat::d3drs::alphatestenable], 1u);
    // The 9 is the alphacutoff from SetUp.
    EXPECT_EQ(lastdevice->rs[plat::d3drs::alpharef], 9u);
    EXPECT_EQ(lastdevice->rs[plat::d3drs::zwriteenable], 0u);
    EXPECT_EQ(lastdevice->tss[plat::d3dtss::address], plat::d3dv::taddress_clamp);

    // With no flags, blending and clamping go off and depth writes come back on. The alpha test
    // alone stays as the blended batch left it.
    drawtriangles3d(v, 0, 0, 3);
    EXPECT_EQ(lastdevice->rs[plat::d3drs::alphablendenable], 0u);
    EXPECT_EQ(lastdevice->rs[plat::d3drs::alphatestenable], 1u);
    EXPECT_EQ(lastdevice->rs[plat::d3drs::texturemapblend], plat::d3dv::tblend_modulatealpha);
    EXPECT_EQ(lastdevice->rs[plat::d3drs::zwriteenable], 1u);
    EXPECT_EQ(lastdevice->tss[plat::d3dtss::address], plat::d3dv::taddress_wrap);
    EXPECT_EQ(lastdevice->draws, 2);
}

TEST_F(d3dtest, failingstepsendtheprogram) {
    struct stepcase {
        bool zformat, device;
        std::string text;
        bool nozbox;
    } cases[] = {
        {false, true, "func 2, errcode 88760091", true},
        {true, false, "func 4, errcode 887600aa", false},
    };
    for (const auto& c : cases) {
        // The driver settings outlive a round. Without this the second case would still find the
        // makedevice installed by the first and would not fail for want of a device.
        plat::ddreset();
        screenreset();
        boxes.shown.clear();
        try {
            hardware({}, c.zformat, c.device);
            FAIL() << "set-up went on";
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.title, "failed");
            EXPECT_EQ(e.text, c.text);
        }
        // The warning about the z buffer is expected only where no z format was offered, and it
        // has to be the first box shown.
        bool warned = !boxes.shown.empty() && boxes.shown.front().text == "no z buffer available";
        EXPECT_EQ(warned, c.nozbox);
        // Clears up after a set-up that stopped halfway, before the next round starts.
        Close3d();
    }
}

}  // namespace
