/*
 * Brings up a DirectDraw display, hands out the 16-bit pixels a frame is drawn into and puts the
 * finished frame on the screen. Start-up runs from engineinit: list the devices, choose one,
 * create the DirectDraw object, set a mode, then start the 3D layer and input. setmode must
 * succeed before a frame buffer is asked for, since it creates the surfaces and measures their
 * pixel format. Locking the back buffer records its address and pitch in file-wide variables,
 * which the windowed path of presentframe reads later. closescreen releases it all, and helpers
 * for error names and a debug log stand at the end.
 */
#include "engine/screen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/d3d.h"
#include "engine/draw2d.h"
#include "engine/font8.h"
#include "engine/input.h"
#include "engine/memory.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "platform/ddraw.h"
#include "platform/devicedialog.h"
#include "platform/window.h"
#include "engine/bodyrec.h"

// Configuration variables (rows of the game's table).
int xres = 640, yres = 480;
// engineinit overwrites this with the format measured on the real surface, once the mode is set.
int bitmode;
int usegdi, usedialog, selected, usesysmembuffer;

// fillrect replaces this pointer and src16pitch together when it locks the back buffer again, so a
// copy kept across that call can go stale.
uint16_t* drawbuffer = nullptr;
int src16pitch = 0;
int use3d = 0;
uint16_t* swzbuffer = nullptr;
int screenw = 0, screenh = 0, screen565 = -1;
devicerecord devices[maxdevices];
int devicecount = 0;
displaymode modelist[maxmodes];
dialogmode dialogmodes[dialogmodecount] = {
    {320, 200, 0}, {320, 240, 0}, {400, 300, 0}, {512, 384, 0}, {640, 480, 0},
    {800, 600, 0}, {1024, 768, 0}, {1152, 864, 0}, {1280, 1024, 0},
};

namespace {

// initdirectdraw falls back to device 0 unless the reported texture memory is above this; exactly
// 3000000 still falls back.
constexpr long mintexturememory = 3000000;
// The code lockscreen reports when there is no back buffer to lock; its low part 0x1CC is 460, the
// DDERR_SURFACENOTATTACHED entry of the name table.
constexpr plat::hresult surfacenotattached = static_cast<plat::hresult>(0x887601CC);

std::unique_ptr<plat::ddobject> dd;
std::unique_ptr<plat::ddsurface> primary;
// Not owned: it comes from primary, so it must be set to null whenever primary is released.
plat::ddsurface* backbuffer = nullptr;
// Rows are packed with no padding, so its pitch is screenw; setmode sizes it to screenw * screenh.
std::vector<uint16_t> sysmemscreen;
std::unique_ptr<font8table> fonttable;
uint16_t* lockedbits = nullptr;  // the last locked back buffer
int lockedpitch = 0;
int fullscreen = 0;
int curmode = 0;
int surfacesready = 0;
// Set by createsurfaces from the driver's capabilities; it lets fillrect use the blitter.
int colorfill = 0;
int usemmx = 0;
// 0 means not measured yet.
int cpumhz = 0;
// Makes a second closescreen do nothing; only screenreset clears it again.
int closed = 0;
plat::rect windowrect;
FILE* logfile = nullptr;

// Modes are numbered from 1, so this count is also the index of the last valid mode.
int modecount() { return modelist[0].spare; }

// The whole record is reset first, which leaves guidptr null, and a null guid selects the default
// driver. A name longer than 511 characters is cut.
void setdevicename(int slot, const char* name, int hardware) {
    devicerecord& d = devices[slot];
    d = devicerecord{};
    std::snprintf(d.description, sizeof d.description, "%s", name);
    d.hardware = hardware;
}

// An unknown format (-1) is shown as 555, the same as 0.
plat::pixelformat presentformat() { return screen565 == 1 ? plat::pixelformat::rgb565 : plat::pixelformat::rgb555; }

// Shows what the front buffer holds.
void showfront() {
    if (!primary) return;
    plat::present(primary->pixels(), primary->width(), primary->height(), primary->pitch(), presentformat());
}

// Locks a surface, restoring it once when it was lost.
plat::hresult lockrestoring(plat::ddsurface* s, uint16_t** bits, int* pitchbytes) {
    plat::hresult r = s->lock(bits, pitchbytes);
    if (r == plat::dderr::surfacelost) {
        // The restore goes through primary whichever surface was passed, because the back buffer
        // belongs to its flip chain. There is one retry; if that fails too, the caller gets its
        // error code.
        restorescreen();
        r = s->lock(bits, pitchbytes);
    }
    return r;
}

// The device dialog: device names and resolutions in table order; Start takes
// the two current items.
void devicedialog() {
    std::vector<std::string> names, modes;
    for (int i = 0; i < devicecount; i++) {
        // The item number is stored in the record so that the answer can be matched back to a
        // device after the dialog closes.
        devices[i].dialogitem = static_cast<int>(names.size());
        names.emplace_back(devices[i].description);
    }
    for (auto& m : dialogmodes) {
        m.item = static_cast<int>(modes.size());
        modes.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) + "x16");
    }
    // Both lists open on their first item, so an untouched dialog that ends with Start gives
    // device 0 and 320x200.
    int device = 0, mode = 0;
    plat::dialogend end = plat::devicedialog().run(names, modes, device, mode);
    if (end == plat::dialogend::closed) {
        // This only posts the quit message; control returns to engineinit with selected, xres and
        // yres unchanged.
        plat::postquitmessage(0);
        return;
    }
    // Any end other than Start keeps the configured device and resolution.
    if (end != plat::dialogend::start) return;
    for (int i = 0; i < devicecount; i++)
        if (devices[i].dialogitem == device) selected = i;
    for (const auto& m : dialogmodes)
        if (m.item == mode) {
            xres = m.width;
            yres = m.height;
        }
}

}  // namespace

