"""LightWave object files (IFF FORM LWOB), triangles only.

An object is a list of points, a list of triangles (three point indices and
a 0-based surface index) and a list of surfaces. Every chunk and sub-chunk
is written with an even size; strings end with a zero and are padded to an
even length.
"""
import math
import struct
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

PLANAR = "Planar Image Map"
CYLINDRICAL = "Cylindrical Image Map"
SPHERICAL = "Spherical Image Map"

# TFLG axis bits
AXIS_X, AXIS_Y, AXIS_Z = 0x1, 0x2, 0x4
NEGATIVE = 0x10

# FLAG bits
SMOOTHING = 0x4
NO4BA = 0x80
DOUBLESIDED = 0x100

# TWRP modes
WRAP_BLACK, WRAP_CLAMP, WRAP_REPEAT = 0, 1, 2


@dataclass
class texture:
    kind: str = PLANAR
    axis: int = AXIS_Z
    size: Tuple[float, float, float] = (1.0, 1.0, 1.0)
    center: Tuple[float, float, float] = (0.0, 0.0, 0.0)
    image: str = "(none)"
    wrap: Tuple[int, int] = (WRAP_REPEAT, WRAP_REPEAT)
    wraps: Optional[Tuple[float, float]] = None  # TFP0, TFP1 (cylindrical, spherical)
    negative: bool = False


@dataclass
class surface:
    name: str
    color: Tuple[int, int, int] = (200, 200, 200)
    lumi: float = 0.0          # 0..1
    diffuse: float = 1.0       # 0..1
    transparency: float = 0.0  # 0..1
    flags: int = 0
    smoothangle: Optional[float] = None  # radians; written as SMAN
    colortex: Optional[texture] = None
    alphatex: Optional[texture] = None


@dataclass
class lwobject:
    points: List[Tuple[float, float, float]] = field(default_factory=list)
    triangles: List[Tuple[int, int, int, int]] = field(default_factory=list)
    surfaces: List[surface] = field(default_factory=list)

    def surf(self, name: str) -> int:
        for i, s in enumerate(self.surfaces):
            if s.name == name:
                return i
        raise KeyError(name)

    def addpoint(self, p) -> int:
        self.points.append(tuple(float(c) for c in p))
        return len(self.points) - 1

    def addtri(self, a, b, c, s):
        self.triangles.append((a, b, c, s))

    def addquad(self, a, b, c, d, s):
        """Two triangles, split along a-c."""
        self.addtri(a, b, c, s)
        self.addtri(a, c, d, s)


def _string(s: str) -> bytes:
    b = s.encode("latin-1") + b"\0"
    if len(b) & 1:
        b += b"\0"
    return b


def _chunk(tag: bytes, data: bytes) -> bytes:
    assert len(data) % 2 == 0, tag
    return tag + struct.pack(">I", len(data)) + data


def _sub(tag: bytes, data: bytes) -> bytes:
    assert len(data) % 2 == 0 and len(data) < 65536, tag
    return tag + struct.pack(">H", len(data)) + data


def _u16(v: int) -> bytes:
    return struct.pack(">H", v)


def _f32(*v: float) -> bytes:
    return struct.pack(">%df" % len(v), *v)


def _level(f: float) -> int:
    return max(0, min(256, int(round(f * 256))))


def _texture(tag: bytes, t: texture) -> bytes:
    out = _sub(tag, _string(t.kind))
    out += _sub(b"TFLG", _u16(t.axis | (NEGATIVE if t.negative else 0)))
    out += _sub(b"TSIZ", _f32(*t.size))
    out += _sub(b"TCTR", _f32(*t.center))
    out += _sub(b"TFAL", _f32(0, 0, 0))
    out += _sub(b"TVEL", _f32(0, 0, 0))
    out += _sub(b"TIMG", _string(t.image))
    out += _sub(b"TWRP", _u16(t.wrap[0]) + _u16(t.wrap[1]))
    if t.wraps is not None:
        out += _sub(b"TFP0", _f32(t.wraps[0]))
        out += _sub(b"TFP1", _f32(t.wraps[1]))
    return out


