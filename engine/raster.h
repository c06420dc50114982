// The software rasterizer: textured triangles into a 16-bit draw buffer with
// a 16-bit z-buffer (larger is nearer, 0 farthest).
#pragma once
#include <cstdint>

#include "engine/mathlib.h"  // vec
#include "engine/bodyrec.h"  // texel, face, mat

// Arms the rasterizer for one body. Vertices are projected (x', y', w), x'
// and y' in pixels about the screen centre, w = 1 / camera depth; vertex,
// texel and scalar indices may run down to -12 (the clip slots). Every
// argument that is null or 0 keeps its previous value; the blend mask is
// always set from is565. The z-buffer's row stride is width.
void raster_target(const vec* verts, const texel* texels, const float* scalars, uint16_t* draw,
                   uint16_t* zbuffer, const mat* mats, int width, int height, int pitch, int is565);

// Selects a material of the armed array: mode mflags & 3, its texels and
// their shift counts and masks.
void raster_texture(int matidx);

// Draws one triangle (the face's three vertex indices, read as signed) with
// the current mode and texture. Only corners running clockwise on the
// screen (y down) are drawn; rows and spans are kept inside the target.
void raster_triangle(const face* f);

// The span modes.
enum rastermode : int {
    raster_ramp = 0,       // scalar through the texture's first row, z-buffered
    raster_opaque = 1,     // texel 0 skipped, z-buffered
    raster_halfmix = 2,    // texel 0 skipped, z-buffered, 50% with the frame
    raster_nozbuffer = 3,  // every texel drawn, z-buffer untouched
};
