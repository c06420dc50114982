/*
 * Runs one main window, an SDL window or, without a display, only a record in memory, and feeds
 * its window procedure from a message queue. Events from SDL or an installed event source go
 * through the feed functions, which pass keys, buttons and movement to the input side and post
 * messages; getmessage collects these and dispatchmessage hands them to the procedure. Frames take
 * a separate path: present keeps a copy and shows that copy through the window's presenter, if
 * there is one. A class must be registered before createwindow, and after a lost display teardown
 * frees neither the SDL window nor the presenter.
 */
#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/presenter.h"
#include "platform/windowname.h"
#include "platform/x11watch.h"

namespace plat {
namespace {

struct windowclass {
    std::string name;
    windowproc_fn proc;
};
std::vector<windowclass> classes;

// The presenter of a window whose display was lost: its SDL objects die
// with the connection, so it is kept rather than freed.
presenter* abandoned = nullptr;

// Owns the SDL window and its presenter. Both stay null for a headless window, so code that draws
// or asks SDL tests them first. The window's address is the handle that callers and messages
// carry.
struct window {
    windowparams params;
    windowproc_fn proc = nullptr;
    SDL_Window* sdl = nullptr;
    std::unique_ptr<presenter> shows;
    // The pointer position last reported to the mouse device, in frame pixels.
    int reportedx = 0, reportedy = 0;
    // The pointer as the window procedure last saw it.
    int pointerx = 0, pointery = 0;

