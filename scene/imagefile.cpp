/*
 * Loads pictures into 24-bit or palette pixel arrays and turns them into the 16-bit formats of the
 * screen and textures. readimage chooses the decoder by extension, and readtexture16 and
 * loadscreenimage build on it; PCX files and sprite sets have their own readers. Pictures keep
 * blue first as in TGA files, so JPEG pixels and PCX palettes get red and blue swapped. Returned
 * arrays belong to the caller. The PCX decoder keeps its state in the shared pcx, so one file is
 * decoded at a time.
 */
#include "scene/imagefile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/draw2d.h"
#include "engine/listfile.h"
#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "platform/paths.h"
#include "scene/jpeg.h"
#include "scene/picture.h"
#include "scene/pixconv.h"
#include "scene/zed.h"

namespace {

// Puts the read position back, so a reader may call it in the middle of a file. Gives -1 when the
// position or the end can't be found.
long filelength(FILE* f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long n = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return n;
}

// Assembles the bytes low first, whatever the byte order of the machine.
uint32_t getu32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool readu32(FILE* f, uint32_t* v) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *v = getu32(b);
    return true;
}

// ---- TGA

constexpr int tgaheadersize = 18;
constexpr int tgatruecolour = 2;  // the one image type read: uncompressed true colour

// Bytes between the header and the pixels: the image ID field, then the
// colour map when the file has one.
long tgaskip(const uint8_t* head) {
    long skip = head[0];
    // Entry bits are rounded up to whole bytes: 256 entries of 24 bits take 768 bytes, and 15-bit
    // entries take 2 bytes each.
    if (head[1] != 0) skip += long(head[5] | head[6] << 8) * ((head[7] + 7) / 8);
    return skip;
}

picture24* readtga(FILE* f, const char* name, int* width, int* height) {
    uint8_t head[tgaheadersize];
    if (std::fread(head, 1, sizeof head, f) != sizeof head) return nullptr;
    int w = head[12] | head[13] << 8, h = head[14] | head[15] << 8;
    // Origin bits: 0 starts bottom left, 1 bottom right, 2 top left, 3 top right.
    int depth = head[16], origin = (head[17] >> 4) & 3;
    if (head[2] != tgatruecolour || (depth != 24 && depth != 32)) return nullptr;
    if (origin == 1 || origin == 3) {
        warnbox("Error", "can't read '%s': right-to-left tga origin %d", name, origin);
        return nullptr;
    }
    size_t bpp = size_t(depth / 8), row = size_t(w) * bpp;
    long length = filelength(f), start = tgaheadersize + tgaskip(head);
    // The size in the header is checked against the file's real length before newpicture, so a
    // short file can't ask for a huge picture.
    if (w < 1 || h < 1 || length < start || size_t(length - start) < row * size_t(h)) return nullptr;
    if (std::fseek(f, start, SEEK_SET) != 0) return nullptr;

    picture24* pixels = newpicture(w, h);
    std::vector<uint8_t> line(row);
    for (int i = 0; i < h; i++) {
        if (std::fread(line.data(), 1, row, f) != row) {
            memfree(pixels);
            return nullptr;
        }
        // Rows come out top first. With origin 0 and h 4, the file's first row lands in row 3.
        int y = origin == 2 ? i : h - 1 - i;
        uint8_t* d = pixels + size_t(y) * size_t(w) * 3;
        // Takes three bytes of each pixel; the fourth of a 32-bit pixel is dropped.
        for (int x = 0; x < w; x++) std::memcpy(d + size_t(x) * 3, &line[size_t(x) * bpp], 3);
    }
    *width = w;
    *height = h;
    return pixels;
}

// ---- PCX

constexpr int pcxheadersize = 128;
// A marker byte and 256 colours of 3 bytes.
constexpr int pcxpalettesize = 769;

// The open PCX file and a run left over from the line before.
struct pcxreader {
    FILE* f = nullptr;
    int runvalue = 0;
    int runleft = 0;
};
// Set by loadpcx for the length of one decode and reset afterwards.
pcxreader pcx;

int pcx_getc() { return pcx.f ? std::fgetc(pcx.f) : EOF; }

