// The LightWave object reader. The file is read whole and walked chunk by
// chunk by the sizes it gives; every size is checked against what remains,
// and no handler reads past the end of its chunk.
#include "scene/lwo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/datafile.h"
#include "engine/memory.h"
#include "engine/window.h"
#include "scene/body.h"

// Set by readlwodata before parsing starts, so that every error message can name the object.
char lwoobjname[256];

namespace {

using chunkhandler = int (*)(lwofile* f, uint32_t size, lwo* o);

// The tag has a fifth byte for the literal's terminator; findhandler compares four.
struct chunkdef {
    char tag[5];
    chunkhandler handler;
};

// Reader state kept between handlers.
char srfsnames[lwomaxsurfs][64];
int nsrfsnames;
// Points into the surfs array of the object being read. readsurf sets it before it runs any
// sub-chunk handler.
surf* cursurf;
int cursurfidx;
surftex* curtex;
// The latest FLAG value. readsman tests bit 0x4 of it, so a surface's FLAG has to come before its
// SMAN.
uint16_t lastflag;

void copyname(char* dst, size_t cap, const char* src) {
    size_t n = strnlen(src, cap - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

[[noreturn]] void notvalid() { errorbox("", "ERROR:    '%s' is not a valid LWO file", lwoobjname); }

// f->end is the end of the innermost chunk being handled, not of the file, which is what confines
// a handler to its own data. The subtraction relies on pos never exceeding end. A failed read
// leaves pos where it was.
bool getbytes(lwofile* f, void* out, size_t n) {
    if (f->end - f->pos < n) return false;
    std::memcpy(out, f->data + f->pos, n);
    f->pos += n;
    return true;
}

// Numbers are stored high byte first: bytes 01 02 give 258.
bool getu16(lwofile* f, uint16_t* v) {
    uint8_t b[2];
    if (!getbytes(f, b, 2)) return false;
    *v = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return true;
}

bool getu32(lwofile* f, uint32_t* v) {
    uint8_t b[4];
    if (!getbytes(f, b, 4)) return false;
    *v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return true;
}

// The four bytes are put in host order as an integer first, then their bits are copied unchanged
// into the float.
bool getf32(lwofile* f, float* v) {
    uint32_t u;
    if (!getu32(f, &u)) return false;
    std::memcpy(v, &u, 4);
    return true;
}

bool getvec3(lwofile* f, vec* v) { return getf32(f, &v->x) && getf32(f, &v->y) && getf32(f, &v->z); }

// Top-level chunks.

int readpnts(lwofile* f, uint32_t size, lwo* o) {
    // Frees the points of an earlier PNTS chunk, so a repeated one replaces them. A point takes 12
    // bytes; a chunk of 30 gives 2 points and readform skips the 6 left over.
    memfree(o->points);
    o->npoints = static_cast<int32_t>(size / 12);
    o->points = static_cast<vec*>(bodyalloc(static_cast<size_t>(o->npoints), sizeof(vec)));
    for (int i = 0; i < o->npoints; i++) {
        if (!getvec3(f, &o->points[i])) return 0;
        o->points[i].w = 1.0f;
    }
    return 1;
}

int readpols(lwofile* f, uint32_t size, lwo* o) {
    memfree(o->pols);
    o->npols = 0;
    // The smallest record, a zero count plus a surface number, is 4 bytes, so size / 4 entries
    // can't be overrun. Triangles take 10 bytes each, so the array is usually too long and is
    // trimmed at the end.
    o->pols = static_cast<lwopoly*>(bodyalloc(size / 4, sizeof(lwopoly)));
    int nontri = 0, degenerate = 0, record = 0;
    while (f->pos < f->end) {
        uint16_t n;
        // After the count come n point numbers and one surface number, 2 bytes each; a triangle
        // needs 8 more bytes. This check is why the reads below ignore their results.
        if (!getu16(f, &n) || f->end - f->pos < 2u * n + 2u)
            errorbox("", "ERROR:    polygon %d runs past the end of its chunk in '%s'", record, lwoobjname);
        if (n == 3) {
            uint16_t i0 = 0, i1 = 0, i2 = 0, s = 0;
            getu16(f, &i0);
            getu16(f, &i1);
            getu16(f, &i2);
            getu16(f, &s);
            // The file counts surfaces from 1. A stored 0 becomes -1, which checkpols rejects.
            o->pols[o->npols++] = {{i0, i1, i2}, static_cast<int32_t>(s) - 1};
        } else {
            if (n < 3)
                degenerate++;
            else
                nontri++;
            // Steps over the record instead of stopping, so that the messages after the loop can
            // give totals.
            f->pos += 2u * n + 2u;
        }
        record++;
    }
    if (nontri)
        errorbox("", "ERROR:    %d non-triangles found in %s; triangulate object prior to conversion", nontri,
                 lwoobjname);
    if (degenerate)
        errorbox("", "WARNING:  %d degenerate faces found and skipped in '%s'", degenerate, lwoobjname);
    // Leaves before the trim, which would otherwise ask for a block of 0 bytes.
    if (o->npols == 0) return 1;
    o->pols = static_cast<lwopoly*>(memrealloc(o->pols, static_cast<int>(sizeof(lwopoly)) * o->npols));
    return 1;
}

// Collects the names first, because the surface count is known only at the end of the chunk. Their
// order gives the numbers that polygons use, and readsurf looks names up here, so SRFS has to
// precede the SURF chunks.
int readsrfs(lwofile* f, uint32_t size, lwo* o) {
    char buf[lwomaxstring];
    nsrfsnames = 0;
    while (f->pos < f->end) {
        readlwostring(f, buf);
        if (nsrfsnames == lwomaxsurfs)
            errorbox("", "ERROR:    more than %d surfaces in '%s'", lwomaxsurfs, lwoobjname);
        if (std::strlen(buf) > 63)
            errorbox("", "ERROR:    surface name '%.63s...' longer than 63 characters in '%s'", buf, lwoobjname);
        copyname(srfsnames[nsrfsnames++], 64, buf);
    }
    if (nsrfsnames == 0) return 0;
    memfree(o->surfs);
    o->nsurf = nsrfsnames;
    o->surfs = static_cast<surf*>(bodyalloc(static_cast<size_t>(o->nsurf), sizeof(surf)));
    for (int i = 0; i < o->nsurf; i++) copyname(o->surfs[i].name, 64, srfsnames[i]);
    return 1;
}

int readsurf(lwofile* f, uint32_t size, lwo* o);

// Surface sub-chunks.

int readlumi(lwofile* f, uint32_t, lwo*) {
    uint16_t v;
    if (!getu16(f, &v)) return 0;
    // 256 and above become 255, smaller values stay as they are.
    cursurf->lumi = v >= 256 ? 255 : v;
    return 1;
}

int readtran(lwofile* f, uint32_t, lwo*) {
    uint16_t v;
    if (!getu16(f, &v)) return 0;
    cursurf->tran = v >= 256 ? 255 : v;
    return 1;
}

int readflag(lwofile* f, uint32_t, lwo*) {
    if (!getu16(f, &lastflag)) return 0;
    if (lastflag & 0x100) cursurf->twosided = 1;
    if (lastflag & 0x80) cursurf->no4ba = 1;
    return 1;
}

// Stores the position of the matching name, so "Cylindrical Image Map" gives 1. Reordering the
// table would change the stored values. It writes through curtex unchecked, so the caller must set
// that first, as readctex and readttex do.
int readtextype(lwofile* f, uint32_t, lwo*) {
    static const char* const types[] = {"Planar Image Map", "Cylindrical Image Map", "Spherical Image Map"};
    char buf[lwomaxstring];
    readlwostring(f, buf);
    for (int i = 0; i < 3; i++)
        if (std::strcmp(buf, types[i]) == 0) {
            curtex->textype = i;
            return 1;
        }
    errorbox("err", "bad type: '%s' lwo '%s', surf '%s'", buf, lwoobjname, cursurf->name);
}

int readctex(lwofile* f, uint32_t size, lwo* o) {
    curtex = &cursurf->ctex;
    return readtextype(f, size, o);
}

int readttex(lwofile* f, uint32_t size, lwo* o) {
    curtex = &cursurf->ttex;
    return readtextype(f, size, o);
}

// The texture settings below apply to the texture of the latest CTEX or TTEX
// of this surface; before either they belong to a texture that is not read.

int readtflg(lwofile* f, uint32_t, lwo*) {
    uint16_t v;
    if (!getu16(f, &v)) return 0;
    if (curtex) curtex->tflg = v;
    return 1;
}

int readtwrp(lwofile* f, uint32_t, lwo*) {
    uint16_t w, h;
    if (!getu16(f, &w) || !getu16(f, &h)) return 0;
    // One setting serves both directions: it is 0 only if both modes are 2, so a pair of 2 and 1
    // gives 1.
    if (curtex) curtex->clamp = (w == 2 && h == 2) ? 0 : 1;
    return 1;
}

int readtsiz(lwofile* f, uint32_t, lwo*) {
    vec v{};
    if (!getvec3(f, &v)) return 0;
    if (curtex) curtex->tsize = v;
    return 1;
}

int readtctr(lwofile* f, uint32_t, lwo*) {
    vec v{};
    if (!getvec3(f, &v)) return 0;
    if (curtex) curtex->tctr = v;
    return 1;
}

int readtimg(lwofile* f, uint32_t, lwo*) {
    char buf[lwomaxstring];
    readlwostring(f, buf);
    if (!curtex) return 1;
    const char* base = buf;
    // Keeps what follows the last separator of either kind: "maps\wood.tga" becomes "wood.tga".
    // The length limit below applies to this part alone.
    for (const char* s = buf; *s; s++)
        if (*s == '/' || *s == '\\') base = s + 1;
    // "(none)" ends up as the empty name that readsurf also starts each texture with.
    if (std::strcmp(buf, "(none)") == 0) base = "";
    if (std::strlen(base) > 63)
        errorbox("", "ERROR:    picture name '%.63s...' longer than 63 characters in '%s'", base, lwoobjname);
    copyname(curtex->image, 64, base);
    return 1;
}

int readtfp0(lwofile* f, uint32_t, lwo*) {
    float v;
    if (!getf32(f, &v)) return 0;
    if (curtex) curtex->tfp0 = v;
    return 1;
}

int readtfp1(lwofile* f, uint32_t, lwo*) {
    float v;
    if (!getf32(f, &v)) return 0;
    if (curtex) curtex->tfp1 = v;
    return 1;
}

int readsman(lwofile* f, uint32_t, lwo*) {
    float angle;
    if (!getf32(f, &angle)) return 0;
    // Stored as a cosine of an angle in radians; 0.5 gives about 0.878. Without the flag bit the
    // -2 from readsurf stays, which is below any cosine.
    if (lastflag & 0x4) cursurf->smoothdot = std::cos(angle);
    return 1;
}

// The top-level chunks, then the surface sub-chunks.
constexpr int nlwotop = 4;
// The order matters: readform searches the first nlwotop entries and readsurf the rest. A new
// top-level chunk goes before LUMI and nlwotop must grow with it.
const chunkdef lwochunks[] = {
    {"PNTS", readpnts}, {"POLS", readpols}, {"SRFS", readsrfs}, {"SURF", readsurf},
    {"LUMI", readlumi}, {"TRAN", readtran}, {"FLAG", readflag}, {"CTEX", readctex},
    {"TTEX", readttex}, {"TFLG", readtflg}, {"TWRP", readtwrp}, {"TSIZ", readtsiz},
    {"TCTR", readtctr}, {"TIMG", readtimg}, {"TFP0", readtfp0}, {"TFP1", readtfp1},
    {"SMAN", readsman},
};
constexpr int nlwochunks = sizeof lwochunks / sizeof lwochunks[0];

// Null means an unknown tag, which both callers skip by its size.
chunkhandler findhandler(const uint8_t* tag, int from, int to) {
    for (int i = from; i < to; i++)
        if (std::memcmp(lwochunks[i].tag, tag, 4) == 0) return lwochunks[i].handler;
    return nullptr;
}

// Fills one surface that SRFS has already named. A name not found there returns 0, which readform
// turns into a fatal box.
int readsurf(lwofile* f, uint32_t size, lwo* o) {
    char name[lwomaxstring];
    readlwostring(f, name);
    int found = -1;
    for (int i = 0; i < nsrfsnames && i < o->nsurf; i++)
        if (std::strcmp(srfsnames[i], name) == 0) {
            found = i;
            break;
        }
    if (found < 0) return 0;
    cursurfidx = found;
    cursurf = &o->surfs[found];
    // Without this, settings that come before this surface's first CTEX or TTEX would overwrite a
    // texture of the previous surface.
    curtex = nullptr;
    cursurf->smoothdot = -2.0f;
    cursurf->ctex.image[0] = 0;
    cursurf->ttex.image[0] = 0;
    cursurf->ctex.tfp0 = 1.0f;
    cursurf->ctex.tfp1 = 1.0f;

    // Kept because f->end is narrowed to each sub-chunk while its handler runs and must be put
    // back before the next header is read.
    size_t chunkend = f->end;
    while (f->pos < chunkend) {
        uint8_t tag[4];
        uint16_t subsize;
        // Sub-chunk sizes are 16 bits, unlike the 32-bit sizes at the top level.
        if (!getbytes(f, tag, 4) || !getu16(f, &subsize) || chunkend - f->pos < subsize) return 0;
        size_t subend = f->pos + subsize;
        if (chunkhandler h = findhandler(tag, nlwotop, nlwochunks)) {
            f->end = subend;
            int ok = h(f, subsize, o);
            f->end = chunkend;
            if (!ok) return 0;
        }
        // Moves to the given end however much the handler read, so unread bytes don't upset the
        // walk.
        f->pos = subend;
    }
    return 1;
}

// Every polygon must name points and surfaces that the file has.
void checkpols(const lwo* o) {
    // Runs after the whole file is read, since POLS may come before the points or surfaces it
    // refers to.
    for (int k = 0; k < o->npols; k++) {
        const lwopoly& p = o->pols[k];
        for (uint32_t i : p.i)
            if (i >= static_cast<uint32_t>(o->npoints))
                errorbox("", "ERROR:    triangle %d uses point %u of %d in '%s'", k, i, o->npoints, lwoobjname);
        if (p.surf < 0 || p.surf >= o->nsurf)
            errorbox("", "ERROR:    triangle %d has surface number %d of %d in '%s'", k, p.surf + 1, o->nsurf,
                     lwoobjname);
    }
}

}  // namespace

// Returns the bytes consumed, including the terminator and any pad byte: "ab" takes 3 and a pad,
// so 4, while "abc" takes exactly 4. The pad is skipped only if the chunk has a byte left. buf
// must hold lwomaxstring bytes.
int readlwostring(lwofile* f, char* buf) {
    size_t start = f->pos;
    size_t limit = f->end - f->pos;
    if (limit > static_cast<size_t>(lwomaxstring)) limit = lwomaxstring;
    const void* z = std::memchr(f->data + f->pos, 0, limit);
    if (!z) errorbox("", "ERROR:    unterminated or overlong string (limit %d) in '%s'", lwomaxstring - 1, lwoobjname);
    size_t n = static_cast<size_t>(static_cast<const uint8_t*>(z) - (f->data + f->pos)) + 1;
    std::memcpy(buf, f->data + f->pos, n);
    f->pos += n;
    if ((n & 1) && f->pos < f->end) f->pos++;
    return static_cast<int>(f->pos - start);
}

namespace {

void readform(const uint8_t* data, size_t size, lwo* o) {
    // The reader state is global, so it is cleared here; otherwise names and pointers from the
    // previous object would carry over.
    nsrfsnames = 0;
    cursurf = nullptr;
    cursurfidx = -1;
    curtex = nullptr;
    lastflag = 0;

    lwofile f{data, size, 0, size};
    uint8_t tag[4];
    uint32_t formsize;
    if (!getbytes(&f, tag, 4) || std::memcmp(tag, "FORM", 4) != 0 || !getu32(&f, &formsize)) notvalid();
    // Eight bytes have been read by now, so size - 8 can't wrap. formsize counts the 4-byte form
    // type, hence the minimum of 4.
    if (formsize < 4 || formsize > size - 8) notvalid();
    f.pos += 4;
    size_t remaining = formsize - 4;
    while (remaining != 0) {
        // Widened to the whole data again, because the last handler's limit would make the next
        // header unreadable.
        f.end = size;
        uint32_t chunksize = 0;
        if (remaining < 8) notvalid();
        getbytes(&f, tag, 4);
        getu32(&f, &chunksize);
        // Checked before chunkend is computed, so that never lies beyond the form. With formsize
        // 40, 36 bytes remain; a 24-byte chunk uses 32 with its header, and the 4 left are too few
        // for another.
        if (chunksize > remaining - 8) notvalid();
        size_t chunkend = f.pos + chunksize;
        if (chunkhandler h = findhandler(tag, 0, nlwotop)) {
            f.end = chunkend;
            if (!h(&f, chunksize, o)) errorbox("", "ERROR:    Failed to read chunk '%.4s'", reinterpret_cast<char*>(tag));
        }
        f.pos = chunkend;
        remaining -= 8 + size_t(chunksize);
    }
    checkpols(o);
}

}  // namespace

// Clears the object without freeing it, so one that already holds data must go through freelwo
// first.
int readlwodata(const uint8_t* data, size_t size, const char* name, lwo* o) {
    *o = {};
    copyname(lwoobjname, sizeof lwoobjname, name ? name : "");
    try {
        readform(data, size, o);
    } catch (...) {
        // Only where fatal boxes throw (tests): leave nothing behind.
        freelwo(o);
        throw;
    }
    return 1;
}

// Returns 0 only when the file can't be opened; malformed contents end in a fatal box instead. An
// empty file reaches readform with size 0 and is refused there.
int readlwo(const char* name, lwo* o) {
    FILE* fp = fopendata(name, "rb");
    if (!fp) return 0;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(fp);
    return readlwodata(bytes.data(), bytes.size(), name, o);
}

// Resetting the object drops the stale pointers and counts, so it can be loaded again.
void freelwo(lwo* o) {
    memfree(o->points);
    memfree(o->pols);
    memfree(o->surfs);
    *o = {};
}
