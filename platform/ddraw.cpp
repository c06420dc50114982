/*
 * Models DirectDraw and Direct3D in memory: surfaces are arrays of 16-bit pixels, while drivers,
 * modes and injected failures come from one setup. ddcreate picks a driver from that setup, and
 * the resulting object sets the display state, creates surfaces and hands out Direct3D objects,
 * which make devices for a target surface. The setup, the display state and the set of live
 * surfaces are shared by the whole process and have no lock. A surface may have a mirror, which is
 * called on before the pixel array is used.
 */
#include "platform/ddraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/gldevice.h"

namespace plat {

namespace {

// Never destroyed: surfaces held in other static tables (the texture
// cache's slots) are destroyed at exit after any local static of this file.
std::set<ddsurface*>& livesurfaces() {
    static auto* s = new std::set<ddsurface*>;
    return *s;
}

// Shared by all ddobjects: setdisplaymode stores the mode here and createsurface sizes primary
// surfaces from it.
ddstate current;
bool glprobe = true;

ddsetup& setupstore() {
    static ddsetup s = defaultddsetup();
    return s;
}

// The index is looked up again on each call, so changes to the setup show in existing objects. The
// pointer holds only until the driver list changes, and is null when the index is outside it.
const dddriver* driverat(int i) {
    const auto& d = setupstore().drivers;
    return i >= 0 && i < static_cast<int>(d.size()) ? &d[static_cast<size_t>(i)] : nullptr;
}

// The driver has the OpenGL device here (the first question makes the context).
bool hasgl(const dddriver* d) { return d && d->gl && glprobe && glavailable(); }

// What the OpenGL device reports as texture memory; textures are the GL's to place.
constexpr long gltexturememory = 64L * 1024 * 1024;

ddpixelformat screenformat() {
    ddpixelformat f;
    f.flags = ddpf_rgb;
    f.bits = 16;
    f.gmask = setupstore().greenmask;
    // Only the exact mask 0x03E0 selects the 5-5-5 layout; any other green mask is paired with the
    // red and blue of 5-6-5.
    if (f.gmask == 0x03E0) {
        f.rmask = 0x7C00;
        f.bmask = 0x001F;
    } else {
        f.rmask = 0xF800;
        f.bmask = 0x001F;
    }
    return f;
}

// Counted in pixels, not bytes: width 640 with a pad of 16 gives 656, which lock reports as 1312
// bytes. A negative pad counts as 0.
int pitchfor(int w) { return w + std::max(0, setupstore().pitchpad); }

std::unique_ptr<ddsurface> makesurface(int w, int h, const ddpixelformat& f) {
    return std::make_unique<ddsurface>(w, h, pitchfor(w), f);
}

}  // namespace

ddsetup defaultddsetup() {
    ddsetup s;
    s.drivers.push_back(dddriver{});
    const char* gl = std::getenv("DORN_GL");
    // OpenGL is on unless the variable is exactly "0"; unset or any other text leaves it on.
    s.drivers.front().gl = !(gl && std::strcmp(gl, "0") == 0);
    for (auto [w, h] : {std::pair{320, 200}, {320, 240}, {400, 300}, {512, 384}, {640, 480}, {800, 600},
                        {1024, 768}, {1152, 864}, {1280, 1024}})
        s.modes.push_back({w, h, 16});
    const char* pf = std::getenv("DORN_PIXELFORMAT");
    s.greenmask = pf && std::strcmp(pf, "555") == 0 ? 0x03E0 : 0x07E0;
    return s;
}

ddsetup& ddconfig() { return setupstore(); }

// Reads the environment again through defaultddsetup. Surfaces that already exist keep their size,
// format and pixels.
void ddreset() {
    setupstore() = defaultddsetup();
    current = ddstate{};
    glprobe = true;
}

void ddsetglprobe(bool on) { glprobe = on; }

// Reaches back buffers and textures too, since every surface registers itself when constructed.
// Only the flag is set; the pixels stay.
void ddlosesurfaces() {
    for (ddsurface* s : livesurfaces()) s->markslost();
}

const ddstate& ddcurrent() { return current; }

// Surfaces.

ddsurface::ddsurface(int w_, int h_, int pitch_, const ddpixelformat& f)
    : w(w_), h(h_), stride(pitch_), format(f), store(static_cast<size_t>(pitch_) * static_cast<size_t>(h_)) {
    livesurfaces().insert(this);
}

ddsurface::~ddsurface() {
    // Told while the members still exist, because the mirror receives a reference to this surface.
    if (mirror) mirror->forget(*this);
    livesurfaces().erase(this);
}

void ddsurface::pull() {
    if (mirror) mirror->pull(*this);
}

void ddsurface::markslost() { lost = true; }

hresult ddsurface::lock(uint16_t** bits, int* pitchbytes) {
    if (lost) return dderr::surfacelost;
    if (islocked) return dderr::lockedsurfaces;
    pull();
    if (setupstore().movinglocks) {
        // The copy is allocated while the old array still exists, so every such lock returns a new
        // address and a pointer kept from an earlier lock is no longer valid.
        std::vector<uint16_t> moved(store);
        store.swap(moved);
    }
    islocked = true;
    *bits = store.data();
    *pitchbytes = stride * 2;
    return dderr::ok;
}

hresult ddsurface::unlock() {
    if (!islocked) return dderr::notlocked;
    islocked = false;
    // Counted on every unlock, even if the caller only read, because writes through the raw
    // pointer cannot be seen.
    changes++;
    return dderr::ok;
}

// Clears the flag on the back buffers and the attached z surface as well, so one call on the front
// brings back the whole chain. The contents are not touched.
hresult ddsurface::restore() {
    lost = false;
    for (auto& b : backs) b->lost = false;
    if (zsurface) zsurface->lost = false;
    return dderr::ok;
}

hresult ddsurface::flip() {
    if (backs.empty()) return dderr::unsupported;
    if (lost) return dderr::surfacelost;
    if (islocked) return dderr::surfacebusy;
    // All refusals come before the first change, so a failed flip leaves every buffer as it was.
    for (auto& b : backs)
        if (b->islocked) return dderr::surfacebusy;
    // Each surface is pulled before the swaps, because they move the arrays between surfaces while
    // each mirror stays with its own. Every change count rises since every surface ends up with
    // other pixels.
    pull();
    for (auto& b : backs) b->pull();
    changes++;
    for (auto& b : backs) b->changes++;
    // The first back buffer becomes the front; the old front goes to the end.
    std::vector<uint16_t> front;
    // With front A and back buffers B and C, the store takes B, the loop moves C to the first back
    // buffer, and A goes into the last: B, C, A. Arrays are swapped, not copied.
    front.swap(store);
    store.swap(backs.front()->store);
    for (size_t i = 1; i < backs.size(); i++) backs[i - 1]->store.swap(backs[i]->store);
    backs.back()->store.swap(front);
    return dderr::ok;
}

hresult ddsurface::colorfill(uint16_t colour) {
    if (lost) return dderr::surfacelost;
    if (islocked) return dderr::surfacebusy;
    pull();
    // Fills the padding at the end of each row too.
    std::fill(store.begin(), store.end(), colour);
    changes++;
    return dderr::ok;
}

hresult ddsurface::getpixelformat(ddpixelformat* f) const {
    if (hresult e = setupstore().pixelformatfails) return e;
    *f = format;
    return dderr::ok;
}

hresult ddsurface::setcolorkey(uint16_t, uint16_t) {
    // Only the fact that a key was set is kept, not the two colours.
    keyset = true;
    changes++;
    return dderr::ok;
}

hresult ddsurface::addattachedsurface(ddsurface* s) {
    if (!s) return dderr::invalidparams;
    if (zsurface) return dderr::surfacealreadyattached;
    // Not owned: restore writes through this pointer, so the attached surface must outlive its use
    // here.
    zsurface = s;
    return dderr::ok;
}

ddsurface* ddsurface::backbuffer() const { return backs.empty() ? nullptr : backs.front().get(); }

// Direct3D.

hresult d3dobject::enumdevices(const devicefn& fn) const {
    static const ddguid rgb{{0xA4, 0x66, 0x5C, 0xA5}}, hal{{0x84, 0xE6, 0x3D, 0xE0}};
    // Each device has its capabilities in one of the two descriptions: the second for RGB, the
    // first for HAL. The other one stays empty.
    d3ddevicedesc none, some{0x7FF};
    if (!fn(&rgb, "RGB Emulation", &none, &some)) return dderr::ok;
    if (hardware) fn(&hal, "Direct3D HAL", &some, &none);
    return dderr::ok;
}

// A false from fn ends the listing early, and the result is still ok.
hresult d3dobject::enumzbufferformats(const std::function<bool(const ddpixelformat*)>& fn) const {
    for (const auto& f : zformats)
        if (!fn(&f)) break;
    return dderr::ok;
}

// Needs the hardware flag, a device factory and a target. A factory that returns null gives the
// same no3d, with out then empty.
hresult d3dobject::createdevice(ddsurface* target, std::unique_ptr<d3ddevice>& out) const {
    if (!hardware || !makedevice || !target) return dderr::no3d;
    out = makedevice(target);
    return out ? dderr::ok : dderr::no3d;
}

// DirectDraw objects.

hresult ddobject::query4() {
    const dddriver* d = driverat(driverindex);
    return d && d->query4fails ? d->query4fails : dderr::ok;
}

hresult ddobject::query7() { return setupstore().hasdd7 ? dderr::ok : dderr::nointerface; }

hresult ddobject::queryd3d(std::unique_ptr<d3dobject>& out) {
    const dddriver* d = driverat(driverindex);
    // An injected failure returns before hasgl is asked, so a refused query creates no OpenGL
    // context.
    if (d && d->queryd3dfails) return d->queryd3dfails;
    out = std::make_unique<d3dobject>();
    out->hardware = d && d->hw3d;
    // Copied, so later changes to the setup do not reach a Direct3D object already handed out.
    out->zformats = setupstore().zformats;
    out->makedevice = setupstore().makedevice;
    // OpenGL overrides the setup: the driver counts as hardware even without hw3d, and a 16-bit z
    // buffer is the only format offered.
    if (hasgl(d)) {
        out->hardware = true;
        out->zformats = {{ddpf_zbuffer, 16, 0, 0, 0, 0}};
        out->makedevice = makegldevice;
    }
    return dderr::ok;
}

hresult ddobject::getdeviceidentifier(dddeviceid* id, bool host) {
    const dddriver* d = driverat(driverindex);
    if (!d) return dderr::invalidparams;
    id->driver = d->name;
    // With host set, hasgl is not evaluated, so that form of the query does not create a context.
    id->description = host ? "Primary Display Driver" : hasgl(d) ? "OpenGL: " + glrenderer() : d->description;
    id->guid = d->guid;
    id->vendorid = 0x1AF4;
    // Derived from the index so that drivers differ: index 2 gives 0x1002.
    id->deviceid = 0x1000 + static_cast<uint32_t>(driverindex);
    return dderr::ok;
}

hresult ddobject::enumdisplaymodes(const std::function<bool(int, int, int)>& fn) {
    if (hresult e = setupstore().enummodesfails) return e;
    for (const auto& m : setupstore().modes)
        if (!fn(m.width, m.height, m.bits)) break;
    return dderr::ok;
}

hresult ddobject::setcooperativelevel(void*, uint32_t flags) {
    if (hresult e = setupstore().coopfails) return e;
    current.cooplevel = flags;
    return dderr::ok;
}

hresult ddobject::setdisplaymode(int w, int h, int bits) {
    if (hresult e = setupstore().displaymodefails) return e;
    // Width, height and depth must all match a listed mode. The default list is 16-bit throughout,
    // so 640 by 480 at 32 bits is refused and the current mode stays.
    bool listed = std::any_of(setupstore().modes.begin(), setupstore().modes.end(),
                              [&](const ddmode& m) { return m.width == w && m.height == h && m.bits == bits; });
    if (!listed) return dderr::invalidmode;
    current.modew = w;
    current.modeh = h;
    current.modebits = bits;
    return dderr::ok;
}

hresult ddobject::restoredisplaymode() {
    // Only counts the call; the mode in current stays and still sizes the next primary surface.
    current.restores++;
    return dderr::ok;
}

hresult ddobject::getcaps(uint32_t* caps) {
    if (hresult e = setupstore().capsfails) return e;
    *caps = setupstore().colorfill ? ddcaps_bltcolorfill : 0;
    return dderr::ok;
}

hresult ddobject::createsurface(const ddsurfacedesc& d, std::unique_ptr<ddsurface>& out) {
    if (hresult e = setupstore().surfacefails) return e;
    if (d.caps & ddscaps_primarysurface) {
        // A primary surface takes its size and format from the display, not from the description;
        // before any mode is set it is 640 by 480.
        int w = current.modew > 0 ? current.modew : 640;
        int h = current.modeh > 0 ? current.modeh : 480;
        auto p = makesurface(w, h, screenformat());
        int backs = (d.flags & ddsd_backbuffercount) ? d.backbuffercount : 0;
        // Back buffers are accepted only together with the flip capability. On this and the other
        // refusals out is left untouched.
        if (backs > 0 && !(d.caps & ddscaps_flip)) return dderr::invalidparams;
        for (int i = 0; i < backs; i++) p->addback(makesurface(w, h, screenformat()));
        out = std::move(p);
        return dderr::ok;
    }
    if (!(d.flags & ddsd_width) || !(d.flags & ddsd_height) || d.width <= 0 || d.height <= 0)
        return dderr::invalidparams;
    if ((d.caps & ddscaps_zbuffer) && d.format.bits == 0) return static_cast<hresult>(0x88760091);  // invalid pixel format
    // Without an explicit format the surface gets the screen's, so its pixels match the primary's.
    ddpixelformat f = (d.flags & ddsd_pixelformat) ? d.format : screenformat();
    out = makesurface(d.width, d.height, f);
    return dderr::ok;
}

hresult ddobject::fliptogdisurface() { return dderr::ok; }

hresult ddobject::getavailablevidmem(uint32_t caps, long* total, long* free) {
    long amount = (caps & ddscaps_texture) ? setupstore().texturememory : setupstore().videomemory;
    // With OpenGL a texture query reports at least 64 MB, or the setup's figure if that is larger.
    // Total and free are the same amount, as surfaces are not deducted.
    if ((caps & ddscaps_texture) && hasgl(driverat(driverindex))) amount = std::max(amount, gltexturememory);
    if (total) *total = amount;
    if (free) *free = amount;
    return dderr::ok;
}

// Enumeration.

bool ddlibraryloaded() { return setupstore().libraryloaded; }
bool ddhasenumerateex() { return setupstore().hasenumex; }

hresult ddenumerateex(const ddenumfn& fn, uint32_t) {
    if (!setupstore().hasenumex) return dderr::unsupported;
    return ddenumerate(fn);
}

hresult ddenumerate(const ddenumfn& fn) {
    // The callback may change the setup (tests); enumerate a copy.
    std::vector<dddriver> drivers = setupstore().drivers;
    // The primary driver is announced with a null guid, the same value that selects it in
    // ddcreate.
    for (const auto& d : drivers)
        if (!fn(d.primary ? nullptr : &d.guid, d.description, d.name)) break;
    return dderr::ok;
}

hresult ddcreate(const ddguid* guid, std::unique_ptr<ddobject>& out) {
    const auto& drivers = setupstore().drivers;
    int index = -1;
    for (size_t i = 0; i < drivers.size(); i++) {
        // A primary driver matches only a null guid, never its own bytes; the first match in list
        // order wins.
        bool match = guid ? !drivers[i].primary && std::memcmp(drivers[i].guid.bytes, guid->bytes, 16) == 0
                          : drivers[i].primary;
        if (match) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0 && !guid && !drivers.empty()) index = 0;  // the default driver: the first one
    // A guid that matches no driver and an empty driver list give different errors.
    if (index < 0) return guid ? dderr::invalidddguid : dderr::nodirectdrawhw;
    if (hresult e = drivers[static_cast<size_t>(index)].createfails) return e;
    // The object keeps the index, not a copy of the driver, so reordering the list changes which
    // driver it stands for.
    out = std::make_unique<ddobject>(index);
    return dderr::ok;
}

}  // namespace plat
