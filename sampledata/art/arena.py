"""Rink geometry in rink units: the game scales a rink's scene by 20 across
(x, z) and 10 up (y), so the ice of 260 x 140 units becomes 5200 x 2800.

The ice is a grid of cells no longer than the game's cameras can stand
near (a triangle with a corner behind the camera is not drawn), rounded
at the corners. Round it run the boards, then the stands rising to the
walls, as four sides named by where they face from: n (+z), s (-z),
e (+x) and w (-x). Each side gets its own surface, mapped flat along the
axis it faces, so that its pictures read the right way round from the
ice; the pictures of sides s and e are mirrored by the caller (mirror).

Triangles face the way the game draws them (the normal cross(b - a, c - b)
points out of the visible side).
"""
import math
from typing import Dict, List, Tuple

import numpy as np

from art.slab import facing
from formats import lwo
from formats.lwo import lwobject, surface, texture

ICE_X, ICE_Z = 130.0, 70.0   # half sizes of the ice
CORNER = 15.0                # corner radius of the ice and the boards
CELL = 10.0
BOARD_H, BOARD_T = 9.0, 1.2  # boards' height and thickness

SIDES = "nsew"
# A side's axis, which way it faces the ice, and whether its pictures are
# mirrored so that they read from the ice.
AXIS = {"n": lwo.AXIS_Z, "s": lwo.AXIS_Z, "e": lwo.AXIS_X, "w": lwo.AXIS_X}
INWARD = {"n": (0, 0, -1), "s": (0, 0, 1), "e": (-1, 0, 0), "w": (1, 0, 0)}
MIRRORED = {"n": False, "s": True, "e": True, "w": False}


def mirror(pic: np.ndarray) -> np.ndarray:
    return np.ascontiguousarray(pic[:, ::-1])


def flatmap(image, axis, size, centre=(0.0, 0.0, 0.0), clamp=False) -> texture:
    wrap = (lwo.WRAP_CLAMP, lwo.WRAP_CLAMP) if clamp else (lwo.WRAP_REPEAT, lwo.WRAP_REPEAT)
    return texture(lwo.PLANAR, axis, size=tuple(size), center=tuple(centre), image=image, wrap=wrap)


def surf(name, image, axis, size, centre=(0.0, 0.0, 0.0), lit=False, clamp=False, transparency=0.0,
         colour=(200, 200, 200)) -> surface:
    """A textured surface; lit ones take the scene's lights, the others show
    their pictures as painted."""
    return surface(name, color=colour, lumi=0.0 if lit else 1.0, transparency=transparency,
                   colortex=flatmap(image, axis, size, centre, clamp))


def sided(prefix, images: Dict[str, str], size, centre=(0.0, 0.0, 0.0), lit=False, transparency=0.0, sides=SIDES):
    """The surfaces of a ring of sides, in the order of sides: prefix + side
    letter."""
    return [surf(prefix + s, images[s], AXIS[s], size, centre, lit, transparency=transparency) for s in sides]


def quad(obj, a, b, c, d, s, towards):
    facing(obj, a, b, c, s, towards)
    facing(obj, a, c, d, s, towards)


def inflate(x, z, grow):
    """The point (x, z) of the ice's outline moved outwards by grow."""
    cx = max(-ICE_X + CORNER, min(ICE_X - CORNER, x))
    cz = max(-ICE_Z + CORNER, min(ICE_Z - CORNER, z))
    dx, dz = x - cx, z - cz
    d = math.hypot(dx, dz) or 1.0
    return cx + dx / d * (d + grow), cz + dz / d * (d + grow)


