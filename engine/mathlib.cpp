// Matrix and vector math, the matrix stack and the shared random generator.
#include "engine/mathlib.h"

#include <cassert>
#include <cmath>

// ---- scalars

float lerprange(float a, float b, float x, float c, float d)
{
    // The result is not clamped: lerprange(0, 10, 5, 100, 200) gives 150, and x = 20 runs on to
    // 300. a and b must differ, since their difference is the divisor.
    return ((x - a) * (d - c)) / (b - a) + c;
}

float smoothlerp(float a, float b, float t)
{
    // The cubic weight has zero slope at t = 0 and t = 1, so motion starts and stops gently; t =
    // 0.25 gives a weight of 0.15625. t is not clamped, and t = 2 would give -4.
    return a + (b - a) * (t * t * (3 - 2 * t));
}

float wrapangle180(float angle)
{
    // Subtracting 360 from an infinity, or from a float too large to change
    // by 360, would never end.
    if (!std::isfinite(angle))
        return angle;
    // fmod keeps the sign and leaves less than one turn, so the loops below take at most one step
    // instead of thousands.
    if (std::fabs(angle) > 1.0e6f)
        angle = std::fmod(angle, 360.0f);
    while (angle > 180)
        angle -= 360;
    while (angle < -180)
        angle += 360;
    // Both ends of the range stay as they are: 540 comes out as 180 and -540 as -180.
    return angle;
}

float len2d(float x, float y) { return std::sqrt(x * x + y * y); }
float lensq2d(float x, float y) { return x * x + y * y; }

// ---- random generator

static uint32_t randstate = 1;

void randseed(uint32_t seed) { randstate = seed; }

int rand15()
{
    // The unsigned state wraps modulo 2^32 by design. From seed 1 it becomes 2745024, whose upper
    // half gives a first draw of 41.
    randstate = randstate * 214013u + 2531011u;
    return int((randstate >> 16) & 0x7FFF);
}

// Scales the draw instead of taking a remainder: with n = 6 a draw of 16384 gives 98304 >> 15 = 3.
// There are only 32768 different draws, so a larger n leaves some results out.
int randint(int n)
{
    // In 64 bits, so that n above 65538 does not overflow the product.
    return int((int64_t(rand15()) * n) >> 15);
}

float randfloat() { return float(rand15()) * (1.0f / 32768.0f); }

// ---- vectors

