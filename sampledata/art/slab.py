"""Button objects: rounded slabs and round badges facing the camera.

A slab lies in the x-y plane, its front face at the smallest z (towards a
camera that looks along +z). The front face carries the label texture
(planar, along z, spanning the face exactly); a bevel and the side walls
carry the rim texture. Triangles are wound as the game draws them: the
normal cross(b - a, c - b) points out of the object.
"""
import math

from formats import lwo
from formats.lwo import lwobject, surface, texture


def roundrect(w, h, r, seg=6):
    """Outline points of a rounded rectangle centred on the origin, running
    clockwise as seen from the front (x right, y up)."""
    r = min(r, w / 2, h / 2)
    pts = []
    corners = [(w / 2 - r, h / 2 - r, 90), (w / 2 - r, -h / 2 + r, 0),
               (-w / 2 + r, -h / 2 + r, -90), (-w / 2 + r, h / 2 - r, -180)]
    for cx, cy, start in corners:
        for k in range(seg + 1):
            a = math.radians(start - 90.0 * k / seg)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def circle(r, seg=28):
    return [(r * math.sin(2 * math.pi * k / seg), r * math.cos(2 * math.pi * k / seg)) for k in range(seg)]


def inset(pts, d):
    """The outline moved inwards by d along the corner bisectors."""
    n = len(pts)
    out = []
    for i in range(n):
        px, py = pts[i - 1]
        x, y = pts[i]
        nx, ny = pts[(i + 1) % n]
        e1 = _unit(x - px, y - py)
        e2 = _unit(nx - x, ny - y)
        # inward normals of a clockwise outline point right of travel
        n1 = (e1[1], -e1[0])
        n2 = (e2[1], -e2[0])
        bx, by = _unit(n1[0] + n2[0], n1[1] + n2[1])
        cos = max(0.3, bx * n1[0] + by * n1[1])
        out.append((x + bx * d / cos, y + by * d / cos))
    return out


def _unit(x, y):
    l = math.hypot(x, y) or 1.0
    return x / l, y / l


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def facing(obj, a, b, c, s, towards):
    """Adds triangle a, b, c with its normal turned along the vector towards."""
    pa, pb, pc = obj.points[a], obj.points[b], obj.points[c]
    n = _cross(_sub(pb, pa), _sub(pc, pb))
    if sum(x * y for x, y in zip(n, towards)) < 0:
        b, c = c, b
    obj.addtri(a, b, c, s)


def bbox(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def slab(outline, depth, bevel, facesurf, rimsurf, backsurf=None):
    """A closed slab: a flat front face inside a bevel, side walls and a
    flat back. Returns the object and the size of its front face."""
    obj = lwobject(surfaces=[facesurf, rimsurf] + ([backsurf] if backsurf else []))
    sf, sr = 0, 1
    sb = 2 if backsurf else 1
    zf, zb = -depth / 2, depth / 2
    face = inset(outline, bevel)
    cx = sum(p[0] for p in outline) / len(outline)
    cy = sum(p[1] for p in outline) / len(outline)
    inner = [obj.addpoint((x, y, zf)) for x, y in face]
    outer = [obj.addpoint((x, y, zf + bevel)) for x, y in outline]
    back = [obj.addpoint((x, y, zb)) for x, y in outline]
    c0 = obj.addpoint((cx, cy, zf))
    c1 = obj.addpoint((cx, cy, zb))
    n = len(outline)
    for i in range(n):
        j = (i + 1) % n
        facing(obj, c0, inner[i], inner[j], sf, (0, 0, -1))
        facing(obj, c1, back[i], back[j], sb, (0, 0, 1))
        ox, oy = outline[i][0] - cx, outline[i][1] - cy
        for a, b, c, d in ((inner[i], inner[j], outer[j], outer[i]), (outer[i], outer[j], back[j], back[i])):
            facing(obj, a, b, c, sr, (ox, oy, -0.5 if a == inner[i] else 0.0))
            facing(obj, a, c, d, sr, (ox, oy, -0.5 if a == inner[i] else 0.0))
    x0, y0, x1, y1 = bbox(face)
    return obj, (x1 - x0, y1 - y0), ((x0 + x1) / 2, (y0 + y1) / 2)


def planar(image, size, centre=(0.0, 0.0), clamp=True):
    """A planar map along z spanning a face of the given size."""
    wrap = (lwo.WRAP_CLAMP, lwo.WRAP_CLAMP) if clamp else (lwo.WRAP_REPEAT, lwo.WRAP_REPEAT)
    return texture(lwo.PLANAR, lwo.AXIS_Z, size=(size[0], size[1], 1.0), center=(centre[0], centre[1], 0.0),
                   image=image, wrap=wrap)


def button(shape, depth, bevel, facename, faceimage, rimimage, lit_face=False):
    """A button: a slab of the given outline with its label picture on the
    face (luminous, so the label reads the same under any light) and its
    rim picture on the bevel and sides (lit, softly smoothed)."""
    face = surface(facename, lumi=0.0 if lit_face else 1.0)
    rim = surface("rim", flags=lwo.SMOOTHING, smoothangle=math.radians(60))
    obj, size, centre = slab(shape, depth, bevel, face, rim)
    face.colortex = planar(faceimage, size, centre)
    x0, y0, x1, y1 = bbox(shape)
    rim.colortex = planar(rimimage, (x1 - x0, y1 - y0), ((x0 + x1) / 2, (y0 + y1) / 2))
    return obj
