// The texture cache: named, reference-counted slots whose index is the
// texture id kept in a material header.
#pragma once
#include <cstdint>

#include "engine/memory.h"  // texturestats

struct mat;
namespace plat {
class ddsurface;
}

constexpr int maxtextures = 2560;
constexpr int maxtexname = 63;

// Takes the lowest free slot, stores a copy of the header (with its texture id
// set) and the name cut to 63 characters; returns the id. The slot owns the
// header's mtexdata from then on.
int newtex(mat* header, const char* name);
// Finds a used slot by exact name, copies its header out and adds a reference.
int findtex(mat* header, const char* name);
// The slot's own copy of the header named by the header's texture id; null
// when that slot is free.
mat* texheader(const mat* header);
// Uploads the header's texels into the slot's surface again.
void updatetex(const mat* header);
// Drops one reference; the last one frees the slot and its texels.
void freetex(int id);

// Bytes and slots in use, with their peaks (for memstats).
texturestats gettexstats();
// The slot's texture surface on the 3D path; null on the software path.
plat::ddsurface* texsurface(int id);
// The slot's name and reference count (for tests and the body dump).
const char* texname(int id);
int texrefs(int id);
