/*
 * Runs the hardware 3D device from set-up to release. Init3d creates the Direct3D object, depth
 * surface, device and viewport in numbered steps and notes which alpha texture formats exist. A
 * frame is then beginscene3d, batches through drawtriangles3d, and endscene3d, until Close3d drops
 * everything. The device pointer is the shared state: it stays null without hardware, where the
 * scene calls return 0 and the option setters do nothing, but drawtriangles3d ends the program.
 */
#include "engine/d3d.h"

#include <cstdlib>
#include <memory>

#include "engine/draw2d.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "engine/bodyrec.h"

// Configuration variables (rows of the game's table).
int usealphacutoff = 1, alphacutoff = 9;
int onebitalpha = 1;

uint32_t clearcolour3d = 0x0011113E;

namespace {

std::unique_ptr<plat::d3dobject> d3dobj;
std::unique_ptr<plat::d3ddevice> device;
std::unique_ptr<plat::ddsurface> zsurface;
int zwidth = 0, zheight = 0;
int has4444 = 0, has1555 = 0;
int setup = 0;

// A failing set-up step ends the program.
void checkhr(int step, plat::hresult r) {
    if (r != plat::dderr::ok) errorbox("failed", "func %d, errcode %08x", step, static_cast<unsigned>(r));
}

// Flags, depth and all four masks must match exactly, so a 16-bit format with another channel
// order is refused.
bool isformat(const plat::ddpixelformat& f, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return f.flags == (plat::ddpf_rgb | plat::ddpf_alphapixels) && f.bits == 16 && f.rmask == r && f.gmask == g &&
           f.bmask == b && f.amask == a;
}

// Takes the first 16-bit depth format, else the last one listed: 32 then 24 gives 24, while 32,
// 16, 24 stops at 16. With none found it warns and returns a format carrying only the z-buffer
// flag.
plat::ddpixelformat findzformat() {
    plat::ddpixelformat chosen;
    chosen.flags = plat::ddpf_zbuffer;
    bool found = false;
    d3dobj->enumzbufferformats([&](const plat::ddpixelformat* f) {
        if (!f) return false;
        if (f->flags == plat::ddpf_zbuffer) {
            chosen = *f;
            found = true;
            if (f->bits == 16) return false;
        }
        return true;
    });
    if (!found) warnbox("hey", "no z buffer available");
    return chosen;
}

}  // namespace

int Init3d(int width, int height) {
    if (!devices[selected].hardware) return 1;
    plat::ddobject* dd = getddobject();
    plat::ddsurface* back = getbackbuffer();

    // A null DirectDraw object becomes an error code, so step 1 ends the program before dd is used
    // below.
    checkhr(1, dd ? dd->queryd3d(d3dobj) : plat::dderr::generic);

    plat::ddsurfacedesc zd;
    zd.flags = plat::ddsd_caps | plat::ddsd_height | plat::ddsd_width | plat::ddsd_pixelformat;
    zd.caps = plat::ddscaps_zbuffer | plat::ddscaps_videomemory;
    zd.format = findzformat();
    zd.width = width;
    zd.height = height;
    checkhr(2, dd->createsurface(zd, zsurface));
    zwidth = width;
    zheight = height;

    // The depth surface must be attached before the device is created, because the device takes
    // its depth buffer from its render target.
    checkhr(3, back ? back->addattachedsurface(zsurface.get()) : plat::dderr::invalidparams);
    checkhr(4, d3dobj->createdevice(back, device));

    // The callback only sets these flags, so a repeated set-up has to start from 0. It returns
    // false to end the listing once both are found.
    has4444 = has1555 = 0;
    plat::hresult r = device->enumtextureformats([](const plat::ddpixelformat& f) {
        if (isformat(f, 0x0F00, 0x00F0, 0x000F, 0xF000)) has4444 = 1;
        if (isformat(f, 0x7C00, 0x03E0, 0x001F, 0x8000)) has1555 = 1;
        return !(has4444 && has1555);
    });
    if (r != plat::dderr::ok) return 0;
    device->getcaps();
    // Clearing this also turns on colour keying below, which replaces one-bit alpha.
    if (onebitalpha == 0) has1555 = 0;

    plat::d3dviewport vp;
    vp.width = width;
    vp.height = height;
    // The clip volume runs from -1 to 1 in x and from 1 at the top down to -1 in y.
    vp.clipx = -1.0f;
    vp.clipy = 1.0f;
    vp.clipwidth = 2.0f;
    vp.clipheight = 2.0f;
    vp.minz = 0.0f;
    vp.maxz = 1.0f;
    checkhr(5, device->createviewport());
    checkhr(6, device->addviewport());
    checkhr(7, device->setviewport(vp));
    checkhr(8, device->setcurrentviewport());

    // Larger z is nearer: over a stored 0.3, a pixel at 0.5 is drawn and one at 0.2 rejected. The
    // clear in beginscene3d to 0.0, the farthest value, depends on this.
    device->setrenderstate(plat::d3drs::zfunc, plat::d3dv::cmp_greater);
    if (!has1555) device->setrenderstate(plat::d3drs::colorkeyenable, 1);
    setup = 1;
    return 1;
}