def _surface(s: surface) -> bytes:
    r, g, b = s.color
    out = _string(s.name)
    out += _sub(b"COLR", bytes([r, g, b, 0]))
    out += _sub(b"FLAG", _u16(s.flags))
    out += _sub(b"LUMI", _u16(_level(s.lumi)))
    out += _sub(b"DIFF", _u16(_level(s.diffuse)))
    out += _sub(b"SPEC", _u16(0))
    out += _sub(b"TRAN", _u16(_level(s.transparency)))
    if s.smoothangle is not None:
        out += _sub(b"SMAN", _f32(s.smoothangle))
    if s.colortex is not None:
        out += _texture(b"CTEX", s.colortex)
    if s.alphatex is not None:
        out += _texture(b"TTEX", s.alphatex)
    return out


def lwob(obj: lwobject) -> bytes:
    """The bytes of the object file."""
    if not obj.surfaces:
        raise ValueError("an object needs a surface")
    n = len(obj.points)
    if n > 65535:
        raise ValueError("too many points for LWOB")
    pnts = b"".join(_f32(*p) for p in obj.points)
    srfs = b"".join(_string(s.name) for s in obj.surfaces)
    pols = bytearray()
    for a, b, c, s in obj.triangles:
        if not (0 <= a < n and 0 <= b < n and 0 <= c < n and 0 <= s < len(obj.surfaces)):
            raise ValueError("bad triangle %r" % ((a, b, c, s),))
        pols += struct.pack(">5H", 3, a, b, c, s + 1)
    body = b"LWOB"
    body += _chunk(b"PNTS", pnts)
    body += _chunk(b"SRFS", srfs)
    body += _chunk(b"POLS", bytes(pols))
    for s in obj.surfaces:
        body += _chunk(b"SURF", _surface(s))
    return b"FORM" + struct.pack(">I", len(body)) + body


# Shapes, as (points, triangles) added to an object on one surface.

def box(obj: lwobject, lo, hi, s: int):
    """An axis-aligned box of 12 triangles facing outwards."""
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    p = [obj.addpoint(v) for v in [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
                                   (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]]
    for q in [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (3, 7, 6, 2), (0, 4, 7, 3), (1, 2, 6, 5)]:
        obj.addquad(*(p[i] for i in q), s)


def cylinder(obj: lwobject, radius: float, height: float, sides: int, s: int, caps: bool = True):
    """Round the Y axis, from y = 0 to y = height."""
    ring0, ring1 = [], []
    for i in range(sides):
        a = 2 * math.pi * i / sides
        x, z = radius * math.sin(a), radius * math.cos(a)
        ring0.append(obj.addpoint((x, 0.0, z)))
        ring1.append(obj.addpoint((x, height, z)))
    for i in range(sides):
        j = (i + 1) % sides
        obj.addquad(ring0[i], ring0[j], ring1[j], ring1[i], s)
    if caps:
        c0 = obj.addpoint((0.0, 0.0, 0.0))
        c1 = obj.addpoint((0.0, height, 0.0))
        for i in range(sides):
            j = (i + 1) % sides
            obj.addtri(c0, ring0[j], ring0[i], s)
            obj.addtri(c1, ring1[i], ring1[j], s)


def sphere(obj: lwobject, radius: float, rings: int, sides: int, s: int, center=(0.0, 0.0, 0.0)):
    """A latitude and longitude sphere with single poles."""
    cx, cy, cz = center
    top = obj.addpoint((cx, cy + radius, cz))
    bottom = obj.addpoint((cx, cy - radius, cz))
    rows = []
    for r in range(1, rings):
        t = math.pi * r / rings
        row = []
        for i in range(sides):
            a = 2 * math.pi * i / sides
            row.append(obj.addpoint((cx + radius * math.sin(t) * math.sin(a), cy + radius * math.cos(t),
                                     cz + radius * math.sin(t) * math.cos(a))))
        rows.append(row)
    for i in range(sides):
        j = (i + 1) % sides
        obj.addtri(top, rows[0][i], rows[0][j], s)
        obj.addtri(bottom, rows[-1][j], rows[-1][i], s)
    for r in range(len(rows) - 1):
        for i in range(sides):
            j = (i + 1) % sides
            obj.addquad(rows[r][i], rows[r + 1][i], rows[r + 1][j], rows[r][j], s)
