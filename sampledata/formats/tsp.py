"""Sprite sets (.tsp): u32 count, count u32 offsets from the start of the
file, and at each offset a sprite: u32 width, u32 height, then width x
height pixels of three bytes B, G, R, rows top-down (little-endian)."""
import struct
from typing import Sequence

import numpy as np


def tsp(sprites: Sequence[np.ndarray]) -> bytes:
    """sprites: arrays of rows top-down, channels R, G, B."""
    offsets, blobs = [], []
    at = 4 + 4 * len(sprites)
    for s in sprites:
        h, w, _ = s.shape
        blob = struct.pack("<II", w, h) + np.ascontiguousarray(s[:, :, ::-1].astype(np.uint8)).tobytes()
        offsets.append(at)
        blobs.append(blob)
        at += len(blob)
    return struct.pack("<I", len(sprites)) + struct.pack("<%dI" % len(offsets), *offsets) + b"".join(blobs)