    ~window() {
        if (displaylost()) {
            abandoned = shows.release();
            return;
        }
        // The presenter was opened on the SDL window, so it has to go before that window is
        // destroyed.
        shows.reset();
        if (sdl) SDL_DestroyWindow(sdl);
    }
};

std::unique_ptr<window> mainwin;
bool videoup = false;
std::deque<message> queue;
event_source* source = nullptr;
// The last frames belong to the process, not to the window: they are kept without a display and
// outlive destroywindow.
frame last;
frame24 last24;
int cursorcount = 0;
// Set by the signal handler and read by pumpevents, hence the type that a handler may write
// without tearing.
volatile std::sig_atomic_t destroyrequests = 0;

// Keys that were down when a dialog gave the keyboard back: the press that
// closed the dialog reaches the window again when it regains the focus (the
// keyboard state is reconciled as a press), so presses in the first moments
// after a dialog, and their releases, stay the dialog's.
constexpr uint32_t dialogkeysms = 300;
// In SDL ticks; 0 means that no dialog has closed yet, and dialogkey then claims no new presses.
uint32_t dialogkeysuntil = 0;
// Keys whose press went to the dialog and whose release has not come yet.
std::vector<SDL_Scancode> dialogkeys;

// True when a key event belongs to the dialog just closed.
bool dialogkey(const SDL_KeyboardEvent& k) {
    // Membership in dialogkeys decides first, the time only for new presses. If the dialog closes
    // at tick 5000, the limit is 5300: a key pressed at 5100 is claimed, and so is its release at
    // 6000, while a key first pressed at 5300 goes to the game.
    auto held = std::find(dialogkeys.begin(), dialogkeys.end(), k.keysym.scancode);
    if (k.type == SDL_KEYUP) {
        if (held == dialogkeys.end()) return false;
        dialogkeys.erase(held);
        return true;
    }
    if (held != dialogkeys.end()) return true;  // its repeats
    if (!SDL_TICKS_PASSED(k.timestamp, dialogkeysuntil) && dialogkeysuntil) {
        dialogkeys.push_back(k.keysym.scancode);
        return true;
    }
    return false;
}
sdl_msgbox screenbox;

bool envis(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

// Only sets a flag, because posting to the queue may allocate memory, which a signal handler must
// not do. pumpevents turns the flag into a wm_destroy.
void onsignal(int) { destroyrequests = 1; }

void catchsignals() {
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool startvideo() {
    if (videoup) return true;
    // The hints come before the initialisation so that it sees them. This first one leaves SIGINT
    // and SIGTERM to onsignal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window already arrives as a window event that posts wm_close; an added SDL_QUIT
    // would post a second one.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoup = true;
    return true;
}

// Where the frame lies in the window, in window pixels.
SDL_FRect framerectinwindow(const window& w) {
    int ww = w.params.width, wh = w.params.height;
    SDL_GetWindowSize(w.sdl, &ww, &wh);
    placement p = w.shows ? w.shows->where(w.params.width, w.params.height) : placement{0, 0, ww, wh};
    // mousefromwindow divides by this width and height, so an empty placement is replaced by the
    // unscaled frame.
    if (p.w <= 0 || p.h <= 0) p = {0, 0, w.params.width, w.params.height};
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.w), static_cast<float>(p.h)};
}

void mousefromwindow(const window& w, int wx, int wy) {
    SDL_FRect r = framerectinwindow(w);
    // Undoes the presenter's scaling. With a 640-pixel-wide frame shown 1440 wide from x 240,
    // window x 960 gives (960 - 240) * 640 / 1440 = 320. Points beside the frame give values
    // outside it, which feed_mouseposition clamps.
    int x = static_cast<int>(std::floor((wx - r.x) * w.params.width / r.w));
    int y = static_cast<int>(std::floor((wy - r.y) * w.params.height / r.h));
    feed_mouseposition(x, y);
}

// A lost display ends the game as a close of its window would.
void ondisplaylost(window& w) {
    // sdlpump comes here on every pump after the loss, but the wm_destroy must be posted only
    // once.
    static bool told = false;
    if (told) return;
    told = true;
    set_default_msgbox(nullptr);
    // The message boxes must stop using the window as their parent, since it went with the
    // connection.
    screenbox.parent = nullptr;
    postmessage(&w, wm_destroy, 0, 0);
}

void sdlpump() {
    if (!mainwin || !mainwin->sdl) return;
    window& w = *mainwin;
    if (displaylost()) return ondisplaylost(w);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_TEXTINPUT:
            // While a key claimed by the dialog is still held, its text is the dialog's too.
            if (!dialogkeys.empty()) break;
            // The text is UTF-8. Bytes from 0x80 up belong to characters outside ASCII and are
            // dropped, so a wm_char from here carries plain ASCII.
            for (const char* c = e.text.text; *c; c++)
                if (static_cast<unsigned char>(*c) < 0x80) feed_char(*c);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (dialogkey(e.key)) break;
            if (e.type == SDL_KEYDOWN) {
                SDL_Keycode k = e.key.keysym.sym;
                // These keys produce no text event, so their characters are made here; their SDL
                // key codes are already 8, 9, 13 and 27. This stands before the repeat test so
                // that a held backspace keeps sending characters.
                if (k == SDLK_BACKSPACE || k == SDLK_TAB || k == SDLK_RETURN || k == SDLK_ESCAPE) feed_char(static_cast<int>(k));
            }
            // The input side gets state changes only: one press and one release, however long the
            // key is held.
            if (e.key.repeat) break;
            // A code of 0 means that the key has no counterpart among the game's scan codes, and
            // it is skipped.
            if (int code = scancodefromsdl(e.key.keysym.scancode)) feed_key(code, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            mousefromwindow(w, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Maps to the numbering of feed_mousebutton; further buttons become -1 and are
            // ignored.
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE                                     ? 2
                                                                                               : -1;
            if (b >= 0) feed_mousebutton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (e.jbutton.which == joystick_sdlinstance()) feed_joybutton(e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: postmessage(&w, wm_activateapp, 1, 0); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: postmessage(&w, wm_activateapp, 0, 0); break;
            case SDL_WINDOWEVENT_MOVED: postmessage(&w, wm_move, 0, makelparam(e.window.data1, e.window.data2)); break;
            case SDL_WINDOWEVENT_CLOSE: postmessage(&w, wm_close, 0, 0); break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) postmessage(&w, wm_paint, 0, 0);
                // After uncovering or resizing, the kept frame is shown again, so the picture
                // returns even if the program presents nothing new.
                if (w.shows) {
                    w.shows->invalidate();
                    if (!last.pixels.empty()) w.shows->show(last, damage{true, {}});
                }
                break;
            default: break;
            }
            break;
        case SDL_QUIT:
            postmessage(&w, wm_close, 0, 0);
            break;
        default:
            break;
        }
    }
}

// Whether a window manager runs on the X display (one that follows the
// desktop conventions names itself on the root window). Asked only of X.
bool windowmanagerruns(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Outside X11 the question does not arise; true lets the full-screen request go ahead.
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* d = info.info.x11.display;
    // The True argument asks for the atom only if it exists. If no client has ever created it, no
    // window manager can have set the property, and None settles the matter.
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads a single item of type window; a missing property or one of another type leaves n at 0.
    bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                                    &after, &data) == Success &&
                 n == 1;
    if (data) XFree(data);
    return found;
}

