/*
 * Decodes and encodes three-byte-per-pixel JPEGs through libjpeg, to and from named files, open
 * streams and memory. Each public function gets a stdio stream, sets up a jpegerror with seterrors
 * and passes both to decodejpeg or encodejpeg. A fatal library error formats its message into that
 * record and jumps back into whichever of the two is running, which cleans up and returns a code.
 * The callers turn the code into a box, a null or a 0.
 */
#include "scene/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "engine/datafile.h"
#include "engine/memory.h"
#include "engine/trace.h"
#include "engine/window.h"
#include "platform/paths.h"

namespace {

// Larger pictures are refused rather than allocated.
constexpr long maxjpegside = 8192;
// Caps the area as well as the sides: 8192 x 2048 is just allowed, 8192 x 4096 is not. At the cap
// the buffer is 50,331,648 bytes, which fits the int passed to memcalloc.
constexpr long maxjpegpixels = 4096L * 4096L;

// The library's error exit returns here instead of ending the program.
struct jpegerror {
    // Must stay the first member, because jpegerrorexit casts the library's jpeg_error_mgr pointer
    // back to the whole jpegerror.
    jpeg_error_mgr mgr;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return to it. The text is formatted before the jump,
// while cinfo is still intact.
void jpegerrorexit(j_common_ptr cinfo) {
    jpegerror* e = reinterpret_cast<jpegerror*>(cinfo->err);
    cinfo->err->format_message(cinfo, e->text);
    std::longjmp(e->back, 1);
}

void jpegmessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    debugtrace("jpeg: %s", text);
}

// jpeg_std_error fills in the whole handler table, so the two replacements have to come after it.
void seterrors(jpegerror* e) {
    jpeg_std_error(&e->mgr);
    e->mgr.error_exit = jpegerrorexit;
    e->mgr.output_message = jpegmessage;
    e->text[0] = 0;
}

// The library's part of the decode; no objects with destructors live here,
// since its errors come back by longjmp. Returns 1 with the pixels, 0 when
// the picture is refused, -1 on a library error (message in err->text).
int decodejpeg(FILE* f, jpegerror* err, uint8_t** out, int* width, int* height) {
    jpeg_decompress_struct cinfo{};
    // Volatile because it changes between setjmp and a possible longjmp; an ordinary local would
    // have an indeterminate value when the error branch frees it.
    uint8_t* volatile pixels = nullptr;
    cinfo.err = &err->mgr;
    // Armed before the first library call, since any of them may jump back here. The first pass
    // returns 0 and falls through.
    if (setjmp(err->back)) {
        jpeg_destroy_decompress(&cinfo);
        memfree(pixels);
        return -1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    long w = cinfo.output_width, h = cinfo.output_height;
    // The component count is final once decompression has started. A greyscale picture has 1 and
    // is refused here.
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // Checked before either buffer is allocated. It returns -1 rather than 0 so that readjpeg
    // shows the text written here.
    if (w > maxjpegside || h > maxjpegside || w * h > maxjpegpixels) {
        std::snprintf(err->text, sizeof err->text, "picture of %ldx%ld is too large", w, h);
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    // The row comes from the library's image pool and goes with jpeg_destroy_decompress, on the
    // error path too; only pixels needs its own free.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 cinfo.output_width * 3, 1);
    pixels = static_cast<uint8_t*>(memcalloc(int(w * h * 3)));
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which advances output_scanline. With w = 100, row 2 lands at byte
        // 600.
        JDIMENSION y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, row, 1);
        std::memcpy(pixels + size_t(y) * size_t(w) * 3, row[0], size_t(w) * 3);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *out = pixels;
    *width = int(w);
    *height = int(h);
    return 1;
}

// The library's part of the encode; 0 on a library error.
int encodejpeg(FILE* f, jpegerror* err, int quality, const uint8_t* pixels, int width, int height) {
    jpeg_compress_struct cinfo{};
    cinfo.err = &err->mgr;
    if (setjmp(err->back)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int r = 0; r < height; r++) {
        // Rows are packed without padding, width x 3 bytes each. The cast is needed because
        // JSAMPROW is not const.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(r) * size_t(width) * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

}  // namespace

void writejpeg(const char* name, int quality, const uint8_t* pixels, int width, int height, int headerlen,
               const uint8_t* header) {
    plat::replacefile out(name);
    if (!out) errorbox("Error", "can't open %s\n", name);
    if (header && headerlen > 0 && std::fwrite(header, 1, size_t(headerlen), out.get()) != size_t(headerlen))
        errorbox("Error", "can't open %s\n", name);
    jpegerror err;
    seterrors(&err);
    if (!encodejpeg(out.get(), &err, quality, pixels, width, height))
        errorbox("Error", "can't write %s: %s", name, err.text);
    if (!out.commit()) errorbox("Error", "can't open %s\n", name);
}

uint8_t* readjpeg(const char* name, int* width, int* height, long offset) {
    plat::fileptr f(fopendata(name, "rb"));
    if (!f) {
        warnbox("hey", "can't open %s", name);
        return nullptr;
    }
    // libjpeg reads from the stream's current position, so seeking is all it takes to decode a
    // picture stored behind another header.
    if (std::fseek(f.get(), offset, SEEK_SET) != 0) {
        warnbox("Error", "can't read %s: no picture at byte %ld", name, offset);
        return nullptr;
    }
    jpegerror err;
    seterrors(&err);
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    int result = decodejpeg(f.get(), &err, &pixels, &w, &h);
    if (result == 0) {
        warnbox("Error", "Image must 24bit");
        return nullptr;
    }
    if (result < 0) {
        warnbox("Error", "can't read %s: %s", name, err.text);
        return nullptr;
    }
    *width = w;
    *height = h;
    return pixels;
}

int writejpegto(FILE* f, int quality, const uint8_t* pixels, int width, int height) {
    jpegerror err;
    seterrors(&err);
    return encodejpeg(f, &err, quality, pixels, width, height);
}

uint8_t* decodejpegbytes(const uint8_t* data, size_t size, int* width, int* height) {
    if (!data || size == 0) return nullptr;
    // The cast only satisfies fmemopen's signature; the stream is opened for reading.
    plat::fileptr f(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
    if (!f) return nullptr;
    jpegerror err;
    seterrors(&err);
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    if (decodejpeg(f.get(), &err, &pixels, &w, &h) != 1) return nullptr;
    // Data that ended early or was patched over is refused here.
    if (err.mgr.num_warnings > 0) {
        // libjpeg merely warns about such data and still finishes, so decodejpeg returned 1 and
        // the buffer is ours to free.
        memfree(pixels);
        return nullptr;
    }
    *width = w;
    *height = h;
    return pixels;
}
