"""RIFF WAVE files of PCM samples: a "fmt " chunk (format 1, channels,
rate, bytes a second, block align, bits) and a "data" chunk, little-endian,
odd chunks padded to an even size."""
import struct

import numpy as np


def wav(samples: np.ndarray, rate: int) -> bytes:
    """samples: int16 frames (mono) or (frames, 2) (stereo), or uint8 for 8 bits."""
    channels = 1 if samples.ndim == 1 else samples.shape[1]
    bits = 8 if samples.dtype == np.uint8 else 16
    data = np.ascontiguousarray(samples.astype("<i2" if bits == 16 else np.uint8)).tobytes()
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) & 1:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body