bool opensdlwindow(window& w) {
    if (!startvideo()) return false;
    const windowparams& p = w.params;
    // Full screen: a borderless window over the whole desktop, which covers
    // the screen even where no window manager takes the full-screen request.
    // Where none runs, the request is not made: SDL would wait for an answer.
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED, width = p.width, height = p.height;
    Uint32 flags = p.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (presenterwantsopengl()) flags |= SDL_WINDOW_OPENGL;
    SDL_DisplayMode desktop{};
    // If the desktop size cannot be read, the window falls back to a plain one of the frame's
    // size.
    bool fullscreen = p.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    if (fullscreen) {
        x = y = 0;
        width = desktop.w;
        height = desktop.h;
        flags |= SDL_WINDOW_BORDERLESS;
    }
    // From here w owns the SDL window, so a later failure needs no cleanup: the destructor
    // destroys it when createwindow drops w.
    w.sdl = SDL_CreateWindow(p.title.c_str(), x, y, width, height, flags);
    if (!w.sdl) return false;
    if (fullscreen && windowmanagerruns(w.sdl)) SDL_SetWindowFullscreen(w.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    w.shows = openpresenter(w.sdl);
    if (!w.shows) return false;
    w.shows->blank();
    // showcursor may have been called before video was up; the count it kept takes effect here.
    SDL_ShowCursor(cursorcount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    watchdisplay(w.sdl, w.shows->kind() == presentkind::renderer);
    // A hidden window cannot serve as the parent of a visible box, so the boxes then stand alone.
    screenbox.parent = p.hidden ? nullptr : w.sdl;
    set_default_msgbox(&screenbox);
    return true;
}

// Describes either kind of picture to the PNG writer. A non-null bgr selects 24-bit input, with
// pitch in bytes; otherwise pixels is read, with pitch in pixels. The row buffer is borrowed from
// writepngfile.
struct pngimage {
    const uint16_t* pixels;  // or, for a 24-bit picture, bgr
    const uint8_t* bgr;
    int width, height, pitch;
    pixelformat format;
    uint8_t* row;  // width * 3 bytes
};

void pngrows(png_structp png, png_infop info, FILE* f, const pngimage& img) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; y++) {
        if (img.bgr) {
            const uint8_t* src = img.bgr + static_cast<size_t>(y) * img.pitch;
            for (int x = 0; x < img.width; x++) {
                uint8_t* px = img.row + static_cast<size_t>(x) * 3;
                // The source has blue first while PNG wants red first, so the outer two bytes
                // change places.
                px[0] = src[x * 3 + 2];
                px[1] = src[x * 3 + 1];
                px[2] = src[x * 3];
            }
        } else {
            const uint16_t* src = img.pixels + static_cast<size_t>(y) * img.pitch;
            for (int x = 0; x < img.width; x++) expandpixel(src[x], img.format, img.row + static_cast<size_t>(x) * 3);
        }
        png_write_row(png, img.row);
    }
    png_write_end(png, nullptr);
}

// libpng reports errors by longjmp: nothing here owns anything.
bool pngwrite(png_structp png, png_infop info, FILE* f, const pngimage& img) {
    // When libpng fails anywhere inside pngrows, control returns to this point with a nonzero
    // value, and the failure becomes an ordinary false.
    if (setjmp(png_jmpbuf(png))) return false;
    pngrows(png, info, f, img);
    return true;
}