// Decodes n bytes into dst. A run never writes past the line: what is left
// of it begins the next line. 0 when the data ends first.
int pcx_readline(uint8_t* dst, int n) {
    while (n > 0) {
        if (pcx.runleft > 0) {
            // A run of 5 with 3 bytes of room writes 3 and leaves 2 in runleft for the next call.
            int k = pcx.runleft < n ? pcx.runleft : n;
            std::memset(dst, pcx.runvalue, size_t(k));
            dst += k;
            n -= k;
            pcx.runleft -= k;
            continue;
        }
        int b = pcx_getc();
        if (b == EOF) return 0;
        // 0xC5 followed by a value means 5 copies of it. 0xC0 itself is not above the limit and
        // counts as a plain pixel.
        if (b > 0xC0) {
            int v = pcx_getc();
            if (v == EOF) return 0;
            pcx.runvalue = v;
            pcx.runleft = b - 0xC0;
        } else {
            *dst++ = uint8_t(b);
            n--;
        }
    }
    return 1;
}

int16_t gets16(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

}  // namespace

// ---- TGA, JPEG and .zed by name

picture24* readimage(const char* name, int* width, int* height) {
    std::string ext, base;
    extname(ext, name);
    if (ext == ".jpg" || ext == ".cos") {
        int w = 0, h = 0;
        uint8_t* pixels = readjpeg(name, &w, &h, ext == ".cos" ? 50 : 0);
        if (!pixels) return nullptr;
        // Brings the JPEG pixels to the blue-first order that readtga gives.
        swaprb(pixels, w, h);
        *width = w;
        *height = h;
        return pixels;
    }
    basename(base, name);
    plat::fileptr f(fopendata(base.c_str(), "rb"));
    // A file that opens but is not a readable TGA gives null here; the .zed fallback is for a file
    // that does not open.
    if (f) return readtga(f.get(), base.c_str(), width, height);
    std::string zed;
    stemname(zed, name);
    zed += ".zed";
    // Unlike the other branches, readzed reports a bad file through errorbox itself.
    return readzed(zed.c_str(), width, height);
}

picture24* readtgafile(const char* path, int* width, int* height) {
    plat::fileptr f(fopendata(path, "rb"));
    return f ? readtga(f.get(), path, width, height) : nullptr;
}

uint16_t* readtexture16(const char* folder, const char* name, int* width, int* height, uint32_t* format) {
    int w = 0, h = 0;
    // The folder is on the stack just for the read and must come off before anything can return.
    dirstack_push(folder);
    picture24* pic = readimage(name, &w, &h);
    dirstack_pop();
    uint16_t* pixels = nullptr;
    superconvert24to16(pic, w, h, nullptr, 0, 0, convpow2, &pixels, width, height, nullptr, format, 1);
    memfree(pic);
    return pixels;
}

// Pictures are scaled through tables of maxscalesize entries: nothing the
// game draws is larger.
constexpr uint64_t maxzedside = maxscalesize;

picture24* readzed(const char* name, int* width, int* height) {
    int size = 0;
    uint8_t* data = readwholefile(name, &size);
    std::vector<uint8_t> pixels;
    bool ok = false;
    uint64_t w = 0, h = 0;
    // The file starts with width and height, 4 bytes each, then the packed pixels.
    if (size >= 8) {
        w = getu32(data);
        h = getu32(data + 4);
        long n = zed_size(data + 8, size_t(size - 8));
        // The order matters: the sides are limited before w * h * 3 is computed, so the product
        // can't wrap, and unpacking runs last, once the announced size matches the picture.
        ok = w > 0 && h > 0 && w <= maxzedside && h <= maxzedside && n >= 0 &&
             uint64_t(n) == w * h * 3 && zed_unpack(data + 8, size_t(size - 8), pixels);
    }
    memfree(data);
    // The copy below relies on errorbox not returning, since pixels may be empty or of the wrong
    // size.
    if (!ok) errorbox("err", "hey what's goin on here!, '%s'", name);
    picture24* out = newpicture(int(w), int(h));
    std::memcpy(out, pixels.data(), pixels.size());
    *width = int(w);
    *height = int(h);
    return out;
}

