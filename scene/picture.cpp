/*
 * Handles pictures of packed pixels, three bytes each, and a few 16-bit ones: creating, copying,
 * scaling, turning and cropping them. Rows follow one another without padding, so a pixel lies at
 * (y * width + x) * 3. Rectangles are given by corners that belong to them, and one that does not
 * fit its picture makes the call do nothing instead of being clipped. resamplergbrect strings the
 * pieces together: it crops, resamples across, resamples down and copies the result in. Functions
 * that change a picture's size put the result in new memory and free the old.
 */
#include "scene/picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/memory.h"
#include "engine/screen.h"

namespace {

size_t picturebytes(int width, int height) {
    // A negative side counts as 0, and the sides are widened before multiplying so that large ones
    // do not overflow int.
    return size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 3;
}

bool validrect(const rgbimage* image, int x0, int y0, int x1, int y1) {
    // Both corners are inside the rectangle, so x1 must be below the width and a single pixel has
    // x0 equal to x1.
    return image && image->pixels && x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1 && x1 < image->width &&
           y1 < image->height;
}

// Source index for each of n destination positions spread over a source of
// length s starting at first.
std::vector<int> scaletable(int n, int s, int first) {
    std::vector<int> t(size_t(std::max(n, 0)));
    // Rounds down, so the index never passes the last source position. With n 4, s 2 and first 10
    // the table is 10, 10, 11, 11. The 64-bit product keeps large sizes from overflowing.
    for (int i = 0; i < n; i++) t[size_t(i)] = int(int64_t(i) * s / n) + first;
    return t;
}

// One line of the area-averaging resample: s source pixels stepping by
// sstep bytes onto d destination pixels stepping by dstep bytes.
void resampleline(const uint8_t* src, int s, size_t sstep, uint8_t* dst, int d, size_t dstep) {
    auto at = [&](int k) { return dst + size_t(k) * dstep; };
    // Shrinking: each source pixel brings d units and each destination pixel takes s of them. From
    // 3 to 2 pixels, the first result is 2/3 of pixel 0 plus 1/3 of pixel 1, the second 1/3 of
    // pixel 1 plus 2/3 of pixel 2. Shares are rounded down, so a sum cannot pass 255.
    if (d < s) {
        std::memset(at(0), 0, 3);
        int acc = 0, k = 0;
        for (int i = 0; i < s && k < d; i++) {
            const uint8_t* p = src + size_t(i) * sstep;
            acc += d;
            if (acc < s) {
                for (int c = 0; c < 3; c++) at(k)[c] = uint8_t(at(k)[c] + p[c] * d / s);
                continue;
            }
            // This source pixel completes the destination pixel; the acc units left over go to the
            // next one.
            acc -= s;
            for (int c = 0; c < 3; c++) at(k)[c] = uint8_t(at(k)[c] + p[c] * (d - acc) / s);
            if (++k >= d) continue;
            std::memset(at(k), 0, 3);
            if (acc != 0)
                for (int c = 0; c < 3; c++) at(k)[c] = uint8_t(at(k)[c] + p[c] * acc / s);
        }
        return;
    }
    // Equal size or enlarging: blends neighbours so that first and last pixels match at both ends.
    // From 2 to 3 pixels the middle one is the average of the two. For d = 1 the divisor is held
    // at 1 to avoid dividing by zero.
    int den = d > 1 ? d - 1 : 1, r = 0, j = 0;
    for (int k = 0; k < d; k++) {
        const uint8_t* a = src + size_t(j) * sstep;
        // At the last source pixel there is no right-hand neighbour, so it stands in for itself.
        const uint8_t* b = src + size_t(std::min(j + 1, s - 1)) * sstep;
        for (int c = 0; c < 3; c++) at(k)[c] = uint8_t(r == 0 ? a[c] : (a[c] * (den - r) + b[c] * r) / den);
        r += s - 1;
        if (r >= den) {
            j++;
            r -= den;
        }
    }
}

// A temporary picture freed on leaving scope.
struct temppicture {
    rgbimage image{};
    temppicture(int w, int h) { allocrgb(&image, w, h); }
    ~temppicture() { freergb(&image); }
    // A copy would free the same pixels twice.
    temppicture(const temppicture&) = delete;
    temppicture& operator=(const temppicture&) = delete;
};

}  // namespace

picture24* newpicture(int width, int height) {
    size_t n = picturebytes(width, height);
    // A size beyond int is passed as -1, as a plain cast could turn it into a small, wrong amount.
    return static_cast<picture24*>(memalloc(n > 0x7FFFFFFF ? -1 : int(n)));
}

picture24* allocrgb(rgbimage* image, int width, int height) {
    image->width = width;
    image->height = height;
    // The old pointer is overwritten and not freed, so a picture that still owns pixels has to go
    // through freergb first.
    image->pixels = newpicture(width, height);
    return image->pixels;
}

