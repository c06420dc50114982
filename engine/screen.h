// The screen: display devices, modes, surfaces and presentation.
#pragma once
#include <cstdint>

namespace plat {
class ddobject;
class ddsurface;
}  // namespace plat

// The 16-bit pixels the current frame is drawn into, and their pitch in pixels.
extern uint16_t* drawbuffer;
extern int src16pitch;

// The frame is drawn through the 3D device rather than the software rasterizer.
extern int use3d;
// The software rasterizer's z-buffer, xres x yres entries (row stride xres).
extern uint16_t* swzbuffer;
// Size and pixel format of the screen (1 pixel565, 0 pixel555, -1 unknown).
extern int screenw, screenh, screen565;

// One display device of the start-up table.
constexpr int maxdevices = 16;
struct devicerecord {
    char drivername[512];
    char description[512];  // the name shown for the device
    char hostdescription[512];
    uint8_t guid[16];
    const uint8_t* guidptr;  // guid, or null for the default driver
    int hardware;            // the driver has a hardware 3D device
    int dialogitem;          // combo-box item of the device dialog
};
extern devicerecord devices[maxdevices];
extern int devicecount;

// Display modes: record 0 holds the count in its fifth field, modes are 1..count.
constexpr int maxmodes = 128;
struct displaymode {
    int width, height, bits, format, spare;
};
extern displaymode modelist[maxmodes];

// The resolutions the device dialog offers.
struct dialogmode {
    int width, height, item;
};
constexpr int dialogmodecount = 9;
extern dialogmode dialogmodes[dialogmodecount];

// Start-up and shutdown.
void engineinit();
// The upper layers' steps of engineinit, installed at start-up: animdata
// after the device choice (the start-up animation data), afterinput last,
// after input (the move list, the scene's camera list and body mark).
// Null skips a step.
void setenginestart(void (*animdata)(), void (*afterinput)());
int enumdevices(int first);
int initgraphics(int device, int fullscreen);
int initdirectdraw(int device, int fullscreen);
void closegraphics();
int closescreen();

// Display modes.
int fitmode(int w, int h);
int findmode(int w, int h);
int getmode(int index, int* w, int* h, int* format);
int setmode(int index);
int getcurrentmode();
void getscreeninfo(int* w, int* h, int* format);
void set2dtarget(int w, int h, int format);
int createsurfaces();
int detectpixelformat(int index);

// Frame buffer and presentation.
uint16_t* getdrawbuffer(int* pitch, int sysmem);
uint16_t* lockscreen(int* pitch);
void unlockscreen();
int restorescreen();
int flipscreen();
int presentframe(const uint16_t* source, int x, int y, int w, int h, int sourcepitch, int copytofront);
void gdipresent(void* window);
int fliptogdi();
void setwindowrect(int x, int y, int w, int h);
// Fills a rectangle of the frame. With the blitter's colour fill the whole back
// buffer is filled and re-locked: the caller must take drawbuffer again after it.
int fillrect(int x, int y, int w, int h, uint16_t colour, uint16_t* destination);
void clearbuffer(uint16_t* buffer, int w, int h, int pitch);

// Queries.
long gettexturememory();
long getfreevideomemory(long* total);
uint16_t* getsysmemscreen();
void setusemmx(int on);
int blitvariant();
const char* dderrtext(uint32_t code);
void writelog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The DirectDraw object and the back buffer, for the 3D device and the
// texture cache (null before set-up and after shutdown).
plat::ddobject* getddobject();
plat::ddsurface* getbackbuffer();
// The processor clock in MHz, measured at the first call and kept.
int getcpumhz();

// For tests: forgets every device, mode, surface and the log file.
void screenreset();

// Configuration variables (rows of the game's table).
extern int xres, yres;  // screen size
extern int bitmode;  // 0 pixel555, 1 pixel565
extern int usegdi, usedialog, selected, usesysmembuffer;