// ---- start-up

namespace {
void (*animdatahook)() = nullptr;
void (*afterinputhook)() = nullptr;
}  // namespace

// Must be called before engineinit, which reads both pointers once as it passes their steps.
void setenginestart(void (*animdata)(), void (*afterinput)()) {
    animdatahook = animdata;
    afterinputhook = afterinput;
}

// The order matters: the device must be settled before initgraphics opens it, the mode must be set
// before Init3d receives its size, and the hooks run at fixed points in between and at the end.
// With usegdi set, the device list, the mode and the 3D layer are all skipped.
void engineinit() {
    pumpmessages();
    if (!usegdi) {
        // Whether the OpenGL device can be had costs a GL context to find
        // out: only the dialog and a configured hardware device need it.
        plat::ddsetglprobe(usedialog || selected != 0);
        // Starting at 1 keeps slot 0 for the software device.
        devicecount = enumdevices(1);
    }
    // With only the software device in the table there is nothing to choose, so the dialog is not
    // shown.
    if (usedialog && !usegdi && devicecount > 1) devicedialog();
    // A device index from the configuration files may name a device that is not there.
    if (selected < 0 || selected >= std::max(devicecount, 1)) selected = 0;

    if (animdatahook) animdatahook();

    if (!initgraphics(selected, 1)) errorbox("Error", "Engine Init Fail");
    // Read after initgraphics, which may have put selected back to 0 for lack of texture memory;
    // reading it earlier could turn on 3D for a device that was not opened.
    use3d = usegdi ? 0 : devices[selected].hardware;

    if (!usegdi) {
        // The chosen mode may be larger than the configured size; xres and yres themselves are not
        // changed here.
        int m = fitmode(xres, yres);
        if (m < 0) errorbox("Error", "No 16-bit display mode of at least %d x %d", xres, yres);
        if (!setmode(m)) errorbox("Error", "Cannot set the display mode %d x %d", modelist[m].width, modelist[m].height);
        int w = 0, h = 0;
        // The format is known only now, because setmode measures it on the new surface and stores
        // it in the mode's record.
        getmode(m, &w, &h, &bitmode);
        int r = Init3d(w, h);
        if (r <= 0) {
            warnbox("hey", "generic fail in Init3d() ret %d", r);
            std::exit(0);
        }
    }
    // Done after setmode, so the surfaces were created with the configured value. From here on a
    // 3D device never takes the blitter path in fillrect, which requires usesysmembuffer to be 0.
    if (use3d && usesysmembuffer == 0) usesysmembuffer = 1;

    // Two bytes per entry: 640 x 480 takes 614400 bytes.
    swzbuffer = static_cast<uint16_t*>(memalloc(xres * yres * 2));
    setmemstatshook(gettexstats);

    if (!InitWinput()) errorbox("Error", "InitWinput() Failed!");

    if (afterinputhook) afterinputhook();
}

