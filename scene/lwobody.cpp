// Object to body conversion: every triangle gets vertices of its own, then
// texture coordinates, one mat and texture per surface, smoothed normals,
// welding of equal vertices and one group per surface.
#include "scene/lwobody.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/memory.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "scene/texmovie.h"

namespace {

// The vertex remap table of the last weldvertices.
std::vector<int32_t> remaptable;
// The surfaces of the object being converted (for the smoothing angles).
const surf* convsurfs;

// A count of zero or less asks for no elements, so a negative n cannot turn into a huge size_t.
// Callers count on zeroed memory: lwotobody only ors bits into the mhflags of a new mat, and
// appendgroup hands the still unset frame pointers of a new body to growarray.
template <typename T>
T* allocarray(long n) {
    return static_cast<T*>(bodyalloc(static_cast<size_t>(n > 0 ? n : 0), sizeof(T)));
}

// The unit normal of a triangle; a triangle without area has none and
// gives the zero vector, so that it adds nothing to its vertices.
vec facenormal(const vec& p0, const vec& p1, const vec& p2) {
    vec a{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0};
    vec b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, 0};
    // For (0,0,0), (1,0,0), (0,1,0) the edges are (1,0,0) and (-1,1,0), and the normal is (0,0,1).
    // Swapping two corners turns it round.
    vec n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
    float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(len > 0) || !std::isfinite(len)) return {0, 0, 0, 0};
    return {n.x / len, n.y / len, n.z / len, 0};
}

// Scales a summed normal to unit length. A sum that cancels out or is not finite has no direction
// and becomes (1, 0, 0); the negated comparison lets a NaN fall into that branch too.
void fixnormal(vec& n) {
    float s = std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z);
    if (!(s > 0.00001f) || !std::isfinite(s)) {
        n = {1, 0, 0, 1.0f};
        return;
    }
    float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / len, n.y / len, n.z / len, 1.0f};
}

// Sums unit normals, so a face counts the same whatever its area. With remapped set the sums go to
// remaptable[v] alone; the vertices merged into it stay zero, leave fixnormal as (1, 0, 0) and get
// their real value in smoothnormals.
void addfacenormals(body* b, bool remapped) {
    for (int f = 0; f < b->nframe; f++)
        for (int v = 0; v < b->nvert; v++) b->norms[f][v] = {0, 0, 0, 1.0f};
    for (int k = 0; k < b->nface; k++) {
        const face& fc = b->faces[k];
        for (int f = 0; f < b->nframe; f++) {
            const vec* p = b->verts[f];
            vec n = facenormal(p[fc.v[0]], p[fc.v[1]], p[fc.v[2]]);
            for (uint32_t v : fc.v) {
                vec& dst = b->norms[f][remapped ? remaptable[v] : v];
                dst.x += n.x;
                dst.y += n.y;
                dst.z += n.z;
            }
        }
    }
    for (int f = 0; f < b->nframe; f++)
        for (int v = 0; v < b->nvert; v++) fixnormal(b->norms[f][v]);
}