float dot3(const vec& a, const vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void dotproduct(const vec& a, const vec& b, float* out) { *out = dot3(a, b); }

float len3(const vec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void crossproduct(const vec& a, const vec& b, vec& out)
{
    // All three components are computed before the first store, because out may be a or b.
    float x = a.y * b.z - a.z * b.y;
    float y = a.z * b.x - a.x * b.z;
    float z = a.x * b.y - a.y * b.x;
    out.x = x;
    out.y = y;
    out.z = z;
}

void normalize(const vec& in, vec& out)
{
    // The input must not have zero length: k would be infinite and the products with zero NaN.
    float k = 1.0f / len3(in);
    out.x = in.x * k;
    out.y = in.y * k;
    out.z = in.z * k;
}

// ---- transforms

void xformpoint(const mat34& m, const vec& in, vec& out)
{
    const float* a = m.m;
    // Local copies let out be the same vector as in, since each output row needs all three inputs.
    float x = in.x, y = in.y, z = in.z;
    out.x = a[0] * x + a[1] * y + a[2] * z + a[3];
    out.y = a[4] * x + a[5] * y + a[6] * z + a[7];
    out.z = a[8] * x + a[9] * y + a[10] * z + a[11];
}

void xformpoints(const mat34& m, const vec* in, vec* out, int n)
{
    const mat34 k = m;
    for (int i = 0; i < n; i++)
        xformpoint(k, in[i], out[i]);
}

void projectpoints(const vec* in, float sx, float sy, vec* out, int n)
{
    for (int i = 0; i < n; i++) {
        float x = in[i].x, y = in[i].y;
        // The reciprocal depth replaces z, so nearer points get larger values. With x = 2, z = 4
        // and sx = 100, w is 0.25 and out.x is 50. z must not be 0.
        float w = 1.0f / in[i].z;
        out[i].x = x * sx * w;
        out[i].y = y * sy * w;
        out[i].z = w;
    }
}

void xformprojectpoints(const mat34& m, const vec* in, vec* out, int n)
{
    const mat34 k = m;
    for (int i = 0; i < n; i++) {
        // The transformed point needs its own variable, since all three outputs divide by p.z.
        // Unlike projectpoints this takes no scale factors, so any scale must already be in m.
        vec p;
        xformpoint(k, in[i], p);
        out[i].x = p.x / p.z;
        out[i].y = p.y / p.z;
        out[i].z = 1.0f / p.z;
    }
}

// ---- matrices

void matcopy(mat34& dst, const mat34& src) { dst = src; }

void matmul(const mat34& a, const mat34& b, mat34& out)
{
    // Built in a temporary, so that out may be either input.
    mat34 r;
    const float* p = a.m;
    const float* q = b.m;
    for (int i = 0; i < 3; i++) {
        const float* row = p + 4 * i;
        for (int j = 0; j < 3; j++)
            r.m[4 * i + j] = row[0] * q[j] + row[1] * q[4 + j] + row[2] * q[8 + j];
        // The implied fourth row of b adds row[3] once here and nothing to the other three
        // columns.
        r.m[4 * i + 3] = row[0] * q[3] + row[1] * q[7] + row[2] * q[11] + row[3];
    }
    out = r;
}

// Writes only the four entries of the y-z block, so m must already hold the rest, normally the
// identity. A quarter turn takes +y to +z.
void rotx(float angle, mat34& m)
{
    float s = std::sin(angle), c = std::cos(angle);
    m.m[5] = c;
    m.m[6] = -s;
    m.m[9] = s;
    m.m[10] = c;
}

// The sines have the opposite places to those in rotx and rotz: a quarter turn takes +z to +x.
void roty(float angle, mat34& m)
{
    float s = std::sin(angle), c = std::cos(angle);
    m.m[0] = c;
    m.m[2] = s;
    m.m[8] = -s;
    m.m[10] = c;
}

void rotz(float angle, mat34& m)
{
    float s = std::sin(angle), c = std::cos(angle);
    m.m[0] = c;
    m.m[1] = -s;
    m.m[4] = s;
    m.m[5] = c;
}

void buildrotation(const vec& angles, mat34& out)
{
    mat34 rx = matidentity, ry = matidentity, rz = matidentity, t;
    rotx(angles.x, rx);
    roty(angles.y, ry);
    rotz(angles.z, rz);
    // The product is ry * rx * rz, so a point is banked first, then pitched, then turned to its
    // heading. buildinvrotation must mirror any change of this order.
    matmul(ry, rx, t);
    matmul(t, rz, out);
}

void buildinvrotation(const vec& angles, mat34& out)
{
    mat34 rx = matidentity, ry = matidentity, rz = matidentity, t;
    rotx(-angles.x, rx);
    roty(-angles.y, ry);
    rotz(-angles.z, rz);
    // Undoes buildrotation by negating the angles and reversing the order: heading first, then
    // pitch, then bank.
    matmul(rz, rx, t);
    matmul(t, ry, out);
}

void buildmatrix(const vec& angles, const vec& pos, mat34& out)
{
    // This must come first, because it overwrites all twelve entries, the translation included.
    buildrotation(angles, out);
    out.m[3] = pos.x;
    out.m[7] = pos.y;
    out.m[11] = pos.z;
}

void buildinvmatrix(const vec& angles, const vec& pos, mat34& out)
{
    mat34 r, t = matidentity;
    buildinvrotation(angles, r);
    t.m[3] = -pos.x;
    t.m[7] = -pos.y;
    t.m[11] = -pos.z;
    // The point is moved by -pos before it is rotated, the reverse of buildmatrix, so the fourth
    // column ends up as the rotated -pos.
    matmul(r, t, out);
}

float matdet(const mat34& m)
{
    const float* a = m.m;
    // Expands along the first row of the 3x3 part; the translation does not affect the
    // determinant.
    return a[0] * (a[5] * a[10] - a[9] * a[6])
         - a[1] * (a[4] * a[10] - a[8] * a[6])
         + a[2] * (a[4] * a[9] - a[8] * a[5]);
}

// Divides the cofactors of the 3x3 part by the determinant, which must not be 0. The result is
// gathered in r because a still points into m.
void matinvert(mat34& m)
{
    const float* a = m.m;
    float d = matdet(m);
    mat34 r;
    r.m[0] = (a[5] * a[10] - a[9] * a[6]) / d;
    r.m[1] = -(a[1] * a[10] - a[9] * a[2]) / d;
    r.m[2] = (a[1] * a[6] - a[2] * a[5]) / d;
    r.m[4] = -(a[4] * a[10] - a[8] * a[6]) / d;
    r.m[5] = (a[0] * a[10] - a[2] * a[8]) / d;
    r.m[6] = -(a[0] * a[6] - a[2] * a[4]) / d;
    r.m[8] = (a[4] * a[9] - a[8] * a[5]) / d;
    r.m[9] = -(a[0] * a[9] - a[1] * a[8]) / d;
    r.m[10] = (a[0] * a[5] - a[1] * a[4]) / d;
    float tx = -a[3], ty = -a[7], tz = -a[11];
    for (int i = 0; i < 3; i++)
        r.m[4 * i + 3] = r.m[4 * i] * tx + r.m[4 * i + 1] * ty + r.m[4 * i + 2] * tz;
    m = r;
}

// For a pure rotation this equals the inverse. The translation column is left alone.
void mattranspose3(mat34& m)
{
    float* a = m.m;
    float t;
    t = a[1]; a[1] = a[4]; a[4] = t;
    t = a[2]; a[2] = a[8]; a[8] = t;
    t = a[6]; a[6] = a[9]; a[9] = t;
}

// ---- matrix stack

static mat34 stackentries[matstackmax] = {matidentity};
// Counts the entries in use, with the current top at stackdepth - 1. It stays at 1 or more, so
// there is a top to read.
static int stackdepth = 1;

void matstack_reset()
{
    stackentries[0] = matidentity;
    stackdepth = 1;
}

// Returns the entry to write the new top into. A push on a full stack is a
// caller's fault: debug builds stop; others keep writing the top entry.
static mat34& matstack_newtop()
{
    assert(stackdepth < matstackmax && "matrix stack overflow");
    if (stackdepth >= matstackmax)
        return stackentries[matstackmax - 1];
    return stackentries[stackdepth++];
}

void matstack_pushmul(const mat34& m)
{
    const mat34& top = stackentries[stackdepth - 1];
    mat34 r;
    matmul(top, m, r);
    // The product is finished before the new entry is chosen, because on a full stack that entry
    // is top itself. m applies first, then the former top.
    matstack_newtop() = r;
}

void matstack_push(const mat34& m)
{
    mat34 r = m;
    matstack_newtop() = r;
}

void matstack_pop()
{
    assert(stackdepth > 1 && "matrix stack underflow");
    if (stackdepth > 1)
        stackdepth--;
}

// The pointer leads into the stack itself, so a pop or reset followed by a push can change what it
// shows.
const mat34* matstack_current() { return &stackentries[stackdepth - 1]; }

int matstack_depth() { return stackdepth; }