// Fills the table from slot first onwards and returns the number of slots in use. Slot 0 is always
// rewritten as the software device; a driver gets a slot only if one of its 3D devices reports
// hardware capabilities.
int enumdevices(int first) {
    devicecount = first;
    setdevicename(0, "Software Only", 0);

    if (!plat::ddlibraryloaded()) warnbox("Error", "Load Library FAILED");

    auto perdriver = [](const plat::ddguid* guid, const std::string&, const std::string&) -> bool {
        // The table holds slot 0 and 15 drivers; further drivers are not listed.
        if (devicecount >= maxdevices) return false;
        // This object serves only to question the driver and is released at the end of the
        // callback; the one that is kept is created in initdirectdraw.
        std::unique_ptr<plat::ddobject> obj;
        if (plat::ddcreate(guid, obj) != plat::dderr::ok) {
            warnbox("Error", "DirectDrawCreate FAILED");
            return false;
        }
        if (obj->query4() != plat::dderr::ok) {
            warnbox("Error", "QueryInterface FAILED");
            return false;
        }
        std::unique_ptr<plat::d3dobject> d3d;
        if (obj->queryd3d(d3d) != plat::dderr::ok) {
            warnbox("Error", "Can't query IDirect3D3 during enumeration!");
            return false;
        }
        // The record is filled in place but counted only at the end, if hardware was found. A
        // driver without it leaves devicecount alone, so the next driver reuses the slot: if the
        // first one fails the test at slot 1, the second is also written to slot 1.
        devicerecord& rec = devices[devicecount];
        rec = devicerecord{};
        d3d->enumdevices([&rec](const plat::ddguid* g, const std::string& name, const plat::d3ddevicedesc* hw,
                                const plat::d3ddevicedesc* sw) {
            if (!g || !hw || !sw) return false;
            // The software emulator is passed over before its flags are looked at, so it cannot
            // mark the driver as hardware.
            if (name == "RGB Emulation") return true;
            if (hw->flags != 0) rec.hardware = 1;
            return true;
        });
        if (rec.hardware) {
            plat::dddeviceid id, host;
            obj->getdeviceidentifier(&id, false);
            obj->getdeviceidentifier(&host, true);
            std::snprintf(rec.drivername, sizeof rec.drivername, "%s", id.driver.c_str());
            std::snprintf(rec.description, sizeof rec.description, "%s", id.description.c_str());
            std::snprintf(rec.hostdescription, sizeof rec.hostdescription, "%s", host.description.c_str());
            if (guid) {
                // The bytes are copied because the guid passed in belongs to the enumeration.
                // guidptr then points into this same record, so a record copied elsewhere would
                // still point at its old slot. For the default driver guid is null and guidptr
                // stays null.
                std::memcpy(rec.guid, guid->bytes, sizeof rec.guid);
                rec.guidptr = rec.guid;
            }
            devicecount++;
        }
        return true;
    };
    if (plat::ddhasenumerateex())
        plat::ddenumerateex(perdriver, plat::ddenum_attachedsecondary | plat::ddenum_detachedsecondary |
                                           plat::ddenum_nondisplay);
    else
        plat::ddenumerate(perdriver);
    return devicecount;
}

int initgraphics(int device, int fs) { return initdirectdraw(device, fs); }

// Returns 1 on success and 0 on failure, and creates no surfaces; that is left to setmode. The MMX
// check and the font come first because the GDI path needs nothing beyond them and returns early.
int initdirectdraw(int device, int fs) {
    selected = device;
    setdevicename(0, "Software Only", 0);
    fullscreen = fs;
    usemmx = hasmmx();
    fonttable = buildfont8();
    if (usegdi) return 1;

    // The probe asks the default driver, not the selected one. This must come before guidptr is
    // read below, so that a fallback also opens the default driver.
    if (gettexturememory() <= mintexturememory) selected = 0;

    const plat::ddguid* guid = reinterpret_cast<const plat::ddguid*>(devices[selected].guidptr);
    if (plat::ddcreate(guid, dd) != plat::dderr::ok) {
        warnbox("Error", "dd fail");
        return 0;
    }
    plat::hresult r = dd->enumdisplaymodes([](int w, int h, int bits) {
        // Returning true goes on to the next mode; modes of other depths are passed over, not
        // treated as an error.
        if (bits != 16) return true;
        int n = modecount();
        // Record 0 holds the count, so at most 127 modes fit in the 128 records; further ones are
        // dropped.
        if (n >= maxmodes - 1) return true;
        // The format stays -1 until detectpixelformat has measured it with this mode set.
        modelist[n + 1] = {w, h, 16, -1, 0};
        modelist[0].spare = n + 1;
        return true;
    });
    if (r != plat::dderr::ok) return 0;
    if (dd->query4() != plat::dderr::ok) return 0;
    // Exclusive full-screen access is what DirectDraw requires before it lets the display mode
    // change or surfaces flip.
    uint32_t level = fullscreen ? plat::ddscl_exclusive | plat::ddscl_fullscreen : plat::ddscl_normal;
    if (dd->setcooperativelevel(plat::mainwindow(), level) != plat::dderr::ok) {
        warnbox("hey", "sc fail");
        return 0;
    }
    return 1;
}

