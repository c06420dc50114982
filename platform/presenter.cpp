/*
 * Turns finished 16-bit frames into pixels in a window. keepframe compares a new frame with the
 * kept copy and yields its damage, and a presenter's show takes both. The surface presenter
 * converts the damaged parts through scaleframe into SDL's window surface and sends those
 * rectangles; the renderer presenter uploads the whole frame as a texture and leaves the scaling
 * to SDL. The surface presenter remembers the last surface, size and position, and redraws
 * everything when one of them changes. presenterwantsopengl has to be asked before the window is
 * made, because openpresenter asks it again and then expects a window that suits the answer.
 */
#include "platform/presenter.h"

#include <SDL.h>
#include <glob.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {
namespace {

// The plain conversion of one pixel. Each byte is widened to 32 bits before its shift, since a
// byte promoted to int would reach the sign bit at a shift of 24. With the default layout and
// rgb565, 0xF800 expands to 255, 0, 0 and becomes 0x00FF0000.
uint32_t topixel(uint16_t p, pixelformat f, const layout32& l) {
    uint8_t c[3];
    expandpixel(p, f, c);
    return l.fill | static_cast<uint32_t>(c[0]) << l.rshift | static_cast<uint32_t>(c[1]) << l.gshift |
           static_cast<uint32_t>(c[2]) << l.bshift;
}

// The format is a template argument so that the loop passes a constant and the compiler can drop
// the format test where it inlines expandpixel.
template <pixelformat f>
void convertrow(const uint16_t* s, int w, uint32_t* d, const layout32& l) {
    for (int x = 0; x < w; x++) d[x] = topixel(s[x], f, l);
}

// Chooses the loop once per row instead of once per pixel. Any format other than rgb565 is read as
// rgb555.
void convertrow(const uint16_t* s, int w, uint32_t* d, pixelformat f, const layout32& l) {
    if (f == pixelformat::rgb565) convertrow<pixelformat::rgb565>(s, w, d, l);
    else convertrow<pixelformat::rgb555>(s, w, d, l);
}

#if defined(__SSE2__)
// Eight pixels to 8-bit channels in 16-bit lanes, then to 32-bit pixels
// whose green byte is byte 1 and whose other two channels are bytes 0 and
// 2 (XRGB, XBGR and their alpha forms).
struct simdrow {
    // fillhi holds just the upper 16 bits of the fill, repeated in each lane; simdlayout turns
    // away layouts whose fill has lower bits.
    __m128i fillhi, maskf8, maskfc, mask7, mask3;
    bool redlow;  // red in byte 0, blue in byte 2
    explicit simdrow(const layout32& l)
        : fillhi(_mm_set1_epi16(static_cast<short>(l.fill >> 16))),
          maskf8(_mm_set1_epi16(static_cast<short>(0x00F8))),
          maskfc(_mm_set1_epi16(static_cast<short>(0x00FC))),
          mask7(_mm_set1_epi16(7)),
          mask3(_mm_set1_epi16(3)),
          redlow(l.rshift == 0) {}

