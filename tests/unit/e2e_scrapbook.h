// What the scrapbook's journeys share: a photo read from its JPEG and
// compared with a rectangle of a presented frame.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window.h"
#include "scene/jpeg.h"

namespace e2e {

struct photo {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

// The photo of a page's bytes; empty when they are no JPEG.
inline photo readphoto(const std::string& bytes) {
    photo p;
    uint8_t* px = decodejpegbytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &p.w, &p.h);
    if (!px) return {};
    p.rgb.assign(px, px + size_t(p.w) * size_t(p.h) * 3);
    std::free(px);
    return p;
}

// The mean difference of the photo's w x h pixels at (px, py) from the
// frame's at (fx, fy), the frame's 16-bit pixels widened as the snapshot
// writer does.
inline double meandiff(const photo& p, int px, int py, const plat::frame& f, int fx, int fy, int w, int h) {
    const bool six = f.format == plat::pixelformat::rgb565;
    double sum = 0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            uint16_t v = f.pixels[size_t(fy + j) * size_t(f.width) + size_t(fx + i)];
            const int want[3] = {six ? (v >> 8) & 0xF8 : (v >> 7) & 0xF8, six ? (v >> 3) & 0xFC : (v >> 2) & 0xF8,
                                 (v << 3) & 0xF8};
            const uint8_t* got = &p.rgb[(size_t(py + j) * size_t(p.w) + size_t(px + i)) * 3];
            for (int c = 0; c < 3; c++) sum += std::abs(int(got[c]) - want[c]);
        }
    return sum / (double(w) * h * 3);
}

// The whole photo against the frame's rectangle at (x, y).
inline double meandiff(const photo& p, const plat::frame& f, int x, int y) {
    return meandiff(p, 0, 0, f, x, y, p.w, p.h);
}

}  // namespace e2e
