/*
 * Packs bytes into a greedy LZ77 block and turns such blocks back into bytes. A block is the
 * header, then the flag words, then the item data, and the reader finds where the data starts from
 * the item count alone. Packing goes through zed_compress, which emits literals and
 * back-references, and zed_pack then joins the pieces. The vector form of unpacking first walks
 * the items to measure their output, and allocates and decodes only when that equals the announced
 * size.
 */
#include "scene/zed.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t getu32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putu32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

// Flag bytes for a count of items: whole 32-bit words.
size_t flagbytes(uint64_t items) { return size_t(4 * ((items + 31) / 32)); }

}  // namespace

int zed_matchlen(const uint8_t* a, const uint8_t* b, int n) {
    int i = 0;
    while (i < n && a[i] == b[i]) i++;
    return i;
}

// Returning n for "not found" lets the search in zed_compress land exactly on pos and stop.
int zed_scanbyte(const uint8_t* p, int n, uint8_t c) {
    const void* q = n > 0 ? std::memchr(p, c, size_t(n)) : nullptr;
    return q ? int(static_cast<const uint8_t*>(q) - p) : n;
}

void zed_copybytes(uint8_t* dst, const uint8_t* src, int n) {
    for (int i = 0; i < n; i++) dst[i] = src[i];
}

// Greedy: each step takes the longest match at pos, and the farthest one among equals since only a
// longer match replaces it. With b = 10, "aaaaa" becomes the literal 'a' and a reference of length
// 4, distance 1: word 1 << 10 | 1 = 0x0401, flag byte 0x40, 2 items, 3 data bytes returned as 4.
int zed_compress(int b, const uint8_t* src, uint8_t* dst, uint8_t* flags, int n, int* items) {
    *items = 0;
    if (n < 1) return 0;
    const int maxlen = (1 << (16 - b)) + 2;
    // The distance must fit in b bits and 0 is not a valid one, so b = 10 reaches back 1 to 1023
    // bytes.
    const int window = (1 << b) - 1;
    int pos = 0, out = 0, count = 0;
    int flagbyte = 0, flagbit = 7;
    while (pos < n) {
        int best = 0, bestq = 0;
        const int limit = std::min(maxlen, n - pos);
        int q = std::max(0, pos - window);
        while (q < pos) {
            q += zed_scanbyte(src + q, pos - q, src[pos]);
            if (q >= pos) break;
            // The match may run past pos into the bytes being matched; the decoder's forward copy
            // recreates such overlaps.
            int len = zed_matchlen(src + q, src + pos, limit);
            if (len > best) {
                best = len;
                bestq = q;
                if (best == maxlen) break;
            }
            q++;
        }
        if (best < 3) {
            dst[out++] = src[pos];
            pos++;
        } else {
            // Storing length - 3 makes 6 length bits cover 3 to 66. The word goes out high byte
            // first, unlike the header.
            uint32_t word = uint32_t(best - 3) << b | uint32_t(pos - bestq);
            dst[out++] = uint8_t(word >> 8);
            dst[out++] = uint8_t(word);
            flags[flagbyte] |= uint8_t(1u << flagbit);
            pos += best;
        }
        count++;
        if (--flagbit < 0) {
            flagbit = 7;
            flagbyte++;
        }
    }
    *items = count;
    return (out + 3) & ~3;
}

std::vector<uint8_t> zed_pack(const uint8_t* src, int n) {
    n = std::max(n, 0);
    // A two-byte item covers at least three bytes, so the data never
    // outgrows the input; the rounding to 4 may add up to 3 bytes.
    std::vector<uint8_t> data(size_t(n) + 4, 0);
    // Sized for the worst case, one literal item per input byte; only the words in use are copied
    // into the block.
    std::vector<uint8_t> flags(flagbytes(uint64_t(n)), 0);
    int items = 0;
    int packed = zed_compress(zedoffsetbits, src, data.data(), flags.data(), n, &items);
    size_t nflag = flagbytes(uint64_t(items));
    std::vector<uint8_t> block(zedheadersize + nflag + size_t(packed), 0);
    putu32(&block[0], zedoffsetbits);
    putu32(&block[4], uint32_t(packed));
    putu32(&block[8], uint32_t(n));
    putu32(&block[12], uint32_t(items));
    std::copy_n(flags.begin(), nflag, block.begin() + zedheadersize);
    std::copy_n(data.begin(), packed, block.begin() + long(zedheadersize + nflag));
    return block;
}

