"""The .zed block: a greedy LZ77 packer with a 1023-byte window and matches
of 3 to 66 bytes (the longest, the earliest of equally long ones), and the
.zed picture file.

Block: u32 offset bits (10), u32 packed size (a multiple of 4), u32 unpacked
size, u32 item count (little-endian); 4 x ceil(items / 32) flag bytes, one
bit per item from the top bit of the first byte down (1 a back-reference);
the packed data: a literal is one byte, a back-reference the big-endian word
((length - 3) << 10) | distance; zero padding to the packed size.
"""
import struct

BITS = 10
WINDOW = (1 << BITS) - 1
MAXLEN = (1 << (16 - BITS)) + 2


def _matchlen(src: bytes, q: int, pos: int, limit: int) -> int:
    if src[q:q + limit] == src[pos:pos + limit]:
        return limit
    lo, hi = 0, limit  # src[q:q+lo] matches, src[q:q+hi] does not
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if src[q:q + mid] == src[pos:pos + mid]:
            lo = mid
        else:
            hi = mid
    return lo


def pack(src: bytes) -> bytes:
    n = len(src)
    data = bytearray()
    flags = bytearray(4 * ((n + 31) // 32))
    # Positions of every 3-byte string seen, oldest first: only they can
    # start a match of 3 or more.
    chains = {}
    items = 0
    pos = 0
    added = 0  # positions below this are in chains

    def addupto(p):
        nonlocal added
        while added < p:
            if added + 3 <= n:
                chains.setdefault(src[added:added + 3], []).append(added)
            added += 1

    while pos < n:
        limit = min(MAXLEN, n - pos)
        best, bestq = 0, 0
        if limit >= 3:
            addupto(pos)
            cands = chains.get(src[pos:pos + 3], [])
            lo = pos - WINDOW
            # drop candidates that left the window for good
            k = 0
            while k < len(cands) and cands[k] < lo:
                k += 1
            if k:
                del cands[:k]
            for q in cands:
                ln = _matchlen(src, q, pos, limit)
                if ln > best:
                    best, bestq = ln, q
                    if best == limit:
                        break
        if best < 3:
            data.append(src[pos])
            pos += 1
        else:
            word = ((best - 3) << BITS) | (pos - bestq)
            data += struct.pack(">H", word)
            flags[items >> 3] |= 0x80 >> (items & 7)
            pos += best
        items += 1
    packed = (len(data) + 3) & ~3
    data += b"\0" * (packed - len(data))
    nflag = 4 * ((items + 31) // 32)
    return struct.pack("<IIII", BITS, packed, n, items) + bytes(flags[:nflag]) + bytes(data)


def unpack(block: bytes) -> bytes:
    bits, _, n, items = struct.unpack_from("<IIII", block)
    nflag = 4 * ((items + 31) // 32)
    flags = block[16:16 + nflag]
    i = 16 + nflag
    out = bytearray()
    for k in range(items):
        if flags[k >> 3] & (0x80 >> (k & 7)):
            word = (block[i] << 8) | block[i + 1]
            i += 2
            d, ln = word & ((1 << bits) - 1), (word >> bits) + 3
            for _ in range(ln):
                out.append(out[-d])
        else:
            out.append(block[i])
            i += 1
    if len(out) != n:
        raise ValueError("block does not hold its size")
    return bytes(out)


def zedpicture(rgb) -> bytes:
    """A .zed picture from a numpy array of rows top-down, channels R, G, B:
    u32 width, u32 height, one block of the B, G, R pixels."""
    h, w, _ = rgb.shape
    bgr = rgb[:, :, ::-1].astype("uint8").tobytes()
    return struct.pack("<II", w, h) + pack(bgr)
