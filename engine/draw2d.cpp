// 2D drawing: pixel formats, the per-frame blit queue, keyed and blended
// blits, the pause dimming, colour conversion and the rectangle routines.
#include "engine/draw2d.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/screen.h"

// ---- the 2D target

static target2d target;

void draw2d_settarget(int w, int h, int format)
{
    target.w = w;
    target.h = h;
    target.format = format;
}

const target2d& get2dtarget() { return target; }

uint16_t makepixel(int r, int g, int b)
{
    // Any format other than 1, including the initial -1, packs as 5-5-5, so a colour asked for
    // before the target is set still comes out in that layout.
    return target.format == 1 ? rgbto565(r, g, b) : rgbto555(r, g, b);
}

namespace {

// A w x h rectangle at (x, y) cut to 0..clipw-1, 0..cliph-1; (sx, sy) is how
// far its top-left corner moved into the source. False when nothing is left.
struct cliprect {
    int x, y, w, h, sx, sy;
};

// One channel of a pixel: its shift and bit mask.
struct channel {
    int shift, mask;
};

}  // namespace

// The near edges are cut first: x = -5 with w = 20 becomes x = 0, w = 15, and sx grows by 5 so
// that the picture does not slide. The far edges then trim what is left. On false r keeps its old
// values, so callers must return without using it.
static bool clipto(cliprect& r, int clipw, int cliph)
{
    // In 64 bits: a wild position or size must not overflow on the way.
    int64_t x = r.x, y = r.y, w = r.w, h = r.h, sx = r.sx, sy = r.sy;
    if (x < 0) {
        w += x;
        sx -= x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        sy -= y;
        y = 0;
    }
    // A rectangle starting at or past the far edge gets a width or height of zero or less here,
    // which the next test rejects.
    w = std::min<int64_t>(w, clipw - x);
    h = std::min<int64_t>(h, cliph - y);
    if (w < 1 || h < 1)
        return false;
    r = {int(x), int(y), int(w), int(h), int(sx), int(sy)};
    return true;
}

// ---- blit queue

static blitqitem blitq[blitqmax];
static int blitqcount;
int layer0pending;

void blitq_clear() { blitqcount = 0; }

// The queue keeps the pixel pointer and not a copy, so the picture must stay alive and unchanged
// until its layer has been drawn or the queue cleared.
void blitq_add(int x, int y, const uint16_t* pixels, int w, int h, int layer)
{
    // A full queue drops the item silently. The return comes before the flag is set, so a dropped
    // layer 0 item does not suppress the frame's clear.
    if (blitqcount >= blitqmax)
        return;
    blitq[blitqcount++] = {x, y, w, h, pixels, layer};
    if (layer == 0)
        layer0pending = 1;
}

static void blitq_drawitem(const blitqitem& it)
{
    if (!it.pixels) {
        drawtext8(it.x, it.y, "X", drawbuffer, makepixel(255, 255, 0), src16pitch);
        return;
    }
    cliprect r{it.x, it.y, it.w, it.h, 0, 0};
    if (!clipto(r, xres, yres))
        return;
    blitcopy16(r.x, r.y, r.sx, r.sy, r.w, r.h, src16pitch, it.w, drawbuffer, it.pixels, xres, yres);
}

// Items are drawn in the order they were queued, so later ones cover earlier ones. Drawing does
// not empty the queue; blitq_clear does.
void blitq_draw(int layer)
{
    for (int i = 0; i < blitqcount; i++)
        if (blitq[i].layer == layer)
            blitq_drawitem(blitq[i]);
}

// ---- keyed and blended blits

void blitkeyclip(const uint16_t* src, uint16_t* dst, int x, int y, int w, int h,
                 int clipw, int cliph, int dstpitch, uint16_t key)
{
    cliprect r{x, y, w, h, 0, 0};
    if (!clipto(r, clipw, cliph))
        return;
    for (int j = 0; j < r.h; j++) {
        // Source rows advance by the unclipped w, which is the picture's pitch; r.w is just the
        // visible part of a row.
        const uint16_t* s = src + (r.sy + j) * w + r.sx;
        uint16_t* d = dst + (r.y + j) * dstpitch + r.x;
        for (int i = 0; i < r.w; i++)
            if (s[i] != key)
                d[i] = s[i];
    }
}