bool samepos(const vec& a, const vec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Hashing of the values a weld compares: -0 and +0 are one value; a vertex
// with a NaN among them equals nothing and gets no key.
struct keyhash {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    bool ok = true;
    void add(float f) {
        if (f != f) ok = false;
        uint32_t u = 0;
        if (f != 0) std::memcpy(&u, &f, sizeof u);
        h = (h ^ u) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    void add(const vec& p) { add(p.x), add(p.y), add(p.z); }
};

// Must hash the same values that samekey compares for a given mode, or equal vertices could get
// different hashes and stay apart.
bool weldkey(const body* b, int v, int mode, uint32_t* out) {
    keyhash k;
    for (int f = 0; f < b->nframe; f++) {
        k.add(b->verts[f][v]);
        if (mode & 0x4) k.add(b->norms[f][v]);
    }
    if (mode & 0x1) k.add(b->texels[v].u), k.add(b->texels[v].v);
    *out = static_cast<uint32_t>(k.h ^ (k.h >> 32));
    return k.ok;
}

// Bit 0x2 plays no part here: being within an angle does not carry over from one pair to the next,
// so it cannot define a class. weldvertices tests it pair by pair.
bool samekey(const body* b, int va, int vb, int mode) {
    for (int f = 0; f < b->nframe; f++) {
        if (!samepos(b->verts[f][va], b->verts[f][vb])) return false;
        if ((mode & 0x4) && !samepos(b->norms[f][va], b->norms[f][vb])) return false;
    }
    return !(mode & 0x1) || (b->texels[va].u == b->texels[vb].u && b->texels[va].v == b->texels[vb].v);
}

// The classes of equal keys seen so far: an open-addressed table of each
// class's latest vertex, kept at most half full.
class weldclasses {
public:
    // The slot count starts at 64 and only doubles, so it stays a power of two and size - 1 works
    // as a bit mask.
    weldclasses(const body* b, int mode) : b(b), mode(mode), slots(64) {}

    // Where the class of vertex v (key hash h) is, or the empty slot it gets.
    size_t find(int v, uint32_t h) const {
        size_t mask = slots.size() - 1;
        // Linear probing ends because at least half the slots are empty. Comparing with the tail
        // is enough, since the members of a class all agree on the key.
        size_t i = h & mask;
        while (slots[i].tail >= 0 && !(slots[i].hash == h && samekey(b, slots[i].tail, v, mode))) i = (i + 1) & mask;
        return i;
    }
    void prefetch(uint32_t h) const { __builtin_prefetch(&slots[h & (slots.size() - 1)]); }
    // Makes v the class's latest vertex; returns the one before it, or -1.
    int32_t add(int v, uint32_t h) {
        // Growing comes before find, because it moves the entries and would make the index stale.
        // With 64 slots and 32 in use the table doubles, as 2 * 33 > 64.
        if (2 * (used + 1) > slots.size()) grow();
        size_t i = find(v, h);
        int32_t before = slots[i].tail;
        if (before < 0) used++;
        slots[i] = {v, h};
        return before;
    }

private:
    struct slot {
        int32_t tail = -1;
        uint32_t hash = 0;
    };
    void grow() {
        // After the swap, old holds the entries and slots is the empty table of twice the size.
        // The entries are distinct classes, so each takes the first free slot without a samekey
        // test.
        std::vector<slot> old(slots.size() * 2);
        old.swap(slots);
        size_t mask = slots.size() - 1;
        for (const slot& s : old) {
            if (s.tail < 0) continue;
            size_t i = s.hash & mask;
            while (slots[i].tail >= 0) i = (i + 1) & mask;
            slots[i] = s;
        }
    }
    const body* b;
    int mode;
    std::vector<slot> slots;
    size_t used = 0;
};

// The smoothing test: in every frame the normals' dot product is not below
// the average of the two surfaces' thresholds.
bool smoothenough(const body* b, int va, int vb) {
    // Vertex v belongs to face v / 3 only while every triangle has its own three vertices, so this
    // must run before renumbervertices. Thresholds 0.5 and -2 average to -0.75; two of -2 give -2,
    // which the dot product of unit normals cannot fall below, so that pair passes.
    float limit = (convsurfs[b->faces[va / 3].surf].smoothdot + convsurfs[b->faces[vb / 3].surf].smoothdot) / 2;
    for (int f = 0; f < b->nframe; f++) {
        const vec& na = b->norms[f][va];
        const vec& nb = b->norms[f][vb];
        if (na.x * nb.x + na.y * nb.y + na.z * nb.z < limit) return false;
    }
    return true;
}

// Checks that a surface's colour map can be computed: a wrapping map needs
// a positive TFP0, and the map must not divide by a zero TSIZ component.
void checkmapping(const surf& s) {
    const surftex& t = s.ctex;
    if (t.textype != 0 && !(t.tfp0 > 0 && std::isfinite(t.tfp0)))
        errorbox("err", "bad TFP0 %g lwo '%s', surf '%s'", static_cast<double>(t.tfp0), lwoobjname, s.name);
    char axis = (t.tflg & TFLG_AXISX) ? 'x' : (t.tflg & TFLG_AXISY) ? 'y' : 'z';
    bool zero = false;
    // These are the divisors maptexuv uses for the same type and axis: planar divides by the two
    // sizes across the axis, cylindrical by the one along it, spherical by none. The two functions
    // must change together.
    if (t.textype == 0)
        zero = axis == 'x' ? (t.tsize.z == 0 || t.tsize.y == 0)
             : axis == 'y' ? (t.tsize.x == 0 || t.tsize.z == 0)
                           : (t.tsize.x == 0 || t.tsize.y == 0);
    else if (t.textype == 1)
        zero = axis == 'x' ? t.tsize.x == 0 : axis == 'y' ? t.tsize.y == 0 : t.tsize.z == 0;
    if (zero) errorbox("err", "zero TSIZ lwo '%s', surf '%s'", lwoobjname, s.name);
}

void setvertex(body* b, int v, const vec& p) {
    b->verts[0][v] = {p.x, p.y, p.z, 1.0f};
    // Surfaces without a picture keep these zeros, so their texels never hold up a weld.
    b->texels[v] = {0, 0};
}

// Frees a working body's arrays and the textures of its mats.
void discardbody(body* b) {
    for (int m = 0; m < b->nmat; m++)
        if (b->mats && b->mats[m].mtexdata) freetex(b->mats[m].mid);
    freebodyarrays(b);
    // freebodyarrays leaves matnames alone because regroupobject carries it over, so it is freed
    // separately.
    memfree(b->matnames);
    *b = {};
}

}  // namespace

double angle2pi(double a, double b) {
    // atan2 gives -pi to pi, and the negative half is moved up by one turn: (-1, 0) gives -pi/2
    // and so returns about 4.71.
    double r = std::atan2(a, b);
    return r < 0 ? r + 6.28318530718 : r;
}

void maptexuv(texel* out, const vec& p, const surftex& t) {
    float x = p.x - t.tctr.x, y = p.y - t.tctr.y, z = p.z - t.tctr.z;
    float sx = t.tsize.x, sy = t.tsize.y, sz = t.tsize.z;
    double w0 = t.tfp0, w1 = t.tfp1;
    const double inv2pi = 0.15915494309188485, invpi = 0.3183098861837697;
    int axis = (t.tflg & TFLG_AXISX) ? 0 : (t.tflg & TFLG_AXISY) ? 1 : 2;
    switch (t.textype) {
    case 0:
        // The texture centre lands on 0.5 and one tsize spans the picture. On axis Z with sizes of
        // 4, a point 2 right of and 2 above the centre gets (1, 0).
        if (axis == 0)
            *out = {z / sz + 0.5f, 0.5f - y / sy};
        else if (axis == 1)
            *out = {x / sx + 0.5f, 0.5f - z / sz};
        else
            *out = {x / sx + 0.5f, 0.5f - y / sy};
        break;
    case 1:
        // u is the share of a full turn times tfp0: a quarter turn with a tfp0 of 2 gives 0.25 * 2
        // = 0.5.
        if (axis == 0)
            *out = {static_cast<float>(angle2pi(z, -y) * inv2pi * w0), 0.5f - x / sx};
        else if (axis == 1)
            *out = {static_cast<float>(angle2pi(-x, z) * inv2pi * w0), 0.5f - y / sy};
        else
            *out = {static_cast<float>(angle2pi(-x, -y) * inv2pi * w0), 0.5f - z / sz};
        break;
    case 2: {
        // The square root is never negative, so the angle from the axis stays within 0 to pi. v
        // therefore runs from 0 at the positive end of the axis to tfp1 at the other end.
        double dx = x, dy = y, dz = z;
        if (axis == 0)
            *out = {static_cast<float>(angle2pi(dz, -dy) * inv2pi * w0),
                    static_cast<float>(angle2pi(std::sqrt(dy * dy + dz * dz), dx) * invpi * w1)};
        else if (axis == 1)
            *out = {static_cast<float>(angle2pi(-dx, dz) * inv2pi * w0),
                    static_cast<float>(angle2pi(std::sqrt(dx * dx + dz * dz), dy) * invpi * w1)};
        else
            *out = {static_cast<float>(angle2pi(-dx, -dy) * inv2pi * w0),
                    static_cast<float>(angle2pi(std::sqrt(dx * dx + dy * dy), dz) * invpi * w1)};
        break;
    }
    // An unknown type leaves the texel as setvertex made it.
    default:
        break;
    }
}

void fixuvseam(texel* t, float p) {
    // With a period of zero the stepping loops below would never end.
    if (!(p > 0) || !std::isfinite(p)) return;
    for (int i = 0; i < 3; i++) {
        float& u = t[i].u;
        // Far-off values are first brought near the period, so that the
        // steps below take at most a few rounds.
        if (std::fabs(u) > 64 * p) u = std::fmod(u, p);
        while (u < 0) u += p;
        while (u >= p) u -= p;
    }
    // With p = 1, the values 0.9, 0.95 and 0.05 have the minimum 0.05. The first two lie more than
    // 0.5 above it and become -0.1 and -0.05, so the triangle spans 0.15 instead of running
    // backwards across nearly the whole picture.
    float m = std::fmin(t[0].u, std::fmin(t[1].u, t[2].u));
    for (int i = 0; i < 3; i++)
        if (t[i].u - m > p / 2) t[i].u -= p;
}

void facenormals(body* b) { addfacenormals(b, false); }

// Maps each vertex to itself or to a lower-numbered vertex that maps to itself. smoothnormals and
// renumbervertices both depend on this.
void weldvertices(body* b, int mode) {
    int n = b->nvert;
    remaptable.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) remaptable[i] = i;
    // Vertices that agree exactly on what must be equal form one class;
    // each vertex links to the one before it in its class. Walking back
    // from a vertex, the first one it may merge with is the highest-numbered
    // such vertex below it, whose entry is already final.
    std::vector<uint32_t> hash(static_cast<size_t>(n));
    std::vector<int32_t> prev(static_cast<size_t>(n), -1);
    // The mark -2 tells the next loop to leave a vertex with a NaN unmerged. All hashes are worked
    // out first so that the loop can prefetch slots ahead of use.
    for (int v = 0; v < n; v++)
        if (!weldkey(b, v, mode, &hash[v])) prev[v] = -2;
    weldclasses classes(b, mode);
    constexpr int ahead = 16;
    for (int v = 0; v < n; v++) {
        if (v + ahead < n) classes.prefetch(hash[v + ahead]);
        if (prev[v] == -2) {
            prev[v] = -1;
            continue;
        }
        prev[v] = classes.add(v, hash[v]);
        for (int a = prev[v]; a >= 0; a = prev[a])
            if (!(mode & 0x2) || smoothenough(b, a, v)) {
                // Taking the target of a, not a itself, lets smoothing spread along a chain: if 1
                // merged into 0 and 2 is close enough to 1, then 2 maps to 0 as well, even when 2
                // and 0 alone would fail the test.
                remaptable[v] = remaptable[a];
                break;
            }
    }
}