    // The eight pixels as two groups of four 32-bit pixels.
    template <pixelformat f>
    void convert(const uint16_t* s, __m128i* lo, __m128i* hi) const {
        // An unaligned load, because a damaged rectangle can start at any column of the frame.
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        __m128i r, g, b;
        if constexpr (f == pixelformat::rgb565) {
            // Red sits in bits 15 to 11. Shifting by 8 brings it to the top of the byte and the
            // mask removes green. The top three bits then fill the low end: 0x8000 gives 0x80 | 4
            // = 132, the same as expandpixel. Nothing lies above red, so the shift by 13 needs no
            // mask.
            r = _mm_and_si128(_mm_srli_epi16(p, 8), maskf8);
            r = _mm_or_si128(r, _mm_srli_epi16(p, 13));
            // Green has six bits here, so the mask keeps six and just two are repeated at the
            // bottom.
            g = _mm_and_si128(_mm_srli_epi16(p, 3), maskfc);
            g = _mm_or_si128(g, _mm_and_si128(_mm_srli_epi16(p, 9), mask3));
        } else {
            // Red sits in bits 14 to 10. Bit 15 carries no colour and would land in bit 3 after
            // the shift by 12, so this repeat does need its mask.
            r = _mm_and_si128(_mm_srli_epi16(p, 7), maskf8);
            r = _mm_or_si128(r, _mm_and_si128(_mm_srli_epi16(p, 12), mask7));
            g = _mm_and_si128(_mm_srli_epi16(p, 2), maskf8);
            g = _mm_or_si128(g, _mm_and_si128(_mm_srli_epi16(p, 7), mask7));
        }
        // Blue is the low five bits in both formats, so one version serves both.
        b = _mm_and_si128(_mm_slli_epi16(p, 3), maskf8);
        b = _mm_or_si128(b, _mm_and_si128(_mm_srli_epi16(p, 2), mask7));
        // Each 32-bit pixel is built as two 16-bit halves: green above the byte 0 channel, and the
        // fill above the byte 2 channel. Interleaving the halves joins them, with the low half
        // first as x86 stores it.
        __m128i low = _mm_or_si128(_mm_slli_epi16(g, 8), redlow ? r : b);
        __m128i high = _mm_or_si128(fillhi, redlow ? b : r);
        *lo = _mm_unpacklo_epi16(low, high);
        *hi = _mm_unpackhi_epi16(low, high);
    }
};

// Tells whether simdrow can produce this layout: green in byte 1, red and blue in bytes 0 and 2
// either way round, and no fill bits in the lower half.
bool simdlayout(const layout32& l) {
    return l.gshift == 8 && ((l.rshift == 16 && l.bshift == 0) || (l.rshift == 0 && l.bshift == 16)) &&
           (l.fill & 0x0000FFFFu) == 0;
}

// Rows at one and two times their size, eight pixels a step; the last few
// pixels of a row go the plain way.
template <pixelformat f>
void scalesimd(const uint16_t* src, int w, int h, int pitch, uint32_t* dst, int dstpitch, int n, const layout32& l) {
    simdrow c(l);
    // Rounded down to a multiple of eight, so no load reads past the row's end. A width of 13
    // gives one step of eight and five plain pixels.
    int wide = w & ~7;
    for (int y = 0; y < h; y++) {
        const uint16_t* s = src + static_cast<size_t>(y) * pitch;
        uint32_t* d0 = dst + static_cast<size_t>(y) * n * dstpitch;
        // The second of the two destination rows; it is written just when n is 2.
        uint32_t* d1 = d0 + dstpitch;
        for (int x = 0; x < wide; x += 8) {
            __m128i lo, hi;
            c.convert<f>(s + x, &lo, &hi);
            if (n == 1) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d0 + x), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d0 + x + 4), hi);
                continue;
            }
            // Interleaving a group with itself doubles its pixels: A B C D becomes A A B B and C C
            // D D. Eight source pixels thus make four stores of four pixels, written alike to both
            // rows.
            __m128i q[4] = {_mm_unpacklo_epi32(lo, lo), _mm_unpackhi_epi32(lo, lo), _mm_unpacklo_epi32(hi, hi),
                            _mm_unpackhi_epi32(hi, hi)};
            for (int k = 0; k < 4; k++) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d0 + 2 * x + 4 * k), q[k]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d1 + 2 * x + 4 * k), q[k]);
            }
        }
        // topixel must give the same bytes as simdrow, or the last columns of a row would differ
        // in colour from the rest.
        for (int x = wide; x < w; x++) {
            uint32_t v = topixel(s[x], f, l);
            for (int k = 0; k < n; k++) d0[x * n + k] = v;
            if (n == 2) d1[2 * x] = d1[2 * x + 1] = v;
        }
    }
}
#endif

