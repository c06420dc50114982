// The software rasterizer. A triangle is culled by its winding, its corners
// sorted by height, its attributes set up as plane gradients in double
// precision and its two edges walked row by row in 32.32 fixed point; each
// row is drawn by the span routine of the current mode. Texture coordinates
// are 0.32 fractions of one repeat, so textures wrap by overflow; depth is
// w * 65536 in 16.16, its integer part the stored 16-bit value.
#include "engine/raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace {

// ---- what raster_target and raster_texture arm

const vec* rverts = nullptr;
const texel* rtexels = nullptr;
const float* rscalars = nullptr;
const mat* rmats = nullptr;
uint16_t* rdrawbase = nullptr;
uint16_t* rzbase = nullptr;
int rwidth = 0, rheight = 0, rpitch = 0;
uint16_t* rdraw = nullptr;  // pixel (width / 2, height / 2) of the draw buffer
uint16_t* rz = nullptr;     // entry (width / 2, height / 2) of the z-buffer
// Rows and columns about the centre that lie inside the target: lo .. hi-1.
int rowlo = 0, rowhi = 0, collo = 0, colhi = 0;
uint16_t blendmask = 0x7BDF;

// The texture constants of the current material (the column is
// (u >> ushift) & umask, the row offset (v >> vshift) & vmask).
int rmode = raster_opaque;
const uint16_t* rtex = nullptr;
unsigned ushift = 31, vshift = 31;
uint32_t umask = 0, vmask = 0;

// ---- per-triangle set-up

constexpr int maxattr = 3;
struct corner {
    double x, y;
};
corner ct, cm, cb;           // sorted top, middle, bottom
double invarea;              // 1 / area of T, M, B
double av[maxattr][3];       // attribute values at T, M, B
double adx[maxattr], ady[maxattr];
uint32_t afdx[maxattr];      // per-pixel steps
uint32_t aleft[maxattr];     // values at the left edge's first pixel
uint32_t arow[maxattr];      // per-row steps along the left edge

struct edgewalk {
    int64_t x;     // 32.32, biased so that its integer part is the edge's first pixel
    int64_t step;  // 32.32 slope, pixels per row
};

// ---- conversions by the magic constants (round to nearest, ties to even)

// 32.32 fixed point: the integer part stays within +-2^19.
int64_t fix3232(double x)
{
    constexpr double lim = 524287.0;
    if (!(x > -lim))
        x = -lim;
    if (!(x < lim))
        x = lim;
    uint64_t bits = std::bit_cast<uint64_t>(x + 1572864.0);
    return static_cast<int64_t>(bits & 0xFFFFFFFFFFFFFull) - (int64_t(1) << 51);
}

// The 32-bit fraction of x (0.32, or 16.16 of x * 65536): low 32 bits of x * 2^32.
uint32_t fixfrac(double x)
{
    if (!(std::fabs(x) < 524288.0))
        x -= std::floor(x);
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(x + 1572864.0));
}

// Nearest row, ties to even.
int roundrow(float y)
{
    constexpr float lim = 4194303.0f;
    if (!(y > -lim))
        y = -lim;
    if (!(y < lim))
        y = lim;
    uint32_t bits = std::bit_cast<uint32_t>(y + 12582912.0f);
    return static_cast<int>(bits & 0x7FFFFF) - 0x400000;
}

// A sort key whose unsigned order is the float order (-0 equals +0).
uint32_t ykey(float y)
{
    uint32_t b = std::bit_cast<uint32_t>(y);
    return (b & 0x80000000u) ? 0x80000000u - (b & 0x7FFFFFFFu) : b + 0x80000000u;
}

// Adding 0.5 - 2^-32 makes the integer part ceil(x - 0.5).
constexpr int64_t edgebias = 0x7FFFFFFF;

// ---- gradient set-up per mode

