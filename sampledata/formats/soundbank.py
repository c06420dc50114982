"""The sound effect bank (sound.tag), little-endian:

u32 count, u32 table size (count x 52), then count 52-byte entries (48
bytes of the sound's name, zero-padded, and the u32 file offset of its
record); each record is a 64-byte zero-padded name, the canonical 44-byte
header of a PCM WAV file and the samples."""
import struct
from typing import Sequence, Tuple

import numpy as np

ENTRY = 52
NAME = 64


def wavheader(channels: int, rate: int, bits: int, datasize: int) -> bytes:
    align = channels * bits // 8
    return (b"RIFF" + struct.pack("<I", 36 + datasize) + b"WAVE" +
            b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * align, align, bits) +
            b"data" + struct.pack("<I", datasize))


def pcm16(samples: np.ndarray) -> bytes:
    """Float samples in -1..1 (frames, or frames x channels) to 16-bit PCM."""
    s = np.clip(np.round(np.asarray(samples, dtype=np.float64) * 32767.0), -32768, 32767)
    return s.astype("<i2").tobytes()


def bank(sounds: Sequence[Tuple[str, int, int, bytes]]) -> bytes:
    """sounds: (name, channels, rate, 16-bit PCM bytes) in id order."""
    count = len(sounds)
    at = 8 + ENTRY * count
    table, records = [], []
    for name, channels, rate, data in sounds:
        label = name.encode("ascii")
        table.append(label[:47].ljust(48, b"\0") + struct.pack("<I", at))
        rec = label[:63].ljust(NAME, b"\0") + wavheader(channels, rate, 16, len(data)) + data
        records.append(rec)
        at += len(rec)
    return struct.pack("<II", count, ENTRY * count) + b"".join(table) + b"".join(records)
