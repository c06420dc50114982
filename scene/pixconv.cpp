/*
 * Turns 24-bit pictures into 16-bit texels in four layouts. superconvert24to16 settles the format,
 * adds a variant chosen from the sources it was given, and calls the matching entry of converters
 * on one destination frame. Converters that read a colour picture first bring it to the
 * destination size through sized, then pack it pixel by pixel; those without one fill the frame
 * with random texels. In the 555 and 565 layouts the value 0 is kept for colour-keyed black, so
 * other results that would come out as 0 are nudged to a neighbouring value.
 */
#include "scene/pixconv.h"

#include <vector>

#include "engine/d3d.h"
#include "engine/mathlib.h"
#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/window.h"

int disable4444 = 0;

namespace {

// The source at the destination's size: the picture itself, or a nearest-
// neighbour copy kept until the converter returns.
struct sized {
    // Owns the rescaled bytes that pixels may point into, so the struct must outlive the
    // conversion loop; a copied sized would still point into the original's buffer.
    std::vector<uint8_t> copy;
    const picture24* pixels;
    sized(const picture24* src, int sw, int sh, int dw, int dh) : pixels(src) {
        // A null source stays null, which lets convert2src24ba test for a missing alpha picture.
        if (!src || (sw == dw && sh == dh)) return;
        copy.resize(size_t(dw) * size_t(dh) * 3);
        scale24(copy.data(), src, dw, dh, sw, sh);
        pixels = copy.data();
    }
};

// Applies rule to every pixel (b, g, r) of the colour picture.
template <typename rule>
void convertck(const picture24* colour, int cw, int ch, uint16_t* dst, int dw, int dh, rule r) {
    // colour must not be null here; superconvert24to16 sends a null colour to the random variants
    // instead.
    sized c(colour, cw, ch, dw, dh);
    size_t n = size_t(dw) * size_t(dh);
    for (size_t i = 0; i < n; i++) {
        const uint8_t* p = c.pixels + i * 3;
        dst[i] = r(p[0], p[1], p[2]);
    }
}

void fillrandom(uint16_t* dst, int dw, int dh, uint16_t (*rule)()) {
    size_t n = size_t(dw) * size_t(dh);
    for (size_t i = 0; i < n; i++) dst[i] = rule();
}

// Drops the low three bits of each channel and leaves bit 15 clear: b 255, g 128, r 8 gives 0x001F
// | 0x0200 | 0x0400 = 0x061F.
uint16_t nck555(int b, int g, int r) { return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3); }
uint16_t nck565(int b, int g, int r) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); }
// Bit 15 marks the texel opaque, so the result cannot be 0 and needs no substitute for dark
// colours.
uint16_t nck1555(int b, int g, int r) { return uint16_t(0x8000 | nck555(b, g, r)); }
uint16_t nck4444(int b, int g, int r) { return uint16_t(0xF000 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); }
// Tested on the full 8-bit channels, before packing, so that a dark pixel such as 7, 7, 7 is not
// taken for the key colour.
bool black(int b, int g, int r) { return b == 0 && g == 0 && r == 0; }

}  // namespace

void bothnull2555(const picture24*, int, int, const picture24*, int, int, uint16_t* dst, int dw, int dh) {
    fillrandom(dst, dw, dh, [] {
        int r = randint(32), g = randint(32), b = randint(32);
        // An all-zero draw would equal the keyed texel, so it becomes 0x0001.
        if (r == 0 && g == 0 && b == 0) b = 1;
        return uint16_t(r << 10 | g << 5 | b);
    });
}

void convert888nck2555(const picture24* c, int cw, int ch, const picture24*, int, int, uint16_t* dst, int dw,
                       int dh) {
    convertck(c, cw, ch, dst, dw, dh, [](int b, int g, int r) {
        uint16_t v = nck555(b, g, r);
        // Without a colour key even pure black must not become 0; it turns into the darkest blue.
        return v ? v : uint16_t(0x0001);
    });
}

