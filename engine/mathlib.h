// Matrix and vector math, the matrix stack and the shared random generator.
#pragma once
#include <cstdint>

// A point or vector; the routines here read and write x, y and z only.
struct vec {
    float x, y, z, w;
};

// 3x4 row-major matrix with an implied fourth row 0 0 0 1. Row r is
// m[4r..4r+3]; the fourth column is the translation. Points are column
// vectors, so in a * b the matrix b applies first.
struct mat34 {
    float m[12];
};

inline constexpr mat34 matidentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

// Scalars.
float lerprange(float a, float b, float x, float c, float d);
float smoothlerp(float a, float b, float t);
float wrapangle180(float angle);
float len2d(float x, float y);
float lensq2d(float x, float y);

// The game's one random generator (15-bit draws, 0..32767).
void randseed(uint32_t seed);
int rand15();
int randint(int n);      // 0..n-1
float randfloat();       // 0 .. 32767/32768

// Vectors; outputs may alias inputs.
float dot3(const vec& a, const vec& b);
void dotproduct(const vec& a, const vec& b, float* out);
float len3(const vec& v);
void crossproduct(const vec& a, const vec& b, vec& out);
void normalize(const vec& in, vec& out);

// Transforms of n points; out may equal in.
void xformpoint(const mat34& m, const vec& in, vec& out);
void xformpoints(const mat34& m, const vec* in, vec* out, int n);
void projectpoints(const vec* in, float sx, float sy, vec* out, int n);
void xformprojectpoints(const mat34& m, const vec* in, vec* out, int n);

// Matrices; angles are in radians (x pitch, y heading, z bank).
void matcopy(mat34& dst, const mat34& src);
void matmul(const mat34& a, const mat34& b, mat34& out);   // out may be a or b
void rotx(float angle, mat34& m);
void roty(float angle, mat34& m);
void rotz(float angle, mat34& m);
void buildrotation(const vec& angles, mat34& out);
void buildinvrotation(const vec& angles, mat34& out);
void buildmatrix(const vec& angles, const vec& pos, mat34& out);
void buildinvmatrix(const vec& angles, const vec& pos, mat34& out);
float matdet(const mat34& m);
void matinvert(mat34& m);
void mattranspose3(mat34& m);

// The matrix stack of the tree walks (100 entries).
constexpr int matstackmax = 100;
void matstack_reset();
void matstack_pushmul(const mat34& m);
void matstack_push(const mat34& m);
void matstack_pop();
const mat34* matstack_current();
int matstack_depth();