// Writes the picture as a PNG file; a failed file is removed.
bool writepngfile(const std::string& path, pngimage img) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Allocated outside pngwrite, so that the jump on an error does not pass over its destructor.
    std::vector<uint8_t> row(static_cast<size_t>(img.width) * 3);
    img.row = row.data();
    bool ok = info && pngwrite(png, info, f, img);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered data may reach the disk only on closing, so a full disk can show up here and must
    // count as a failure.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace

bool headless() {
    // These settings win even when a display is present.
    if (envis("DORN_HEADLESS", "1") || envis("SDL_VIDEODRIVER", "dummy")) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return !(x && *x) && !(wl && *wl);
}

bool registerclass(const std::string& name, windowproc_fn proc) {
    if (name.empty() || !proc) return false;
    for (windowclass& c : classes) {
        if (c.name == name) {
            // An open window keeps the procedure it copied at creation; the new one applies to
            // windows created afterwards.
            c.proc = proc;
            return true;
        }
    }
    classes.push_back({name, proc});
    return true;
}

void* createwindow(const windowparams& p) {
    // Comes before the checks, so even a call that fails leaves the previous window gone.
    destroywindow();
    auto it = std::find_if(classes.begin(), classes.end(), [&](const windowclass& c) { return c.name == p.classname; });
    if (it == classes.end() || p.width <= 0 || p.height <= 0) return nullptr;
    catchsignals();
    auto w = std::make_unique<window>();
    w->params = p;
    w->proc = it->proc;
    // Movement is first measured from the middle of the frame: at 640 x 480, a first position of
    // (330, 240) reports a movement of (10, 0).
    w->reportedx = p.width / 2;
    w->reportedy = p.height / 2;
    if (!headless() && !opensdlwindow(*w)) {
        set_default_msgbox(nullptr);
        return nullptr;
    }
    // The window is installed before the procedure first runs, so that mainwindow, clientrect and
    // the like already work inside wm_create.
    mainwin = std::move(w);
    announcewindow({p.classname, p.title});
    void* handle = mainwin.get();
    mainwin->proc(handle, wm_create, 0, 0);
    rect sc = screenclientrect();
    mainwin->proc(handle, wm_move, 0, makelparam(sc.left, sc.top));
    // An SDL window gets this message from its focus events; a headless one has none, so it is
    // posted here.
    if (!mainwin->sdl) postmessage(handle, wm_activateapp, 1, 0);
    return handle;
}

void destroywindow() {
    withdrawwindow();
    // Old messages must not survive: a new window could get the same address, and dispatchmessage
    // compares nothing else. A pending wm_quit is dropped too, so postquitmessage belongs after
    // this call.
    queue.clear();
    set_default_msgbox(nullptr);
    // The boxes let go of the window before it is destroyed below.
    screenbox.parent = nullptr;
    mainwin.reset();
}

void* mainwindow() { return mainwin.get(); }

std::string windowtitle() {
    if (!mainwin) return "";
    if (mainwin->sdl) return SDL_GetWindowTitle(mainwin->sdl);
    return mainwin->params.title;
}

rect clientrect() {
    if (!mainwin) return {};
    return {0, 0, mainwin->params.width, mainwin->params.height};
}

rect screenclientrect() {
    if (!mainwin) return {};
    int x = 0, y = 0;
    // Full-screen and headless windows have their origin at (0, 0).
    if (mainwin->sdl && !mainwin->params.fullscreen) SDL_GetWindowPosition(mainwin->sdl, &x, &y);
    return {x, y, x + mainwin->params.width, y + mainwin->params.height};
}

void postmessage(void* w, unsigned msg, uintptr_t wparam, intptr_t lparam) { queue.push_back({w, msg, wparam, lparam}); }

void postquitmessage(int code) { postmessage(nullptr, wm_quit, static_cast<uintptr_t>(code), 0); }

