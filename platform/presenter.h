// How a finished 16-bit frame reaches the window.
//
// Two ways: SDL's window surface (the window system's own framebuffer),
// filled by our scaler, or SDL's accelerated renderer (a streaming texture
// scaled by the GPU). The renderer is used only where OpenGL is really
// hardware-accelerated: without a GPU, SDL's renderer runs the whole OpenGL
// pipeline in software for one scaled copy. DORN_PRESENTER=surface or
// DORN_PRESENTER=renderer forces either.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

struct SDL_Window;

namespace plat {

// Where a frame lies in the window, in window pixels.
struct placement {
    int x = 0, y = 0, w = 0, h = 0;
};

// The largest whole multiple of the frame that fits the area, centred
// (letterboxed); a frame larger than the area is shrunk to fit instead,
// keeping its shape.
placement integerfit(int areaw, int areah, int framew, int frameh);

// A 32-bit destination pixel: where its red, green and blue bytes go, and
// bits set in every pixel (an opaque alpha).
struct layout32 {
    int rshift = 16, gshift = 8, bshift = 0;
    uint32_t fill = 0;
};

// 8-bit red, green and blue of a 16-bit pixel, low bits filled from the
// high ones.
void expandpixel(uint16_t p, pixelformat f, uint8_t rgb[3]);

// Converts the w x h frame (pitch in pixels) to 32-bit pixels and scales
// it into the rectangle p of dst (pitch in pixels): whole multiples by
// repeating pixels and rows, smaller rectangles by nearest pixels. Pixels
// of dst outside p are not touched.
void scaleframe(const uint16_t* src, int w, int h, int pitch, pixelformat f, uint32_t* dst, int dstpitch,
                const placement& p, const layout32& l);

// What changed between two frames: everything, or rectangles of the frame.
struct damage {
    bool all = false;
    std::vector<placement> rects;  // in frame pixels, top to bottom
    bool none() const { return !all && rects.empty(); }
};

// Copies the new frame into keep and tells what changed: everything when
// the size or format differs; else one rectangle per band of changed rows
// (bands closer than a few rows are joined), as wide as their changes.
damage keepframe(frame& keep, const uint16_t* pixels, int width, int height, int pitch, pixelformat format);

enum class presentkind { surface, renderer };

// How DORN_PRESENTER, a hardware OpenGL and the probe of the renderer's
// OpenGL decide, for the tests of the choice.
enum class presentwish { automatic, surface, renderer };
presentwish presentsetting(const char* value);
// Whether an OpenGL renderer's name is a software rasterizer's.
bool softwarerenderer(const std::string& name);

class presenter {
public:
    virtual ~presenter() = default;
    virtual presentkind kind() const = 0;
    // Shows the frame, of which the damaged part changed since the last one;
    // the window's other pixels are black.
    virtual void show(const frame& f, const damage& d) = 0;
    // Where a frame of that size is shown.
    virtual placement where(int framew, int frameh) const = 0;
    // The window was exposed or resized: the next frame redraws all of it.
    virtual void invalidate() {}
    // Shows a black window.
    virtual void blank() = 0;
};

// Whether the window must be made for OpenGL (the choice may take the
// renderer).
bool presenterwantsopengl();
// The presenter for the window, chosen as above; null when neither way works.
std::unique_ptr<presenter> openpresenter(SDL_Window* w);

}  // namespace plat
