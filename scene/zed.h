// The .zed block: an LZ77 format with a 16-byte header {offset bits, packed
// size, unpacked size, item count}, one flag bit per item and two-byte
// back-references (little-endian header words).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int zedheadersize = 16;
constexpr int zedoffsetbits = 10;

// A new block holding n bytes of src.
std::vector<uint8_t> zed_pack(const uint8_t* src, int n);
// Packs n bytes into dst (at least n bytes) and ORs one flag bit per item
// into flags (zero-filled by the caller, 4 x ceil(n / 32) bytes). Returns the
// data size rounded up to a multiple of 4 and the item count.
int zed_compress(int b, const uint8_t* src, uint8_t* dst, uint8_t* flags, int n, int* items);

// The unpacked size a block announces; -1 when it is shorter than its header.
long zed_size(const uint8_t* block, size_t blocksize);
// The bytes a block's items make, without unpacking; -1 when its flags or
// data run out first or a reference reaches before the output.
int64_t zed_producedsize(const uint8_t* block, size_t blocksize);
// Unpacks a block of blocksize bytes into dst (dstsize bytes). 1, or 0 when
// the block is damaged or its unpacked size is not at most dstsize.
int zed_unpack(const uint8_t* block, size_t blocksize, uint8_t* dst, size_t dstsize);
// The same into a new buffer of the unpacked size; false when damaged.
bool zed_unpack(const uint8_t* block, size_t blocksize, std::vector<uint8_t>& out);
// Decodes items of data (datasize bytes) with their flags into dst, which
// must take exactly n bytes. 1, or 0 when an item reads past the data,
// reaches before the output or writes past n bytes, or the items produce
// fewer than n bytes.
int zed_decompress(int b, const uint8_t* data, size_t datasize, const uint8_t* flags, uint32_t items,
                   uint8_t* dst, size_t n);

// Equal leading bytes of a and b, at most n.
int zed_matchlen(const uint8_t* a, const uint8_t* b, int n);
// Index of the first byte equal to c in p[0..n-1]; n when there is none.
int zed_scanbyte(const uint8_t* p, int n, uint8_t c);
// Forward byte-by-byte copy (the source may overlap what it produces).
void zed_copybytes(uint8_t* dst, const uint8_t* src, int n);