// Needs the table of the smoothing weld. Kept vertices map to themselves, so their normals are
// unchanged when the others copy them.
void smoothnormals(body* b) {
    addfacenormals(b, true);
    for (int f = 0; f < b->nframe; f++)
        for (int v = 0; v < b->nvert; v++) {
            const vec& r = b->norms[f][remaptable[v]];
            b->norms[f][v] = {r.x, r.y, r.z, 1.0f};
        }
}

// Closes the gaps in place. Neither r nor d is ever above i, so newidx[r] is already known and no
// vertex is overwritten before it has been moved. A remap of 0, 1, 0, 3 gives the new indices 0,
// 1, 0, 2 and a count of 3. Merged vertices write over their target, so the weld must have
// required equal positions, normals and texels.
void renumbervertices(body* b) {
    std::vector<int32_t> newidx(static_cast<size_t>(b->nvert));
    int count = 0;
    for (int i = 0; i < b->nvert; i++) {
        int r = remaptable[i];
        newidx[i] = (r == i) ? count++ : newidx[r];
        int d = newidx[i];
        for (int f = 0; f < b->nframe; f++) {
            b->verts[f][d] = b->verts[f][i];
            const vec& n = b->norms[f][i];
            b->norms[f][d] = {n.x, n.y, n.z, b->norms[f][d].w};
        }
        b->texels[d] = b->texels[i];
    }
    for (int k = 0; k < b->nface; k++)
        for (uint32_t& v : b->faces[k].v) v = static_cast<uint32_t>(newidx[v]);
    b->nvert = count;
}

