// The frame start and body drawing: matrix choice, box culling, the two
// software drawers, the Direct3D drawer and its clipper, outcodes, sphere
// maps and the bone transform.
#include "engine/drawbody.h"

#include "engine/draw2d.h"
#include "engine/music.h"
#include "engine/raster.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "engine/drawnode.h"

// Configuration variables (rows of the game's table).
int showdrawpass1 = 1, uselighting = 1, doshadows = 1, disabletrans;

// At 0 beginframe leaves the previous frame's values in swzbuffer. The Direct3D path returns
// before this is looked at.
int zclear = 1;
// In rows of four this gives x + y, a constant 0.15 and z: the point (2, 3, 5) lands at (5, 0.15,
// 5). The body is sheared along x and flattened just above height 0.
const mat34 shadowmat = {{1, 1, 0, 0, 0, 0, 0, 0.15f, 0, 0, 1, 0}};
tlvertex tlbatch[tlbatchmax];

namespace {

// ---- clipper state (one per clipper)

struct cliparrays {
    // The arrays are also indexed from -clippoolsize to -1, where the clippers put the vertices
    // they make. The pointers must therefore have that many writable entries in front of them,
    // which is why the clipping drawers pass w0 + clippoolsize.
    vec* verts = nullptr;
    texel* texels = nullptr;
    uint32_t* colours = nullptr;
    float hw = 0, hh = 0;
};
cliparrays swclip, tlclip;

float axisof(const vec& v, int axis) { return axis == 0 ? v.x : v.y; }

// Node 0 owns slot -clippoolsize and the last node slot -1, so a clipper's own vertices can't
// collide with the body's, which are numbered from 0.
int32_t slotof(const clippool* pool, const clipnode* n)
{
    return static_cast<int32_t>(n - pool->nodes) - clippoolsize;
}

// The pool of both clippers. Nodes 0..2 are the triangle's corners in a
// ring; 3..11 are free.
void clip_initpool(clippool* pool, const face* f)
{
    for (int k = 0; k < 3; k++) {
        pool->nodes[k].vert = static_cast<int32_t>(f->v[k]);
        pool->nodes[k].next = &pool->nodes[(k + 1) % 3];
    }
    for (int k = 3; k < clippoolsize; k++)
        pool->nodes[k].next = k + 1 < clippoolsize ? &pool->nodes[k + 1] : nullptr;
    pool->freelist = &pool->nodes[3];
}

// The node comes back naming its own slot, but that slot still holds old data until the caller
// interpolates into it. Null means the pool is used up.
clipnode* clip_newvert(clippool* pool)
{
    clipnode* n = pool->freelist;
    if (!n)
        return nullptr;
    pool->freelist = n->next;
    n->vert = slotof(pool, n);
    return n;
}

void clip_freevert(clippool* pool, clipnode* n)
{
    n->next = pool->freelist;
    pool->freelist = n;
}

// A plane of one clipper: which side a vertex lies on (inside < 0), where an
// edge crosses, and the vertex made there.
struct planeops {
    float (*side)(const vec& v, int axis, float k, float bound);
    float (*param)(const vec& a, const vec& b, int axis, float k, float bound);
    void (*lerp)(const cliparrays& c, int32_t dst, int32_t a, int32_t b, float t);
};

// The clipping steps shared by both clippers: cut the ring by one plane and
// return the node after which the ring goes on, or null when nothing is left.
clipnode* clip_cut(const planeops& ops, const cliparrays& c, clippool* pool, clipnode* ring, int& count, int axis,
                   float k, float bound)
{
    auto s = [&](const clipnode* n) { return ops.side(c.verts[n->vert], axis, k, bound); };
    clipnode* p = ring;
    int i = 0;
    // Finds a vertex strictly inside to start from. The negated test makes a NaN distance count as
    // not inside, and if no vertex qualifies the polygon is gone.
    while (i < count && !(s(p) < 0)) {
        p = p->next;
        i++;
    }
    if (i == count)
        return nullptr;
    int steps = 0;
    // Walks to the last kept vertex before the ring leaves the plane. A vertex exactly on the
    // plane counts as kept, so touching the plane does not cut the polygon. Getting all the way
    // round means nothing lies outside.
    while (steps < count - 1 && s(p->next) <= 0) {
        p = p->next;
        steps++;
    }
    if (steps == count - 1)
        return ring;

    clipnode* q = p->next;
    float t = ops.param(c.verts[p->vert], c.verts[q->vert], axis, k, bound);
    // Written negated so that NaN from bad coordinates fails too and drops the polygon instead of
    // spreading into the new vertex.
    if (!(t >= 0 && t <= 1))
        return nullptr;
    clipnode* n = clip_newvert(pool);
    if (!n)
        return nullptr;
    ops.lerp(c, n->vert, p->vert, q->vert, t);

    clipnode* r = q;
    int outside = 1;
    // Frees the outside vertices except the last, whose node r is kept for the second crossing.
    // The count limit holds because at least one vertex, the one the walk started from, is inside.
    while (outside - 1 < count - 2 && s(r->next) >= 0) {
        clipnode* next = r->next;
        clip_freevert(pool, r);
        r = next;
        outside++;
    }
    // The outside vertices give way to two crossings: a triangle with one corner outside becomes 3
    // - 1 + 2 = 4 vertices, and with two outside it stays at 3.
    count = count - outside + 2;
    clipnode* sn = r->next;
    float t2 = ops.param(c.verts[r->vert], c.verts[sn->vert], axis, k, bound);
    if (!(t2 >= 0 && t2 <= 1))
        return nullptr;
    // In the Direct3D clipper r may still name a body vertex. Writing to the node's own slot keeps
    // that shared vertex intact for the other faces that use it.
    int32_t own = slotof(pool, r);
    ops.lerp(c, own, r->vert, sn->vert, t2);
    r->vert = own;
    p->next = n;
    n->next = r;
    // The ring now runs p, n, r and on to the first kept vertex. Returning r makes r->next the
    // start of the polygon, which cutopen relies on.
    return r;
}

// ---- the software clipper's plane: s = (v[axis] - bound) * sign

float clip_side(const vec& v, int axis, float sign, float bound) { return (axisof(v, axis) - bound) * sign; }

// The side's sign would cancel out, so it is ignored. With bound 320, a at 300 and b at 340 the
// result is 20 / 40 = 0.5. The two ends lie on different sides, so the divisor is not zero.
float clip_param(const vec& a, const vec& b, int axis, float, float bound)
{
    return (bound - axisof(a, axis)) / (axisof(b, axis) - axisof(a, axis));
}

void clip_lerp(const cliparrays& c, int32_t dst, int32_t a, int32_t b, float t)
{
    // Both ends are copied before anything is written, because clip_cut may pass the same slot as
    // dst and a when it reuses the node of an outside vertex.
    const vec va = c.verts[a], vb = c.verts[b];
    const texel ta = c.texels[a], tb = c.texels[b];
    vec& o = c.verts[dst];
    o.x = va.x + t * (vb.x - va.x);
    o.y = va.y + t * (vb.y - va.y);
    o.z = va.z + t * (vb.z - va.z);
    c.texels[dst] = {ta.u + t * (tb.u - ta.u), ta.v + t * (tb.v - ta.v)};
}

constexpr planeops swplane = {clip_side, clip_param, clip_lerp};

// ---- the Direct3D clipper's plane: s = k * v[axis] - v.z

float clip_sidetl(const vec& v, int axis, float k, float) { return k * axisof(v, axis) - v.z; }

// Solves k * v[axis] = z along the edge. For k = 1, a at x = 0, z = 2 and b at x = 4, z = 2 it
// gives -2 / -4 = 0.5, the point where x equals z.
float clip_paramtl(const vec& a, const vec& b, int axis, float k, float)
{
    return (k * axisof(a, axis) - a.z) / ((b.z - a.z) - k * (axisof(b, axis) - axisof(a, axis)));
}

// Blends the three low bytes and leaves the top byte 0, since appendtriangle puts the group's
// alpha there.
uint32_t lerpcolour(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        int v = static_cast<int>(static_cast<float>(ca) + static_cast<float>(cb - ca) * t);
        out |= static_cast<uint32_t>(v & 0xFF) << shift;
    }
    return out;
}