void gradients(int n)
{
    double dyMT = cm.y - ct.y, dyBM = cb.y - cm.y;
    double dxMT = cm.x - ct.x, dxBM = cb.x - cm.x;
    for (int a = 0; a < n; a++) {
        double d1 = av[a][1] - av[a][0], d2 = av[a][2] - av[a][1];
        adx[a] = (d1 * dyBM - d2 * dyMT) * invarea;
        ady[a] = (d2 * dxMT - d1 * dxBM) * invarea;
        afdx[a] = fixfrac(adx[a]);
    }
}

void raster_setup0(const int32_t* idx)
{
    for (int k = 0; k < 3; k++) {
        av[0][k] = rscalars ? rscalars[idx[k]] : 0.0;
        av[1][k] = rverts[idx[k]].z;
    }
    gradients(2);
}

void raster_setup12(const int32_t* idx)
{
    for (int k = 0; k < 3; k++) {
        av[0][k] = rtexels[idx[k]].u;
        av[1][k] = rtexels[idx[k]].v;
        av[2][k] = rverts[idx[k]].z;
    }
    gradients(3);
}

void raster_setup3(const int32_t* idx)
{
    for (int k = 0; k < 3; k++) {
        av[0][k] = rtexels[idx[k]].u;
        av[1][k] = rtexels[idx[k]].v;
    }
    gradients(2);
}

// ---- edge set-up per mode: the attributes at the left edge's first pixel
// of a segment, and their step from row to row along that edge

void edgeattrs(int n, int x0, int r0, int64_t leftstep)
{
    double ox = x0 + 0.5 - ct.x, oy = r0 + 0.5 - ct.y;
    double whole = static_cast<double>(leftstep >> 32);
    for (int a = 0; a < n; a++) {
        aleft[a] = fixfrac(av[a][0] + adx[a] * ox + ady[a] * oy);
        arow[a] = fixfrac(ady[a] + whole * adx[a]);
    }
}

void raster_edge0(int x0, int r0, int64_t leftstep) { edgeattrs(2, x0, r0, leftstep); }
void raster_edge12(int x0, int r0, int64_t leftstep) { edgeattrs(3, x0, r0, leftstep); }
void raster_edge3(int x0, int r0, int64_t leftstep) { edgeattrs(2, x0, r0, leftstep); }

// ---- spans: d and z point just past the span's last pixel, n pixels to the
// left of it are drawn; a holds the attributes at the first pixel

void raster_span0(uint16_t* d, uint16_t* z, int n, const uint32_t* a)
{
    const uint16_t* tex = rtex;
    const unsigned us = ushift;
    const uint32_t um = umask, ds = afdx[0], dw = afdx[1];
    uint32_t s = a[0], w = a[1];
    for (int i = -n; i < 0; i++) {
        uint16_t t = tex[(s >> us) & um];
        uint16_t depth = static_cast<uint16_t>(w >> 16);
        if (depth > z[i]) {
            z[i] = depth;
            d[i] = t;
        }
        s += ds;
        w += dw;
    }
}

void raster_span1(uint16_t* d, uint16_t* z, int n, const uint32_t* a)
{
    const uint16_t* tex = rtex;
    const unsigned us = ushift, vs = vshift;
    const uint32_t um = umask, vm = vmask, du = afdx[0], dv = afdx[1], dw = afdx[2];
    uint32_t u = a[0], v = a[1], w = a[2];
    for (int i = -n; i < 0; i++) {
        uint16_t t = tex[((u >> us) & um) + ((v >> vs) & vm)];
        uint16_t depth = static_cast<uint16_t>(w >> 16);
        if (t != 0 && depth > z[i]) {
            z[i] = depth;
            d[i] = t;
        }
        u += du;
        v += dv;
        w += dw;
    }
}

