// The DirectDraw and Direct3D stand-in: display drivers that we report
// ourselves, 16-bit display modes, and surfaces that are 16-bit buffers in
// memory with a pitch of their own. Mode switching and exclusive mode are
// bookkeeping only; the finished frame is scaled by the presenter.
//
// What the stand-in reports is held in one setup record (ddconfig()); tests
// change it to report other drivers, modes, formats and failures.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

using hresult = int32_t;

// Result codes the stand-in returns (the values callers expect of DirectDraw).
namespace dderr {
constexpr hresult ok = 0;
constexpr hresult generic = static_cast<hresult>(0x80004005);
constexpr hresult unsupported = static_cast<hresult>(0x80004001);
constexpr hresult nointerface = static_cast<hresult>(0x80004002);
constexpr hresult invalidparams = static_cast<hresult>(0x80070057);
constexpr hresult outofmemory = static_cast<hresult>(0x8007000E);
constexpr hresult invalidmode = static_cast<hresult>(0x88760078);
constexpr hresult lockedsurfaces = static_cast<hresult>(0x887600A0);
constexpr hresult no3d = static_cast<hresult>(0x887600AA);
constexpr hresult surfacebusy = static_cast<hresult>(0x887601AE);
constexpr hresult surfacelost = static_cast<hresult>(0x887601C2);
constexpr hresult surfacealreadyattached = static_cast<hresult>(0x8876019A);
constexpr hresult invalidddguid = static_cast<hresult>(0x88760231);
constexpr hresult nodirectdrawhw = static_cast<hresult>(0x88760233);
constexpr hresult notlocked = static_cast<hresult>(0x88760248);
}  // namespace dderr

// Surface description flags and capabilities.
constexpr uint32_t ddsd_caps = 0x1, ddsd_height = 0x2, ddsd_width = 0x4, ddsd_backbuffercount = 0x20,
                   ddsd_pixelformat = 0x1000;
constexpr uint32_t ddscaps_backbuffer = 0x4, ddscaps_complex = 0x8, ddscaps_flip = 0x10,
                   ddscaps_primarysurface = 0x200, ddscaps_texture = 0x1000, ddscaps_3ddevice = 0x2000,
                   ddscaps_videomemory = 0x4000, ddscaps_zbuffer = 0x20000;
constexpr uint32_t ddscaps2_texturemanage = 0x10;
constexpr uint32_t ddpf_alphapixels = 0x1, ddpf_rgb = 0x40, ddpf_zbuffer = 0x400;
constexpr uint32_t ddcaps_bltcolorfill = 0x04000000;
constexpr uint32_t ddscl_fullscreen = 0x1, ddscl_normal = 0x8, ddscl_exclusive = 0x10;
constexpr uint32_t ddenum_attachedsecondary = 0x1, ddenum_detachedsecondary = 0x2, ddenum_nondisplay = 0x4;

struct ddguid {
    uint8_t bytes[16];
};

struct ddpixelformat {
    uint32_t flags = 0, bits = 0, rmask = 0, gmask = 0, bmask = 0, amask = 0;
};

struct dddeviceid {
    std::string driver, description;
    uint32_t vendorid = 0, deviceid = 0, subsysid = 0, revision = 0;
    ddguid guid{};
};

struct ddsurfacedesc {
    uint32_t flags = 0, caps = 0, caps2 = 0;
    int width = 0, height = 0, backbuffercount = 0;
    ddpixelformat format;
};

class ddsurface;

// Keeps a surface's pixels somewhere else as well (the 3D device's colour
// buffer): before the CPU reads or writes the surface through a lock, a fill
// or a flip, pull brings the newer pixels into its memory. forget is called
// when the surface goes away.
struct surfacemirror {
    virtual ~surfacemirror() = default;
    virtual void pull(ddsurface& s) = 0;
    virtual void forget(ddsurface& s) = 0;
};

// What a device keeps with a surface (its copy of a texture); released with
// the surface.
struct surfaceattachment {
    virtual ~surfaceattachment() = default;
};

// One surface: 16-bit pixels in memory. A primary surface with back buffers
// owns them; flipping rotates the buffers' contents along the chain.
class ddsurface {
public:
    ddsurface(int w, int h, int pitch, const ddpixelformat& f);
    ~ddsurface();
    ddsurface(const ddsurface&) = delete;
    ddsurface& operator=(const ddsurface&) = delete;

