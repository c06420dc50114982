"""Texture movie files (.4ba, .1ba, .565, .555) and the 16-bit texel
formats they hold.

File: u32 frame count, u32 the texture's flags when built, u32 0, u32 frame
width, u32 frame height (little-endian); then per frame a u32 size and a
.zed block of width x height 16-bit little-endian texels.

Texels are made with a colour key: a black source pixel is 0 (transparent),
any other pixel keeps its top bits and is never 0.
"""
import struct
from typing import Sequence

import numpy as np

from formats import zed

FORMATS = {
    ".4ba": 0x100,
    ".1ba": 0x200,
    ".565": 0x400,
    ".555": 0,
}


def texels(rgb: np.ndarray, ext: str) -> np.ndarray:
    """rgb: rows top-down, channels R, G, B; a power-of-two size."""
    r = rgb[:, :, 0].astype(np.uint32)
    g = rgb[:, :, 1].astype(np.uint32)
    b = rgb[:, :, 2].astype(np.uint32)
    black = (r == 0) & (g == 0) & (b == 0)
    if ext == ".555":
        v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)
        v = np.where(v == 0, 0x20, v)
    elif ext == ".565":
        v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)
        v = np.where(v == 0, 0x20, v)
    elif ext == ".1ba":
        v = 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)
    elif ext == ".4ba":
        v = 0xF000 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)
    else:
        raise ValueError(ext)
    return np.where(black, 0, v).astype("<u2")


def movie(frames: Sequence[np.ndarray], ext: str, flags: int = 0) -> bytes:
    h, w, _ = frames[0].shape
    out = bytearray(struct.pack("<IIIII", len(frames), flags | FORMATS[ext], 0, w, h))
    for f in frames:
        block = zed.pack(texels(f, ext).tobytes())
        out += struct.pack("<I", len(block)) + block
    return bytes(out)