def outline(grow=0.0, step=CELL, arcseg=6) -> List[Tuple[float, float, str]]:
    """The rounded outline of the ice grown outwards, counter-clockwise
    seen from above, as (x, z, side) with side "" on the corner arcs."""
    pts = []
    hx, hz, r = ICE_X - CORNER, ICE_Z - CORNER, CORNER + grow

    def straight(x0, z0, x1, z1, side):
        n = max(1, int(round(math.hypot(x1 - x0, z1 - z0) / step)))
        for k in range(n):
            t = k / n
            pts.append((x0 + (x1 - x0) * t, z0 + (z1 - z0) * t, side))

    def arc(cx, cz, a0):
        for k in range(arcseg):
            a = math.radians(a0 + 90.0 * k / arcseg)
            pts.append((cx + r * math.cos(a), cz + r * math.sin(a), ""))

    straight(hx + r, -hz, hx + r, hz, "e")
    arc(hx, hz, 0)
    straight(hx, hz + r, -hx, hz + r, "n")
    arc(-hx, hz, 90)
    straight(-hx - r, hz, -hx - r, -hz, "w")
    arc(-hx, -hz, 180)
    straight(-hx, -hz - r, hx, -hz - r, "s")
    arc(hx, -hz, 270)
    return pts


def ice(logo_half=20.0) -> lwobject:
    """The sheet of ice: surface "ice" (a tiled picture) and "icelogo" (the
    cells of the centre, one picture clamped over them)."""
    obj = lwobject(surfaces=[
        surf("ice", "ice.tga", lwo.AXIS_Y, (40.0, 1.0, 40.0), lit=True),
        surf("icelogo", "icelogo.tga", lwo.AXIS_Y, (2 * logo_half, 1.0, 2 * logo_half), lit=True, clamp=True),
    ])
    xs = np.arange(-ICE_X, ICE_X + 0.1, CELL)
    zs = np.arange(-ICE_Z, ICE_Z + 0.1, CELL)
    idx = {}
    for i, x in enumerate(xs):
        for j, z in enumerate(zs):
            px, pz = float(x), float(z)
            if abs(px) > ICE_X - CORNER and abs(pz) > ICE_Z - CORNER:
                cx = math.copysign(ICE_X - CORNER, px)
                cz = math.copysign(ICE_Z - CORNER, pz)
                d = math.hypot(px - cx, pz - cz)
                if d > CORNER:
                    px, pz = cx + (px - cx) * CORNER / d, cz + (pz - cz) * CORNER / d
            idx[i, j] = obj.addpoint((px, 0.0, pz))
    for i in range(len(xs) - 1):
        for j in range(len(zs) - 1):
            mx, mz = (xs[i] + xs[i + 1]) / 2, (zs[j] + zs[j + 1]) / 2
            s = 1 if abs(mx) < logo_half and abs(mz) < logo_half else 0
            quad(obj, idx[i, j], idx[i + 1, j], idx[i + 1, j + 1], idx[i, j + 1], s, (0, 1, 0))
    return obj


def boards(height=BOARD_H) -> lwobject:
    """The boards: the inner faces of the four sides ("boardn" .. "boardw",
    a picture of panels repeating every 40 units), the rounded corners and
    the top rail ("boardrim")."""
    obj = lwobject(surfaces=sided("board", {s: "board%s.tga" % s for s in SIDES}, (40.0, height, 40.0),
                                  (0.0, height / 2, 0.0)) +
                   [surf("boardrim", "boardrim.tga", lwo.AXIS_Y, (8.0, 1.0, 8.0))])
    inner = outline(0.0)
    outer = [inflate(x, z, BOARD_T) for x, z, _ in inner]
    n = len(inner)
    rim = len(obj.surfaces) - 1
    for i in range(n):
        j = (i + 1) % n
        (x0, z0, side), (x1, z1, _) = inner[i], inner[j]
        s = SIDES.index(side) if side else rim
        a, b = obj.addpoint((x0, 0.0, z0)), obj.addpoint((x1, 0.0, z1))
        c, d = obj.addpoint((x1, height, z1)), obj.addpoint((x0, height, z0))
        quad(obj, a, b, c, d, s, (-(x0 + x1), 0.0, -(z0 + z1)))
        (ox0, oz0), (ox1, oz1) = outer[i], outer[j]
        e, f = obj.addpoint((ox1, height, oz1)), obj.addpoint((ox0, height, oz0))
        quad(obj, d, c, e, f, rim, (0, 1, 0))
        g, h = obj.addpoint((ox1, 0.0, oz1)), obj.addpoint((ox0, 0.0, oz0))
        quad(obj, f, e, g, h, rim, (x0 + x1, 0.0, z0 + z1))
    return obj