void freergb(rgbimage* image) {
    memfree(image->pixels);
    // The null pointer is what the other functions test to recognise a picture without pixels;
    // width and height keep their old values.
    image->pixels = nullptr;
}

void putrgbpixel(rgbimage* image, int x, int y, uint32_t colour) {
    if (!image->pixels || x < 0 || y < 0 || x >= image->width || y >= image->height) return;
    uint8_t* p = image->pixels + (size_t(y) * size_t(image->width) + size_t(x)) * 3;
    // The lowest byte goes first: 0x112233 is stored as 33, 22, 11.
    p[0] = uint8_t(colour);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour >> 16);
}

void getrgbpixel(uint8_t* out, const rgbimage* image, int x, int y) {
    if (!image->pixels || x < 0 || y < 0 || x >= image->width || y >= image->height) {
        // Outside the picture the caller still gets three defined bytes, with just the middle one
        // at full strength.
        out[0] = 0x00;
        out[1] = 0xFF;
        out[2] = 0x00;
        return;
    }
    std::memcpy(out, image->pixels + (size_t(y) * size_t(image->width) + size_t(x)) * 3, 3);
}

void copyrgbrect(const rgbimage* src, rgbimage* dst, int sx, int sy, int dx, int dy, int w, int h) {
    if (w < 1 || h < 1) return;
    if (!validrect(src, sx, sy, sx + w - 1, sy + h - 1) || !validrect(dst, dx, dy, dx + w - 1, dy + h - 1))
        return;
    // memmove allows source and destination to overlap within a row; the rows themselves are
    // copied from the top down.
    for (int y = 0; y < h; y++)
        std::memmove(dst->pixels + (size_t(dy + y) * size_t(dst->width) + size_t(dx)) * 3,
                     src->pixels + (size_t(sy + y) * size_t(src->width) + size_t(sx)) * 3, size_t(w) * 3);
}

void scalergbrect(const rgbimage* src, rgbimage* dst, int sx0, int sy0, int sx1, int sy1, int dx0, int dy0,
                  int dx1, int dy1) {
    if (!validrect(src, sx0, sy0, sx1, sy1) || !validrect(dst, dx0, dy0, dx1, dy1)) return;
    int dw = dx1 - dx0 + 1, dh = dy1 - dy0 + 1;
    if (dw > maxscalesize || dh > maxscalesize) return;
    std::vector<int> cols = scaletable(dw, sx1 - sx0 + 1, sx0);
    std::vector<int> rows = scaletable(dh, sy1 - sy0 + 1, sy0);
    for (int j = 0; j < dh; j++) {
        // Points to the start of the row and not to sx0, because the column table already has sx0
        // added.
        const uint8_t* s = src->pixels + size_t(rows[size_t(j)]) * size_t(src->width) * 3;
        uint8_t* d = dst->pixels + (size_t(dy0 + j) * size_t(dst->width) + size_t(dx0)) * 3;
        for (int i = 0; i < dw; i++) std::memcpy(d + size_t(i) * 3, s + size_t(cols[size_t(i)]) * 3, 3);
    }
}

void resamplergbx(const rgbimage* src, rgbimage* dst) {
    if (!src->pixels || !dst->pixels || src->width < 1 || dst->width < 1) return;
    // Height is not scaled here: only rows that both pictures have are filled.
    int rows = std::min(src->height, dst->height);
    for (int y = 0; y < rows; y++)
        resampleline(src->pixels + size_t(y) * size_t(src->width) * 3, src->width, 3,
                     dst->pixels + size_t(y) * size_t(dst->width) * 3, dst->width, 3);
}

void resamplergby(const rgbimage* src, rgbimage* dst) {
    if (!src->pixels || !dst->pixels || src->height < 1 || dst->height < 1) return;
    int cols = std::min(src->width, dst->width);
    // The same line routine runs down a column, with the row size in bytes as its step.
    for (int x = 0; x < cols; x++)
        resampleline(src->pixels + size_t(x) * 3, src->height, size_t(src->width) * 3,
                     dst->pixels + size_t(x) * 3, dst->height, size_t(dst->width) * 3);
}

void resamplergbrect(const rgbimage* src, rgbimage* dst, int sx0, int sy0, int sx1, int sy1, int dx0, int dy0,
                     int dx1, int dy1) {
    if (!validrect(src, sx0, sy0, sx1, sy1) || !validrect(dst, dx0, dy0, dx1, dy1)) return;
    int sw = sx1 - sx0 + 1, sh = sy1 - sy0 + 1, dw = dx1 - dx0 + 1, dh = dy1 - dy0 + 1;
    // For 100 x 50 scaled to 20 x 10 these are 100 x 50, 20 x 50 and 20 x 10. As the source is
    // copied out first, src and dst may be the same picture.
    temppicture crop(sw, sh), across(dw, sh), down(dw, dh);
    copyrgbrect(src, &crop.image, sx0, sy0, 0, 0, sw, sh);
    resamplergbx(&crop.image, &across.image);
    resamplergby(&across.image, &down.image);
    copyrgbrect(&down.image, dst, 0, 0, dx0, dy0, dw, dh);
}