uint16_t* loadscreenimage(const char* name, int* width, int* height, int fit) {
    int w = 0, h = 0;
    picture24* pixels = readimage(name, &w, &h);
    if (!pixels) errorbox("Error", "Couldn't Load tga:%s", name);
    if (fit && (w != xres || h != yres)) {
        picture24* scaled = newpicture(xres, yres);
        scale24(scaled, pixels, xres, yres, w, h);
        memfree(pixels);
        pixels = scaled;
        // The conversion below must use the scaled size, and the caller is told it too.
        w = xres;
        h = yres;
    }
    // Mode 1 is 565 and mode 0 is 555; others are refused before the screen buffer is allocated.
    if (bitmode != 0 && bitmode != 1) {
        memfree(pixels);
        errorbox("Error", "don't know how to convert '%s' bitmode:%d", name, bitmode);
    }
    uint16_t* screen = static_cast<uint16_t*>(memalloc(w * h * 2));
    if (bitmode == 1)
        conv24to565(pixels, screen, w, h);
    else
        conv24to555(pixels, screen, w, h);
    memfree(pixels);
    if (width) *width = w;
    if (height) *height = h;
    return screen;
}

// The output goes through writejpeg, so the file is a JPEG whatever its name says. The bitmode
// parameter hides the global one, so the caller decides how the pixels are read.
void writetga16(const char* name, const uint16_t* pixels, int pitch, int sx, int sy, int w, int h, int bitmode) {
    std::vector<uint8_t> rgb(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0) * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // pitch counts pixels, not bytes.
            unsigned p = pixels[size_t(sy + y) * size_t(pitch) + size_t(sx + x)];
            uint8_t* d = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // The low bits hold blue. Components are shifted up without filling the low bits, so a
            // full 5-bit value of 31 becomes 248 and a full 6-bit green of 63 becomes 252.
            d[0] = uint8_t((p << 3) & 0xFF);
            if (bitmode == 1) {
                d[1] = uint8_t((p >> 3) & 0xFC);
                d[2] = uint8_t((p >> 8) & 0xF8);
            } else {
                d[1] = uint8_t((p >> 2) & 0xF8);
                d[2] = uint8_t((p >> 7) & 0xF8);
            }
        }
    swaprb(rgb.data(), w, h);
    writejpeg(name, 90, rgb.data(), w, h, 0, nullptr);
}

// ---- PCX

uint8_t* bmp8_alloc(bmp8* b, int width, int height, int fill) {
    b->width = width;
    b->height = height;
    int64_t n = int64_t(width) * height;
    // A size that does not fit an int is passed as -1 instead of being cut to a wrong, smaller
    // number.
    b->pixels = static_cast<uint8_t*>(memalloc(n < 0 || n > 0x7FFFFFFF ? -1 : int(n)));
    // A negative fill leaves the pixels unset, for callers such as loadpcx that overwrite them.
    if (fill >= 0) std::memset(b->pixels, fill, size_t(n));
    return b->pixels;
}

void bmp8_free(bmp8* b) {
    memfree(b->pixels);
    b->pixels = nullptr;
    b->width = b->height = 0;
}

namespace {

// Formats a reader's complaint; always returns null.
uint8_t* pcxfault(std::string& error, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
uint8_t* pcxfault(std::string& error, const char* fmt, ...) {
    // Longer messages are cut to 511 characters.
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    error = text;
    return nullptr;
}

}  // namespace

// On failure returns null with the reason in error, and leaves palette, width and height
// untouched. palette must have room for 768 bytes.
uint8_t* loadpcx(const char* name, uint8_t* palette, int* width, int* height, std::string& error) {
    plat::fileptr f(fopendata(name, "rb"));
    if (!f) return pcxfault(error, "can't open pcx file '%s'", name);
    uint8_t head[pcxheadersize];
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) return pcxfault(error, "pcx file too short '%s'", name);
    if (head[0] != 10) return pcxfault(error, "bad manufacturer, should be 10");
    if (head[2] != 1) return pcxfault(error, "bad encoding, should be 1");
    if (head[3] != 8) return pcxfault(error, "bad bits per pixel, should be 8");
    if (head[65] != 1) return pcxfault(error, "bad color planes, should be 1");
    // The corners are inclusive: columns 0 to 319 make a width of 320.
    int w = gets16(head + 8) - gets16(head + 4) + 1, h = gets16(head + 10) - gets16(head + 6) + 1;
    int bpl = head[66] | head[67] << 8;
    if (w < 1 || h < 1 || bpl < w)
        return pcxfault(error, "unsupported pcx layout %dx%d, %d bytes a line, '%s'", w, h, bpl, name);
    // Two bytes of data give at most 63 pixels.
    long length = filelength(f.get());
    // Rounding up to 32 pixels a byte, a 320x200 picture needs at least 2000 bytes after the
    // header. This bounds the allocation by the file's real size.
    if (length < 0 || int64_t(bpl) * h > 32 * int64_t(length - pcxheadersize))
        return pcxfault(error, "pcx file too short '%s'", name);