void closegraphics() { closescreen(); }

// The 3D layer goes first, while the DirectDraw object it works with still exists; then the
// surfaces, then the desktop mode, and the object last, since restoring the mode needs it. The
// z-buffer and the log file are left alone.
int closescreen() {
    if (closed) return 1;
    closed = 1;
    if (is3dsetup()) Close3d();
    lockedbits = nullptr;
    // Cleared before primary is released, so that it never points at a freed surface.
    backbuffer = nullptr;
    primary.reset();
    if (fullscreen && dd) dd->restoredisplaymode();
    dd.reset();
    sysmemscreen.clear();
    sysmemscreen.shrink_to_fit();
    fonttable.reset();
    surfacesready = 0;
    return 1;
}

// ---- display modes

int fitmode(int w, int h) {
    // Picks the mode with the smallest area that covers the request in both directions, or -1 if
    // none does. For 640 x 480 with 800 x 600 (480000 pixels) and 1024 x 768 (786432) on offer, it
    // takes 800 x 600. On equal areas the earlier mode stays, because the comparison is strict.
    int best = -1;
    long bestarea = 0;
    for (int i = 1; i <= modecount(); i++) {
        const displaymode& m = modelist[i];
        if (m.width < w || m.height < h) continue;
        long area = static_cast<long>(m.width) * m.height;
        if (best < 0 || area < bestarea) {
            best = i;
            bestarea = area;
        }
    }
    return best;
}

int findmode(int w, int h) {
    for (int i = 1; i <= modecount(); i++)
        if (modelist[i].width == w && modelist[i].height == h) return i;
    return -1;
}

// Returns the index itself, which is never 0 for a valid mode, or 0 with the outputs untouched. In
// a window the size comes from the window, not from the mode record.
int getmode(int index, int* w, int* h, int* format) {
    if (index < 1 || index > modecount()) return 0;
    if (fullscreen) {
        *w = modelist[index].width;
        *h = modelist[index].height;
    } else {
        getwindowsize(w, h);
    }
    *format = modelist[index].format;
    return index;
}