// Each row converted once, its pixels repeated n times across and the row
// n times down.
void scalewhole(const uint16_t* src, int w, int h, int pitch, pixelformat f, uint32_t* dst, int dstpitch, int n,
                const layout32& l) {
#if defined(__SSE2__)
    // scaleframe calls this with n of at least 1, so the vector path takes exactly the factors 1
    // and 2. Larger factors and other layouts go on below.
    if (n <= 2 && simdlayout(l)) {
        if (f == pixelformat::rgb565) scalesimd<pixelformat::rgb565>(src, w, h, pitch, dst, dstpitch, n, l);
        else scalesimd<pixelformat::rgb555>(src, w, h, pitch, dst, dstpitch, n, l);
        return;
    }
#endif
    // At factor 1 the row is converted straight into the destination, so no buffer is needed.
    std::vector<uint32_t> row(n == 1 ? 0 : static_cast<size_t>(w));
    for (int y = 0; y < h; y++) {
        const uint16_t* s = src + static_cast<size_t>(y) * pitch;
        // Each source row owns n destination rows, hence the step of n * dstpitch.
        uint32_t* d = dst + static_cast<size_t>(y) * n * dstpitch;
        if (n == 1) {
            convertrow(s, w, d, f, l);
            continue;
        }
        convertrow(s, w, row.data(), f, l);
        // Source pixel x fills columns x * n to x * n + n - 1; with n = 3, pixel 1 fills columns 3
        // to 5.
        for (int x = 0; x < w; x++) std::fill_n(d + static_cast<size_t>(x) * n, n, row[x]);
        // The finished first row is copied down to the other n - 1. The length covers w * n pixels
        // of four bytes, not the whole pitch, so pixels beside the rectangle stay as they are.
        for (int k = 1; k < n; k++) std::memcpy(d + static_cast<size_t>(k) * dstpitch, d, static_cast<size_t>(w) * n * 4);
    }
}

// Nearest source pixel for each destination pixel.
void scalenearest(const uint16_t* src, int w, int h, int pitch, pixelformat f, uint32_t* dst, int dstpitch,
                  const placement& p, const layout32& l) {
    // The division rounds down and y is below p.h, so the source row stays below h: for 480 rows
    // shown in 300, row 299 reads row 478. The products are taken in 64 bits so that large sizes
    // don't overflow.
    for (int y = 0; y < p.h; y++) {
        const uint16_t* s = src + static_cast<size_t>(static_cast<int64_t>(y) * h / p.h) * pitch;
        uint32_t* d = dst + static_cast<size_t>(y) * dstpitch;
        for (int x = 0; x < p.w; x++) d[x] = topixel(s[static_cast<int64_t>(x) * w / p.w], f, l);
    }
}

