#include "platform/window.h"

#include <SDL.h>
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

namespace plat {
namespace {

struct windowclass {
    std::string name;
    windowproc_fn proc;
};
std::vector<windowclass> classes;

struct window {
    windowparams params;
    windowproc_fn proc = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texw = 0, texh = 0;
    pixelformat texformat = pixelformat::rgb565;
    // The pointer position last reported to the mouse device, in frame pixels.
    int reportedx = 0, reportedy = 0;

    ~window() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (sdl) SDL_DestroyWindow(sdl);
    }
};

std::unique_ptr<window> mainwin;
bool videoup = false;
std::deque<message> queue;
event_source* source = nullptr;
frame last;
int cursorcount = 0;
volatile std::sig_atomic_t destroyrequests = 0;
sdl_msgbox screenbox;

bool envis(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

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
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoup = true;
    return true;
}

// Where the frame lies in a w x h area: scaled to fit, centred.
SDL_FRect fitrect(int areaw, int areah, int framew, int frameh) {
    float scale = std::min(static_cast<float>(areaw) / framew, static_cast<float>(areah) / frameh);
    float dw = framew * scale, dh = frameh * scale;
    return {(areaw - dw) / 2, (areah - dh) / 2, dw, dh};
}

SDL_FRect framerectinwindow(const window& w) {
    int ww = w.params.width, wh = w.params.height;
    SDL_GetWindowSize(w.sdl, &ww, &wh);
    return fitrect(ww, wh, w.params.width, w.params.height);
}

void mousefromwindow(const window& w, int wx, int wy) {
    SDL_FRect r = framerectinwindow(w);
    int x = static_cast<int>(std::floor((wx - r.x) * w.params.width / r.w));
    int y = static_cast<int>(std::floor((wy - r.y) * w.params.height / r.h));
    feed_mouseposition(x, y);
}

void sdlpump() {
    if (!mainwin || !mainwin->sdl) return;
    window& w = *mainwin;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            if (int code = scancodefromsdl(e.key.keysym.scancode)) feed_key(code, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            mousefromwindow(w, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE                                     ? 2
                                                                                               : -1;
            if (b >= 0) feed_mousebutton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: postmessage(&w, wm_activateapp, 1, 0); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: postmessage(&w, wm_activateapp, 0, 0); break;
            case SDL_WINDOWEVENT_MOVED: postmessage(&w, wm_move, 0, makelparam(e.window.data1, e.window.data2)); break;
            case SDL_WINDOWEVENT_CLOSE: postmessage(&w, wm_close, 0, 0); break;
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

bool opensdlwindow(window& w) {
    if (!startvideo()) return false;
    const windowparams& p = w.params;
    // Full screen: a borderless window over the whole desktop, which covers
    // the screen even where no window manager takes the full-screen request.
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED, width = p.width, height = p.height;
    Uint32 flags = p.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_DisplayMode desktop{};
    if (p.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        x = y = 0;
        width = desktop.w;
        height = desktop.h;
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    w.sdl = SDL_CreateWindow(p.title.c_str(), x, y, width, height, flags);
    if (!w.sdl) return false;
    w.renderer = SDL_CreateRenderer(w.sdl, -1, 0);
    if (!w.renderer) return false;
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderPresent(w.renderer);
    SDL_ShowCursor(cursorcount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    screenbox.parent = p.hidden ? nullptr : w.sdl;
    set_default_msgbox(&screenbox);
    return true;
}

bool maketexture(window& w, int width, int height, pixelformat f) {
    if (w.texture && w.texw == width && w.texh == height && w.texformat == f) return true;
    if (w.texture) SDL_DestroyTexture(w.texture);
    Uint32 sdlformat = f == pixelformat::rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    w.texture = SDL_CreateTexture(w.renderer, sdlformat, SDL_TEXTUREACCESS_STREAMING, width, height);
    w.texw = width;
    w.texh = height;
    w.texformat = f;
    return w.texture != nullptr;
}

void showframe(window& w) {
    if (!maketexture(w, last.width, last.height, last.format)) return;
    SDL_UpdateTexture(w.texture, nullptr, last.pixels.data(), last.width * 2);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(w.renderer, &ow, &oh);
    SDL_FRect r = fitrect(ow, oh, last.width, last.height);
    SDL_Rect dst{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
    SDL_RenderPresent(w.renderer);
}

// 16-bit pixel to 8-bit red, green and blue, low bits filled from the high ones.
void torgb(uint16_t p, pixelformat f, uint8_t* rgb) {
    unsigned r, g, b;
    if (f == pixelformat::rgb565) {
        r = (p >> 11) & 31;
        g = (p >> 5) & 63;
        b = p & 31;
        rgb[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    } else {
        r = (p >> 10) & 31;
        g = (p >> 5) & 31;
        b = p & 31;
        rgb[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
    }
    rgb[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    rgb[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

struct pngimage {
    const uint16_t* pixels;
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
        const uint16_t* src = img.pixels + static_cast<size_t>(y) * img.pitch;
        for (int x = 0; x < img.width; x++) torgb(src[x], img.format, img.row + static_cast<size_t>(x) * 3);
        png_write_row(png, img.row);
    }
    png_write_end(png, nullptr);
}

// libpng reports errors by longjmp: nothing here owns anything.
bool pngwrite(png_structp png, png_infop info, FILE* f, const pngimage& img) {
    if (setjmp(png_jmpbuf(png))) return false;
    pngrows(png, info, f, img);
    return true;
}

}  // namespace

bool headless() {
    if (envis("DORN_HEADLESS", "1") || envis("SDL_VIDEODRIVER", "dummy")) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wl && *wl);
}

bool registerclass(const std::string& name, windowproc_fn proc) {
    if (name.empty() || !proc) return false;
    for (windowclass& c : classes) {
        if (c.name == name) {
            c.proc = proc;
            return true;
        }
    }
    classes.push_back({name, proc});
    return true;
}

void* createwindow(const windowparams& p) {
    destroywindow();
    auto it = std::find_if(classes.begin(), classes.end(), [&](const windowclass& c) { return c.name == p.classname; });
    if (it == classes.end() || p.width <= 0 || p.height <= 0) return nullptr;
    catchsignals();
    auto w = std::make_unique<window>();
    w->params = p;
    w->proc = it->proc;
    w->reportedx = p.width / 2;
    w->reportedy = p.height / 2;
    if (!headless() && !opensdlwindow(*w)) {
        set_default_msgbox(nullptr);
        return nullptr;
    }
    mainwin = std::move(w);
    void* handle = mainwin.get();
    mainwin->proc(handle, wm_create, 0, 0);
    rect sc = screenclientrect();
    mainwin->proc(handle, wm_move, 0, makelparam(sc.left, sc.top));
    if (!mainwin->sdl) postmessage(handle, wm_activateapp, 1, 0);
    return handle;
}

void destroywindow() {
    queue.clear();
    set_default_msgbox(nullptr);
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
    if (mainwin->sdl && !mainwin->params.fullscreen) SDL_GetWindowPosition(mainwin->sdl, &x, &y);
    return {x, y, x + mainwin->params.width, y + mainwin->params.height};
}

void postmessage(void* w, unsigned msg, uintptr_t wparam, intptr_t lparam) { queue.push_back({w, msg, wparam, lparam}); }

void postquitmessage(int code) { postmessage(nullptr, wm_quit, static_cast<uintptr_t>(code), 0); }

bool peekmessage(message& m) {
    pumpevents();
    if (queue.empty()) return false;
    m = queue.front();
    return true;
}

bool getmessage(message& m) {
    while (!peekmessage(m)) sleep_micros(1000);
    queue.pop_front();
    return m.msg != wm_quit;
}

intptr_t dispatchmessage(const message& m) {
    if (!mainwin || m.window != mainwin.get()) return 0;
    return mainwin->proc(m.window, m.msg, m.wparam, m.lparam);
}

intptr_t defwindowproc(void*, unsigned, uintptr_t, intptr_t) { return 0; }

void set_event_source(event_source* s) { source = s; }

void pumpevents() {
    if (source) source->pump();
    else sdlpump();
    if (destroyrequests) {
        destroyrequests = 0;
        if (mainwin) postmessage(mainwin.get(), wm_destroy, 0, 0);
    }
}

void feed_key(int scancode, bool down) { input_feedkey(scancode, down); }
void feed_mousebutton(int button, bool down) { input_feedbutton(button, down); }
void feed_mousemotion(int dx, int dy) { input_feedmotion(dx, dy); }

void feed_mouseposition(int x, int y) {
    if (!mainwin) return;
    window& w = *mainwin;
    x = std::clamp(x, 0, w.params.width - 1);
    y = std::clamp(y, 0, w.params.height - 1);
    postmessage(&w, wm_mousemove, 0, makelparam(x, y));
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
    if (w.sdl) {
        sdlpump();
        SDL_FRect r = framerectinwindow(w);
        float scale = r.w / w.params.width;
        SDL_WarpMouseInWindow(w.sdl, static_cast<int>(r.x + (x + 0.5f) * scale), static_cast<int>(r.y + (y + 0.5f) * scale));
    }
    w.reportedx = x;
    w.reportedy = y;
}

int showcursor(bool show) {
    cursorcount += show ? 1 : -1;
    if (videoup) SDL_ShowCursor(cursorcount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorcount;
}

void setidlepriority(bool idle) {
    static bool lowered = false;
    static int normal = 0;
    if (idle && !lowered) {
        errno = 0;
        int now = getpriority(PRIO_PROCESS, 0);
        if (errno) return;
        rlimit rl{};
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
    last.width = width;
    last.height = height;
    last.format = format;
    last.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; y++)
        std::memcpy(&last.pixels[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(width) * 2);
    if (mainwin && mainwin->renderer) showframe(*mainwin);
}

const frame& lastframe() { return last; }

bool writepng(const std::string& path, const uint16_t* pixels, int width, int height, int pitch, pixelformat format) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    pngimage img{pixels, width, height, pitch, format, row.data()};
    bool ok = info && pngwrite(png, info, f, img);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool savelastframe(const std::string& path) {
    return writepng(path, last.pixels.data(), last.width, last.height, last.width, last.format);
}

}  // namespace plat