void clip_lerptl(const cliparrays& c, int32_t dst, int32_t a, int32_t b, float t)
{
    clip_lerp(c, dst, a, b, t);
    c.colours[dst] = lerpcolour(c.colours[a], c.colours[b], t);
}

constexpr planeops tlplane = {clip_sidetl, clip_paramtl, clip_lerptl};

clipnode* clip_plane(clippool* pool, clipnode* ring, int& count, int axis, float sign, float bound)
{
    return clip_cut(swplane, swclip, pool, ring, count, axis, sign, bound);
}

clipnode* clip_planetl(clippool* pool, clipnode* ring, int& count, int axis, float k)
{
    return clip_cut(tlplane, tlclip, pool, ring, count, axis, k, 0);
}

// A vertex clipped onto a side plane projects a rounding error past the
// screen edge; within a small slack it is put on the edge, so that only a
// real overshoot drops the polygon.
float ontoedge(float v, float half)
{
    // With half = 320, a value of 320.003 is pulled back to 320, while 320.01 is left alone and
    // makes clip_triangletl reject the polygon.
    constexpr float slack = 1.0f / 256.0f;
    if (v > half && v <= half + slack)
        return half;
    if (v < -half && v >= -half - slack)
        return -half;
    return v;
}

// Cuts the ring open after its last returned node.
clipnode* cutopen(clipnode* ring)
{
    clipnode* first = ring->next;
    ring->next = nullptr;
    return first;
}

