// The game's one window: window classes, the message queue that the window
// procedure is fed from, the mouse pointer and the frame presenter.
//
// With a display the window is an SDL window (the game's frame scaled into a
// full-screen desktop window, or a plain window of the frame's size). Without
// one (DORN_HEADLESS=1, SDL_VIDEODRIVER=dummy, or no display at all) the
// window exists only here: messages are posted by the event source, and the
// presenter keeps the last frame, which can be written as a PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Messages the window procedure receives.
enum winmsg : unsigned {
    wm_create = 1,
    wm_destroy,
    wm_move,         // lparam: client origin, x in the low 16 bits, y in the high 16 bits (signed)
    wm_close,
    wm_activateapp,  // wparam: nonzero when the application becomes active
    wm_command,      // wparam: command id in the low 16 bits
    wm_timer,        // wparam: timer id
    wm_mousemove,    // lparam: frame x in the low 16 bits, y in the high 16 bits
    wm_quit,         // wparam: exit code
    wm_lbuttondown,  // lparam: the pointer as for wm_mousemove
    wm_rbuttondown,
    wm_char,         // wparam: the character typed (8 backspace, 9 tab, 13 return, 27 escape)
    wm_paint,        // the window was uncovered
    wm_user = 0x400, // a program's own messages from here on
};

using windowproc_fn = intptr_t (*)(void* window, unsigned msg, uintptr_t wparam, intptr_t lparam);

struct message {
    void* window;
    unsigned msg;
    uintptr_t wparam;
    intptr_t lparam;
};

inline intptr_t makelparam(int lo, int hi) {
    return static_cast<intptr_t>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | static_cast<uint32_t>(lo & 0xFFFF));
}
inline int loword(intptr_t v) { return static_cast<int>(v & 0xFFFF); }
inline int hiword(intptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }

// True when no display is used (see above).
bool headless();

// A window class names the procedure of its windows; registering a name
// again replaces its procedure. False for an empty name or no procedure.
bool registerclass(const std::string& name, windowproc_fn proc);

struct windowparams {
    std::string classname;
    std::string title;
    int width = 640;   // the game's frame
    int height = 480;
    bool fullscreen = true;
    bool hidden = false;  // made but never shown (its boxes still are)
};

// Creates and shows the one window (a previous one is destroyed, its queued
// messages dropped). wm_create is sent to the procedure before it returns;
// wm_activateapp follows through the queue. Installs the SIGTERM and SIGINT
// handlers (each signal is a wm_destroy from outside) and, with a display,
// the on-screen message boxes. The window is announced under its class and
// title (platform/windowname.h). Null when the class is unknown or the window
// cannot be made.
void* createwindow(const windowparams& p);
void destroywindow();
void* mainwindow();
std::string windowtitle();

struct rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The client area in the frame's own pixels: (0, 0, width, height).
rect clientrect();
// The client area in screen coordinates.
rect screenclientrect();

// The message queue. peekmessage and getmessage gather the event source's
// events first. getmessage removes the first message and is false for wm_quit.
void postmessage(void* window, unsigned msg, uintptr_t wparam, intptr_t lparam);
void postquitmessage(int code);
bool peekmessage(message& m);
bool getmessage(message& m);
intptr_t dispatchmessage(const message& m);
intptr_t defwindowproc(void* window, unsigned msg, uintptr_t wparam, intptr_t lparam);

// Where window and input events come from. The default source is the SDL
// window; tests and the end-to-end runner install their own, whose pump()
// feeds events through the functions below and postmessage.
struct event_source {
    virtual ~event_source() = default;
    virtual void pump() = 0;
};
void set_event_source(event_source* s);  // nullptr restores the default
void pumpevents();

// Feeding functions for event sources. Scan codes are the game's (0-255);
// buttons 0 left, 1 right, 2 middle.
void feed_key(int scancode, bool down);
void feed_mousebutton(int button, bool down);
void feed_mousemotion(int dx, int dy);
void feed_joybutton(int button, bool down);
// The pointer is at (x, y) of the frame (clamped to it): a wm_mousemove and
// the movement since the position last reported to the mouse device.
void feed_mouseposition(int x, int y);
// A character typed: a wm_char.
void feed_char(int c);

// Moves the pointer to (x, y) of the frame; the mouse device's movement
// starts again from there.
void warpmouse(int x, int y);
// The system cursor's display count: shown while it is 0 or more. Each call
// moves it by one and returns the new count.
int showcursor(bool show);

// Raises the main window and gives it the keyboard again (after a dialog of
// its own has closed). Keys pressed in the next moments, the one that closed
// the dialog among them, are the dialog's: they and their releases are not
// passed to the game.
void focusmainwindow();

// Lowers the process to idle priority, or brings it back; the priority is
// lowered only when it can be restored.
void setidlepriority(bool idle);

// The presenter.
enum class pixelformat { rgb555, rgb565 };
struct frame {
    int width = 0, height = 0;
    pixelformat format = pixelformat::rgb565;
    std::vector<uint16_t> pixels;  // width * height, rows packed
};
// Shows a finished 16-bit frame in the window (scaled to fit, keeping its
// shape) and keeps a copy of it. Pitch is in pixels.
void present(const uint16_t* pixels, int width, int height, int pitch, pixelformat format);
const frame& lastframe();
// How frames reach the window: "surface", "renderer", or "" without a
// window on a display (see platform/presenter.h).
std::string presenterinuse();
// Writes 16-bit pixels as an 8-bit RGB PNG; false on failure.
bool writepng(const std::string& path, const uint16_t* pixels, int width, int height, int pitch, pixelformat format);
bool savelastframe(const std::string& path);

// The same for a 24-bit picture (three bytes a pixel, blue, green, red,
// rows top-down; pitch in bytes): kept as it is, and shown (and kept as
// the last frame) in 5-6-5.
struct frame24 {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3, rows packed
};
void present24(const uint8_t* pixels, int width, int height, int pitch);
const frame24& lastframe24();
bool writepng24(const std::string& path, const uint8_t* pixels, int width, int height, int pitch);

}  // namespace plat