void convert888ck2555(const picture24* c, int cw, int ch, const picture24*, int, int, uint16_t* dst, int dw,
                      int dh) {
    convertck(c, cw, ch, dst, dw, dh, [](int b, int g, int r) {
        if (black(b, g, r)) return uint16_t(0);
        uint16_t v = nck555(b, g, r);
        // Only exact black is keyed: 7, 7, 7 also packs to 0 but is stored as 0x0020, the lowest
        // green step.
        return v ? v : uint16_t(0x0020);
    });
}

void bothnull2565(const picture24*, int, int, const picture24*, int, int, uint16_t* dst, int dw, int dh) {
    fillrandom(dst, dw, dh, [] {
        int r = randint(32), g = randint(64), b = randint(32);
        if (r == 0 && g == 0 && b == 0) g = 1;
        return uint16_t(r << 11 | g << 5 | b);
    });
}

void convert888nck2565(const picture24* c, int cw, int ch, const picture24*, int, int, uint16_t* dst, int dw,
                       int dh) {
    convertck(c, cw, ch, dst, dw, dh, [](int b, int g, int r) {
        uint16_t v = nck565(b, g, r);
        return v ? v : uint16_t(0x0020);
    });
}

void convert888ck2565(const picture24* c, int cw, int ch, const picture24*, int, int, uint16_t* dst, int dw,
                      int dh) {
    convertck(c, cw, ch, dst, dw, dh, [](int b, int g, int r) {
        if (black(b, g, r)) return uint16_t(0);
        uint16_t v = nck565(b, g, r);
        return v ? v : uint16_t(0x0020);
    });
}

void bothnull21ba(const picture24*, int, int, const picture24*, int, int, uint16_t* dst, int dw, int dh) {
    fillrandom(dst, dw, dh, [] {
        int r = randint(32), g = randint(32), b = randint(32);
        return uint16_t(0x8000 | r << 10 | g << 5 | b);
    });
}

void convert888nck21ba(const picture24* c, int cw, int ch, const picture24*, int, int, uint16_t* dst, int dw,
                       int dh) {
    convertck(c, cw, ch, dst, dw, dh, nck1555);
}

void convert888ck21ba(const picture24* c, int cw, int ch, const picture24*, int, int, uint16_t* dst, int dw,
                      int dh) {
    // Keyed black loses the opaque bit as well and becomes 0, while 7, 7, 7 stays opaque as
    // 0x8000.
    convertck(c, cw, ch, dst, dw, dh,
              [](int b, int g, int r) { return black(b, g, r) ? uint16_t(0) : nck1555(b, g, r); });
}

void bothnull24ba(const picture24*, int, int, const picture24*, int, int, uint16_t* dst, int dw, int dh) {
    fillrandom(dst, dw, dh, [] {
        int a = randint(16), r = randint(16), g = randint(16), b = randint(16);
        return uint16_t(a << 12 | r << 8 | g << 4 | b);
    });
}

void convert888nck24ba(const picture24* c, int cw, int ch, const picture24*, int, int, uint16_t* dst, int dw,
                       int dh) {
    convertck(c, cw, ch, dst, dw, dh, nck4444);
}

void convert888ck24ba(const picture24* c, int cw, int ch, const picture24*, int, int, uint16_t* dst, int dw,
                      int dh) {
    // For black the mask strips the alpha nibble, turning 0xF000 into 0; 1, 1, 1 keeps 0xF000 and
    // stays opaque.
    convertck(c, cw, ch, dst, dw, dh,
              [](int b, int g, int r) { return uint16_t(nck4444(b, g, r) & (black(b, g, r) ? 0x0FFF : 0xFFFF)); });
}

void convert2src24ba(const picture24* colour, int cw, int ch, const picture24* alpha, int aw, int ah,
                     uint16_t* dst, int dw, int dh) {
    // The two pictures are rescaled separately, so they may differ in size from each other and
    // from the destination.
    sized c(colour, cw, ch, dw, dh), a(alpha, aw, ah, dw, dh);
    size_t n = size_t(dw) * size_t(dh);
    for (size_t i = 0; i < n; i++) {
        const uint8_t* p = c.pixels + i * 3;
        // Alpha is the top four bits of the alpha picture's first byte (0x9C gives 9); with no
        // alpha picture the texel is fully opaque.
        int level = a.pixels ? a.pixels[i * 3] >> 4 : 15;
        // nck4444 sets alpha to 15 itself, so that nibble is masked off before the real level goes
        // in.
        dst[i] = uint16_t(level << 12 | (nck4444(p[0], p[1], p[2]) & 0x0FFF));
    }
}