// ---- body drawing helpers

// Pass 1, or pass 2 when pass 1 is off: once a frame.
bool vertexpass() { return drawpass == 1 || (drawpass == 2 && !showdrawpass1); }

int groupopacity(const mat& m, const drawable* t)
{
    // The product is exact in double and rounds to the float product; kept
    // in range (a wild opacity is merely very opaque or transparent).
    double o = static_cast<double>(m.mtrans) * static_cast<double>(t->opacity);
    // The negated comparisons also catch NaN, which ends up at the low limit and so counts as
    // fully transparent. Either limit fits an int, so the cast is well defined.
    if (!(o > -1.0e6))
        o = -1.0e6;
    if (!(o < 1.0e6))
        o = 1.0e6;
    return static_cast<int>(static_cast<float>(o));
}

// The software mode of a material at an opacity.
int swmode(const mat& m, int opacity)
{
    int mode;
    // Opacity 64..191 gives mode 2 only when drawing goes to the system memory buffer and
    // disabletrans is 0; otherwise such a group is drawn in mode 1 like an opaque one.
    if (opacity < 64)
        mode = 0;
    else if (opacity >= 192)
        mode = 1;
    else
        mode = (usesysmembuffer && disabletrans == 0) ? 2 : 1;
    // Tested last so that it overrides the opacity, even the mode 0 that would have skipped the
    // group.
    if (m.mhflags & HASNOZBUFF)
        mode = 3;
    return mode;
}

void spheremapgroup(body* b, int frame, const group& g, const drawable* t)
{
    mat34 m;
    matmul(halfanglemat, t->lightmat, m);
    spheremapuv(m, b->norms[frame] + g.vert, b->texels + g.vert, g.nvert);
}

// The groups of a software draw; drawface draws face index fi.
template <typename facefn>
void drawgroupssw(body* b, int frame, bool once, facefn drawface)
{
    const drawable* t = drawnode;
    for (int gi = 0; gi < b->ngroup; gi++) {
        const group& g = b->groups[gi];
        mat& m = b->mats[g.matidx];
        const int mode = swmode(m, groupopacity(m, t));
        m.mflags = mode;
        if (mode == 0)
            continue;
        // Done before the pass test: a group drawn in pass 2 still needs its texture coordinates
        // made in pass 1, when once is true.
        if ((m.mhflags & HASENVMAP) && once)
            spheremapgroup(b, frame, g, t);
        if (!swpasstest(mode))
            continue;
        raster_texture(g.matidx);
        for (int k = 0; k < g.nface; k++)
            drawface(g.face + k);
    }
}

