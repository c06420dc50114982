/*
 * Reads pictures and palettes and draws pixels into a bitmap in memory. readtga delivers unpadded
 * rows from the top down, makedib sizes the shared dib, and both public blits go through one
 * clipping routine. Failed reads come back as empty or 0 for the caller to handle, while makedib
 * ends the program.
 */
#include "tools/autorun/autoscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "tools/installer/toolbox.h"

dibsection dib;
uint8_t palette[256][4];
int havepalette = 0;

namespace {

// Closes the file on every early return. f may be null and must be tested before length is called,
// which leaves the position at the start.
struct file {
    FILE* f;
    explicit file(const char* path) : f(plat::openfile(path, "rb")) {}
    ~file() {
        if (f) std::fclose(f);
    }
    long length() const {
        if (std::fseek(f, 0, SEEK_END) != 0) return -1;
        long n = std::ftell(f);
        std::rewind(f);
        return n;
    }
};

// Low byte first: 0x80, 0x02 gives 640.
unsigned u16(const uint8_t* p) { return p[0] | (p[1] << 8); }

template <bool keyed>
void blit(int x, int y, int w, int h, int dw, int dh, const uint8_t* src, uint8_t* dst) {
    if (!src || !dst || w <= 0 || h <= 0) return;
    // Clipping example: x = -10 and w = 50 give x0 = 0 and x1 = 40, and the source starts 10
    // pixels into its row.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, dw), y1 = std::min(y + h, dh);
    for (int row = y0; row < y1; row++) {
        const uint8_t* s = src + (static_cast<size_t>(row - y) * w + (x0 - x)) * 3;
        uint8_t* d = dst + (static_cast<size_t>(row) * dw + x0) * 3;
        if (!keyed) {
            // A picture wholly off to one side has x1 below x0, and that negative width would turn
            // into a huge size_t.
            if (x1 > x0) std::memcpy(d, s, static_cast<size_t>(x1 - x0) * 3);
            continue;
        }
        // Pure red (0, 0, 255) is skipped as well, so visible sprite pixels need all three bytes
        // above 0.
        for (int col = x0; col < x1; col++, s += 3, d += 3)
            if (s[0] && s[1] && s[2]) std::memcpy(d, s, 3);
    }
}

}  // namespace

std::vector<uint8_t> readtga(const char* path, int& width, int& height, int& bits) {
    width = height = bits = 0;
    file f(path);
    if (!f.f) return {};
    long length = f.length();
    uint8_t head[18];
    if (length < 18 || std::fread(head, 1, sizeof head, f.f) != sizeof head) return {};
    int w = static_cast<int>(u16(head + 12)), h = static_cast<int>(u16(head + 14)), b = head[16];
    // Set before the depth is tested, so loadbackdrop can tell an unsupported depth from a missing
    // file.
    width = w;
    height = h;
    bits = b;
    if ((b != 24 && b != 32) || w <= 0 || h <= 0 || w > dibmaxside || h > dibmaxside) return {};
    size_t rowbytes = static_cast<size_t>(w) * static_cast<size_t>(b / 8);
    size_t size = rowbytes * static_cast<size_t>(h);
    // Tested before the buffer is allocated, so a short file with a large stated size costs no
    // memory.
    if (static_cast<size_t>(length - 18) < size) return {};
    std::vector<uint8_t> px(size);
    // Descriptor 0x20 gives 2, top row first; with 0x00 and a height of 480, the first stored row
    // goes to row 479.
    bool topdown = ((head[17] >> 4) & 3) == 2;
    for (int row = 0; row < h; row++) {
        uint8_t* at = px.data() + rowbytes * static_cast<size_t>(topdown ? row : h - 1 - row);
        if (std::fread(at, 1, rowbytes, f.f) != rowbytes) return {};
    }
    return px;
}

int readact(const char* path, uint8_t pal[256][4]) {
    file f(path);
    // Seeking back from the end fails for a file shorter than 768 bytes.
    if (!f.f || std::fseek(f.f, -768, SEEK_END) != 0) return 0;
    uint8_t rgb[768];
    if (std::fread(rgb, 1, sizeof rgb, f.f) != sizeof rgb) return 0;
    for (int i = 0; i < 256; i++) {
        std::memcpy(pal[i], rgb + i * 3, 3);
        pal[i][3] = 0;
    }
    return 1;
}

void makedib(int width, int height, int bits) {
    if (width <= 0 || height <= 0 || width > dibmaxside || height > dibmaxside || bits != 24)
        fatalbox("error", "create dib section fail");
    dib.width = width;
    dib.height = height;
    dib.bits.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
}

void blitrows(int x, int y, int w, int h, int dw, int dh, const uint8_t* src, uint8_t* dst) {
    blit<false>(x, y, w, h, dw, dh, src, dst);
}

void blitkeyed(int x, int y, int w, int h, int dw, int dh, const uint8_t* src, uint8_t* dst) {
    blit<true>(x, y, w, h, dw, dh, src, dst);
}