int lwotobody(lwo* o, body* b) {
    *b = {};
    b->nframe = 1;
    // Leaves room for every triangle to be two-sided. One plain and one two-sided triangle use 3
    // faces and 9 vertices out of 4 and 12.
    long cap = 2L * o->npols;
    b->verts = allocarray<vec*>(1);
    b->norms = allocarray<vec*>(1);
    b->verts[0] = allocarray<vec>(3 * cap);
    b->norms[0] = allocarray<vec>(3 * cap);
    b->texels = allocarray<texel>(3 * cap);
    b->faces = allocarray<face>(cap);

    int k = 0;
    for (int i = 0; i < o->npols; i++) {
        // The point and surface indices are used directly, so they must already be in range.
        const lwopoly& pl = o->pols[i];
        uint32_t s = static_cast<uint32_t>(pl.surf);
        for (int c = 0; c < 3; c++) setvertex(b, 3 * k + c, o->points[pl.i[c]]);
        b->faces[k] = {{3u * k, 3u * k + 1, 3u * k + 2}, s};
        k++;
        if (o->surfs[s].twosided) {
            // Corner order 0, 2, 1 reverses the winding, so the back face gets the opposite
            // normal.
            setvertex(b, 3 * k, o->points[pl.i[0]]);
            setvertex(b, 3 * k + 1, o->points[pl.i[2]]);
            setvertex(b, 3 * k + 2, o->points[pl.i[1]]);
            b->faces[k] = {{3u * k, 3u * k + 1, 3u * k + 2}, s};
            k++;
        }
    }
    b->nface = k;
    b->nvert = 3 * k;

    // A surface is checked once, and only if a face uses it and it has a picture; bad settings on
    // an unused surface do not stop the load.
    std::vector<char> checked(static_cast<size_t>(o->nsurf), 0);
    for (int f = 0; f < b->nface; f++) {
        const surf& s = o->surfs[b->faces[f].surf];
        if (!s.ctex.image[0]) continue;
        if (!checked[b->faces[f].surf]) {
            checkmapping(s);
            checked[b->faces[f].surf] = 1;
        }
        for (uint32_t v : b->faces[f].v) maptexuv(&b->texels[v], b->verts[0][v], s.ctex);
        // Relies on the three texels of a face being consecutive. The period is tfp0 because one
        // full turn adds that much to u.
        if (s.ctex.textype != 0) fixuvseam(&b->texels[b->faces[f].v[0]], s.ctex.tfp0);
    }

    b->mats = allocarray<mat>(o->nsurf);
    b->matnames = static_cast<char(*)[16]>(bodyalloc(static_cast<size_t>(o->nsurf), 16));
    b->nmat = o->nsurf;
    for (int i = 0; i < o->nsurf; i++) {
        surf& s = o->surfs[i];
        mat& m = b->mats[i];
        // Cuts the name to 15 characters and a zero to fit its 16-byte slot. The object's own copy
        // is changed too.
        s.name[15] = 0;
        std::memcpy(b->matnames[i], s.name, 16);
        if (s.lumi == 0) m.mhflags |= USELIGHTS;
        bool half = false;
        // The first character of the picture name selects a drawing mode. '!' fixes mtrans at 128
        // and overrides tran; otherwise a tran of 0 gives 255 and 255 gives 0.
        switch (s.ctex.image[0]) {
        case '@': m.mhflags |= HASENVMAP; break;
        case '!': m.mtrans = 128, half = true; break;
        case '$': m.mhflags |= HASNOZBUFF; break;
        default: break;
        }
        if (!half) m.mtrans = 255 - s.tran;
        if (s.ctex.clamp) m.mhflags |= HASCLAMP;
        buildmovie(&s, &m);
    }

    convsurfs = o->surfs;
    // The order matters. The smoothing weld compares flat face normals, so it precedes
    // smoothnormals; the second weld compares the smoothed ones along with texels. Vertices on a
    // texture seam thus stay separate but can share one smooth normal.
    facenormals(b);
    weldvertices(b, 2);
    smoothnormals(b);
    remaptable = {};
    weldvertices(b, 5);
    renumbervertices(b);
    remaptable = {};
    // The caller frees the surfaces next, so the pointer must not outlive this call.
    convsurfs = nullptr;
    return b->nmat;
}