// Switches to a mode and rebuilds all that depends on its size. The old surfaces are dropped
// first, and the display mode is changed before new ones are created, because the primary surface
// takes its size and format from the current mode. curmode changes only on full success, but
// screenw, screenh and screen565 are already overwritten when a later step fails.
int setmode(int index) {
    int w = 0, h = 0, f = 0;
    if (!getmode(index, &w, &h, &f)) return 0;
    screenw = w;
    screenh = h;
    screen565 = f;
    lockedbits = nullptr;
    backbuffer = nullptr;
    primary.reset();
    try {
        sysmemscreen.assign(static_cast<size_t>(screenw) * static_cast<size_t>(screenh), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (fullscreen && dd->setdisplaymode(screenw, screenh, 16) != plat::dderr::ok) return 0;
    if (!createsurfaces()) {
        warnbox("ERROR", "CREATE SURFACE FAILS");
        return 0;
    }
    if (!detectpixelformat(index)) return 0;
    curmode = index;
    surfacesready = 1;
    return 1;
}

int getcurrentmode() { return curmode; }

void getscreeninfo(int* w, int* h, int* format) {
    *w = screenw;
    *h = screenh;
    *format = screen565;
}

// Keeps the screen variables and the 2D drawing code on the same size and format; changing only
// one side would make them disagree about the row length.
void set2dtarget(int w, int h, int format) {
    screenw = w;
    screenh = h;
    screen565 = format;
    draw2d_settarget(w, h, format);
}

int createsurfaces() {
    uint32_t caps = 0;
    if (dd->getcaps(&caps) != plat::dderr::ok) return 0;
    colorfill = (caps & plat::ddcaps_bltcolorfill) != 0;

    plat::ddsurfacedesc d;
    if (fullscreen) {
        d.flags = plat::ddsd_caps;
        d.caps = plat::ddscaps_primarysurface;
        // Full screen gets a flip chain in two cases: one back buffer for the 3D device, two for
        // software drawing straight into video memory. Software drawing through system memory gets
        // a bare primary surface, and backbuffer stays null.
        if (use3d || !usesysmembuffer) {
            d.flags |= plat::ddsd_backbuffercount;
            d.caps |= plat::ddscaps_flip | plat::ddscaps_complex | plat::ddscaps_3ddevice | plat::ddscaps_videomemory;
            d.backbuffercount = use3d ? 1 : 2;
        }
    }
    plat::hresult r = dd->createsurface(d, primary);
    if (r != plat::dderr::ok) {
        warnbox("Error", "the call to IDirectDraw_CreateSurface returning false %d %s!", d.backbuffercount,
                dderrtext(static_cast<uint32_t>(r)));
        return 0;
    }
    if (d.backbuffercount > 0) backbuffer = primary->backbuffer();
    return 1;
}

// Tells 565 from 555 by counting the bits of the green mask. 0x07E0 shifts down to 0x3F, six bits,
// so the format is 1; 0x03E0 shifts down to 0x1F, five bits, so it is 0. Any other count warns and
// stores -1 but still returns 1; only a failure to read the format returns 0.
int detectpixelformat(int index) {
    plat::ddpixelformat f;
    if (!primary || primary->getpixelformat(&f) != plat::dderr::ok) {
        warnbox("hey", "GetPixelFormat fail");
        return 0;
    }
    // The test for zero in the first loop keeps an empty mask from shifting forever; it then
    // counts 0 bits.
    uint32_t g = f.gmask;
    while (g && !(g & 1)) g >>= 1;
    int bits = 0;
    while (g & 1) {
        bits++;
        g >>= 1;
    }
    int format = bits == 6 ? 1 : bits == 5 ? 0 : -1;
    if (format < 0) warnbox("Hey", "%d", bits);
    if (index >= 1 && index <= modecount()) modelist[index].format = format;
    set2dtarget(screenw, screenh, format);
    return 1;
}

// ---- frame buffer and presentation

uint16_t* getdrawbuffer(int* pitch, int sysmem) {
    // The system memory frame needs no lock, and its pitch is simply the screen width. It is null
    // until setmode has sized it.
    if (sysmem) {
        *pitch = screenw;
        return sysmemscreen.empty() ? nullptr : sysmemscreen.data();
    }
    uint16_t* bits = nullptr;
    int pitchbytes = 0;
    if (!backbuffer || lockrestoring(backbuffer, &bits, &pitchbytes) != plat::dderr::ok) {
        warnbox("Hey", "lock jaw");
        return nullptr;
    }
    lockedbits = bits;
    // DirectDraw gives the pitch in bytes, while the drawing code counts 16-bit pixels: 1280 bytes
    // become 640.
    lockedpitch = pitchbytes / 2;
    *pitch = lockedpitch;
    return bits;
}

// Unlike getdrawbuffer, this treats a failed lock as an error to report with errorbox, and it also
// copes with a back buffer that is still locked.
uint16_t* lockscreen(int* pitch) {
    uint16_t* bits = nullptr;
    int pitchbytes = 0;
    plat::hresult r = surfacenotattached;
    if (backbuffer) {
        r = backbuffer->lock(&bits, &pitchbytes);
        // Still locked from before: release it and lock again, so that the caller gets a current
        // address. The check for a lost surface comes after this one and so also covers the second
        // attempt.
        if (r == plat::dderr::lockedsurfaces) {
            unlockscreen();
            r = backbuffer->lock(&bits, &pitchbytes);
        }
        if (r == plat::dderr::surfacelost) {
            restorescreen();
            r = backbuffer->lock(&bits, &pitchbytes);
        }
    }
    if (r != plat::dderr::ok) errorbox("lock error", "code %x", static_cast<unsigned>(r));
    lockedbits = bits;
    lockedpitch = pitchbytes / 2;
    if (pitch) *pitch = lockedpitch;
    return bits;
}

void unlockscreen() {
    // May be called at any time, since it does nothing without a locked back buffer. lockedbits
    // keeps its old value afterwards, so a set pointer does not mean that the surface is still
    // locked.
    if (backbuffer && backbuffer->locked()) backbuffer->unlock();
}

int restorescreen() { return primary ? primary->restore() : plat::dderr::generic; }

// The back buffer must be unlocked first, as presentframe does, because DirectDraw does not flip a
// locked surface. The result is 0 whether or not the flip worked.
int flipscreen() {
    if (primary && primary->flip() == plat::dderr::ok) showfront();
    return 0;
}

// Shows a frame in one of three ways: copy source onto the front buffer, flip the back buffer to
// the front, or, in a window, copy into the locked back buffer and show that. The flip ignores
// source and the rectangle, so the frame must already be in the back buffer. The result is always
// 1, even if nothing could be shown.
int presentframe(const uint16_t* source, int x, int y, int w, int h, int sourcepitch, int copytofront) {
    if (fullscreen && copytofront) {
        uint16_t* front = nullptr;
        int pitchbytes = 0;
        if (primary && lockrestoring(primary.get(), &front, &pitchbytes) == plat::dderr::ok) {
            blitcopy16(x, y, x, y, w, h, pitchbytes / 2, sourcepitch, front, source, primary->width(),
                       primary->height());
            primary->unlock();
            showfront();
        }
    } else if (fullscreen) {
        unlockscreen();
        flipscreen();
    } else if (lockedbits && backbuffer) {
        blitcopy16(x, y, x, y, w, h, lockedpitch, sourcepitch, lockedbits, source, backbuffer->width(),
                   backbuffer->height());
        unlockscreen();
        if (surfacesready) {
            windowrect = plat::screenclientrect();
            // Limited to the smaller of window and back buffer, so that no pixels are read beyond
            // the buffer; a window with no client area is skipped.
            int cw = std::min(windowrect.right - windowrect.left, backbuffer->width());
            int ch = std::min(windowrect.bottom - windowrect.top, backbuffer->height());
            if (cw > 0 && ch > 0) plat::present(backbuffer->pixels(), cw, ch, backbuffer->pitch(), presentformat());
        }
    }
    return 1;
}

void gdipresent(void*) {
    const uint16_t* dib = getgdidib();
    if (!dib) errorbox("error", "ouch");
    // The bitmap is read as xres by yres with packed rows, hence xres again as the pitch.
    plat::present(dib, xres, yres, xres, presentformat());
}

int fliptogdi() { return dd && dd->fliptogdisurface() == plat::dderr::ok ? 1 : 0; }

// Stored as edges, not as a size: x 10 with w 100 gives a right edge of 110. Presenting in a
// window replaces it with the real client area.
void setwindowrect(int x, int y, int w, int h) { windowrect = {x, y, x + w, y + h}; }

int fillrect(int x, int y, int w, int h, uint16_t colour, uint16_t* destination) {
    if (colorfill && !usesysmembuffer && backbuffer) {
        // DirectDraw cannot blit to a locked surface, so the lock is given up for the fill and
        // taken again below.
        unlockscreen();
        backbuffer->colorfill(colour);
        uint16_t* bits = nullptr;
        int pitchbytes = 0;
        if (backbuffer->lock(&bits, &pitchbytes) == plat::dderr::ok) {
            // The lock may hand out another address: the frame moves with it.
            lockedbits = bits;
            lockedpitch = pitchbytes / 2;
            drawbuffer = bits;
            src16pitch = lockedpitch;
        }
        return 1;
    }
    // The current frame may have padded rows, so it uses its own pitch; any other destination is
    // taken to be packed at the screen width.
    int pitch = destination == drawbuffer && src16pitch > 0 ? src16pitch : screenw;
    blitfill16(x, y, w, h, pitch, destination, colour, screenw, screenh);
    return 1;
}

void clearbuffer(uint16_t* buffer, int w, int h, int pitch) { blitfill16(0, 0, w, h, pitch, buffer, 0, w, h); }

// ---- queries

long gettexturememory() {
    // Uses an object of its own, so it works before dd exists; initdirectdraw relies on that. A
    // failed call returns its error code in place of a size.
    std::unique_ptr<plat::ddobject> probe;
    if (plat::hresult r = plat::ddcreate(nullptr, probe); r != plat::dderr::ok) return r;
    if (plat::hresult r = probe->query7(); r != plat::dderr::ok) return r;
    long total = 0, free = 0;
    if (plat::hresult r = probe->getavailablevidmem(plat::ddscaps_texture, &total, &free); r != plat::dderr::ok)
        return r;
    return total;
}

long getfreevideomemory(long* total) {
    // Both figures stay 0 when there is no DirectDraw object.
    long t = 0, free = 0;
    if (dd) dd->getavailablevidmem(plat::ddscaps_videomemory, &t, &free);
    if (total) *total = t;
    return free;
}

uint16_t* getsysmemscreen() { return sysmemscreen.empty() ? nullptr : sysmemscreen.data(); }

// Cannot turn MMX on where the processor lacks it. initdirectdraw sets the flag again from the
// processor, so a choice made before it is lost.
void setusemmx(int on) { usemmx = on && hasmmx(); }

int blitvariant() { return usemmx ? 1 : 0; }

plat::ddobject* getddobject() { return dd.get(); }
plat::ddsurface* getbackbuffer() { return backbuffer; }
int getcpumhz() {
    // Measured where it is first asked for (only the overlay shows it), so
    // that start-up does not wait for it.
    if (cpumhz == 0) cpumhz = measurecpumhz();
    return cpumhz;
}

// ---- error names

namespace {

struct dderrname {
    uint32_t code;
    const char* name;
};

// Builds a DirectDraw error code from its number: 450 is 0x1C2, which gives 0x887601C2. Entries
// with general Windows codes, such as 0x80004005, are written out in full.
constexpr uint32_t ddh(uint32_t n) { return 0x88760000u | n; }

constexpr dderrname dderrnames[] = {
    {ddh(5), "DDERR_ALREADYINITIALIZED"},
    {ddh(10), "DDERR_CANNOTATTACHSURFACE"},
    {ddh(20), "DDERR_CANNOTDETACHSURFACE"},
    {ddh(40), "DDERR_CURRENTLYNOTAVAIL"},
    {ddh(55), "DDERR_EXCEPTION"},
    {0x80004005u, "DDERR_GENERIC"},
    {ddh(90), "DDERR_HEIGHTALIGN"},
    {ddh(95), "DDERR_INCOMPATIBLEPRIMARY"},
    {ddh(100), "DDERR_INVALIDCAPS"},
    {ddh(110), "DDERR_INVALIDCLIPLIST"},
    {ddh(120), "DDERR_INVALIDMODE"},
    {ddh(130), "DDERR_INVALIDOBJECT"},
    {0x80070057u, "DDERR_INVALIDPARAMS"},
    {ddh(145), "DDERR_INVALIDPIXELFORMAT"},
    {ddh(150), "DDERR_INVALIDRECT"},
    {ddh(160), "DDERR_LOCKEDSURFACES"},
    {ddh(170), "DDERR_NO3D"},
    {ddh(180), "DDERR_NOALPHAHW"},
    {ddh(205), "DDERR_NOCLIPLIST"},
    {ddh(210), "DDERR_NOCOLORCONVHW"},
    {ddh(212), "DDERR_NOCOOPERATIVELEVELSET"},
    {ddh(215), "DDERR_NOCOLORKEY"},
    {ddh(220), "DDERR_NOCOLORKEYHW"},
    {ddh(222), "DDERR_NODIRECTDRAWSUPPORT"},
    {ddh(225), "DDERR_NOEXCLUSIVEMODE"},
    {ddh(230), "DDERR_NOFLIPHW"},
    {ddh(240), "DDERR_NOGDI"},
    {ddh(250), "DDERR_NOMIRRORHW"},
    {ddh(255), "DDERR_NOTFOUND"},
    {ddh(260), "DDERR_NOOVERLAYHW"},
    {ddh(280), "DDERR_NORASTEROPHW"},
    {ddh(290), "DDERR_NOROTATIONHW"},
    {ddh(310), "DDERR_NOSTRETCHHW"},
    {ddh(316), "DDERR_NOT4BITCOLOR"},
    {ddh(317), "DDERR_NOT4BITCOLORINDEX"},
    {ddh(320), "DDERR_NOT8BITCOLOR"},
    {ddh(330), "DDERR_NOTEXTUREHW"},
    {ddh(335), "DDERR_NOVSYNCHW"},
    {ddh(340), "DDERR_NOZBUFFERHW"},
    {ddh(350), "DDERR_NOZOVERLAYHW"},
    {ddh(360), "DDERR_OUTOFCAPS"},
    {0x8007000Eu, "DDERR_OUTOFMEMORY"},
    {ddh(380), "DDERR_OUTOFVIDEOMEMORY"},
    {ddh(382), "DDERR_OVERLAYCANTCLIP"},
    {ddh(384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {ddh(387), "DDERR_PALETTEBUSY"},
    {ddh(400), "DDERR_COLORKEYNOTSET"},
    {ddh(410), "DDERR_SURFACEALREADYATTACHED"},
    {ddh(420), "DDERR_SURFACEALREADYDEPENDENT"},
    {ddh(430), "DDERR_SURFACEBUSY"},
    {ddh(435), "DDERR_CANTLOCKSURFACE"},
    {ddh(440), "DDERR_SURFACEISOBSCURED"},
    {ddh(450), "DDERR_SURFACELOST"},
    {ddh(460), "DDERR_SURFACENOTATTACHED"},
    {ddh(470), "DDERR_TOOBIGHEIGHT"},
    {ddh(480), "DDERR_TOOBIGSIZE"},
    {ddh(490), "DDERR_TOOBIGWIDTH"},
    {0x80004001u, "DDERR_UNSUPPORTED"},
    {ddh(510), "DDERR_UNSUPPORTEDFORMAT"},
    {ddh(520), "DDERR_UNSUPPORTEDMASK"},
    {ddh(537), "DDERR_VERTICALBLANKINPROGRESS"},
    {ddh(540), "DDERR_WASSTILLDRAWING"},
    {ddh(560), "DDERR_XALIGN"},
    {ddh(561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {ddh(562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {ddh(563), "DDERR_NODIRECTDRAWHW"},
    {ddh(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {ddh(565), "DDERR_NOEMULATION"},
    {ddh(566), "DDERR_REGIONTOOSMALL"},
    {ddh(567), "DDERR_CLIPPERISUSINGHWND"},
    {ddh(568), "DDERR_NOCLIPPERATTACHED"},
    {ddh(569), "DDERR_NOHWND"},
    {ddh(570), "DDERR_HWNDSUBCLASSED"},
    {ddh(571), "DDERR_HWNDALREADYSET"},
    {ddh(572), "DDERR_NOPALETTEATTACHED"},
    {ddh(573), "DDERR_NOPALETTEHW"},
    {ddh(574), "DDERR_BLTFASTCANTCLIP"},
    {ddh(575), "DDERR_NOBLTHW"},
    {ddh(576), "DDERR_NODDROPSHW"},
    {ddh(577), "DDERR_OVERLAYNOTVISIBLE"},
    {ddh(578), "DDERR_NOOVERLAYDEST"},
    {ddh(579), "DDERR_INVALIDPOSITION"},
    {ddh(580), "DDERR_NOTAOVERLAYSURFACE"},
    {ddh(581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {ddh(582), "DDERR_NOTFLIPPABLE"},
    {ddh(583), "DDERR_CANTDUPLICATE"},
    {ddh(584), "DDERR_NOTLOCKED"},
    {ddh(585), "DDERR_CANTCREATEDC"},
    {ddh(586), "DDERR_NODC"},
    {ddh(587), "DDERR_WRONGMODE"},
    {ddh(588), "DDERR_IMPLICITLYCREATED"},
    {ddh(589), "DDERR_NOTPALETTIZED"},
    {ddh(590), "DDERR_UNSUPPORTEDMODE"},
    {ddh(591), "DDERR_NOMIPMAPHW"},
    {ddh(592), "DDERR_INVALIDSURFACETYPE"},
    {ddh(620), "DDERR_DCALREADYCREATED"},
    {ddh(640), "DDERR_CANTPAGELOCK"},
    {ddh(660), "DDERR_CANTPAGEUNLOCK"},
    {ddh(680), "DDERR_NOTPAGELOCKED"},
    {0x800401F0u, "DDERR_NOTINITIALIZED"},
};
static_assert(std::size(dderrnames) == 100);

// Shared by all calls of dderrtext: the next call overwrites the text, so copy it if it must last.
char dderrbuffer[64];

}  // namespace

const char* dderrtext(uint32_t code) {
    const char* name = "Unknown Error";
    for (const auto& e : dderrnames)
        if (e.code == code) name = e.name;
    std::snprintf(dderrbuffer, sizeof dderrbuffer, "%s", name);
    return dderrbuffer;
}

// ---- debug log

void writelog(const char* fmt, ...) {
    // The file is opened at the first message, which empties any earlier log. If it cannot be
    // opened, the message is dropped and the next call tries again.
    if (!logfile) {
        logfile = std::fopen("log.txt", "w");
        if (!logfile) return;
        // Unbuffered, so the last messages reach the file even if the program crashes right after.
        std::setvbuf(logfile, nullptr, _IONBF, 0);
    }
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(logfile, fmt, ap);
    va_end(ap);
}

// ---- tests

void screenreset() {
    // closescreen returns at once when closed is set, so it is cleared first to make the release
    // really run, and again afterwards because closescreen sets it.
    closed = 0;
    closescreen();
    closed = 0;
    if (logfile) std::fclose(logfile);
    logfile = nullptr;
    std::memset(devices, 0, sizeof devices);
    // Zeroing record 0 also sets the mode count to 0. The start-up hooks, the measured clock and
    // the configuration variables keep their values.
    std::memset(modelist, 0, sizeof modelist);
    devicecount = 0;
    screenw = screenh = 0;
    screen565 = -1;
    curmode = 0;
    colorfill = 0;
    fullscreen = 0;
    use3d = 0;
    drawbuffer = nullptr;
    src16pitch = 0;
    memfree(swzbuffer);
    swzbuffer = nullptr;
    windowrect = {};
}
