/*
 * Checks the engine's maths on scalars, random numbers, vectors, 3 by 4 matrices and the matrix
 * stack, mostly against values worked out by hand. Matrices are stored row by row, with the
 * translation in elements 3, 7 and 11 and an implied last row of 0, 0, 0, 1. matmul is checked
 * directly and then serves as the yardstick for rotation order, inverses and the stack. The random
 * seed and the matrix stack are shared state, so tests that use them seed or reset first.
 */
#include "engine/mathlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Degrees to radians. The rotation builders take radians, while wrapangle180 works in degrees.
constexpr float deg = 0.017453292f;

// A tolerance of 0 demands equal elements, which suits comparing two runs of the same arithmetic.
void expectnear(const mat34& a, const mat34& b, float tol = 1e-4f)
{
    for (int i = 0; i < 12; i++)
        EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// Fills a matrix that is neither the identity nor a rotation, so a product cannot come out right
// by symmetry alone. With base 1 the elements run from 1 at index 0 to -5.6 at index 11.
mat34 sample(float base)
{
    mat34 m;
    for (int i = 0; i < 12; i++)
        m.m[i] = base + float(i) * 0.5f - float(i * i) * 0.1f;
    return m;
}

// Both ends belong to the range: 180 and -180 stay as they are, and 540 ends at 180 while -540
// ends at -180. Whole degrees of this size are exact in a float, so plain equality works.
TEST(Scalars, WrapAngle180)
{
    const struct {
        float in, out;
    } cases[] = {{180, 180}, {-180, -180}, {181, -179}, {-181, 179}, {540, 180},
                 {-540, -180}, {720, 0}, {190, -170}, {0, 0}, {-359, 1}};
    for (auto c : cases)
        EXPECT_EQ(wrapangle180(c.in), c.out) << c.in;
}

TEST(Scalars, WrapAngle180EndsOnHugeAndInfiniteAngles)
{
    // Infinity minus 360 is still infinity, so a loop that subtracts until the angle fits would
    // not end on it.
    float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(wrapangle180(inf), inf);
    EXPECT_TRUE(std::isnan(wrapangle180(std::nanf(""))));
    // Near 3.0e9 neighbouring floats are 256 apart, so steps of 360 are rounded and just the range
    // of the result is checked.
    float big = wrapangle180(3.0e9f);
    EXPECT_GE(big, -180.0f);
    EXPECT_LE(big, 180.0f);
}

TEST(Scalars, LerpAndSmooth)
{
    EXPECT_FLOAT_EQ(lerprange(0, 10, 5, 100, 200), 150);
    EXPECT_FLOAT_EQ(lerprange(0, 10, 15, 100, 200), 250);   // extrapolates
    // A descending input range works as well: (2.5 - 10) / (0 - 10) = 0.75.
    EXPECT_FLOAT_EQ(lerprange(10, 0, 2.5f, 0, 1), 0.75f);
    EXPECT_FLOAT_EQ(smoothlerp(3, 7, 0), 3);
    EXPECT_FLOAT_EQ(smoothlerp(3, 7, 1), 7);
    EXPECT_FLOAT_EQ(smoothlerp(0, 1, 0.5f), 0.5f);
    // The smooth weight is 3t^2 - 2t^3, here 0.1875 - 0.03125.
    EXPECT_FLOAT_EQ(smoothlerp(0, 1, 0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(len2d(3, 4), 5);
    EXPECT_FLOAT_EQ(lensq2d(3, 4), 25);
}

// Pins the exact sequence, since anything replayed from a seed depends on it. From seed 1 the
// state becomes 214013 + 2531011 = 2745024, and shifting right by 16 gives 41.
TEST(Random, FirstDrawsFromSeedOne)
{
    randseed(1);
    const int want[] = {41, 18467, 6334, 26500, 19169};
    for (int w : want)
        EXPECT_EQ(rand15(), w);
}

TEST(Random, IntAndFloatRanges)
{
    randseed(12345);
    bool seen[7] = {};
    for (int i = 0; i < 20000; i++) {
        EXPECT_EQ(randint(1), 0);
        int r = randint(7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
        seen[r] = true;
        float f = randfloat();
        ASSERT_GE(f, 0.0f);
        // The largest draw is 32767, and divided by 32768 it stays below 1.
        ASSERT_LT(f, 1.0f);
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
}

TEST(Random, IntMatchesItsFormulaAndLargeRangesDoNotOverflow)
{
    const int ranges[] = {2, 100, 32768, 65538, 70000, 1 << 20, std::numeric_limits<int>::max()};
    for (int n : ranges) {
        // The same seed is used twice: first to collect the raw draws, then to replay them through
        // randint. The match also shows that randint uses exactly one draw per call.
        randseed(99);
        int draws[50];
        for (int& d : draws)
            d = rand15();
        randseed(99);
        for (int d : draws) {
            int r = randint(n);
            EXPECT_EQ(r, int((int64_t(d) * n) >> 15)) << n;
            EXPECT_GE(r, 0) << n;
            EXPECT_LT(r, n) << n;
            // 65538 is the largest range whose product fits in an int: 32767 * 65538 = 2147483646,
            // one below the maximum. Beyond it the 32-bit form would overflow, so just the 64-bit
            // form is compared.
            if (n <= 65538) {
                EXPECT_EQ(r, (d * n) >> 15) << n;
            }
        }
    }
    randseed(7);
    // One step from seed 7 gives 4029102, whose upper bits are 61, so the result is 61 / 32768.
    EXPECT_EQ(randfloat(), float(((7u * 214013u + 2531011u) >> 16) & 0x7FFF) / 32768.0f);
}

TEST(Vectors, ProductsAndAliasing)
{
    vec a{1, 2, 3, 9}, b{4, 5, 6, 9};
    EXPECT_FLOAT_EQ(dot3(a, b), 32);
    float d = 0;
    dotproduct(a, b, &d);
    EXPECT_FLOAT_EQ(d, 32);
    EXPECT_FLOAT_EQ(len3(vec{2, 3, 6, 0}), 7);

    // y and z of the result still need the old a.x, so the function must read its inputs before it
    // writes. w takes no part in the products and keeps its 9.
    crossproduct(a, b, a);   // out may be an input
    EXPECT_FLOAT_EQ(a.x, -3);
    EXPECT_FLOAT_EQ(a.y, 6);
    EXPECT_FLOAT_EQ(a.z, -3);
    EXPECT_FLOAT_EQ(a.w, 9);

    vec v{0, 3, 4, 5};
    normalize(v, v);
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(v.w, 5);
}

// x and y are scaled and divided by z, and z becomes 1/z: 2 * 10 / 2 = 10, 4 * -10 / 2 = -20 and 1
// / 2 = 0.5. w of the output is left alone.
TEST(Transforms, ProjectPoints)
{
    vec p[2] = {{2, 4, 2, 77}, {3, -6, 4, 88}};
    vec out[2] = {{0, 0, 0, 11}, {0, 0, 0, 22}};
    projectpoints(p, 10, -10, out, 2);
    EXPECT_FLOAT_EQ(out[0].x, 10);
    EXPECT_FLOAT_EQ(out[0].y, -20);
    EXPECT_FLOAT_EQ(out[0].z, 0.5f);
    EXPECT_FLOAT_EQ(out[0].w, 11);
    EXPECT_FLOAT_EQ(out[1].x, 7.5f);
    EXPECT_FLOAT_EQ(out[1].y, 15);
    EXPECT_FLOAT_EQ(out[1].z, 0.25f);

    // In place, z must be read for both divisions before its reciprocal replaces it.
    projectpoints(p, 10, -10, p, 2);   // in place
    EXPECT_FLOAT_EQ(p[0].x, 10);
    EXPECT_FLOAT_EQ(p[0].y, -20);
    EXPECT_FLOAT_EQ(p[0].w, 77);
}

TEST(Transforms, XformAndXformProject)
{
    // Doubles x, then moves by (1, 2, 3), so (1, 1, 1) becomes (3, 3, 4). Projecting that with
    // unit scales gives 3/4, 3/4 and 1/4.
    mat34 m = matidentity;
    m.m[0] = 2;
    m.m[3] = 1;
    m.m[7] = 2;
    m.m[11] = 3;
    vec p[2] = {{1, 1, 1, 5}, {0, 0, 1, 6}};
    vec q[2];
    q[0].w = q[1].w = -1;
    xformpoints(m, p, q, 2);
    EXPECT_FLOAT_EQ(q[0].x, 3);
    EXPECT_FLOAT_EQ(q[0].y, 3);
    EXPECT_FLOAT_EQ(q[0].z, 4);
    EXPECT_FLOAT_EQ(q[0].w, -1);
    xformprojectpoints(m, p, p, 2);
    EXPECT_FLOAT_EQ(p[0].x, 0.75f);
    EXPECT_FLOAT_EQ(p[0].y, 0.75f);
    EXPECT_FLOAT_EQ(p[0].z, 0.25f);
    EXPECT_FLOAT_EQ(p[1].x, 0.25f);
    EXPECT_FLOAT_EQ(p[1].y, 0.5f);
    EXPECT_FLOAT_EQ(p[1].w, 6);
}

TEST(Matrices, MatmulAliasing)
{
    const mat34 a = sample(1), b = sample(-2);
    mat34 ref;
    matmul(a, b, ref);
    // the implied fourth rows: translation of a * b is a's block on b's
    // translation plus a's translation
    EXPECT_FLOAT_EQ(ref.m[3], a.m[0] * b.m[3] + a.m[1] * b.m[7] + a.m[2] * b.m[11] + a.m[3]);
    mat34 x = a;
    // The output may be the left factor, the right factor or both. Each case must equal the
    // separate result exactly, as an element overwritten too early would spoil later sums.
    matmul(x, b, x);
    expectnear(x, ref, 0);
    mat34 y = b;
    matmul(a, y, y);
    expectnear(y, ref, 0);
    mat34 s = a, sq;
    matmul(a, a, sq);
    matmul(s, s, s);
    expectnear(s, sq, 0);
}

// The rotations leave the other eight elements as they were, so a caller wanting a pure rotation
// starts from the identity. In roty the signs of the sines are swapped compared with the other
// two.
TEST(Matrices, RotationsWriteOnlyTheirFourElements)
{
    const struct {
        void (*rot)(float, mat34&);
        int idx[4];
    } cases[] = {
        {rotx, {5, 6, 9, 10}},
        {roty, {0, 2, 8, 10}},
        {rotz, {0, 1, 4, 5}},
    };
    const float a = 0.3f, c = std::cos(a), s = std::sin(a);
    const float want[3][4] = {{c, -s, s, c}, {c, s, -s, c}, {c, -s, s, c}};
    for (int k = 0; k < 3; k++) {
        mat34 m = sample(5);
        const mat34 before = m;
        cases[k].rot(a, m);
        for (int i = 0; i < 12; i++) {
            bool written = false;
            for (int j = 0; j < 4; j++)
                if (cases[k].idx[j] == i) {
                    written = true;
                    EXPECT_FLOAT_EQ(m.m[i], want[k][j]) << k << " " << i;
                }
            if (!written) {
                EXPECT_EQ(m.m[i], before.m[i]) << k << " " << i;
            }
        }
    }
}

TEST(Matrices, RotationOrderIsHeadingPitchBank)
{
    // heading 90 degrees turns +z onto +x
    mat34 m;
    buildrotation(vec{0, 90 * deg, 0, 0}, m);
    vec p{0, 0, 1, 1}, q;
    xformpoint(m, p, q);
    EXPECT_NEAR(q.x, 1, 1e-6);
    EXPECT_NEAR(q.z, 0, 1e-6);
    // Ry * Rx * Rz: bank applies first, heading last
    vec ang{20 * deg, 30 * deg, 40 * deg, 0};
    mat34 rx = matidentity, ry = matidentity, rz = matidentity, t, want;
    rotx(ang.x, rx);
    roty(ang.y, ry);
    rotz(ang.z, rz);
    matmul(ry, rx, t);
    matmul(t, rz, want);
    buildrotation(ang, m);
    expectnear(m, want, 0);
}

TEST(Matrices, InverseRoundTrips)
{
    const struct {
        vec ang, pos;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{10 * deg, 20 * deg, 30 * deg, 0}, {1, 2, 3, 0}},
        {{-45 * deg, 170 * deg, -90 * deg, 0}, {-100, 50, 250, 0}},
        {{89 * deg, -135 * deg, 180 * deg, 0}, {0.5f, -7, 12, 0}},
    };
    // The product is checked in both orders, and the general matinvert must agree with the
    // directly built inverse. Positions reach 250, so rounding in the translation is larger and
    // the tolerance wider than for pure rotations.
    for (const auto& c : cases) {
        mat34 fwd, inv, prod, r, ri;
        buildmatrix(c.ang, c.pos, fwd);
        buildinvmatrix(c.ang, c.pos, inv);
        matmul(fwd, inv, prod);
        expectnear(prod, matidentity, 1e-4f);
        matmul(inv, fwd, prod);
        expectnear(prod, matidentity, 1e-4f);

        mat34 m = fwd;
        matinvert(m);
        expectnear(m, inv, 1e-4f);

        buildrotation(c.ang, r);
        buildinvrotation(c.ang, ri);
        matmul(r, ri, prod);
        expectnear(prod, matidentity, 1e-5f);
        EXPECT_NEAR(matdet(r), 1, 1e-5);
    }
}

TEST(Matrices, InvertWithScaleAndDeterminant)
{
    mat34 m;
    buildmatrix(vec{0.4f, -1.1f, 2.0f, 0}, vec{3, -4, 5, 0}, m);
    // Elements 0, 4 and 8 are the first column, so lengths along the input x double and the
    // determinant becomes 2. A transposed rotation is no longer the inverse here, which makes
    // matinvert handle the scale.
    for (int i = 0; i < 3; i++)
        m.m[4 * i] *= 2;   // scale x by 2 before the rotation
    EXPECT_NEAR(matdet(m), 2, 1e-5);
    mat34 inv = m, prod;
    matinvert(inv);
    matmul(m, inv, prod);
    expectnear(prod, matidentity, 1e-5f);
}

TEST(Matrices, Transpose3KeepsTranslation)
{
    mat34 m = sample(1), t = m;
    mattranspose3(t);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(t.m[4 * i + j], m.m[4 * j + i]);
        // The translation column stays in place, so the result is the inverse of a pure rotation
        // block but not of a matrix that also moves.
        EXPECT_EQ(t.m[4 * i + 3], m.m[4 * i + 3]);
    }
}

TEST(MatStack, PushPopAndPushMul)
{
    matstack_reset();
    EXPECT_EQ(matstack_depth(), 1);
    expectnear(*matstack_current(), matidentity, 0);
    // Kept to show that a pop returns to the same slot and not to a copy of it.
    const mat34* bottom = matstack_current();

    const mat34 a = sample(1), b = sample(-1);
    matstack_push(a);
    EXPECT_EQ(matstack_depth(), 2);
    expectnear(*matstack_current(), a, 0);
    matstack_pop();
    EXPECT_EQ(matstack_current(), bottom);
    expectnear(*matstack_current(), matidentity, 0);

    mat34 ab;
    matmul(a, b, ab);
    // pushmul multiplies the current top by its argument, so a followed by b leaves a * b, and the
    // later matrix applies to points first.
    matstack_pushmul(a);
    matstack_pushmul(b);
    EXPECT_EQ(matstack_depth(), 3);
    expectnear(*matstack_current(), ab, 0);
    matstack_pop();
    expectnear(*matstack_current(), a, 0);
    matstack_reset();
    EXPECT_EQ(matstack_depth(), 1);
}

TEST(MatStack, OverflowAndUnderflowAreCaught)
{
    matstack_reset();
    // In a debug build the statement dies in a child process, so the depth here is untouched. With
    // NDEBUG it runs in this process without dying, and the depth check then shows that the pop
    // was refused.
    EXPECT_DEBUG_DEATH(matstack_pop(), "underflow");
    EXPECT_EQ(matstack_depth(), 1);

    // Starts at 1 because the reset stack already holds the identity, so matstackmax - 1 pushes
    // fill it.
    for (int i = 1; i < matstackmax; i++)
        matstack_push(sample(float(i)));
    EXPECT_EQ(matstack_depth(), matstackmax);
    EXPECT_DEBUG_DEATH(matstack_push(matidentity), "overflow");
    EXPECT_EQ(matstack_depth(), matstackmax);
    matstack_reset();
}

}  // namespace