    bmp8 picture;
    bmp8_alloc(&picture, w, h, -1);
    std::vector<uint8_t> line(static_cast<size_t>(bpl));
    pcx = pcxreader{f.get()};
    bool ok = true;
    for (int y = 0; y < h && ok; y++) {
        ok = pcx_readline(line.data(), bpl);
        // A line may be longer than the picture is wide; the bytes beyond w are decoded to keep in
        // step and then dropped.
        std::memcpy(picture.pixels + size_t(y) * size_t(w), line.data(), size_t(w));
    }
    int marker = ok ? pcx_getc() : EOF;
    // Drops a leftover run and the file pointer, which would otherwise outlive f.
    pcx = pcxreader{};
    if (!ok) {
        bmp8_free(&picture);
        return pcxfault(error, "pcx file too short '%s'", name);
    }
    // The palette normally follows the pixels directly. If its marker is not there, it is looked
    // for 769 bytes before the end; either way the next read starts at the first colour.
    if (marker != 12) {
        marker = length >= pcxpalettesize && std::fseek(f.get(), length - pcxpalettesize, SEEK_SET) == 0
                     ? std::fgetc(f.get())
                     : EOF;
        if (marker != 12) {
            bmp8_free(&picture);
            return pcxfault(error, "unknown palette format, should be 12");
        }
    }
    uint8_t rgb[768];
    if (std::fread(rgb, 1, sizeof rgb, f.get()) != sizeof rgb) {
        bmp8_free(&picture);
        return pcxfault(error, "pcx file too short '%s'", name);
    }
    // Stored with blue first, so that pal8to24 can copy entries straight into a 24-bit picture.
    for (int i = 0; i < 256; i++) {
        palette[i * 3 + 0] = rgb[i * 3 + 2];
        palette[i * 3 + 1] = rgb[i * 3 + 1];
        palette[i * 3 + 2] = rgb[i * 3 + 0];
    }
    *width = w;
    *height = h;
    return picture.pixels;
}

uint8_t* readpcx(const char* name, uint8_t* palette, int* width, int* height) {
    std::string error;
    uint8_t* pixels = loadpcx(name, palette, width, height, error);
    if (!pixels) errorbox("err", "%s", error.c_str());
    return pixels;
}

void pal8to24(const uint8_t* pixels, const uint8_t* palette, int width, int height, picture24* dst) {
    // A negative side counts as 0, which leaves dst untouched.
    size_t n = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    for (size_t i = 0; i < n; i++) std::memcpy(dst + i * 3, palette + size_t(pixels[i]) * 3, 3);
}

// ---- sprite sets