    hresult lock(uint16_t** bits, int* pitchbytes);
    hresult unlock();
    hresult restore();
    hresult flip();
    hresult colorfill(uint16_t colour);
    hresult getpixelformat(ddpixelformat* f) const;
    hresult setcolorkey(uint16_t low, uint16_t high);
    hresult addattachedsurface(ddsurface* s);
    ddsurface* backbuffer() const;

    int width() const { return w; }
    int height() const { return h; }
    int pitch() const { return stride; }  // in pixels
    bool locked() const { return islocked; }
    bool haskey() const { return keyset; }
    // The memory as it stands, without a lock or a pull (for presenting and
    // for a mirror).
    const uint16_t* pixels() const { return store.data(); }
    uint16_t* memory() { return store.data(); }
    const ddpixelformat& pixformat() const { return format; }
    // Counts the changes to the memory (unlocks, fills, flips, colour keys),
    // so that a copy elsewhere can tell whether it is behind.
    uint64_t version() const { return changes; }
    void setmirror(surfacemirror* m) { mirror = m; }
    surfaceattachment* attachment() const { return extra.get(); }
    void setattachment(std::unique_ptr<surfaceattachment> a) { extra = std::move(a); }
    void addback(std::unique_ptr<ddsurface> b) { backs.push_back(std::move(b)); }
    void markslost();

private:
    void pull();

    int w, h, stride;
    ddpixelformat format;
    std::vector<uint16_t> store;
    std::vector<std::unique_ptr<ddsurface>> backs;
    ddsurface* zsurface = nullptr;
    bool islocked = false, lost = false, keyset = false;
    uint64_t changes = 0;
    surfacemirror* mirror = nullptr;
    std::unique_ptr<surfaceattachment> extra;
};

// The 3D device as the engine drives it; absent in the software profile.
enum class d3drs {
    zenable, zfunc, zwriteenable, colorkeyenable, textureperspective, antialias, edgeantialias,
    alphablendenable, texturemapblend, alphatestenable, alpharef, alphafunc, srcblend, destblend
};
enum class d3dtss { minfilter, magfilter, mipfilter, address };

// Values of the render and stage states.
namespace d3dv {
constexpr uint32_t cmp_never = 1, cmp_less = 2, cmp_equal = 3, cmp_lessequal = 4, cmp_greater = 5, cmp_notequal = 6,
                   cmp_greaterequal = 7, cmp_always = 8;
constexpr uint32_t antialias_none = 0, antialias_sortdependent = 1, antialias_sortindependent = 2;
constexpr uint32_t tblend_modulate = 2, tblend_modulatealpha = 4;
constexpr uint32_t blend_zero = 1, blend_one = 2, blend_srcalpha = 5, blend_invsrcalpha = 6;
constexpr uint32_t taddress_wrap = 1, taddress_clamp = 3;
constexpr uint32_t tfn_point = 1, tfn_linear = 2;
constexpr uint32_t tfp_none = 1, tfp_point = 2, tfp_linear = 3;
}  // namespace d3dv

struct d3dviewport {
    int x = 0, y = 0, width = 0, height = 0;
    float clipx = 0, clipy = 0, clipwidth = 0, clipheight = 0, minz = 0, maxz = 0;
};

struct d3dtlvertex {
    float sx, sy, sz, rhw;
    uint32_t diffuse, specular;
    float tu, tv;
};

struct d3ddevice {
    virtual ~d3ddevice() = default;
    virtual hresult enumtextureformats(const std::function<bool(const ddpixelformat&)>& fn) = 0;
    virtual hresult getcaps() = 0;
    virtual hresult createviewport() = 0;
    virtual hresult addviewport() = 0;
    virtual hresult setviewport(const d3dviewport& v) = 0;
    virtual hresult setcurrentviewport() = 0;
    virtual hresult setrenderstate(d3drs s, uint32_t v) = 0;
    virtual hresult settexturestagestate(int stage, d3dtss s, uint32_t v) = 0;
    virtual hresult clear(int x0, int y0, int x1, int y1, uint32_t colour, float z) = 0;
    virtual hresult beginscene() = 0;
    virtual hresult endscene() = 0;
    virtual hresult settexture(int stage, ddsurface* texture) = 0;
    virtual hresult drawtriangles(const d3dtlvertex* v, int count, uint32_t flags) = 0;
};