// An empty value and exactly "0" count as not set; any other text, even "false", counts as set.
bool envset(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// A GPU the kernel drives: a DRM render node, or NVIDIA's own device.
bool hasgpudevice() {
    for (const char* pattern : {"/dev/dri/renderD*", "/dev/nvidia[0-9]*"}) {
        // Zeroed first and freed on both outcomes, since glob may have allocated memory before it
        // reports a failure.
        glob_t g{};
        bool found = glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0;
        globfree(&g);
        if (found) return true;
    }
    return false;
}

// A channel's shift is the position of its mask's lowest set bit. A zero mask would give 32, which
// is no valid shift, so draw calls this after bytechannels has rejected such formats. The alpha
// mask becomes the fill, which makes each pixel opaque.
layout32 layoutof(const SDL_PixelFormat* f) {
    auto shift = [](uint32_t mask) {
        int s = 0;
        while (s < 32 && !(mask >> s & 1)) s++;
        return s;
    };
    layout32 l;
    l.rshift = shift(f->Rmask);
    l.gshift = shift(f->Gmask);
    l.bshift = shift(f->Bmask);
    l.fill = f->Amask;
    return l;
}

// A 32-bit format whose three channels are whole bytes.
bool bytechannels(const SDL_PixelFormat* f) {
    if (f->BytesPerPixel != 4) return false;
    for (uint32_t m : {f->Rmask, f->Gmask, f->Bmask}) {
        uint32_t v = m;
        // A zero mask must be turned away here, because the loop below would not end on it.
        if (!v) return false;
        while (!(v & 1)) v >>= 1;
        // Moved down to bit 0, an eight-bit channel leaves 0xFF; a ten-bit one leaves 0x3FF and is
        // refused.
        if (v != 0xFF) return false;
    }
    return true;
}

// The window system's framebuffer, filled by the scaler. Only the frame's
// rectangle is sent each time; the black borders are sent again after an
// expose or a resize.
class surfacepresenter final : public presenter {
public:
    explicit surfacepresenter(SDL_Window* w) : win(w) {}
    ~surfacepresenter() override {
        if (staging) SDL_FreeSurface(staging);
    }
    presentkind kind() const override { return presentkind::surface; }

    // Uses the same integerfit as show, so both agree as long as the window and its surface have
    // the same size.
    placement where(int framew, int frameh) const override {
        int ww = framew, wh = frameh;
        SDL_GetWindowSize(win, &ww, &wh);
        return integerfit(ww, wh, framew, frameh);
    }

    // The flag stays set until show has sent the whole window, so a request is not lost when show
    // returns early, and several requests cost one redraw.
    void invalidate() override { full = true; }

    void blank() override {
        if (SDL_Surface* s = SDL_GetWindowSurface(win)) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            SDL_UpdateWindowSurface(win);
        }
    }

    void show(const frame& f, const damage& d) override {
        // Asked for on each call, because SDL replaces the surface when the window is resized and
        // the old pointer is then invalid.
        SDL_Surface* s = SDL_GetWindowSurface(win);
        if (!s) return;
        placement p = integerfit(s->w, s->h, f.width, f.height);
        // The size is compared as well as the pointer, since a new surface can be given the old
        // one's address.
        if (s != lastsurface || s->w != lastw || s->h != lasth || p.x != lastplace.x || p.y != lastplace.y ||
            p.w != lastplace.w || p.h != lastplace.h)
            full = true;
        lastsurface = s;
        lastw = s->w;
        lasth = s->h;
        lastplace = p;
        // An empty placement leaves full set, so the redraw waits until there is room. The test
        // also protects the division below: a frame of zero width gets an empty placement from
        // integerfit.
        if (p.w <= 0 || p.h <= 0 || (!full && d.none())) return;
        // Gives back the whole multiple integerfit chose; 0 means the frame was shrunk.
        int n = p.w / f.width;
        // A shrunk frame is always redrawn whole.
        std::vector<placement> parts;
        // Without a whole multiple, a damaged rectangle has no exact pixel edges in the window, so
        // the entire frame becomes the one part.
        if (full || d.all || n == 0) parts.push_back({0, 0, f.width, f.height});
        else parts = d.rects;
        // Blackens the borders and whatever an earlier placement left behind. It has to come
        // before the drawing, which it would otherwise wipe out.
        if (full) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        std::vector<SDL_Rect> sent;
        for (const placement& r : parts) {
            // Frame pixels to surface pixels: with n = 2 and the frame placed at 20, 10, the part
            // {5, 3, 4, 1} lands on {30, 16, 8, 2}.
            placement to = n == 0 ? p : placement{p.x + r.x * n, p.y + r.y * n, r.w * n, r.h * n};
            draw(f, r, s, to);
            sent.push_back({to.x, to.y, to.w, to.h});
        }
        // The borders lie outside the parts, so a full redraw sends the whole window; otherwise
        // just the drawn rectangles go out.
        if (full) {
            SDL_UpdateWindowSurface(win);
            full = false;
        } else {
            SDL_UpdateWindowSurfaceRects(win, sent.data(), static_cast<int>(sent.size()));
        }
    }

private:
    // The part r of the frame, scaled into the rectangle to of the surface.
    void draw(const frame& f, const placement& r, SDL_Surface* s, const placement& to) {
        // Points at the part's first pixel. The kept rows are packed, so the frame's width, not
        // the part's, remains the pitch for the steps from row to row.
        const uint16_t* src = f.pixels.data() + static_cast<size_t>(r.y) * f.width + r.x;
        if (!bytechannels(s->format)) {
            convertother(src, r, f.width, f.format, s, to);
        } else if (!SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0) {
            // SDL gives the pitch in bytes, while scaleframe counts 32-bit pixels.
            scaleframe(src, r.w, r.h, f.width, f.format, static_cast<uint32_t*>(s->pixels), s->pitch / 4, to,
                       layoutof(s->format));
            if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        }
    }

    // Any other window format: scaled to 32 bits first, then converted by SDL.
    void convertother(const uint16_t* src, const placement& r, int pitch, pixelformat f, SDL_Surface* s,
                      const placement& to) {
        // The buffer is kept between calls and replaced when a part doesn't fit. It is made at
        // least as large as the window surface, so parts of a later frame can reuse it.
        if (!staging || staging->w < to.w || staging->h < to.h) {
            if (staging) SDL_FreeSurface(staging);
            staging = SDL_CreateRGBSurfaceWithFormat(0, std::max(to.w, s->w), std::max(to.h, s->h), 32,
                                                     SDL_PIXELFORMAT_XRGB8888);
            // The part is left out; the pointer is null now, so the next call tries again.
            if (!staging) return;
        }
        // The part goes to the buffer's top left corner. The default layout32 has red at 16, green
        // at 8 and blue at 0, which is XRGB8888.
        scaleframe(src, r.w, r.h, pitch, f, static_cast<uint32_t*>(staging->pixels), staging->pitch / 4,
                   {0, 0, to.w, to.h}, layout32{});
        SDL_Rect from{0, 0, to.w, to.h}, dst{to.x, to.y, to.w, to.h};
        // Both rectangles have the same size, so SDL converts the format and scales nothing.
        SDL_BlitSurface(staging, &from, s, &dst);
    }

    // Borrowed: the destructor frees the staging surface and leaves the window to its owner.
    SDL_Window* win;
    SDL_Surface* staging = nullptr;
    // Kept for comparison and not dereferenced, as SDL may have freed it.
    const SDL_Surface* lastsurface = nullptr;
    int lastw = 0, lasth = 0;
    placement lastplace;
    // Starts true so that the first show also paints the borders.
    bool full = true;
};