int readtsp(tspsprite** sprites, const char* name) {
    *sprites = nullptr;
    plat::fileptr f(fopendata(name, "rb"));
    if (!f) return 0;
    long length = filelength(f.get());
    uint32_t count = 0;
    // Each offset takes 4 bytes, so a file of 20 bytes can hold at most 4. This limits the vectors
    // below before they are sized.
    if (length < 4 || !readu32(f.get(), &count) || count > uint64_t(length - 4) / 4)
        errorbox("err", "bad sprite file '%s'", name);
    std::vector<uint32_t> offsets(count);
    for (uint32_t& o : offsets)
        if (!readu32(f.get(), &o)) errorbox("err", "bad sprite file '%s'", name);

    // Every record lies past the offset table, and all the sprites' pixels
    // together fit in the file's data, before anything is allocated.
    std::vector<tspsprite> set(count, tspsprite{});
    const int64_t table = 4 + int64_t(count) * 4;
    int64_t total = 0;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t w = 0, h = 0;
        // 64 bits wide, so that adding 8 to a large offset can't wrap.
        int64_t at = offsets[i];
        if (at < table || at + 8 > length || std::fseek(f.get(), long(at), SEEK_SET) != 0 ||
            !readu32(f.get(), &w) || !readu32(f.get(), &h) || w > 0x7FFF || h > 0x7FFF)
            errorbox("err", "bad sprite file '%s'", name);
        int64_t bytes = int64_t(w) * h * 3;
        // Offsets may point at the same record. Each would pass the check alone, but the sum still
        // stops a small file from asking for many large pictures.
        total += bytes;
        if (bytes > length - at - 8 || total > length - table) errorbox("err", "bad sprite file '%s'", name);
        set[i].width = int32_t(w);
        set[i].height = int32_t(h);
    }
    // Sprites not reached yet hold null pixels, as set was zero-filled.
    auto fail = [&] {
        for (tspsprite& s : set) memfree(s.pixels);
        errorbox("err", "bad sprite file '%s'", name);
    };
    for (uint32_t i = 0; i < count; i++) {
        size_t bytes = size_t(set[i].width) * size_t(set[i].height) * 3;
        set[i].pixels = newpicture(set[i].width, set[i].height);
        if (std::fseek(f.get(), long(offsets[i]) + 8, SEEK_SET) != 0 ||
            std::fread(set[i].pixels, 1, bytes, f.get()) != bytes)
            fail();
    }
    // An empty set looks the same to the caller as a missing file: 0 and a null array.
    if (count == 0) return 0;
    *sprites = static_cast<tspsprite*>(memalloc(int(count * sizeof(tspsprite))));
    // The pixel pointers move with the records, so the new array owns them; freetsp releases both.
    std::memcpy(*sprites, set.data(), count * sizeof(tspsprite));
    return int(count);
}

void freetsp(tspsprite* sprites, int count) {
    if (!sprites) return;
    // count must be the number readtsp returned, and the pixels go before the array that points to
    // them.
    for (int i = 0; i < count; i++) memfree(sprites[i].pixels);
    memfree(sprites);
}

void convert24to16(const picture24* pixels, uint16_t* dst, uint32_t flags, int width, int height) {
    // The first matching flag wins, in the order 4444, 1555, 565; without any of them the result
    // is 555.
    converterfn fn = flags & texfmt4444   ? convert888ck24ba
                     : flags & texfmt1555 ? convert888ck21ba
                     : flags & texfmt565  ? convert888ck2565
                                          : convert888ck2555;
    fn(pixels, width, height, nullptr, 0, 0, dst, width, height);
}

// Replaces the pixels in place. Run once per set: a second pass would read the 16-bit pixels as
// 24-bit ones, past the end of the block. freetsp works before and after.
void tsp_to16(tspsprite* sprites, int count, uint32_t flags) {
    for (int i = 0; i < count; i++) {
        tspsprite& s = sprites[i];
        uint16_t* px = static_cast<uint16_t*>(memalloc(s.width * s.height * 2));
        convert24to16(static_cast<const picture24*>(s.pixels), px, flags, s.width, s.height);
        memfree(s.pixels);
        s.pixels = px;
    }
}

void blit32to16centred(const uint8_t* pixels, uint16_t* screen, int width, int height, int pitch) {
    if (!pixels || !screen) return;
    // With xres 640, a width of 100 starts at column 270. A width of 800 starts at -80, so its
    // first 80 columns are skipped by the range tests below.
    int x0 = xres / 2 - width / 2, y0 = yres / 2 - height / 2;
    for (int r = 0; r < height; r++) {
        int y = y0 + r;
        if (y < 0 || y >= yres) continue;
        const uint8_t* s = pixels + size_t(r) * size_t(width) * 4;
        // pitch is in 16-bit pixels; the source has 4 bytes a pixel, of which the fourth is
        // ignored.
        uint16_t* d = screen + size_t(y) * size_t(pitch);
        for (int c = 0; c < width; c++) {
            int x = x0 + c;
            if (x < 0 || x >= xres) continue;
            const uint8_t* p = s + size_t(c) * 4;
            d[x] = bitmode == 1 ? rgbto565(p[0], p[1], p[2]) : rgbto555(p[0], p[1], p[2]);
        }
    }
}
