"""8-bit palettised PCX files (version 5, RLE, one colour plane) with the
256-colour palette at the end after the marker byte 12.

Runs are cut at the end of each line. A byte of 0xC0 or more is written as a
run, except 0xC0 itself, which readers of this program take as a plain
byte; literal_c0 chooses whether 0xC0 is written bare (this program's
rule) or as a run of one (the common rule).
"""
import struct

import numpy as np


def encodeline(line: bytes, literal_c0: bool = False) -> bytes:
    out = bytearray()
    i, n = 0, len(line)
    while i < n:
        v = line[i]
        run = 1
        while i + run < n and run < 63 and line[i + run] == v:
            run += 1
        if run > 1 or (v > 0xC0) or (v == 0xC0 and not literal_c0):
            out += bytes((0xC0 + run, v))
        else:
            out.append(v)
        i += run
    return bytes(out)


def pcx(indices: np.ndarray, palette: np.ndarray, literal_c0: bool = False,
        pad_palette: int = 0) -> bytes:
    """indices: h x w bytes; palette: 256 x 3 (R, G, B). pad_palette puts that
    many bytes between the image data and the palette marker."""
    h, w = indices.shape
    bpl = w + (w & 1)
    head = bytearray(128)
    struct.pack_into("<BBBBhhhhHH", head, 0, 10, 5, 1, 8, 0, 0, w - 1, h - 1, 72, 72)
    head[65] = 1
    struct.pack_into("<HH", head, 66, bpl, 1)
    data = bytearray()
    for row in indices.astype(np.uint8):
        line = row.tobytes() + b"\0" * (bpl - w)
        data += encodeline(line, literal_c0)
    pal = palette.astype(np.uint8).tobytes()
    return bytes(head) + bytes(data) + b"\0" * pad_palette + b"\x0c" + pal
