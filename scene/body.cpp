// The body table and the procedural body builder.
#include "scene/body.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "engine/datafile.h"
#include "engine/memory.h"
#include "engine/texture.h"
#include "engine/window.h"
#include "scene/lwobody.h"

int nbodies = 0;
int bodymark = 0;

const char* const mhflagnames[11] = {"HASTRANS", "USELIGHTS", "HASENVMAP", "HASNOZBUFF",
                                     "HASCLAMP", "bad32",     "bad64",     "bad128",
                                     "HAS4BALPHA", "HAS1BALPHA", "HAS565"};

namespace {

// The body being built between beginbody and endbody.
struct buildstate {
    // While set, bodies[nbodies] holds the unfinished record, which nbodies does not count yet.
    bool active;
    int nvert, nface;
    int curvert, curface;
    // Added to the vertex numbers given to addbodyface; addbodybox moves it on by 8.
    int base;
    int existing;  // beginbody found the name: the builder only returns it
};
buildstate build;

// Cuts src to cap - 1 characters and ends dst with a zero; cap must be at least 1.
void copyname(char* dst, size_t cap, const char* src) {
    size_t n = strnlen(src, cap - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Callers write bodies[nbodies] right after this, so they count on errorbox not returning.
void checkroom(const char* name) {
    if (nbodies >= maxbodies) errorbox("err", "too many bodies (%d) '%s'", maxbodies, name);
}

bool haslwoext(const char* name) {
    std::string ext;
    extname(ext, name);
    return strcasecmp(ext.c_str(), ".lwo") == 0;
}

// The loops need nframe, nmat and mats, so the record is cleared last and mats is released after
// its textures.
void freebody(body& b) {
    if (b.nframe != 0) {
        if (b.verts) {
            for (int f = 0; f < b.nframe; f++) memfree(b.verts[f]);
            memfree(b.verts);
        }
        if (b.norms) {
            for (int f = 0; f < b.nframe; f++) memfree(b.norms[f]);
            memfree(b.norms);
        }
    }
    memfree(b.groups);
    freetexels(b.texels);
    memfree(b.faces);
    for (int m = 0; m < b.nmat; m++)
        if (b.mats[m].mtexdata) freetex(b.mats[m].mid);
    memfree(b.mats);
    memfree(b.matnames);
    memfree(b.vertbone);
    memfree(b.bonenchild);
    b = {};
}

}  // namespace

void* bodyalloc(size_t n, size_t size) {
    // Dividing avoids a product that wraps. With 8-byte elements the largest n let through is
    // 268435455, which keeps n * size within the int that memcalloc takes.
    if (size != 0 && n > static_cast<size_t>(INT_MAX) / size) errorbox("err,", "cant alloc:%d", -1);
    return memcalloc(static_cast<int>(n * size));
}

texel* alloctexels(int n) {
    // A negative n counts as 0. The returned pointer skips the spare texels, so indices from
    // -texelspare to -1 are valid, and plain memfree must not be used on it.
    auto* block = static_cast<texel*>(bodyalloc(static_cast<size_t>(texelspare + (n > 0 ? n : 0)), sizeof(texel)));
    return block + texelspare;
}

void freetexels(texel* t) {
    if (t) memfree(t - texelspare);
}

int findbody(const char* name) {
    if (!name) return -1;
    char key[64];
    // Cut like the stored names, so that a long name still matches its own entry.
    copyname(key, sizeof key, name);
    for (int i = 0; i < nbodies; i++)
        if (strcasecmp(bodies[i].name, key) == 0) return i;
    return -1;
}

int loadbody(const char* name) {
    if (!name) return -1;
    char key[64];
    copyname(key, sizeof key, name);
    int found = findbody(key);
    if (found >= 0) return found;
    // Tests the full name, as the cut key may have lost its extension.
    if (!haslwoext(name)) errorbox("err", "no more nibs '%s'", name);
    checkroom(name);

    int i = nbodies;
    bodies[i] = loadlwo(name);
    body& b = bodies[i];
    copyname(b.name, sizeof b.name, key);
    // bodybox and bodycube look the body up by index, so the record must already be in its slot.
    bodybox(i, &b.boxmin, &b.boxmax);
    bodycube(i, &b.boneboxmin, &b.boneboxmax);

    // loadlwo's texels are a plain block without spare room. They move to one from alloctexels,
    // because freebody releases them through freetexels, which steps back by texelspare.
    texel* t = alloctexels(b.nvert);
    if (b.texels && b.nvert > 0) std::memcpy(t, b.texels, sizeof(texel) * static_cast<size_t>(b.nvert));
    memfree(b.texels);
    b.texels = t;
    nbodies++;
    return i;
}

void beginbody(int nvert, int nface, int mlogw, int mlogh, uint16_t* pixels, const char* name,
               uint32_t hflags) {
    // A body begun and never ended is dropped; its texture was never made.
    if (build.active) {
        bodies[nbodies].mats[0].mtexdata = nullptr;
        freebody(bodies[nbodies]);
    }
    build = {};
    int existing = findbody(name);
    if (existing >= 0) {
        // active stays false, so the vertex and face calls that follow do nothing and endbody
        // returns this index.
        build.existing = existing;
        return;
    }
    checkroom(name ? name : "");
    if (nvert < 0) nvert = 0;
    if (nface < 0) nface = 0;

    body& b = bodies[nbodies];
    b = {};
    b.nvert = nvert;
    b.nface = nface;
    b.nframe = 1;
    b.verts = static_cast<vec**>(bodyalloc(1, sizeof(vec*)));
    b.norms = static_cast<vec**>(bodyalloc(1, sizeof(vec*)));
    b.verts[0] = static_cast<vec*>(bodyalloc(static_cast<size_t>(nvert), sizeof(vec)));
    b.norms[0] = static_cast<vec*>(bodyalloc(static_cast<size_t>(nvert), sizeof(vec)));
    b.texels = alloctexels(nvert);
    b.faces = static_cast<face*>(bodyalloc(static_cast<size_t>(nface), sizeof(face)));

    b.mats = static_cast<mat*>(bodyalloc(1, sizeof(mat)));
    b.mats[0].mlogw = mlogw;
    b.mats[0].mlogh = mlogh;
    b.mats[0].mpixels = pixels;
    // The pixels are not copied: the material points at the caller's array.
    b.mats[0].mtexdata = pixels;
    b.mats[0].mhflags = hflags;
    b.mats[0].mtrans = 255;
    b.nmat = 1;
    b.matnames = static_cast<char(*)[16]>(bodyalloc(1, 16));
    copyname(b.matnames[0], 16, name ? name : "");

    b.groups = static_cast<group*>(bodyalloc(1, sizeof(group)));
    // A single group spans the whole body.
    b.groups[0] = {0, 0, nvert, 0, nface};
    b.ngroup = 1;
    copyname(b.name, sizeof b.name, name ? name : "");

    build.active = true;
    build.existing = -1;
    build.nvert = nvert;
    build.nface = nface;
}

void addbodyvertex(float x, float y, float z, float u, float v) {
    if (!build.active) return;
    // Counted past the target too, so that endbody reports the mismatch.
    if (build.curvert < build.nvert) {
        body& b = bodies[nbodies];
        b.texels[build.curvert] = {u, v};
        b.verts[0][build.curvert] = {x, y, z, 1.0f};
    }
    build.curvert++;
}

void addbodyface(int a, int b, int c) {
    if (!build.active) return;
    if (build.curface < build.nface) {
        uint32_t base = static_cast<uint32_t>(build.base);
        // The numbers are stored unchecked here; endbody tests them against nvert.
        bodies[nbodies].faces[build.curface] = {
            {static_cast<uint32_t>(a) + base, static_cast<uint32_t>(b) + base, static_cast<uint32_t>(c) + base},
            0};
    }
    build.curface++;
}

// Corner numbers are 4 for x1, plus 2 for y1, plus 1 for z1, so (x1, y0, z1) is corner 5. A box
// counts as 8 vertices and 12 faces towards the totals given to beginbody.
void addbodybox(float x0, float y0, float z0, float x1, float y1, float z1) {
    addbodyvertex(x0, y0, z0, 0, 0.5f);
    addbodyvertex(x0, y0, z1, 0.5f, 0.5f);
    addbodyvertex(x0, y1, z0, 0, 0);
    addbodyvertex(x0, y1, z1, 0.5f, 0);
    addbodyvertex(x1, y0, z0, 0.5f, 0.5f);
    addbodyvertex(x1, y0, z1, 1.0f, 0.5f);
    addbodyvertex(x1, y1, z0, 0.5f, 0);
    addbodyvertex(x1, y1, z1, 1.0f, 0);
    static const int boxfaces[12][3] = {{0, 1, 2}, {1, 3, 2}, {0, 2, 4}, {2, 6, 4}, {4, 6, 7}, {5, 4, 7},
                                        {1, 5, 7}, {1, 7, 3}, {3, 7, 2}, {7, 6, 2}, {0, 4, 1}, {4, 5, 1}};
    for (const auto& f : boxfaces) addbodyface(f[0], f[1], f[2]);
    // Lets the next box use corners 0 to 7 again: its face {1, 3, 2} is stored as {9, 11, 10}.
    build.base += 8;
}

int endbody() {
    // Taken when beginbody found the name. After a finished build existing is -1, so a second
    // endbody returns -1.
    if (!build.active) return build.existing;
    if (build.curvert != build.nvert || build.curface != build.nface)
        errorbox("err", "body not built right nvert %d, nface %d, curvert %d, curface %d", build.nvert,
                 build.nface, build.curvert, build.curface);
    build.active = false;
    int i = nbodies;
    body& b = bodies[i];
    // Faces must name vertices of this body before the normals read them.
    for (int f = 0; f < b.nface; f++)
        for (uint32_t v : b.faces[f].v)
            if (v >= static_cast<uint32_t>(b.nvert))
                errorbox("err", "body '%s' face %d names vertex %u of %d", b.name, f, v, b.nvert);
    bodybox(i, &b.boxmin, &b.boxmax);
    bodycube(i, &b.boneboxmin, &b.boneboxmax);
    facenormals(&b);
    // Counted last, so findbody cannot meet a body without its boxes and normals.
    nbodies++;
    return i;
}

void markbodies() { bodymark = nbodies; }
void clearbodymark() { bodymark = 0; }

void freebodies() {
    for (int i = bodymark; i < nbodies; i++) freebody(bodies[i]);
    // With the mark above the count nothing was freed, and the count must not grow.
    if (nbodies > bodymark) nbodies = bodymark;
}

void bodybox(int i, vec* min, vec* max) {
    const body& b = bodies[i];
    *min = {0, 0, 0, 1.0f};
    *max = {0, 0, 0, 1.0f};
    if (b.nvert <= 0 || b.nframe <= 0) return;
    // Starting from a real vertex rather than zero keeps the box tight for a body away from the
    // origin. A body without vertices or frames has already returned a box of zeros.
    const vec& v0 = b.verts[0][0];
    *min = {v0.x, v0.y, v0.z, 1.0f};
    *max = *min;
    for (int f = 0; f < b.nframe; f++)
        for (int v = 0; v < b.nvert; v++) {
            const vec& p = b.verts[f][v];
            min->x = std::fmin(min->x, p.x);
            min->y = std::fmin(min->y, p.y);
            min->z = std::fmin(min->z, p.z);
            max->x = std::fmax(max->x, p.x);
            max->y = std::fmax(max->y, p.y);
            max->z = std::fmax(max->z, p.z);
        }
}

// The cube is centred on the origin and reaches 1.1 times the largest absolute coordinate over all
// frames: coordinates from -2 to 5 give -5.5 to 5.5 on each axis.
void bodycube(int i, vec* min, vec* max) {
    const body& b = bodies[i];
    float m = 0;
    if (b.nvert > 0 && b.nframe > 0) {
        m = std::fabs(b.verts[0][0].x);
        for (int f = 0; f < b.nframe; f++)
            for (int v = 0; v < b.nvert; v++) {
                const vec& p = b.verts[f][v];
                m = std::fmax(m, std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
            }
    }
    float c = m * 1.1f;
    min->x = min->y = min->z = -c;
    max->x = max->y = max->z = c;
}

int newbodyslot() {
    checkroom("");
    // Returns the old count as the index; the record's contents are left as they are.
    return nbodies++;
}

int bodystub() { return 1; }

int bodynmat(int b) { return bodies[b].nmat; }

void setmattexel(int b, int m, int x, int y, uint16_t color) {
    mat& mt = bodies[b].mats[m];
    // Rows are a power of two wide: with mlogw 5, x 3 and y 2 give element 67. x and y must lie
    // within the size from getmatsize, as nothing is checked here.
    mt.mtexdata[(static_cast<long>(y) << mt.mlogw) + x] = color;
}

void getmatsize(int b, int m, int* w, int* h) {
    const mat& mt = bodies[b].mats[m];
    *w = 1 << mt.mlogw;
    *h = 1 << mt.mlogh;
}