void setrenderoptions(const renderoptions& o) {
    if (!devices[selected].hardware || !device) return;
    device->setrenderstate(plat::d3drs::textureperspective, o.perspective ? 1 : 0);
    switch (o.antialias) {
    case 0: device->setrenderstate(plat::d3drs::antialias, plat::d3dv::antialias_none); break;
    case 1: device->setrenderstate(plat::d3drs::edgeantialias, 1); break;
    case 2: device->setrenderstate(plat::d3drs::antialias, plat::d3dv::antialias_sortindependent); break;
    case 3: device->setrenderstate(plat::d3drs::antialias, plat::d3dv::antialias_sortdependent); break;
    default: break;
    }
    uint32_t mn = o.filter ? plat::d3dv::tfn_linear : plat::d3dv::tfn_point;
    uint32_t mip = o.filter ? plat::d3dv::tfp_linear : plat::d3dv::tfp_point;
    device->settexturestagestate(0, plat::d3dtss::minfilter, mn);
    device->settexturestagestate(0, plat::d3dtss::magfilter, mn);
    device->settexturestagestate(0, plat::d3dtss::mipfilter, mip);
}

int beginscene3d() {
    if (!device) return 0;
    if (device->clear(0, 0, zwidth, zheight, clearcolour3d, 0.0f) != plat::dderr::ok) return 0;
    // Pending layer 0 blits go in after the clear, which would wipe them, and before the scene, so
    // that triangles land on top.
    if (layer0pending) {
        drawbuffer = lockscreen(&src16pitch);
        blitq_draw(0);
        unlockscreen();
    }
    return device->beginscene() == plat::dderr::ok ? 1 : 0;
}

int endscene3d() { return device && device->endscene() == plat::dderr::ok ? 1 : 0; }

int drawtriangles3d(const tlvertex* vertices, int texid, uint32_t flags, int count) {
    if (!device || device->settexture(0, texsurface(texid)) != plat::dderr::ok) std::exit(1);
    device->settexturestagestate(0, plat::d3dtss::address,
                                 (flags & HASCLAMP) ? plat::d3dv::taddress_clamp : plat::d3dv::taddress_wrap);
    // HASNOZBUFF stops only depth writes here; the depth test is switched by setzenable.
    device->setrenderstate(plat::d3drs::zwriteenable, (flags & HASNOZBUFF) ? 0 : 1);
    if (flags & (HASTRANS | HAS4BALPHA | HAS1BALPHA)) {
        device->setrenderstate(plat::d3drs::alphablendenable, 1);
        device->setrenderstate(plat::d3drs::texturemapblend, plat::d3dv::tblend_modulatealpha);
        // With the default cutoff of 9, a pixel of alpha 9 passes and one of 8 is dropped before
        // blending.
        if (usealphacutoff) {
            device->setrenderstate(plat::d3drs::alphatestenable, 1);
            device->setrenderstate(plat::d3drs::alpharef, static_cast<uint32_t>(alphacutoff));
            device->setrenderstate(plat::d3drs::alphafunc, plat::d3dv::cmp_greaterequal);
        } else {
            device->setrenderstate(plat::d3drs::alphatestenable, 0);
        }
        // Source times alpha plus target times one minus alpha: alpha 64 of 255 keeps about three
        // quarters of the target.
        device->setrenderstate(plat::d3drs::srcblend, plat::d3dv::blend_srcalpha);
        device->setrenderstate(plat::d3drs::destblend, plat::d3dv::blend_invsrcalpha);
    } else {
        device->setrenderstate(plat::d3drs::alphablendenable, 0);
    }
    // Vertices arrive transformed, lit and clipped.
    device->drawtriangles(vertices, count, 0x1C);
    return 1;
}

void setzenable(int on) {
    if (device) device->setrenderstate(plat::d3drs::zenable, on ? 1 : 0);
}

// The device goes first, since it uses the depth surface and was created from d3dobj.
void Close3d() {
    device.reset();
    zsurface.reset();
    d3dobj.reset();
    has4444 = has1555 = 0;
    setup = 0;
}

// Stays 0 on a device without hardware, although Init3d returns 1 there.
int is3dsetup() { return setup; }
int gethas1555() { return has1555; }
int gethas4444() { return has4444; }
