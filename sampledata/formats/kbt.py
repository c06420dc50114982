"""Soundtrack streams (.kbt), little-endian: "KBTA", u32 (the size of what
follows, as in a RIFF header), "WAVE", "fmt ", u32 16, a PCM format record
(tag 1, 1 channel, rate, bytes a second, block align 2, 16 bits), "data",
u32 size of the decoded PCM in bytes, then the IMA ADPCM codes: 4 bits a
sample, two a byte, high nibble first, no block headers, starting from
predictor 0 and step index 0."""
import struct

import numpy as np

INDEX = (-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8)
STEPS = (
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
    73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
    449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
    2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767)


def encode(samples):
    """16-bit samples (an even count) to IMA ADPCM codes; also gives the
    samples a decoder makes of them (the encoder tracks its decoder)."""
    codes = bytearray((len(samples) + 1) // 2)
    decoded = [0] * len(samples)
    pred, index = 0, 0
    steps, adjust = STEPS, INDEX
    for i, s in enumerate(samples.tolist() if hasattr(samples, "tolist") else samples):
        step = steps[index]
        diff = s - pred
        code = 0
        if diff < 0:
            code = 8
            diff = -diff
        delta = step >> 3
        if diff >= step:
            code |= 4
            diff -= step
            delta += step
        half = step >> 1
        if diff >= half:
            code |= 2
            diff -= half
            delta += half
        if diff >= step >> 2:
            code |= 1
            delta += step >> 2
        pred = pred - delta if code & 8 else pred + delta
        if pred > 32767:
            pred = 32767
        elif pred < -32768:
            pred = -32768
        decoded[i] = pred
        index += adjust[code]
        if index < 0:
            index = 0
        elif index > 88:
            index = 88
        if i & 1:
            codes[i >> 1] |= code
        else:
            codes[i >> 1] = code << 4
    return bytes(codes), decoded


def kbt(samples, rate: int) -> bytes:
    """samples: 16-bit mono PCM (an int array)."""
    s = np.asarray(samples, dtype=np.int16)
    if len(s) % 2:
        s = np.append(s, np.int16(0))
    codes, _ = encode(s)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    datasize = 2 * len(s)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", datasize) + codes
    return b"KBTA" + struct.pack("<I", len(body)) + body
