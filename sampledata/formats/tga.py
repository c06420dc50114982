"""Uncompressed true-colour TGA files (image type 2), 24 or 32 bits.

Pictures are numpy arrays of rows top-down, channels R, G, B (and A). The
file stores B, G, R (A); origin "bottom" writes the last row first (the
usual layout), "top" sets descriptor bit 5 and writes rows top-down.
"""
import struct

import numpy as np


def tga(rgb: np.ndarray, origin: str = "bottom") -> bytes:
    h, w, ch = rgb.shape
    if ch not in (3, 4):
        raise ValueError("3 or 4 channels")
    alphabits = 8 if ch == 4 else 0
    descriptor = alphabits | (0x20 if origin == "top" else 0)
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, ch * 8, descriptor)
    px = rgb.astype(np.uint8)
    order = [2, 1, 0, 3] if ch == 4 else [2, 1, 0]
    px = px[:, :, order]
    if origin != "top":
        px = px[::-1]
    return head + np.ascontiguousarray(px).tobytes()