int extractsurfgroup(body* out, body* b, int s) {
    *out = {};
    out->nframe = b->nframe;
    int nf = 0;
    for (int k = 0; k < b->nface; k++)
        if (b->faces[k].surf == static_cast<uint32_t>(s)) nf++;
    std::vector<int32_t> newidx(static_cast<size_t>(b->nvert), -1);
    std::vector<int32_t> order;
    out->faces = allocarray<face>(nf);
    int f = 0;
    for (int k = 0; k < b->nface; k++) {
        const face& fc = b->faces[k];
        if (fc.surf != static_cast<uint32_t>(s)) continue;
        face& dst = out->faces[f++];
        dst.surf = 0;
        for (int c = 0; c < 3; c++) {
            uint32_t v = fc.v[c];
            if (newidx[v] < 0) {
                // Vertices are numbered by first use: faces (5, 9, 2) and (9, 5, 4) become (0, 1,
                // 2) and (1, 0, 3). A vertex shared with another surface is copied into both
                // groups.
                newidx[v] = static_cast<int32_t>(order.size());
                order.push_back(static_cast<int32_t>(v));
            }
            dst.v[c] = static_cast<uint32_t>(newidx[v]);
        }
    }
    int nv = static_cast<int>(order.size());
    out->nvert = nv;
    out->nface = nf;
    out->verts = allocarray<vec*>(out->nframe);
    out->norms = allocarray<vec*>(out->nframe);
    for (int fr = 0; fr < out->nframe; fr++) {
        out->verts[fr] = allocarray<vec>(nv);
        out->norms[fr] = allocarray<vec>(nv);
        for (int i = 0; i < nv; i++) {
            out->verts[fr][i] = b->verts[fr][order[i]];
            out->norms[fr][i] = b->norms[fr][order[i]];
        }
    }
    out->texels = allocarray<texel>(nv);
    for (int i = 0; i < nv; i++) out->texels[i] = b->texels[order[i]];
    out->mats = allocarray<mat>(1);
    out->mats[0] = b->mats[s];
    out->nmat = 1;
    out->groups = allocarray<group>(1);
    out->groups[0] = {0, 0, nv, 0, nf};
    out->ngroup = 1;
    return 1;
}