void blitkeyhalf(const uint16_t* src, uint16_t* dst, int x, int y, int w, int h,
                 int dstpitch, uint16_t key, int half)
{
    cliprect r{x, y, w, h, 0, 0};
    if (!clipto(r, target.w, target.h))
        return;
    // In int: the sum of two masked 565 pixels needs 17 bits.
    int m = target.format == 1 ? 0xF7DF : 0x7BDF;
    for (int j = 0; j < r.h; j++) {
        const uint16_t* s = src + (r.sy + j) * w + r.sx;
        uint16_t* d = dst + (r.y + j) * dstpitch + r.x;
        for (int i = 0; i < r.w; i++) {
            if (s[i] == key)
                continue;
            // The mask m clears the lowest bit of red and green, which the shift would otherwise
            // push into the top of the channel below; blue's lowest bit simply falls off. Two
            // white 565 pixels therefore mix to 0xF7DF, not 0xFFFF.
            d[i] = half ? uint16_t(((s[i] & m) + (d[i] & m)) >> 1) : s[i];
        }
    }
}

static const channel channels565[3] = {{11, 0x1F}, {5, 0x3F}, {0, 0x1F}};
static const channel channels555[3] = {{10, 0x1F}, {5, 0x1F}, {0, 0x1F}};

// Each channel moves from d towards s by level/256: d = 10, s = 20 at level 128 gives 15, and
// level 256 gives s exactly. A level outside 0..256 could carry a channel into its neighbour.
static uint16_t blendpixel(int s, int d, int level, const channel* ch)
{
    int out = 0;
    for (int k = 0; k < 3; k++) {
        int sc = (s >> ch[k].shift) & ch[k].mask;
        int dc = (d >> ch[k].shift) & ch[k].mask;
        out |= (dc + (sc - dc) * level / 256) << ch[k].shift;
    }
    return uint16_t(out);
}

void blitalpha(const uint16_t* src, uint16_t* dst, int x, int y, int w, int h,
               int dstpitch, uint16_t key, int level)
{
    if (level == 0) {
        blitkeyclip(src, dst, x, y, w, h, target.w, target.h, dstpitch, key);
        return;
    }
    // Without a known format there is no channel layout to split by, so nothing is drawn. The
    // plain copy at level 0 needs no layout and has already been handled.
    if (target.format != 0 && target.format != 1)
        return;
    const channel* ch = target.format == 1 ? channels565 : channels555;
    cliprect r{x, y, w, h, 0, 0};
    if (!clipto(r, target.w, target.h))
        return;
    for (int j = 0; j < r.h; j++) {
        const uint16_t* s = src + (r.sy + j) * w + r.sx;
        uint16_t* d = dst + (r.y + j) * dstpitch + r.x;
        for (int i = 0; i < r.w; i++)
            if (s[i] != key)
                d[i] = blendpixel(s[i], d[i], level, ch);
    }
}

void blend24(const uint8_t* alpha, const uint8_t* colour, uint8_t* dst, int x, int y,
             int w, int h, int dstw, int dsth)
{
    cliprect r{x, y, w, h, 0, 0};
    if (!clipto(r, dstw, dsth))
        return;
    for (int j = 0; j < r.h; j++) {
        size_t srow = (size_t(r.sy + j) * w + r.sx) * 3;
        const uint8_t* a = alpha + srow;
        const uint8_t* c = colour + srow;
        uint8_t* d = dst + (size_t(r.y + j) * dstw + r.x) * 3;
        // Alpha 0 keeps the destination byte and 255 replaces it; d = 100, c = 200, a = 51 gives
        // 120.
        for (int i = 0; i < r.w * 3; i++)
            d[i] = uint8_t(d[i] + (c[i] - d[i]) * a[i] / 255);
    }
}