// SDL's renderer: a streaming texture in the frame's own format, scaled to
// fit the window with linear filtering.
class rendererpresenter final : public presenter {
public:
    // Takes ownership of the renderer.
    explicit rendererpresenter(SDL_Renderer* r) : renderer(r) {}
    ~rendererpresenter() override {
        // The texture goes first, because destroying a renderer also frees its textures and would
        // leave this pointer dangling.
        if (texture) SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
    }
    presentkind kind() const override { return presentkind::renderer; }

    void blank() override {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }

    // In window coordinates (for the mouse); the drawing uses the output's
    // pixels, which differ on scaled displays.
    placement where(int framew, int frameh) const override {
        int ww = framew, wh = frameh;
        SDL_GetWindowSize(SDL_RenderGetWindow(renderer), &ww, &wh);
        return fit(ww, wh, framew, frameh);
    }

    // The damage is ignored: SDL doesn't promise that the back buffer keeps its contents after a
    // present, so each frame is drawn whole.
    void show(const frame& f, const damage&) override {
        if (!maketexture(f.width, f.height, f.format)) return;
        // The pitch is in bytes, two per pixel, with the rows packed.
        SDL_UpdateTexture(texture, nullptr, f.pixels.data(), f.width * 2);
        int ow = f.width, oh = f.height;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        placement p = fit(ow, oh, f.width, f.height);
        SDL_Rect dst{p.x, p.y, p.w, p.h};
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
        SDL_RenderPresent(renderer);
    }

private:
    // The smaller ratio makes both sides fit, and it may be a fraction, unlike in integerfit. A
    // 640 x 480 frame in 1000 x 800 takes min(1.5625, 1.667), which gives 1000 x 750 at 0, 25. The
    // frame's sides must not be zero.
    static placement fit(int ow, int oh, int framew, int frameh) {
        float scale = std::min(static_cast<float>(ow) / framew, static_cast<float>(oh) / frameh);
        int w = static_cast<int>(framew * scale), h = static_cast<int>(frameh * scale);
        return {(ow - w) / 2, (oh - h) / 2, w, h};
    }

    bool maketexture(int width, int height, pixelformat f) {
        // Reuses the texture while size and format stay the same, so a steady stream of frames
        // creates it once.
        if (texture && texw == width && texh == height && texformat == f) return true;
        if (texture) SDL_DestroyTexture(texture);
        Uint32 sdlformat = f == pixelformat::rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
        // On failure the pointer is null, so the test above fails next time and creation is tried
        // again, whatever size was recorded.
        texture = SDL_CreateTexture(renderer, sdlformat, SDL_TEXTUREACCESS_STREAMING, width, height);
        texw = width;
        texh = height;
        texformat = f;
        return texture != nullptr;
    }