// The order is fixed by the index sum in superconvert24to16: four variants for each format. Only
// the 4444 layout uses the alpha picture; the other convert2src entries reuse the colour-key
// converter and ignore it.
const converter converters[nconverters] = {
    {"bothnull2555", bothnull2555},
    {"convert888nck2555", convert888nck2555},
    {"convert888ck2555", convert888ck2555},
    {"convert2src2555", convert888ck2555},
    {"bothnull2565", bothnull2565},
    {"convert888nck2565", convert888nck2565},
    {"convert888ck2565", convert888ck2565},
    {"convert2src2565", convert888ck2565},
    {"bothnull21ba", bothnull21ba},
    {"convert888nck21ba", convert888nck21ba},
    {"convert888ck21ba", convert888ck21ba},
    {"convert2src21ba", convert888ck21ba},
    {"bothnull24ba", bothnull24ba},
    {"convert888nck24ba", convert888nck24ba},
    {"convert888ck24ba", convert888ck24ba},
    {"convert2src24ba", convert2src24ba},
};

int texlog2(int n) {
    if (n < 1) errorbox("err", "bad log2 %d", n);
    int log = 0;
    // Rounds down and stops at 8: 100 gives 6 (64 texels), while 640 gives 8 (256).
    while (n > 1 && log < 8) {
        n >>= 1;
        log++;
    }
    return log;
}

void negbytes(uint8_t* pixels, int n) {
    for (int i = 0; i < n; i++) pixels[i] = uint8_t(~pixels[i]);
}

void superconvert24to16(const picture24* colour, int cw, int ch, const picture24* alpha, int aw, int ah,
                        int options, uint16_t** pixels, int* w, int* h, const uint32_t* informat,
                        uint32_t* outformat, int count) {
    uint32_t format;
    if (!informat) {
        if (!outformat) errorbox("err", "don't null both in and out in superconvert24to16");
        // 4444 is worth choosing only when there is an alpha picture to store; otherwise 1555 is
        // preferred, and the opaque screen layouts come last.
        if (colour && alpha && gethas4444() && !disable4444)
            format = texfmt4444;
        else if (gethas1555() && colour)
            format = texfmt1555;
        else
            format = bitmode ? texfmt565 : texfmt555;
        *outformat = format;
    } else {
        if (outformat) errorbox("err", "don't set both in and out in superconvert24to16");
        format = *informat;
    }

    int variant;
    if (!colour) {
        variant = 0;
        // With no picture the caller's size is ignored, so convpow2 yields a 16 x 16 random
        // texture.
        cw = ch = 16;
    } else if (!alpha) {
        // The colour key option counts only here; with an alpha picture it is not looked at.
        variant = options & convcolourkey ? 2 : 1;
    } else {
        variant = 3;
    }
    int index = variant;
    // texfmt555 is 0 and matches no test, leaving the first group. A 1555 texture with a colour
    // key gives 8 + 2 = 10, convert888ck21ba.
    if (format & texfmt565)
        index += 4;
    else if (format & texfmt1555)
        index += 8;
    else if (format & texfmt4444)
        index += 12;

    uint16_t* dst;
    if (options & convpow2) {
        *w = 1 << texlog2(cw);
        *h = 1 << texlog2(ch);
        *pixels = static_cast<uint16_t*>(memalloc(*w * *h * count * 2));
        // Here count is the number of frames allocated, and only the first is written.
        dst = *pixels;
    } else {
        // Here count is a frame index instead: 3 with 64 x 64 frames starts 12288 texels in. The
        // buffer must already hold that frame.
        dst = *pixels + size_t(count) * size_t(*w) * size_t(*h);
    }
    converters[index].fn(colour, cw, ch, alpha, aw, ah, dst, *w, *h);
}