// ---- darkening

uint16_t dimpix555(uint16_t c)
{
    if (c == 0)
        return 0;
    // The shift halves the three channels at once, and the mask removes the bit each one drops
    // into its neighbour: 0x7FFF becomes 0x3DEF. A result of 0 is raised to 1 because 0 is the
    // transparent key.
    uint16_t r = (c >> 1) & 0x3DEF;
    return r ? r : 1;
}

uint16_t dimpix565(uint16_t c)
{
    if (c == 0)
        return 0;
    uint16_t r = (c >> 1) & 0x7BEF;
    return r ? r : 1;
}

uint16_t dimpix1555(uint16_t c) { return uint16_t(((c >> 1) & 0x3DEF) | (c & 0x8000)); }

uint16_t dimpix4444(uint16_t c) { return uint16_t(((c >> 1) & 0x0777) | (c & 0xF000)); }

static std::vector<uint16_t> dimcopy;

void dimscreen(uint16_t* screen, int pitch)
{
    size_t w = size_t(std::max(xres, 0)), h = size_t(std::max(yres, 0));
    // An empty copy marks the start of a pause. A change in the number of screen pixels also
    // forces a new capture, taken from whatever the screen holds then.
    if (dimcopy.size() != w * h) {
        dimcopy.resize(w * h);
        uint16_t (*dim)(uint16_t) = bitmode == 1 ? dimpix565 : dimpix555;
        for (size_t j = 0; j < h; j++)
            for (size_t i = 0; i < w; i++)
                dimcopy[j * w + i] = dim(screen[j * pitch + i]);
    }
    for (size_t j = 0; j < h; j++)
        std::memcpy(screen + j * pitch, dimcopy.data() + j * w, w * sizeof(uint16_t));
}

// Swapping with an empty vector gives the memory back as well, which clear() would not, and leaves
// the size 0 that dimscreen looks for.
void freedimcopy() { std::vector<uint16_t>().swap(dimcopy); }

// ---- colour conversion

void conv24to555(const uint8_t* src, uint16_t* dst, int w, int h)
{
    size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; i++, src += 3)
        dst[i] = rgbto555(src[2], src[1], src[0]);
}

void conv24to565(const uint8_t* src, uint16_t* dst, int w, int h)
{
    size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; i++, src += 3)
        dst[i] = rgbto565(src[2], src[1], src[0]);
}

// ---- rectangle routines

void blitcopy16(int dx, int dy, int sx, int sy, int w, int h, int dstpitch, int srcpitch,
                uint16_t* dst, const uint16_t* src, int clipw, int cliph)
{
    // The cut is added to the given sx and sy: dx = -4 with sx = 10 starts reading at column 14.
    // The source's own size is not checked, so the caller must keep the rectangle inside it.
    cliprect r{dx, dy, w, h, sx, sy};
    if (!clipto(r, clipw, cliph))
        return;
    for (int j = 0; j < r.h; j++)
        std::memmove(dst + ptrdiff_t(r.y + j) * dstpitch + r.x, src + ptrdiff_t(r.sy + j) * srcpitch + r.sx,
                     size_t(r.w) * sizeof(uint16_t));
}

void blitfill16(int x, int y, int w, int h, int pitch, uint16_t* dst, uint16_t colour,
                int clipw, int cliph)
{
    cliprect r{x, y, w, h, 0, 0};
    if (!clipto(r, clipw, cliph))
        return;
    // One row filled, then copied: the copy moves far more per step.
    uint16_t* first = dst + ptrdiff_t(r.y) * pitch + r.x;
    std::fill_n(first, r.w, colour);
    for (int j = 1; j < r.h; j++)
        std::memmove(first + ptrdiff_t(j) * pitch, first, size_t(r.w) * sizeof(uint16_t));
}

int hasmmx()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("mmx") ? 1 : 0;
#else
    return 0;
#endif
}
