/*
 * Keeps the process-wide window state and turns window messages into flags and values that the
 * game polls. Start-up stores the instance and command line first, createmainwindow then resets
 * the rest and opens the window, and pumpmessages dispatches the messages that windowproc records.
 * Message boxes share one path that formats the text and shows it before any ending of the
 * program. The 16-bit bitmap here owns the pixels that drawbuffer points to in that mode.
 */
#include "engine/window.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/identity.h"
#include "engine/screen.h"
#include "engine/timing.h"
#include "engine/trace.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/window.h"

// Configuration variables (rows of the game's table).
int globalmx, globalmy;

int mousex = -1, mousey = 0;

namespace {

constexpr int boxtextsize = 1024;
constexpr size_t cmdlinemax = 255;
bool fatalthrows = false;

// The window state: one instance, process-wide.
struct windowstate {
    void* instance = nullptr;
    int showcmd = 1;
    std::string cmdline;
    void* window = nullptr;
    int fullscreen = 0;
    int width = 0, height = 0;
    int menupresent = 0;
    int menuid = 0;
    plat::rect clientrect;
    plat::rect screenclientrect;
    int mousex = 0, mousey = 0;
    // Set by windowproc on an activation message and cleared by the check functions, which makes a
    // change reportable once.
    int activationchanged = 0;
    int active = 0;
    int quit = 0;
    uint32_t wndword = 0;
    int creationflag = 0;
};
windowstate ws;

std::vector<uint16_t> gdibits;

uint64_t (*cpucounter)() = nullptr;

// Does not return: it throws when setfatalthrows is on, so a caller can go on with the next input,
// and exits with status 1 otherwise.
[[noreturn]] void endprogram(const char* title, const std::string& text) {
    if (fatalthrows) throw fatal_error(title ? title : "", text);
    std::exit(1);
}

// Formats into a fixed buffer, which cuts longer text at 1023 characters, and hands the result
// back in text so that a fatal_error can carry the same words the box showed.
plat::box_answer showbox(const char* title, plat::box_kind kind, std::string& text, const char* fmt, va_list ap) {
    char buf[boxtextsize] = {};
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    text = buf;
    // Outside usegdi mode the screen is unlocked and flipped to the GDI side before the box is
    // shown.
    if (!usegdi) {
        unlockscreen();
        fliptogdi();
    }
    return plat::msgbox().show(title ? title : "", text, kind);
}

}  // namespace

void setfatalthrows(bool on) { fatalthrows = on; }

void warnbox(const char* title, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    showbox(title, plat::box_kind::ok, text, fmt, ap);
    va_end(ap);
}

void askbox(const char* title, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    plat::box_answer a = showbox(title, plat::box_kind::okcancel, text, fmt, ap);
    va_end(ap);
    // The box has closed by now, and va_end has run, so leaving by exception or exit skips no
    // cleanup of the argument list.
    if (a == plat::box_answer::cancel) endprogram(title, text);
}

void errorbox(const char* title, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text;
    showbox(title, plat::box_kind::ok, text, fmt, ap);
    va_end(ap);
    endprogram(title, text);
}

void setstartup(void* instance, int showcmd, const char* cmdline) {
    ws.instance = instance;
    ws.showcmd = showcmd;
    ws.cmdline = cmdline ? cmdline : "";
    if (ws.cmdline.size() > cmdlinemax) ws.cmdline.resize(cmdlinemax);
}

int registerwindowclass(void* instance, int menuid) {
    // A full-screen window has no menu. This reads ws.fullscreen, so createmainwindow must set
    // that field before it registers the class.
    ws.menuid = ws.fullscreen ? 0 : menuid;
    return plat::registerclass(setupproduct, windowproc) ? 1 : 0;
}

void* createwindow(void* instance, int showcmd, int width, int height, int fullscreen) {
    plat::windowparams p;
    p.classname = setupproduct;
    p.title = setupproduct;
    p.width = width;
    p.height = height;
    p.fullscreen = fullscreen != 0;
    void* w = plat::createwindow(p);
    // On failure the stored handle and rectangles stay as they were; they are filled in only once
    // a window exists.
    if (!w) return nullptr;
    ws.clientrect = plat::clientrect();
    ws.screenclientrect = plat::screenclientrect();
    ws.window = w;
    return w;
}

int createmainwindow(int width, int height, int fullscreen, int menuid) {
    void* instance = ws.instance;
    int showcmd = ws.showcmd;
    std::string cmdline = ws.cmdline;
    // The reset wipes the start-up values too, hence the copies taken above and put back below.
    ws = windowstate{};
    ws.instance = instance;
    ws.showcmd = showcmd;
    ws.cmdline = cmdline;
    ws.fullscreen = fullscreen;
    if (!registerwindowclass(ws.instance, menuid)) return 0;
    if (!createwindow(ws.instance, ws.showcmd, width, height, fullscreen)) return 0;
    // Size and menu flag are recorded only after both steps succeed; after a failure getwindowsize
    // still gives 0 by 0.
    if (menuid && !fullscreen) ws.menupresent = 1;
    ws.width = width;
    ws.height = height;
    return 1;
}