void rotatergb90(rgbimage* image) {
    if (!image->pixels) return;
    int w = image->width, h = image->height;
    picture24* turned = newpicture(h, w);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            std::memcpy(turned + (size_t(x) * size_t(h) + size_t(h - 1 - y)) * 3,
                        image->pixels + (size_t(y) * size_t(w) + size_t(x)) * 3, 3);
    memfree(image->pixels);
    image->pixels = turned;
    image->width = h;
    image->height = w;
}

void fliprgb(rgbimage* image) {
    if (!image->pixels) return;
    size_t row = size_t(std::max(image->width, 0)) * 3;
    std::vector<uint8_t> keep(row);
    // Swaps rows from the outside in. With an odd height the middle row stays: of five rows, 0 and
    // 4 then 1 and 3 change places.
    for (int y = 0; y < image->height / 2; y++) {
        uint8_t* a = image->pixels + size_t(y) * row;
        uint8_t* b = image->pixels + size_t(image->height - 1 - y) * row;
        std::memcpy(keep.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, keep.data(), row);
    }
}

picture24* croprgbwidth4(picture24* pixels, int* width, int height) {
    int w = *width;
    // Returns the pixels it was given when there is nothing to cut. Otherwise it frees them, so
    // the caller must go on with the returned pointer in either case.
    if (w % 4 == 0 || !pixels) return pixels;
    // Rounds down to a multiple of four: 10 becomes 8, and a width below 4 becomes 0.
    int nw = w & ~3;
    picture24* cut = newpicture(nw, height);
    for (int y = 0; y < height; y++)
        std::memcpy(cut + size_t(y) * size_t(nw) * 3, pixels + size_t(y) * size_t(w) * 3, size_t(nw) * 3);
    memfree(pixels);
    *width = nw;
    return cut;
}

void scale24(picture24* dst, const picture24* src, int dw, int dh, int sw, int sh) {
    if (!dst || !src || dw < 1 || dh < 1 || sw < 1 || sh < 1) return;
    std::vector<int> cols = scaletable(dw, sw, 0);
    for (int j = 0; j < dh; j++) {
        // The source row is found by the same rounding down as in scaletable.
        const uint8_t* s = src + size_t(int64_t(j) * sh / dh) * size_t(sw) * 3;
        uint8_t* d = dst + size_t(j) * size_t(dw) * 3;
        for (int i = 0; i < dw; i++) std::memcpy(d + size_t(i) * 3, s + size_t(cols[size_t(i)]) * 3, 3);
    }
}

void swaprb(picture24* pixels, int width, int height) {
    if (!pixels) return;
    size_t n = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    for (size_t i = 0; i < n; i++) std::swap(pixels[i * 3], pixels[i * 3 + 2]);
}

void scale16(uint16_t* dst, const uint16_t* src, int dpitch, int dh, int sw, int sh) {
    if (!dst || !src || xres < 1 || dh < 1 || sw < 1 || sh < 1) return;
    // The destination width is the screen's xres and not a parameter. dpitch counts pixels, not
    // bytes, and has to be at least xres for rows not to overlap.
    std::vector<int> cols = scaletable(xres, sw, 0);
    for (int j = 0; j < dh; j++) {
        const uint16_t* s = src + size_t(int64_t(j) * sh / dh) * size_t(sw);
        uint16_t* d = dst + size_t(j) * size_t(dpitch);
        for (int i = 0; i < xres; i++) d[i] = s[cols[size_t(i)]];
    }
}

void put16pixel(rgbimage16* image, int x, int y, uint16_t colour) {
    // Drops pixels outside the picture, which is how drawbox16 gets its clipping.
    if (!image->pixels || x < 0 || y < 0 || x >= image->width || y >= image->height) return;
    image->pixels[size_t(y) * size_t(image->width) + size_t(x)] = colour;
}

void drawbox16(rgbimage16* image, int x0, int y0, int x1, int y1, uint16_t colour) {
    for (int x = x0; x <= x1; x++) {
        put16pixel(image, x, y0, colour);
        put16pixel(image, x, y1, colour);
    }
    // The corners were drawn with the horizontal edges, so the sides leave them out.
    for (int y = y0 + 1; y <= y1 - 1; y++) {
        put16pixel(image, x0, y, colour);
        put16pixel(image, x1, y, colour);
    }
}