void raster_span2(uint16_t* d, uint16_t* z, int n, const uint32_t* a)
{
    const uint16_t* tex = rtex;
    const unsigned us = ushift, vs = vshift;
    const uint32_t um = umask, vm = vmask, du = afdx[0], dv = afdx[1], dw = afdx[2];
    const uint16_t m = blendmask;
    uint32_t u = a[0], v = a[1], w = a[2];
    for (int i = -n; i < 0; i++) {
        uint16_t t = tex[((u >> us) & um) + ((v >> vs) & vm)];
        uint16_t depth = static_cast<uint16_t>(w >> 16);
        if (t != 0 && depth > z[i]) {
            z[i] = depth;
            d[i] = static_cast<uint16_t>(((t & m) + (d[i] & m)) >> 1);
        }
        u += du;
        v += dv;
        w += dw;
    }
}

void raster_span3(uint16_t* d, uint16_t*, int n, const uint32_t* a)
{
    const uint16_t* tex = rtex;
    const unsigned us = ushift, vs = vshift;
    const uint32_t um = umask, vm = vmask, du = afdx[0], dv = afdx[1];
    uint32_t u = a[0], v = a[1];
    for (int i = -n; i < 0; i++) {
        d[i] = tex[((u >> us) & um) + ((v >> vs) & vm)];
        u += du;
        v += dv;
    }
}

using setupfn = void (*)(const int32_t* idx);
using edgefn = void (*)(int x0, int r0, int64_t leftstep);
using spanfn = void (*)(uint16_t* d, uint16_t* z, int n, const uint32_t* a);

constexpr setupfn setuptable[4] = {raster_setup0, raster_setup12, raster_setup12, raster_setup3};
constexpr edgefn edgetable[4] = {raster_edge0, raster_edge12, raster_edge12, raster_edge3};
constexpr spanfn spantable[4] = {raster_span0, raster_span1, raster_span2, raster_span3};
constexpr int attrcount[4] = {2, 3, 3, 2};

// Rows r0..r1-1 (inside the target) between two edges.
void walksegment(edgewalk& left, edgewalk& right, int r0, int r1)
{
    const int n = attrcount[rmode];
    const spanfn span = spantable[rmode];
    edgetable[rmode](static_cast<int>(left.x >> 32), r0, left.step);
    uint32_t a[maxattr] = {aleft[0], aleft[1], aleft[2]};
    for (int r = r0; r < r1; r++) {
        int64_t xl = left.x >> 32, xr = right.x >> 32;
        int64_t cl = std::max<int64_t>(xl, collo), cr = std::min<int64_t>(xr, colhi);
        if (cl < cr) {
            uint32_t s[maxattr] = {a[0], a[1], a[2]};
            if (cl > xl) {
                uint32_t skip = static_cast<uint32_t>(cl - xl);
                for (int k = 0; k < n; k++)
                    s[k] += skip * afdx[k];
            }
            uint16_t* d = rdraw + static_cast<ptrdiff_t>(r) * rpitch + cr;
            uint16_t* z = rz ? rz + static_cast<ptrdiff_t>(r) * rwidth + cr : nullptr;
            span(d, z, static_cast<int>(cr - cl), s);
        }
        int64_t before = left.x >> 32;
        left.x += left.step;
        right.x += right.step;
        bool carry = (left.x >> 32) - before - (left.step >> 32) != 0;
        for (int k = 0; k < n; k++)
            a[k] += arow[k] + (carry ? afdx[k] : 0u);
    }
}

}  // namespace

void raster_target(const vec* verts, const texel* texels, const float* scalars, uint16_t* draw,
                   uint16_t* zbuffer, const mat* mats, int width, int height, int pitch, int is565)
{
    if (verts)
        rverts = verts;
    if (texels)
        rtexels = texels;
    if (scalars)
        rscalars = scalars;
    if (mats)
        rmats = mats;
    if (width)
        rwidth = width;
    if (height)
        rheight = height;
    if (pitch)
        rpitch = pitch;
    if (draw)
        rdrawbase = draw;
    if (zbuffer)
        rzbase = zbuffer;
    // Both origins follow the current size, so that the limits below always
    // describe the buffers they address.
    const int hw = rwidth >> 1, hh = rheight >> 1;
    rdraw = rdrawbase ? rdrawbase + static_cast<ptrdiff_t>(hh) * rpitch + hw : nullptr;
    rz = rzbase ? rzbase + static_cast<ptrdiff_t>(hh) * rwidth + hw : nullptr;
    rowlo = -hh;
    rowhi = rheight - hh;
    collo = -hw;
    colhi = std::min(rwidth, rpitch) - hw;
    blendmask = is565 ? 0xF7DF : 0x7BDF;
}