bool peekmessage(message& m) {
    pumpevents();
    if (queue.empty()) return false;
    // The message is copied but stays in the queue, so repeated peeks return the same one until
    // getmessage removes it.
    m = queue.front();
    return true;
}

// Polls about once a millisecond until a message arrives. wm_quit is removed like the others and
// still fills m, so the caller finds the exit code in wparam after the loop ends.
bool getmessage(message& m) {
    while (!peekmessage(m)) sleep_micros(1000);
    queue.pop_front();
    return m.msg != wm_quit;
}

intptr_t dispatchmessage(const message& m) {
    // Drops messages for a window that no longer exists, and those without a window, such as
    // wm_quit.
    if (!mainwin || m.window != mainwin.get()) return 0;
    return mainwin->proc(m.window, m.msg, m.wparam, m.lparam);
}

intptr_t defwindowproc(void*, unsigned, uintptr_t, intptr_t) { return 0; }

void set_event_source(event_source* s) { source = s; }

void pumpevents() {
    // An installed source replaces SDL polling altogether.
    if (source) source->pump();
    else sdlpump();
    if (mainwin) receivewindowmessages(mainwin.get());
    if (destroyrequests) {
        destroyrequests = 0;
        if (mainwin) postmessage(mainwin.get(), wm_destroy, 0, 0);
    }
}

void feed_key(int scancode, bool down) { input_feedkey(scancode, down); }
void feed_mousebutton(int button, bool down) {
    input_feedbutton(button, down);
    // The middle button reaches the input side but has no message. The position is the last one
    // fed or warped to, so a source should feed the position before the press.
    if (mainwin && down && (button == 0 || button == 1))
        postmessage(mainwin.get(), button == 0 ? wm_lbuttondown : wm_rbuttondown, 0,
                    makelparam(mainwin->pointerx, mainwin->pointery));
}

void feed_char(int c) {
    if (mainwin) postmessage(mainwin.get(), wm_char, static_cast<uintptr_t>(c & 0xFF), 1);
}
void feed_mousemotion(int dx, int dy) { input_feedmotion(dx, dy); }
void feed_joybutton(int button, bool down) { input_feedjoybutton(button, down); }

void feed_mouseposition(int x, int y) {
    if (!mainwin) return;
    window& w = *mainwin;
    x = std::clamp(x, 0, w.params.width - 1);
    y = std::clamp(y, 0, w.params.height - 1);
    w.pointerx = x;
    w.pointery = y;
    postmessage(&w, wm_mousemove, 0, makelparam(x, y));
    // The reported position moves on only when the input side accepts the movement. If a step from
    // 320 to 330 is refused and the pointer then reaches 335, the next report carries all 15
    // pixels.
    if (input_feedmotion(x - w.reportedx, y - w.reportedy)) {
        w.reportedx = x;
        w.reportedy = y;
    }
}

void warpmouse(int x, int y) {
    if (!mainwin) return;
    window& w = *mainwin;
    x = std::clamp(x, 0, w.params.width - 1);
    y = std::clamp(y, 0, w.params.height - 1);
    if (w.sdl && !displaylost()) {
        // Handles motion events already waiting; taken after the warp, they would be measured
        // against the new position and appear as a jump.
        sdlpump();
        SDL_FRect r = framerectinwindow(w);
        float scale = r.w / w.params.width;
        // Aims at the middle of the scaled pixel so that the resulting motion event maps back to
        // the same one. At scale 2.25 and offset 0, x 1 goes to 3, which maps back to 1; without
        // the half it would go to 2 and map to 0.
        SDL_WarpMouseInWindow(w.sdl, static_cast<int>(r.x + (x + 0.5f) * scale), static_cast<int>(r.y + (y + 0.5f) * scale));
    }
    // With both positions set to the target, the motion event caused by the warp itself reports no
    // movement.
    w.reportedx = x;
    w.reportedy = y;
    w.pointerx = x;
    w.pointery = y;
}