// ---- the Direct3D batch

struct tlbatchstate {
    int count = 0;
    const mat* m = nullptr;
};

void flushbatch(tlbatchstate& s)
{
    // One material serves the whole batch, so the drawers must flush at the end of each group,
    // before the next material takes over.
    if (s.count > 0)
        drawtriangles3d(tlbatch, s.m->mid, s.m->mhflags, s.count);
    s.count = 0;
}

struct tlsource {
    const vec* verts;
    const texel* texels;
    const uint32_t* colours;
    float hw, hh;
    uint32_t alpha;
    bool lit;
};

void appendtriangle(tlbatchstate& s, const tlsource& src, int32_t a, int32_t b, int32_t c)
{
    // Makes room for a whole triangle first, so the three vertices of one triangle are never split
    // between two batches.
    if (s.count + 3 > tlbatchmax)
        flushbatch(s);
    for (int32_t i : {a, b, c}) {
        tlvertex& o = tlbatch[s.count++];
        const vec& p = src.verts[i];
        o.sx = src.hw + p.x;
        o.sy = src.hh + p.y;
        o.sz = p.z;
        // The incoming z is already the reciprocal of the depth, as clip_triangletl stores it, so
        // it serves as rhw directly.
        o.rhw = p.z;
        // The alpha is ORed in, so the top byte of a vertex colour has to be 0 for the group's
        // alpha to come through. Unlit groups use plain white.
        o.diffuse = (src.alpha << 24) | (src.lit ? src.colours[i] : 0xFFFFFFu);
        o.tu = src.texels[i].u;
        o.tv = src.texels[i].v;
    }
    if (s.count == tlbatchmax)
        flushbatch(s);
}

// The Direct3D decisions for one group: false skips it.
bool tlgroup(mat& m, const drawable* t, uint32_t& alpha)
{
    int opacity = groupopacity(m, t);
    // Up to 3 the group is skipped, 4..251 is translucent and from 252 on it is drawn with alpha
    // 255. HASTRANS is rewritten on each call because the same material can have another opacity
    // on another node, so this must run before hwpasstest reads the flag.
    if (opacity <= 3)
        return false;
    if (opacity <= 251) {
        m.mhflags |= HASTRANS;
        alpha = static_cast<uint32_t>(opacity);
    } else {
        m.mhflags &= ~uint32_t(HASTRANS);
        alpha = 255;
    }
    return true;
}

}  // namespace

// ---- the frame