int zed_decompress(int b, const uint8_t* data, size_t datasize, const uint8_t* flags, uint32_t items,
                   uint8_t* dst, size_t n) {
    const uint32_t mask = (1u << b) - 1;
    size_t in = 0, out = 0;
    for (uint32_t i = 0; i < items; i++) {
        // Flags run from the top bit down: item 9 is bit 0x40 of byte 1.
        bool ref = flags[i >> 3] & (0x80u >> (i & 7));
        if (!ref) {
            if (in >= datasize || out >= n) return 0;
            dst[out++] = data[in++];
            continue;
        }
        if (in + 2 > datasize) return 0;
        uint32_t word = uint32_t(data[in]) << 8 | data[in + 1];
        in += 2;
        size_t dist = word & mask, len = (word >> b) + 3;
        // out never exceeds n, so n - out cannot wrap.
        if (dist == 0 || dist > out || len > n - out) return 0;
        // When dist < len the copy reads bytes it has just written, so memcpy would not do.
        zed_copybytes(dst + out, dst + out - dist, int(len));
        out += len;
    }
    return out == n;
}

long zed_size(const uint8_t* block, size_t blocksize) {
    if (!block || blocksize < zedheadersize) return -1;
    return long(getu32(block + 8));
}

int zed_unpack(const uint8_t* block, size_t blocksize, uint8_t* dst, size_t dstsize) {
    if (!block || blocksize < zedheadersize) return 0;
    uint32_t b = getu32(block), n = getu32(block + 8), items = getu32(block + 12);
    // Bounds b so the shifts and mask stay valid for a 16-bit word.
    if (b < 1 || b > 16 || n > dstsize) return 0;
    size_t nflag = flagbytes(items);
    // Guarantees a flag bit for every item, which zed_decompress does not check itself.
    if (nflag > blocksize - zedheadersize) return 0;
    const uint8_t* flags = block + zedheadersize;
    return zed_decompress(int(b), flags + nflag, blocksize - zedheadersize - nflag, flags, items, dst, n);
}

// Follows the same item walk as zed_decompress, so a change to the item format must be made in
// both. The total is 64-bit because a small block can announce far more output than 32 bits hold.
int64_t zed_producedsize(const uint8_t* block, size_t blocksize) {
    if (!block || blocksize < zedheadersize) return -1;
    uint32_t b = getu32(block), items = getu32(block + 12);
    if (b < 1 || b > 16) return -1;
    size_t nflag = flagbytes(items);
    if (nflag > blocksize - zedheadersize) return -1;
    const uint8_t* flags = block + zedheadersize;
    const uint8_t* data = flags + nflag;
    size_t datasize = blocksize - zedheadersize - nflag, in = 0;
    int64_t out = 0;
    for (uint32_t i = 0; i < items; i++) {
        if (!(flags[i >> 3] & (0x80u >> (i & 7)))) {
            if (in >= datasize) return -1;
            in++;
            out++;
            continue;
        }
        if (in + 2 > datasize) return -1;
        uint32_t word = uint32_t(data[in]) << 8 | data[in + 1];
        int64_t dist = word & ((1u << b) - 1);
        if (dist == 0 || dist > out) return -1;
        out += (word >> b) + 3;
        in += 2;
    }
    return out;
}

// On a size mismatch out keeps its old contents.
bool zed_unpack(const uint8_t* block, size_t blocksize, std::vector<uint8_t>& out) {
    long n = zed_size(block, blocksize);
    // Blocks whose items cannot make the size they announce are damage, not
    // a reason to allocate.
    if (n < 0 || zed_producedsize(block, blocksize) != n) return false;
    out.assign(size_t(n), 0);
    return zed_unpack(block, blocksize, out.data(), out.size()) == 1;
}