def ring(x0, z0, x1, z1):
    """Corners of a rectangle by side: side -> (left, right) corners as
    seen from the centre, for the rectangle |x| <= x0.. etc."""
    return {"n": ((-x0, z0), (x0, z0), (-x1, z1), (x1, z1)),
            "s": ((x0, -z0), (-x0, -z0), (x1, -z1), (-x1, -z1)),
            "e": ((x0, z0), (x0, -z0), (x1, z1), (x1, -z1)),
            "w": ((-x0, -z0), (-x0, z0), (-x1, -z1), (-x1, z1))}


def slope(obj, sidesurf, inner, outer, y0, y1, along=CELL, across=3, shift=0.0, sides=SIDES):
    """Four trapezoids from the inner rectangle (half sizes inner, height y0)
    up to the outer one (outer, y1), each cut into cells; shift moves them
    towards the ice (a crowd in front of its seats)."""
    corners = ring(inner[0], inner[1], outer[0], outer[1])
    for side in sides:
        (a0, a1, b0, b1) = corners[side]
        nx, ny, nz = INWARD[side]
        n_along = max(1, int(round(math.hypot(b1[0] - b0[0], b1[1] - b0[1]) / along)))
        grid = {}
        for k in range(across + 1):
            t = k / across
            y = y0 + (y1 - y0) * t
            l = (a0[0] + (b0[0] - a0[0]) * t + nx * shift, a0[1] + (b0[1] - a0[1]) * t + nz * shift)
            r = (a1[0] + (b1[0] - a1[0]) * t + nx * shift, a1[1] + (b1[1] - a1[1]) * t + nz * shift)
            for m in range(n_along + 1):
                u = m / n_along
                grid[k, m] = obj.addpoint((l[0] + (r[0] - l[0]) * u, y, l[1] + (r[1] - l[1]) * u))
        towards = (nx, 0.7, nz)
        for k in range(across):
            for m in range(n_along):
                quad(obj, grid[k, m], grid[k, m + 1], grid[k + 1, m + 1], grid[k + 1, m], sidesurf(side), towards)


def walls(obj, sidesurf, half, y0, y1, along=CELL * 2, sides=SIDES):
    """Upright walls round the rectangle of half sizes half, facing in."""
    corners = ring(half[0], half[1], half[0], half[1])
    for side in sides:
        (a0, a1, _, _) = corners[side]
        n = max(1, int(round(math.hypot(a1[0] - a0[0], a1[1] - a0[1]) / along)))
        row0, row1 = [], []
        for m in range(n + 1):
            u = m / n
            x, z = a0[0] + (a1[0] - a0[0]) * u, a0[1] + (a1[1] - a0[1]) * u
            row0.append(obj.addpoint((x, y0, z)))
            row1.append(obj.addpoint((x, y1, z)))
        for m in range(n):
            quad(obj, row0[m], row0[m + 1], row1[m + 1], row1[m], sidesurf(side), INWARD[side])


def floor(obj, s, bounds, y, hole=None, cell=CELL * 2):
    """A floor over bounds (x0, z0, x1, z1) facing up, leaving out the cells
    wholly inside the hole (half sizes round the centre)."""
    x0, z0, x1, z1 = bounds
    xs = np.linspace(x0, x1, max(1, int(round((x1 - x0) / cell))) + 1)
    zs = np.linspace(z0, z1, max(1, int(round((z1 - z0) / cell))) + 1)
    idx = {}

    def p(i, j):
        if (i, j) not in idx:
            idx[i, j] = obj.addpoint((float(xs[i]), y, float(zs[j])))
        return idx[i, j]

    for i in range(len(xs) - 1):
        for j in range(len(zs) - 1):
            if hole is not None and max(abs(xs[i]), abs(xs[i + 1])) <= hole[0] and \
                    max(abs(zs[j]), abs(zs[j + 1])) <= hole[1]:
                continue
            quad(obj, p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1), s, (0, 1, 0))