int showcursor(bool show) {
    cursorcount += show ? 1 : -1;
    // Without video only the count changes, and opensdlwindow applies it later.
    if (videoup && !displaylost()) SDL_ShowCursor(cursorcount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorcount;
}

void focusmainwindow() {
    if (!mainwin || !mainwin->sdl) return;
    SDL_RaiseWindow(mainwin->sdl);
    // Without a window manager nobody else hands the keyboard back.
    SDL_SetWindowInputFocus(mainwin->sdl);
    dialogkeys.clear();
    dialogkeysuntil = SDL_GetTicks() + dialogkeysms;
    // The tick counter wraps around, and a sum of exactly 0 would read as no dialog at all.
    if (!dialogkeysuntil) dialogkeysuntil = 1;
}

void setidlepriority(bool idle) {
    static bool lowered = false;
    static int normal = 0;
    if (idle && !lowered) {
        // getpriority may return -1 as a valid priority, so only errno tells a failure apart.
        errno = 0;
        int now = getpriority(PRIO_PROCESS, 0);
        if (errno) return;
        rlimit rl{};
        // An unprivileged process may raise its priority again only as far as RLIMIT_NICE allows,
        // which is down to nice 20 minus the limit. Returning to nice 0 thus needs a limit of at
        // least 20; with less, the priority is left alone.
        bool canrestore = geteuid() == 0 ||
                          (getrlimit(RLIMIT_NICE, &rl) == 0 && (rl.rlim_cur == RLIM_INFINITY || 20 - now <= static_cast<long>(rl.rlim_cur)));
        if (canrestore && setpriority(PRIO_PROCESS, 0, 19) == 0) {
            normal = now;
            lowered = true;
        }
    } else if (!idle && lowered) {
        setpriority(PRIO_PROCESS, 0, normal);
        lowered = false;
    }
}

void present(const uint16_t* pixels, int width, int height, int pitch, pixelformat format) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return;
    // The frame is kept whether or not a window can show it, and the presenter is given the kept
    // copy, so the caller may reuse its buffer afterwards.
    damage d = keepframe(last, pixels, width, height, pitch, format);
    if (mainwin && mainwin->shows && !displaylost()) mainwin->shows->show(last, d);
}

const frame& lastframe() { return last; }

std::string presenterinuse() {
    if (!mainwin || !mainwin->shows) return "";
    return mainwin->shows->kind() == presentkind::surface ? "surface" : "renderer";
}

bool writepng(const std::string& path, const uint16_t* pixels, int width, int height, int pitch, pixelformat format) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return false;
    return writepngfile(path, {pixels, nullptr, width, height, pitch, format, nullptr});
}

bool savelastframe(const std::string& path) {
    // Before the first frame the width is 0, and writepng returns false without creating a file.
    return writepng(path, last.pixels.data(), last.width, last.height, last.width, last.format);
}

void present24(const uint8_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 3) return;
    last24.width = width;
    last24.height = height;
    last24.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // The window shows it through the presenter of 16-bit frames, as 5-6-5.
    static std::vector<uint16_t> shown;
    shown.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * pitch;
        // Copied row by row because the source rows may have padding, while the kept ones are
        // packed.
        std::memcpy(&last24.pixels[static_cast<size_t>(y) * width * 3], src, static_cast<size_t>(width) * 3);
        uint16_t* dst = &shown[static_cast<size_t>(y) * width];
        // Keeps the top 5, 6 and 5 bits of red, green and blue. Blue 255, green 128, red 0 becomes
        // 0 + (32 << 5) + 31 = 0x041F.
        for (int x = 0; x < width; x++, src += 3)
            dst[x] = static_cast<uint16_t>(((src[2] >> 3) << 11) | ((src[1] >> 2) << 5) | (src[0] >> 3));
    }
    present(shown.data(), width, height, width, pixelformat::rgb565);
}

const frame24& lastframe24() { return last24; }

bool writepng24(const std::string& path, const uint8_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 3) return false;
    // The pixel format only fills its place here: pngrows does not read it when bgr is set.
    return writepngfile(path, {nullptr, pixels, width, height, pitch, pixelformat::rgb565, nullptr});
}

}  // namespace plat