namespace {

// The old block is freed, so pointers into it are dead afterwards. A null old array is fine for
// the first append.
template <typename T>
T* growarray(T* old, long oldn, long newn) {
    T* p = allocarray<T>(newn);
    if (old && oldn > 0) std::memcpy(p, old, sizeof(T) * static_cast<size_t>(oldn));
    memfree(old);
    return p;
}

}  // namespace

// Expects g to have one mat, as extractsurfgroup makes it, and the same frame count as b. The old
// counts serve as offsets throughout and are raised only at the end.
int appendgroup(body* b, body* g) {
    int v0 = b->nvert, f0 = b->nface, m0 = b->nmat, g0 = b->ngroup;
    for (int fr = 0; fr < b->nframe; fr++) {
        b->verts[fr] = growarray(b->verts[fr], v0, v0 + g->nvert);
        b->norms[fr] = growarray(b->norms[fr], v0, v0 + g->nvert);
        for (int i = 0; i < g->nvert; i++) {
            b->verts[fr][v0 + i] = g->verts[fr][i];
            b->norms[fr][v0 + i] = g->norms[fr][i];
        }
    }
    b->texels = growarray(b->texels, v0, v0 + g->nvert);
    for (int i = 0; i < g->nvert; i++) b->texels[v0 + i] = g->texels[i];
    b->faces = growarray(b->faces, f0, f0 + g->nface);
    for (int k = 0; k < g->nface; k++) {
        const face& s = g->faces[k];
        // With 10 vertices already in b, the face (0, 1, 2) becomes (10, 11, 12).
        b->faces[f0 + k] = {{s.v[0] + uint32_t(v0), s.v[1] + uint32_t(v0), s.v[2] + uint32_t(v0)}, uint32_t(m0)};
    }
    b->mats = growarray(b->mats, m0, m0 + 1);
    b->mats[m0] = g->mats[0];
    b->groups = growarray(b->groups, g0, g0 + 1);
    b->groups[g0] = {m0, v0, g->nvert, f0, g->nface};
    b->nvert += g->nvert;
    b->nface += g->nface;
    b->nmat++;
    b->ngroup++;
    return 1;
}

