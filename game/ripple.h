// The ripple test screen: a lit, textured square of water drawn as a height
// field; W drops ripples that spread by a simple wave equation, E turns the
// environment map on and off. The state functions are in screenstates.h.
#pragma once
#include <vector>

struct tree;

// nx x nz cell corners stored with a border of one on each side: vertex
// (row r, column c) is mesh vertex (nx + 2) r + c, its height the vertex's y.
struct ripplegrid {
    int nx = 0, nz = 0;
    int bodyid = -1;
    tree* node = nullptr;
    std::vector<float> velocity;  // vertical velocity per vertex
};
extern ripplegrid ripple;

// Builds the mesh body and its tree for a grid of columns x rows cells from
// (x0, z0) to (x1, z1); the texture maptest.tga repeats on every cell.
tree* ripple_buildgrid(int columns, int rows, float x0, float z0, float x1, float z1);
// Flattens the water and drops three ripples at random places.
void ripple_drops();
// One ripple centred on corner (cx, cz).
void ripple_drop(int cx, int cz);
// One step of the wave equation over the inner vertices.
void ripple_step();
// Toggles the environment map; turned off, the plain texture coordinates return.
void ripple_toggleenvmap();