def ceiling(obj, s, half, y, cell=CELL * 4):
    xs = np.linspace(-half[0], half[0], max(1, int(round(2 * half[0] / cell))) + 1)
    zs = np.linspace(-half[1], half[1], max(1, int(round(2 * half[1] / cell))) + 1)
    idx = {(i, j): obj.addpoint((float(x), y, float(z))) for i, x in enumerate(xs) for j, z in enumerate(zs)}
    for i in range(len(xs) - 1):
        for j in range(len(zs) - 1):
            quad(obj, idx[i, j], idx[i + 1, j], idx[i + 1, j + 1], idx[i, j + 1], s, (0, -1, 0))


def panel(obj, s, centre, width, height, side, lift=0.0):
    """A flat rectangle facing the ice from side, centred at centre."""
    nx, _, nz = INWARD[side]
    x, y, z = centre
    if side in "ns":
        dx, dz = (width / 2, 0.0)
    else:
        dx, dz = (0.0, width / 2)
    x, z = x + nx * lift, z + nz * lift
    a = obj.addpoint((x - dx, y - height / 2, z - dz))
    b = obj.addpoint((x + dx, y - height / 2, z + dz))
    c = obj.addpoint((x + dx, y + height / 2, z + dz))
    d = obj.addpoint((x - dx, y + height / 2, z - dz))
    quad(obj, a, b, c, d, s, INWARD[side])


def along_sides(half, spacing, sides=SIDES):
    """Places spaced along each side of the rectangle: (side, x, z)."""
    out = []
    for side in sides:
        if side in "ns":
            n = int(2 * half[0] // spacing)
            z = half[1] if side == "n" else -half[1]
            for k in range(n):
                out.append((side, -half[0] + spacing * (k + 0.5), z))
        else:
            n = int(2 * half[1] // spacing)
            x = half[0] if side == "e" else -half[0]
            for k in range(n):
                out.append((side, x, -half[1] + spacing * (k + 0.5)))
    return out


def cylinder(obj, s, centre, radius, y0, y1, sides=16, outward=True, cap=None):
    """An upright cylinder round centre (x, z) from y0 to y1; its wall faces
    out (or in); cap: a surface for the top."""
    cx, cz = centre
    bottom, top = [], []
    for k in range(sides):
        a = 2 * math.pi * k / sides
        x, z = cx + radius * math.cos(a), cz + radius * math.sin(a)
        bottom.append(obj.addpoint((x, y0, z)))
        top.append(obj.addpoint((x, y1, z)))
    for k in range(sides):
        m = (k + 1) % sides
        a = 2 * math.pi * (k + 0.5) / sides
        out = (math.cos(a), 0.0, math.sin(a))
        if not outward:
            out = (-out[0], 0.0, -out[2])
        quad(obj, bottom[k], bottom[m], top[m], top[k], s, out)
    if cap is not None:
        c = obj.addpoint((cx, y1, cz))
        for k in range(sides):
            facing(obj, c, top[k], top[(k + 1) % sides], cap, (0, 1, 0))


def cone(obj, s, centre, radius, y0, y1, sides=16):
    """A cone standing on the disc at y0 with its tip at y1, facing out."""
    cx, cz = centre
    tip = obj.addpoint((cx, y1, cz))
    ringpts = []
    for k in range(sides):
        a = 2 * math.pi * k / sides
        ringpts.append(obj.addpoint((cx + radius * math.cos(a), y0, cz + radius * math.sin(a))))
    for k in range(sides):
        a = 2 * math.pi * (k + 0.5) / sides
        facing(obj, ringpts[k], ringpts[(k + 1) % sides], tip, s, (math.cos(a), 0.3, math.sin(a)))