void freebodyarrays(body* b) {
    // nframe must still match the allocated tables. The counts are left as they were.
    for (int fr = 0; fr < b->nframe; fr++) {
        if (b->verts) memfree(b->verts[fr]);
        if (b->norms) memfree(b->norms[fr]);
    }
    memfree(b->verts);
    memfree(b->norms);
    memfree(b->texels);
    memfree(b->faces);
    memfree(b->mats);
    memfree(b->groups);
    b->verts = b->norms = nullptr;
    b->texels = nullptr;
    b->faces = nullptr;
    b->mats = nullptr;
    b->groups = nullptr;
}

int regroupobject(body* b) {
    body nb{};
    nb.nframe = b->nframe;
    nb.verts = allocarray<vec*>(nb.nframe);
    nb.norms = allocarray<vec*>(nb.nframe);
    // A mat without faces still gets an empty group, so mat numbers keep their order and the old
    // matnames still fit.
    for (int s = 0; s < b->nmat; s++) {
        body g{};
        extractsurfgroup(&g, b, s);
        appendgroup(&nb, &g);
        freebodyarrays(&g);
    }
    // Saved first, because the assignment of nb below would lose the pointer.
    char(*names)[16] = b->matnames;
    freebodyarrays(b);
    *b = nb;
    b->matnames = names;
    b->deformed = 0;
    b->vertbone = nullptr;
    b->bonenchild = nullptr;
    return 1;
}

body loadlwo(const char* name) {
    // The name is stored before reading starts, since messages use it; longer names are cut to 255
    // characters.
    size_t n = strnlen(name, sizeof lwoobjname - 1);
    std::memcpy(lwoobjname, name, n);
    lwoobjname[n] = 0;
    lwo o{};
    if (!readlwo(name, &o)) errorbox("err", "Couldn't read '%s' file '%s'", "lwo", name);
    body b{};
    try {
        lwotobody(&o, &b);
    } catch (...) {
        // Only where fatal boxes throw (tests): leave nothing behind.
        remaptable = {};
        convsurfs = nullptr;
        freelwo(&o);
        discardbody(&b);
        throw;
    }
    freelwo(&o);
    regroupobject(&b);
    return b;
}