    SDL_Renderer* renderer;
    SDL_Texture* texture = nullptr;
    int texw = 0, texh = 0;
    pixelformat texformat = pixelformat::rgb565;
};

using glgetstring_fn = const unsigned char* (*)(unsigned);
// The name glGetString is asked for, defined here so that no OpenGL header is needed.
constexpr unsigned gl_renderer = 0x1F01;

// The renderer when its OpenGL is a hardware one (or when forced).
SDL_Renderer* makerenderer(SDL_Window* w, bool forced) {
    // A forced choice passes no flags, so SDL may pick any driver, even a software one, and the
    // probe below is skipped.
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, forced ? 0 : SDL_RENDERER_ACCELERATED);
    if (!r || forced) return r;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    bool hardware = false;
    // The prefix also matches SDL's OpenGL ES drivers. A driver of any other name counts as not
    // hardware.
    if (info.name && std::strncmp(info.name, "opengl", 6) == 0) {
        // glGetString needs a current OpenGL context, so it is asked right after the renderer has
        // set one up. A missing function or a null name counts as not hardware.
        auto getstring = reinterpret_cast<glgetstring_fn>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getstring ? getstring(gl_renderer) : nullptr;
        hardware = name && !softwarerenderer(reinterpret_cast<const char*>(name));
    }
    if (hardware) return r;
    // The rejected renderer has to go before openpresenter asks for the window's surface, because
    // SDL doesn't support both on one window.
    SDL_DestroyRenderer(r);
    return nullptr;
}

presentwish wish() { return presentsetting(std::getenv("DORN_PRESENTER")); }

}  // namespace

placement integerfit(int areaw, int areah, int framew, int frameh) {
    // Empty sizes give an all-zero placement, which the callers take as nothing to draw; this also
    // keeps the divisions below from dividing by zero.
    if (areaw <= 0 || areah <= 0 || framew <= 0 || frameh <= 0) return {};
    // The tighter side decides: a 320 x 200 frame in 1000 x 800 takes min(3, 4) = 3, so 960 x 600
    // at 20, 100.
    int n = std::min(areaw / framew, areah / frameh);
    int w = framew * n, h = frameh * n;
    if (n == 0) {
        // Shrunk: the full width or the full height, whichever keeps the shape.
        if (static_cast<int64_t>(areaw) * frameh <= static_cast<int64_t>(areah) * framew) {
            // The width is the tighter side, found by multiplying crosswise in 64 bits to avoid
            // rounding. Area 300 x 300 and frame 640 x 480: 144000 <= 192000, so the width is 300
            // and the height 480 * 300 / 640 = 225. A very flat frame keeps at least one row.
            w = areaw;
            h = std::max(1, static_cast<int>(static_cast<int64_t>(frameh) * areaw / framew));
        } else {
            h = areah;
            w = std::max(1, static_cast<int>(static_cast<int64_t>(framew) * areah / frameh));
        }
    }
    return {(areaw - w) / 2, (areah - h) / 2, w, h};
}

