"""Smooth primitives added to an object on given surfaces: ellipsoids, lofts
round the y axis and tapered tubes between two points. Triangles face
outwards (the normal cross(b - a, c - b) points away from the shape)."""
import math

import numpy as np

from art.slab import facing


def _quads(obj, rows, surf, centre_of, closed=True):
    """Quads between consecutive rows of point indices."""
    for r in range(len(rows) - 1):
        a, b = rows[r], rows[r + 1]
        n = len(a)
        for i in range(n if closed else n - 1):
            j = (i + 1) % n
            quad = (a[i], a[j], b[j], b[i])
            s = surf(r, i) if callable(surf) else surf
            if s is None:
                continue
            c = centre_of(r, i)
            mid = np.mean([obj.points[k] for k in quad], axis=0)
            out = tuple(mid - c)
            facing(obj, quad[0], quad[1], quad[2], s, out)
            facing(obj, quad[0], quad[2], quad[3], s, out)


def _cap(obj, row, pole, surf, centre):
    n = len(row)
    for i in range(n):
        j = (i + 1) % n
        s = surf(i) if callable(surf) else surf
        if s is None:
            continue
        mid = np.mean([obj.points[k] for k in (row[i], row[j], pole)], axis=0)
        facing(obj, pole, row[i], row[j], s, tuple(mid - np.array(centre)))


def ellipsoid(obj, centre, radii, rings, sides, surf, turn=0.0):
    """A latitude-longitude ellipsoid with its poles on y. surf is a surface
    index or a function (ring, side) -> index (None leaves the patch out);
    ring 0 is the top cap, ring rings-1 the bottom cap."""
    cx, cy, cz = centre
    rx, ry, rz = radii
    rows = []
    for r in range(1, rings):
        t = math.pi * r / rings
        row = []
        for i in range(sides):
            a = 2 * math.pi * i / sides + turn
            row.append(obj.addpoint((cx + rx * math.sin(t) * math.sin(a), cy + ry * math.cos(t),
                                     cz + rz * math.sin(t) * math.cos(a))))
        rows.append(row)
    c = np.array(centre, float)
    pick = surf if callable(surf) else (lambda ring, side: surf)
    top = obj.addpoint((cx, cy + ry, cz))
    bottom = obj.addpoint((cx, cy - ry, cz))
    _cap(obj, rows[0], top, lambda i: pick(0, i), c)
    _quads(obj, rows, lambda r, i: pick(r + 1, i), lambda r, i: c)
    _cap(obj, rows[-1], bottom, lambda i: pick(rings - 1, i), c)


def loft(obj, profile, sides, surf, top=True, bottom=True, scale=1.0, keep=None):
    """A shape round the y axis through rings (y, rx, rz, cz) from top to
    bottom; closed by a pole at either end. keep(angle) chooses the sides
    kept (angle 0 faces +z), for a partial shell."""
    rows, centres = [], []
    for y, rx, rz, cz in profile:
        row = []
        for i in range(sides):
            a = 2 * math.pi * i / sides
            row.append(obj.addpoint((rx * scale * math.sin(a), y, cz + rz * scale * math.cos(a))))
        rows.append(row)
        centres.append(np.array((0.0, y, cz)))

    def pick(r, i):
        if keep is None:
            return surf
        a = 2 * math.pi * (i + 0.5) / sides
        return surf if keep(math.atan2(math.sin(a), math.cos(a))) else None

    _quads(obj, rows, pick, lambda r, i: (centres[r] + centres[r + 1]) / 2)
    if top:
        y, _, _, cz = profile[0]
        _cap(obj, rows[0], obj.addpoint((0.0, y + 0.001, cz)), lambda i: pick(0, i), centres[0] - (0, 1, 0))
    if bottom:
        y, _, _, cz = profile[-1]
        _cap(obj, rows[-1], obj.addpoint((0.0, y - 0.001, cz)), lambda i: pick(0, i), centres[-1] + (0, 1, 0))


def tube(obj, p0, p1, r0, r1, sides, segments, surf, flat=1.0, bulge=0.0):
    """A tapered tube from p0 (radius r0) to p1 (radius r1), open at both
    ends (joints are covered by spheres). flat squeezes the cross-section
    front to back; bulge swells its middle (a calf, a forearm)."""
    p0, p1 = np.array(p0, float), np.array(p1, float)
    axis = p1 - p0
    length = np.linalg.norm(axis)
    z = axis / length
    ref = np.array([0.0, 0.0, 1.0]) if abs(z[2]) < 0.9 else np.array([1.0, 0.0, 0.0])
    u = ref - np.dot(ref, z) * z
    u /= np.linalg.norm(u)
    v = np.cross(z, u)
    rows, centres = [], []
    for k in range(segments + 1):
        t = k / segments
        c = p0 + axis * t
        r = r0 + (r1 - r0) * t + bulge * math.sin(math.pi * t)
        row = []
        for i in range(sides):
            a = 2 * math.pi * i / sides
            q = c + v * (r * math.sin(a)) + u * (r * flat * math.cos(a))
            row.append(obj.addpoint(tuple(q)))
        rows.append(row)
        centres.append(c)
    _quads(obj, rows, surf, lambda r, i: (centres[r] + centres[r + 1]) / 2)


def box(obj, lo, hi, surf):
    """An axis-aligned box."""
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    c = ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)
    p = [obj.addpoint(v) for v in [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
                                   (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]]
    for q in [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (3, 7, 6, 2), (0, 4, 7, 3), (1, 2, 6, 5)]:
        quad = [p[i] for i in q]
        mid = np.mean([obj.points[k] for k in quad], axis=0)
        out = tuple(mid - np.array(c))
        facing(obj, quad[0], quad[1], quad[2], surf, out)
        facing(obj, quad[0], quad[2], quad[3], surf, out)