// IDirect3D3 of one DirectDraw object.
struct d3ddevicedesc {
    uint32_t flags = 0;
};
struct d3dobject {
    std::vector<ddpixelformat> zformats;
    std::function<std::unique_ptr<d3ddevice>(ddsurface* target)> makedevice;
    bool hardware = false;

    // name, guid, hardware and software descriptions; false stops.
    using devicefn = std::function<bool(const ddguid*, const std::string&, const d3ddevicedesc*, const d3ddevicedesc*)>;
    hresult enumdevices(const devicefn& fn) const;
    hresult enumzbufferformats(const std::function<bool(const ddpixelformat*)>& fn) const;
    hresult createdevice(ddsurface* target, std::unique_ptr<d3ddevice>& out) const;
};

// One DirectDraw object on a driver.
class ddobject {
public:
    explicit ddobject(int driver) : driverindex(driver) {}
    hresult query4();
    hresult query7();
    hresult queryd3d(std::unique_ptr<d3dobject>& out);
    hresult getdeviceidentifier(dddeviceid* id, bool host);
    hresult enumdisplaymodes(const std::function<bool(int w, int h, int bits)>& fn);
    hresult setcooperativelevel(void* window, uint32_t flags);
    hresult setdisplaymode(int w, int h, int bits);
    hresult restoredisplaymode();
    hresult getcaps(uint32_t* caps);
    hresult createsurface(const ddsurfacedesc& d, std::unique_ptr<ddsurface>& out);
    hresult fliptogdisurface();
    hresult getavailablevidmem(uint32_t caps, long* total, long* free);

private:
    int driverindex;
};

// What the stand-in reports.
struct dddriver {
    bool primary = true;  // enumerated without a GUID
    ddguid guid{};
    std::string description = "Primary Display Driver", name = "display";
    bool hw3d = false;  // Direct3D lists a hardware device for it
    bool gl = false;    // it has the OpenGL device when an OpenGL 3.3 context can be made
    hresult createfails = 0, query4fails = 0, queryd3dfails = 0;
};
struct ddmode {
    int width, height, bits;
};
struct ddsetup {
    bool libraryloaded = true, hasenumex = true;
    std::vector<dddriver> drivers;
    std::vector<ddmode> modes;
    uint32_t greenmask = 0x07E0;  // 0x07E0 pixel565, 0x03E0 pixel555
    bool colorfill = true;
    bool hasdd7 = true;
    long texturememory = 0, videomemory = 8 * 1024 * 1024;
    int pitchpad = 32;         // pixels each surface row carries beyond its width
    bool movinglocks = false;  // every lock hands out fresh memory
    hresult enummodesfails = 0, coopfails = 0, displaymodefails = 0, capsfails = 0, surfacefails = 0,
            pixelformatfails = 0;
    std::vector<ddpixelformat> zformats;
    std::function<std::unique_ptr<d3ddevice>(ddsurface* target)> makedevice;
};

// The default: one primary driver, with the OpenGL device where OpenGL 3.3
// can be had (unless DORN_GL=0), the nine 16-bit modes from 320x200 to
// 1280x1024, pixel565 unless DORN_PIXELFORMAT=555.
ddsetup defaultddsetup();
ddsetup& ddconfig();
void ddreset();
// Every live surface reports itself lost until restored.
void ddlosesurfaces();
// Whether a driver's OpenGL device may be looked for (on at the start and
// after ddreset). Looking makes a GL context, which costs memory and time;
// while off, such a driver has no hardware 3D device.
void ddsetglprobe(bool on);

bool ddlibraryloaded();
bool ddhasenumerateex();
// name, description; false stops the enumeration.
using ddenumfn = std::function<bool(const ddguid* guid, const std::string& description, const std::string& name)>;
hresult ddenumerateex(const ddenumfn& fn, uint32_t flags);
hresult ddenumerate(const ddenumfn& fn);
hresult ddcreate(const ddguid* guid, std::unique_ptr<ddobject>& out);

// Display state for tests: the last mode and cooperative level set.
struct ddstate {
    int modew = 0, modeh = 0, modebits = 0;
    uint32_t cooplevel = 0;
    int restores = 0;
};
const ddstate& ddcurrent();

}  // namespace plat