int beginframe()
{
    if (domusic) Music_GetTime(&runningmilli);
    // GDI output wins over Direct3D and switches it off; drawbuffer is then used as it already
    // stands.
    if (usegdi) {
        use3d = 0;
    } else if (use3d) {
        return beginscene3d();
    } else {
        drawbuffer = getdrawbuffer(&src16pitch, usesysmembuffer);
    }
    if (!drawbuffer || !swzbuffer)
        errorbox("where's", "the screen?");
    if (!layer0pending) {
        const uint32_t c = clearcolour3d;
        fillrect(0, 0, xres, yres, makepixel((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF), drawbuffer);
    }
    if (zclear)
        clearbuffer(swzbuffer, xres, yres, xres);
    // Drawn after the clears so that nothing wipes it. Resetting the flag brings the colour clear
    // back next frame unless another layer 0 item is queued.
    if (layer0pending) {
        blitq_draw(0);
        layer0pending = 0;
    }
    return 1;
}

void drawbody(int b)
{
    drawable* t = drawnode;
    if (b < 0 || b >= maxbodies || !t)
        return;
    body* bd = &bodies[b];
    const vec& lo = t->hasbones ? bd->boneboxmin : bd->boxmin;
    const vec& hi = t->hasbones ? bd->boneboxmax : bd->boxmax;

    const bool bone = (t->treeflags & TF_BONE) != 0;
    const bool shadow = bone && doshadows;
    if (shadow) {
        mat34 m;
        matmul(cammat, shadowmat, m);
        matmul(m, t->worldmat, t->finalmat);
    } else {
        matmul(camspace ? fixedcammat : cammat, t->worldmat, t->finalmat);
    }
    // This return has to follow the matrix product: vertices bound to this bone read its final
    // matrix even when the bone itself is not drawn.
    if (bone && !shadow)
        return;

    t->clipresult = boxvisible(t->finalmat, lo, hi);
    if (t->clipresult != -1) {
        // Direct3D sorts out clipping face by face. In software the cheaper drawer without
        // clipping is used only when the whole box is inside the view.
        if (use3d)
            drawbody3d(bd, 0, xres, yres, uselighting);
        else if (t->clipresult == 1)
            drawbodysw(bd, 0, drawbuffer, swzbuffer, xres, yres, src16pitch, bitmode);
        else
            drawbodyswclip(bd, 0, drawbuffer, swzbuffer, xres, yres, src16pitch, bitmode);
    }
    // Vertices bound to a bone use its node's final matrix: give back the
    // normal one.
    if (shadow)
        matmul(cammat, t->worldmat, t->finalmat);
}

int endscene() { return use3d ? endscene3d() : 0; }

int swpasstest(int mode)
{
    if (mode == 3)
        return drawpass == 1;
    if (mode == 1 || mode == 2)
        return drawpass == 2;
    return 0;
}

// A texture with 4-bit alpha waits for pass 2 even when its group is fully opaque.
int hwpasstest(uint32_t mhflags) { return (mhflags & (HASTRANS | HAS4BALPHA)) ? drawpass == 2 : drawpass == 1; }

// ---- the drawers

int drawbodysw(body* b, int frame, uint16_t* draw, uint16_t* zbuffer, int width, int height, int pitch, int is565)
{
    if (!draw || !zbuffer)
        return 0;
    drawable* t = drawnode;
    if (b->nvert <= 0)
        return 1;
    const float hw = static_cast<float>(width / 2), hh = static_cast<float>(height / 2);
    vec* v = t->w0;
    const bool once = vertexpass();
    if (once) {
        bonetransformverts(b->verts[frame], v, b->nvert);
        projectpoints(v, hw, hh, v, b->nvert);
    }
    raster_target(v, b->texels, nullptr, draw, zbuffer, b->mats, width, height, pitch, is565);
    drawgroupssw(b, frame, once, [b](int fi) { raster_triangle(&b->faces[fi]); });
    return 1;
}

int drawbodyswclip(body* b, int frame, uint16_t* draw, uint16_t* zbuffer, int width, int height, int pitch,
                   int is565)
{
    if (!draw || !zbuffer)
        return 0;
    drawable* t = drawnode;
    if (b->nvert <= 0)
        return 1;
    const float hw = static_cast<float>(width / 2), hh = static_cast<float>(height / 2);
    // The first clippoolsize entries of w0 are left for clipped vertices. drawbodysw starts at w0
    // itself, so a node has to go through the same drawer in both passes for the stored vertices
    // to be found.
    vec* v = t->w0 + clippoolsize;
    const bool once = vertexpass();
    if (once) {
        bonetransformverts(b->verts[frame], v, b->nvert);
        // The codes compare x and y with the depth, so they must be taken before projectpoints
        // overwrites the view-space vertices in place.
        outcodes(v, t->w2, b->nvert);
        faceclipflags(b->faces, t->w2, t->w3, b->nface);
        projectpoints(v, hw, hh, v, b->nvert);
    }
    clip_setarrays(v, b->texels, hw, hh);
    raster_target(v, b->texels, nullptr, draw, zbuffer, b->mats, width, height, pitch, is565);
    const uint8_t* codes = t->w3;
    drawgroupssw(b, frame, once, [b, codes](int fi) {
        const uint8_t andcode = codes[2 * fi], orcode = codes[2 * fi + 1];
        if (orcode == 0) {
            raster_triangle(&b->faces[fi]);
            return;
        }
        if (andcode != 0)
            return;
        clippool pool;
        const clipnode* poly = clip_triangle(&b->faces[fi], &pool, orcode);
        if (!poly)
            return;
        // The polygon is drawn as a fan around its first vertex, so five vertices give three
        // triangles. Slots are negative and wrap in the unsigned index: -12 is stored as
        // 0xFFFFFFF4.
        face tri{};
        tri.v[0] = static_cast<uint32_t>(poly->vert);
        for (const clipnode* a = poly->next; a && a->next; a = a->next) {
            tri.v[1] = static_cast<uint32_t>(a->vert);
            tri.v[2] = static_cast<uint32_t>(a->next->vert);
            raster_triangle(&tri);
        }
    });
    return 1;
}

int drawbody3d(body* b, int frame, int width, int height, int lighting)
{
    drawable* t = drawnode;
    if (!t->colours)
        errorbox("err", "no colorverts");
    if (b->nvert <= 0)
        return 1;
    const float hw = static_cast<float>(width / 2), hh = static_cast<float>(height / 2);
    vec* v = t->w0 + clippoolsize;
    const bool once = vertexpass();
    // The vertices stay unprojected here because the Direct3D clipper works in view space and does
    // its own projection.
    if (once) {
        bonetransformverts(b->verts[frame], v, b->nvert);
        outcodes(v, t->w2, b->nvert);
        faceclipflags(b->faces, t->w2, t->w3, b->nface);
    }
    clip_setarraystl(v, b->texels, t->colours, hw, hh);
    const uint8_t* codes = t->w3;

    // Faces crossing the view, clipped.
    for (int gi = 0; gi < b->ngroup; gi++) {
        const group& g = b->groups[gi];
        mat& m = b->mats[g.matidx];
        tlsource src{v, b->texels, t->colours, hw, hh, 0, false};
        if (!tlgroup(m, t, src.alpha))
            continue;
        src.lit = lighting && (m.mhflags & USELIGHTS);
        if ((m.mhflags & HASENVMAP) && once)
            spheremapgroup(b, frame, g, t);
        if (!hwpasstest(m.mhflags))
            continue;
        tlbatchstate batch{0, &m};
        for (int k = 0; k < g.nface; k++) {
            const int fi = g.face + k;
            // Faces with no code set are left to the second loop, and those with all corners
            // beyond one edge are dropped.
            if (codes[2 * fi + 1] == 0 || codes[2 * fi] != 0)
                continue;
            clippool pool;
            const clipnode* poly = clip_triangletl(&b->faces[fi], &pool, codes[2 * fi + 1]);
            if (!poly)
                continue;
            // appendtriangle copies the vertices into the batch, so the next face may reuse the
            // same slots before the batch is sent.
            for (const clipnode* a = poly->next; a && a->next; a = a->next)
                appendtriangle(batch, src, poly->vert, a->vert, a->next->vert);
        }
        flushbatch(batch);
    }

    // Projected into w1 and not in place: the later pass skips the transform and clips from the
    // view-space vertices in v again.
    if (once)
        projectpoints(v, hw, hh, t->w1, b->nvert);

    // Faces wholly inside.
    for (int gi = 0; gi < b->ngroup; gi++) {
        const group& g = b->groups[gi];
        mat& m = b->mats[g.matidx];
        tlsource src{t->w1, b->texels, t->colours, hw, hh, 0, false};
        if (!tlgroup(m, t, src.alpha) || !hwpasstest(m.mhflags))
            continue;
        src.lit = lighting && (m.mhflags & USELIGHTS);
        tlbatchstate batch{0, &m};
        for (int k = 0; k < g.nface; k++) {
            const int fi = g.face + k;
            if (codes[2 * fi + 1] != 0)
                continue;
            const face& f = b->faces[fi];
            appendtriangle(batch, src, static_cast<int32_t>(f.v[0]), static_cast<int32_t>(f.v[1]),
                           static_cast<int32_t>(f.v[2]));
        }
        flushbatch(batch);
    }
    return 1;
}

// ---- culling

int boxvisible(const mat34& m, const vec& boxmin, const vec& boxmax)
{
    vec c[8];
    // The three low bits of i pick maximum or minimum for x, y and z: i = 5 is maximum x, minimum
    // y, maximum z.
    for (int i = 0; i < 8; i++) {
        c[i].x = (i & 1) ? boxmax.x : boxmin.x;
        c[i].y = (i & 2) ? boxmax.y : boxmin.y;
        c[i].z = (i & 4) ? boxmax.z : boxmin.z;
        c[i].w = 1.0f;
    }
    xformpoints(m, c, c, 8);
    int andcode = 0, orcode = 0;
    outcodestl(c, &andcode, &orcode, 8);
    // Culls only when all eight corners are beyond the same edge. A box whose corners lie beyond
    // different edges may still be out of sight, but gets 0 and goes on to face clipping.
    if (andcode)
        return -1;
    return orcode == 0 ? 1 : 0;
}

void outcodes(const vec* v, uint8_t* codes, int n)
{
    for (int i = 0; i < n; i++) {
        const float x = v[i].x, y = v[i].y, z = v[i].z;
        // A point at x = 5, y = 0, z = 3 gets oc_right alone. With a negative z at least one of
        // left and right is set whatever x is, so a vertex behind the viewer can't pass as inside.
        codes[i] = static_cast<uint8_t>((x < -z ? oc_left : 0) | (y < -z ? oc_top : 0) | (x > z ? oc_right : 0) |
                                        (y > z ? oc_bottom : 0));
    }
}

void faceclipflags(const face* faces, const uint8_t* codes, uint8_t* out, int nface)
{
    for (int i = 0; i < nface; i++) {
        const uint8_t a = codes[faces[i].v[0]], b = codes[faces[i].v[1]], c = codes[faces[i].v[2]];
        // Two bytes a face: the AND is nonzero when all corners share an outside edge, the OR is
        // zero when the face is wholly inside. The output therefore needs 2 * nface bytes.
        out[2 * i] = a & b & c;
        out[2 * i + 1] = a | b | c;
    }
}

void outcodestl(const vec* p, int* andcode, int* orcode, int n)
{
    int a = 0xF, o = 0;
    for (int i = 0; i < n; i++) {
        const float x = p[i].x, y = p[i].y, z = p[i].z;
        // Unlike outcodes, a point exactly on the right or bottom edge counts as outside, so a box
        // touching those edges takes the clipping path.
        int code = (x + z < 0 ? oc_left : 0) | (y + z < 0 ? oc_top : 0) | (x - z >= 0 ? oc_right : 0) |
                   (y - z >= 0 ? oc_bottom : 0);
        a &= code;
        o |= code;
    }
    *andcode = n > 0 ? a : 0;
    *orcode = o;
}

// ---- the clippers

void clip_setarrays(vec* verts, texel* texels, float hw, float hh)
{
    swclip.verts = verts;
    swclip.texels = texels;
    swclip.hw = hw;
    swclip.hh = hh;
}

clipnode* clip_triangle(const face* f, clippool* pool, int orcode)
{
    clip_initpool(pool, f);
    const cliparrays& c = swclip;
    for (int k = 0; k < 3; k++) {
        clipnode& n = pool->nodes[k];
        // The corners are already projected, so one without a positive z has no usable position
        // and the whole face is dropped; NaN fails the test as well.
        if (!(c.verts[n.vert].z > 0))
            return nullptr;
        const int32_t slot = slotof(pool, &n);
        c.verts[slot] = c.verts[n.vert];
        c.texels[slot] = c.texels[n.vert];
        n.vert = slot;
    }
    clipnode* ring = &pool->nodes[0];
    int count = 3;
    struct step {
        int bit, axis;
        float sign, bound;
    };
    // The sign turns each edge so that outside is positive: at the left edge with hw = 320, x =
    // -330 gives (-330 + 320) * -1 = 10.
    const step steps[4] = {{oc_right, 0, 1, c.hw}, {oc_bottom, 1, 1, c.hh}, {oc_left, 0, -1, -c.hw},
                           {oc_top, 1, -1, -c.hh}};
    for (const step& s : steps) {
        // An edge that no corner crosses can be skipped for good, since new vertices lie between
        // existing ones and can't cross it either.
        if (!(orcode & s.bit))
            continue;
        ring = clip_plane(pool, ring, count, s.axis, s.sign, s.bound);
        if (!ring)
            return nullptr;
    }
    return cutopen(ring);
}

void clip_setarraystl(vec* verts, texel* texels, uint32_t* colours, float hw, float hh)
{
    tlclip.verts = verts;
    tlclip.texels = texels;
    tlclip.colours = colours;
    tlclip.hw = hw;
    tlclip.hh = hh;
}

clipnode* clip_triangletl(const face* f, clippool* pool, int orcode)
{
    clip_initpool(pool, f);
    const cliparrays& c = tlclip;
    clipnode* ring = &pool->nodes[0];
    int count = 3;
    struct step {
        int bit, axis;
        float k;
    };
    const step steps[4] = {{oc_right, 0, 1}, {oc_bottom, 1, 1}, {oc_left, 0, -1}, {oc_top, 1, -1}};
    for (const step& s : steps) {
        if (!(orcode & s.bit))
            continue;
        ring = clip_planetl(pool, ring, count, s.axis, s.k);
        if (!ring)
            return nullptr;
    }
    // Project every vertex of the polygon into its node's slot.
    clipnode* n = ring;
    // Starting from the node after ring, count steps end on ring itself, so each vertex is
    // projected once.
    for (int i = 0; i < count; i++) {
        n = n->next;
        const int32_t slot = slotof(pool, n);
        const vec p = c.verts[n->vert];
        // An uncut corner still names the body's vertex. Moving it to the node's slot keeps the
        // projection from overwriting the view-space vertex that other faces and the next pass
        // read.
        if (n->vert >= 0) {
            c.texels[slot] = c.texels[n->vert];
            c.colours[slot] = c.colours[n->vert];
            n->vert = slot;
        }
        const float w = 1.0f / p.z;
        const float x = ontoedge(c.hw * p.x * w, c.hw), y = ontoedge(c.hh * p.y * w, c.hh);
        // A zero depth makes x infinite or NaN, and the negated range test rejects both.
        if (!(x >= -c.hw && x <= c.hw)) {
            writelog("%f", x);
            return nullptr;
        }
        if (!(y >= -c.hh && y <= c.hh)) {
            writelog("%f", y);
            return nullptr;
        }
        vec& o = c.verts[slot];
        o.x = x;
        o.y = y;
        o.z = w;
    }
    return cutopen(ring);
}

// ---- vertices

void bonetransformverts(const vec* src, vec* dst, int n)
{
    const drawable* t = drawnode;
    if (t->hasbones && t->bonemats) {
        for (int i = 0; i < n; i++) {
            // bonemats holds one matrix pointer per vertex, so each vertex can follow a different
            // bone.
            const mat34* m = t->bonemats[i];
            if (!m)
                errorbox("bad matrix", "%s", "");
            xformpoint(*m, src[i], dst[i]);
        }
        return;
    }
    xformpoints(t->finalmat, src, dst, n);
}

void spheremapuv(const mat34& m, const vec* normals, texel* uv, int n)
{
    float r[6];
    for (int j = 0; j < 3; j++) {
        // Halving the first two rows here and adding 0.5 below maps a turned normal's -1..1 to
        // 0..1: a component of 0.6 becomes 0.8. The translation column is left out because normals
        // are directions.
        r[j] = 0.5f * m.m[j];
        r[3 + j] = 0.5f * m.m[4 + j];
    }
    for (int i = 0; i < n; i++) {
        const vec& nv = normals[i];
        uv[i].u = r[0] * nv.x + r[1] * nv.y + r[2] * nv.z + 0.5f;
        uv[i].v = r[3] * nv.x + r[4] * nv.y + r[5] * nv.z + 0.5f;
    }
}