intptr_t windowproc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
    // Cleared on each message, so the flag lasts only until the next message arrives.
    ws.creationflag = 0;
    switch (message) {
    case plat::wm_create:
        if (wparam == 1) ws.creationflag = 1;
        return plat::defwindowproc(window, message, wparam, lparam);
    case plat::wm_destroy:
        ws.quit = 1;
        plat::postquitmessage(0);
        return 0;
    case plat::wm_move: {
        ws.clientrect = plat::clientrect();
        // The position is two signed 16-bit halves: a low word of 0xFFF6 means x = -10, as for a
        // window partly off the left edge. Without the casts it would read as 65526.
        int x = static_cast<int16_t>(plat::loword(lparam));
        int y = static_cast<int16_t>(plat::hiword(lparam));
        setwindowrect(x, y, ws.clientrect.right - ws.clientrect.left, ws.clientrect.bottom - ws.clientrect.top);
        return plat::defwindowproc(window, message, wparam, lparam);
    }
    // Swallowed: the default handling would destroy the window, so a close request alone does not
    // end the program.
    case plat::wm_close:
        return 0;
    case plat::wm_activateapp:
        ws.activationchanged = 1;
        ws.active = wparam != 0;
        return 0;
    case plat::wm_command:
        if (ws.menupresent) debugtrace("command %d", plat::loword(static_cast<intptr_t>(wparam)));
        return plat::defwindowproc(window, message, wparam, lparam);
    case plat::wm_timer:
        return 0;
    case plat::wm_mousemove:
        ws.mousex = plat::loword(lparam);
        ws.mousey = plat::hiword(lparam);
        return 1;
    default:
        return plat::defwindowproc(window, message, wparam, lparam);
    }
}

// A quit is noticed in three places: the flag left by wm_destroy, a quit message at the head of
// the queue, and getmessage giving 0 when one turns up behind other messages. The flag is kept, so
// later calls go on returning 0 until createmainwindow resets the state.
int pumpmessages() {
    if (ws.quit) return 0;
    plat::message m{};
    if (plat::peekmessage(m) && m.msg == plat::wm_quit) return 0;
    while (plat::peekmessage(m)) {
        if (!plat::getmessage(m)) return 0;
        plat::dispatchmessage(m);
    }
    return 1;
}

int checkdeactivate() {
    int result = ws.activationchanged && !ws.active;
    ws.activationchanged = 0;
    if (result) plat::setidlepriority(true);
    return result;
}

int checkactivate() {
    int result = ws.activationchanged && ws.active;
    ws.activationchanged = 0;
    if (result) plat::setidlepriority(false);
    return result;
}

void* getwindow() { return ws.window; }
void* getinstance() { return ws.instance; }

void getwindowsize(int* width, int* height) {
    if (width) *width = ws.width;
    if (height) *height = ws.height;
}

int isfullscreen() { return ws.fullscreen; }

void getwindowmouse(int* x, int* y, int* buttons) {
    if (x) *x = ws.mousex;
    if (y) *y = ws.mousey;
    if (buttons) *buttons = 0;
}

uint32_t gettime() { return plat::millis(); }

// Cycles divided by microseconds is MHz directly: 60,000,000 cycles over 20,000 microseconds give
// 3000. The loop ends only after the full window has passed, so the divisor is at least 20,000.
int measurecpumhz() {
    uint64_t (*counter)() = cpucounter ? cpucounter : readtsc;
    // Counted against the microsecond clock, a short window gives the rate
    // to well within a percent. The wait sleeps in 1 ms steps, so a virtual
    // clock moves too.
    uint64_t t0 = plat::micros();
    uint64_t c0 = counter();
    while (plat::micros() - t0 < cpumeasuremicros) plat::sleep_micros(1000);
    uint64_t c1 = counter();
    uint64_t t1 = plat::micros();
    return static_cast<int>((c1 - c0) / (t1 - t0));
}

void setcpucounter(uint64_t (*counter)()) { cpucounter = counter; }

// Sets both copies of the position together with the pointer, so that they agree; at 640 by 480
// all become 320, 240.
void centremouse() {
    globalmx = xres / 2;
    globalmy = yres / 2;
    mousex = globalmx;
    mousey = globalmy;
    plat::warpmouse(globalmx, globalmy);
}

bitmapinfoheader gdiheader{};

void creategdidib(int width, int height, int bits) {
    gdiheader = bitmapinfoheader{};
    gdiheader.size = sizeof(bitmapinfoheader);
    gdiheader.width = width;
    // Negative height marks rows as top-down, matching a buffer whose first pixel is the top left
    // one.
    gdiheader.height = -height;
    gdiheader.planes = 1;
    gdiheader.bitcount = static_cast<uint16_t>(bits);
    gdiheader.compression = 0;
    // Two bytes per pixel: 640 by 480 gives 614,400. src16pitch below counts pixels, not bytes.
    gdiheader.sizeimage = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 2u;
    src16pitch = width;
    set2dtarget(width, height, 0);
    // Must come before the allocation, where a negative size would turn into a huge unsigned one.
    if (width <= 0 || height <= 0 || bits != 16) errorbox("error", "create dib section fail");
    gdibits.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Taken after assign, which may move the pixels and leave an earlier pointer dangling.
    drawbuffer = gdibits.data();
}

uint16_t* getgdidib() { return gdibits.empty() ? nullptr : gdibits.data(); }

void freegdidib() {
    // Compared before the pixels are released; a drawbuffer that points elsewhere is left alone.
    if (drawbuffer == getgdidib()) drawbuffer = nullptr;
    gdibits.clear();
    gdibits.shrink_to_fit();
}

void releasedisplay() {
    if (!usegdi) closegraphics();
}

const char* getcmdline() { return ws.cmdline.c_str(); }

// Compares the whole stored line without regard to case, after its cut to 255 characters; null
// gives 0.
int cmdlineequals(const char* text) { return text && strcasecmp(text, ws.cmdline.c_str()) == 0 ? 1 : 0; }

void setwndword(uint32_t value) { ws.wndword = value; }
uint32_t getwndword() { return ws.wndword; }
int getwndflag() { return ws.creationflag; }
void emptyproc() {}