void expandpixel(uint16_t p, pixelformat f, uint8_t rgb[3]) {
    unsigned r, g, b;
    if (f == pixelformat::rgb565) {
        r = (p >> 11) & 31;
        g = (p >> 5) & 63;
        b = p & 31;
        // Six bits to eight: the top two are repeated below, so 63 becomes 255 and 32 becomes 130.
        rgb[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    } else {
        r = (p >> 10) & 31;
        g = (p >> 5) & 31;
        b = p & 31;
        rgb[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
    }
    // Repeating the top three bits stretches 0 to 31 over the full 0 to 255; a plain shift would
    // end at 248. simdrow::convert does the same sums and has to change along with these.
    rgb[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    rgb[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

void scaleframe(const uint16_t* src, int w, int h, int pitch, pixelformat f, uint32_t* dst, int dstpitch,
                const placement& p, const layout32& l) {
    // Null pointers and empty sizes draw nothing. The rectangle is not clipped, so the caller must
    // keep it inside dst.
    if (!src || !dst || w <= 0 || h <= 0 || p.w <= 0 || p.h <= 0) return;
    uint32_t* origin = dst + static_cast<size_t>(p.y) * dstpitch + p.x;
    // The factor comes from the width, and the height must match it exactly. 320 x 200 into 640 x
    // 400 gives 2; anything uneven or smaller takes the nearest-pixel path.
    int n = p.w / w;
    if (n >= 1 && p.w == w * n && p.h == h * n) scalewhole(src, w, h, pitch, f, origin, dstpitch, n, l);
    else scalenearest(src, w, h, pitch, f, origin, dstpitch, p, l);
}

damage keepframe(frame& keep, const uint16_t* pixels, int width, int height, int pitch, pixelformat format) {
    damage d;
    size_t w = static_cast<size_t>(width);
    // Decided before keep is overwritten. The pixel count is compared too, which catches a kept
    // frame whose buffer doesn't match its stated size.
    d.all = keep.width != width || keep.height != height || keep.format != format || keep.pixels.size() != w * height;
    keep.width = width;
    keep.height = height;
    keep.format = format;
    keep.pixels.resize(w * static_cast<size_t>(height));
    constexpr int joingap = 8;  // rows
    for (int y = 0; y < height; y++) {
        const uint16_t* src = pixels + static_cast<size_t>(y) * pitch;
        uint16_t* dst = keep.pixels.data() + static_cast<size_t>(y) * w;
        if (d.all) {
            std::memcpy(dst, src, w * 2);
            continue;
        }
        if (std::memcmp(src, dst, w * 2) == 0) continue;
        // The rows are known to differ, so a first mismatch exists and x0 is below the width; the
        // search from the right stops there at the latest.
        auto first = std::mismatch(src, src + w, dst);
        int x0 = static_cast<int>(first.first - src);
        int x1 = width - 1;
        while (x1 > x0 && src[x1] == dst[x1]) x1--;
        std::memcpy(dst + x0, src + x0, static_cast<size_t>(x1 - x0 + 1) * 2);
        // The difference is the number of unchanged rows since the last band. After a band ending
        // at row 9, a change in row 17 leaves 7 and joins it, while row 18 leaves 8 and starts a
        // new one. Rows come in rising order, so just the last band needs checking.
        if (!d.rects.empty() && y - (d.rects.back().y + d.rects.back().h) < joingap) {
            placement& r = d.rects.back();
            // The band widens to cover both spans and grows down to this row: {10, 4, 5, 1} joined
            // by columns 12 to 20 of row 6 becomes {10, 4, 11, 3}.
            int left = std::min(r.x, x0), right = std::max(r.x + r.w, x1 + 1);
            r = {left, r.y, right - left, y + 1 - r.y};
        } else {
            d.rects.push_back({x0, y, x1 - x0 + 1, 1});
        }
    }
    return d;
}

presentwish presentsetting(const char* value) {
    if (!value) return presentwish::automatic;
    std::string v(value);
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (v == "surface") return presentwish::surface;
    if (v == "renderer") return presentwish::renderer;
    return presentwish::automatic;
}

bool softwarerenderer(const std::string& name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Searched for anywhere in the lowered name, since drivers add further text such as versions
    // around it.
    for (const char* s : {"llvmpipe", "softpipe", "swrast", "software"})
        if (n.find(s) != std::string::npos) return true;
    return false;
}

// An explicit setting wins; otherwise a GPU device must exist and software OpenGL must not be
// demanded. A yes is provisional, as makerenderer can still turn the renderer down.
bool presenterwantsopengl() {
    switch (wish()) {
    case presentwish::surface: return false;
    case presentwish::renderer: return true;
    case presentwish::automatic: break;
    }
    return !envset("LIBGL_ALWAYS_SOFTWARE") && hasgpudevice();
}

std::unique_ptr<presenter> openpresenter(SDL_Window* w) {
    // The window system's own framebuffer, not one more texture of SDL's renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (presenterwantsopengl()) {
        // When no renderer comes back, even a forced choice falls through to the surface.
        if (SDL_Renderer* r = makerenderer(w, wish() == presentwish::renderer))
            return std::make_unique<rendererpresenter>(r);
    }
    // Tests that the window has a surface at all; the presenter fetches it again at each show.
    if (!SDL_GetWindowSurface(w)) return nullptr;
    return std::make_unique<surfacepresenter>(w);
}

}  // namespace plat