void raster_texture(int matidx)
{
    if (!rmats)
        return;
    const mat& m = rmats[matidx];
    rmode = m.mflags & 3;
    rtex = m.mpixels;
    const int lw = std::clamp(m.mlogw, 0, 16), lh = std::clamp(m.mlogh, 0, 16);
    // A texture one texel wide would need a shift of 32: its column is 0.
    if (lw == 0) {
        ushift = 31;
        umask = 0;
    } else {
        ushift = static_cast<unsigned>(32 - lw);
        umask = (1u << lw) - 1;
    }
    if (lh == 0) {
        vshift = 31;
        vmask = 0;
    } else {
        vshift = static_cast<unsigned>(32 - lw - lh);
        vmask = ((1u << lh) - 1) << lw;
    }
}

void raster_triangle(const face* f)
{
    if (!rverts || !rdraw || !rtex || (rmode != raster_nozbuffer && !rz))
        return;
    if (rmode != raster_ramp && !rtexels)
        return;
    int32_t idx[3] = {static_cast<int32_t>(f->v[0]), static_cast<int32_t>(f->v[1]),
                      static_cast<int32_t>(f->v[2])};
    const vec& a = rverts[idx[0]];
    const vec& b = rverts[idx[1]];
    const vec& c = rverts[idx[2]];

    // Culling: only a positive area (clockwise with y down) is drawn; a zero
    // area would draw nothing anyway.
    double area = (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
    if (!(area > 0.0))
        return;

    // Sorting by height; each swap flips the orientation.
    uint32_t key[3] = {ykey(a.y), ykey(b.y), ykey(c.y)};
    bool odd = false;
    auto order = [&](int p, int q) {
        if (key[p] > key[q]) {
            std::swap(key[p], key[q]);
            std::swap(idx[p], idx[q]);
            odd = !odd;
        }
    };
    order(0, 1);
    order(1, 2);
    order(0, 1);
    const vec& vt = rverts[idx[0]];
    const vec& vm = rverts[idx[1]];
    const vec& vb = rverts[idx[2]];

    const int rT = roundrow(vt.y), rM = roundrow(vm.y), rB = roundrow(vb.y);
    if (rT == rB)
        return;

    ct = {vt.x, vt.y};
    cm = {vm.x, vm.y};
    cb = {vb.x, vb.y};
    const double carea = odd ? -area : area;
    invarea = 1.0 / carea;
    setuptable[rmode](idx);

    // The long edge runs through both segments; M lies right of it when the
    // corrected area is positive.
    const bool mright = carea > 0.0;
    const double sTB = (cb.x - ct.x) / (cb.y - ct.y);
    edgewalk tb{fix3232(ct.x + (rT + 0.5 - ct.y) * sTB) + edgebias, fix3232(sTB)};
    int tbrow = rT;

    auto segment = [&](int r0, int r1, const corner& from, const corner& to) {
        int lo = std::max(r0, rowlo), hi = std::min(r1, rowhi);
        if (lo >= hi)
            return;
        // Only a segment cut at the top of the target starts the long edge afresh.
        if (tbrow != lo)
            tb.x = fix3232(ct.x + (lo + 0.5 - ct.y) * sTB) + edgebias;
        const double s = (to.x - from.x) / (to.y - from.y);
        edgewalk shortedge{fix3232(from.x + (lo + 0.5 - from.y) * s) + edgebias, fix3232(s)};
        if (mright)
            walksegment(tb, shortedge, lo, hi);
        else
            walksegment(shortedge, tb, lo, hi);
        tbrow = hi;
    };
    if (rM > rT)
        segment(rT, rM, ct, cm);
    if (rB > rM)
        segment(rM, rB, cm, cb);
}
