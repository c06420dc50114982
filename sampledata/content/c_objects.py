"""Test objects in testobj/: every kind of image map, double-sided and special
surfaces, smoothing with and without an angle, and their texture pictures.

The screens' own objects come from their content modules; these exercise the
object reader and converter on files written by an independent writer.
"""
import math
import struct

import numpy as np

from formats import lwo
from formats.lwo import lwobject, surface, texture

FOLDER = "testobj/"


def tga24(rgb: np.ndarray) -> bytes:
    """An uncompressed 24-bit TGA, bottom-left origin; rgb is rows top-down."""
    h, w, _ = rgb.shape
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 24, 0)
    bgr = rgb[::-1, :, ::-1].astype(np.uint8)
    return head + bgr.tobytes()


def grid(w, h):
    y, x = np.mgrid[0:h, 0:w]
    return x, y


def stripes(w, h, colors, n):
    x, _ = grid(w, h)
    idx = (x * n // w) % len(colors)
    return np.array(colors, dtype=np.uint8)[idx]


def checker(w, h, a, b, cells):
    x, y = grid(w, h)
    sel = ((x * cells // w) + (y * cells // h)) % 2
    return np.where(sel[..., None] == 0, np.array(a, np.uint8), np.array(b, np.uint8))


def gradient(w, h, top, bottom):
    t = np.linspace(0.0, 1.0, h)[:, None, None]
    col = (1 - t) * np.array(top, float) + t * np.array(bottom, float)
    return np.repeat(col, w, axis=1).round().astype(np.uint8)


def radial(w, h, inner, outer):
    x, y = grid(w, h)
    r = np.hypot((x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5) * 2
    t = np.clip(r, 0, 1)[..., None]
    return ((1 - t) * np.array(inner, float) + t * np.array(outer, float)).round().astype(np.uint8)


def globe(w, h):
    """Latitude bands in ice blue and white with violet meridians."""
    x, y = grid(w, h)
    img = np.where(((y * 8 // h) % 2 == 0)[..., None], np.array((170, 215, 245), np.uint8),
                   np.array((250, 250, 255), np.uint8))
    img[(x % (w // 8)) < 2] = (150, 90, 200)
    return img


def pictures():
    return {
        "signboard.tga": checker(128, 64, (255, 160, 200), (255, 255, 255), 8),
        "stripes.tga": stripes(64, 64, [(120, 80, 220), (255, 215, 90), (120, 200, 255)], 6),
        "globe.tga": globe(128, 64),
        "twoside.tga": gradient(64, 64, (255, 120, 180), (90, 60, 200)),
        "@chrome.tga": gradient(64, 64, (250, 250, 255), (90, 110, 140)),
        "!glass.tga": checker(32, 32, (180, 230, 255), (230, 245, 255), 4),
        "$glow.tga": radial(64, 64, (255, 240, 150), (0, 0, 0)),
        "fade.tga": stripes(64, 64, [(255, 150, 200), (200, 160, 255)], 4),
        "fadealpha.tga": gradient(64, 64, (255, 255, 255), (0, 0, 0)),
    }


def planarobject():
    """A sign board: a slab with a planar Z map on its face, clamped."""
    o = lwobject(surfaces=[
        surface("sign", color=(255, 200, 220),
                colortex=texture(lwo.PLANAR, lwo.AXIS_Z, size=(4.0, 2.0, 0.25), image="signboard.tga",
                                 wrap=(lwo.WRAP_CLAMP, lwo.WRAP_CLAMP))),
        surface("post", color=(240, 240, 255), lumi=1.0, smoothangle=0.5, flags=lwo.SMOOTHING),
    ])
    lwo.box(o, (-2.0, -1.0, -0.125), (2.0, 1.0, 0.125), 0)
    lwo.box(o, (-0.2, -3.0, -0.1), (0.2, -1.0, 0.1), 1)
    return o


def cylinderobject():
    """A banded column, its map wrapping twice round the Y axis."""
    o = lwobject(surfaces=[
        surface("column", color=(200, 180, 255), flags=lwo.SMOOTHING, smoothangle=math.radians(50),
                colortex=texture(lwo.CYLINDRICAL, lwo.AXIS_Y, size=(2.0, 3.0, 2.0), center=(0.0, 1.5, 0.0),
                                 image="stripes.tga", wraps=(2.0, 1.0))),
    ])
    lwo.cylinder(o, 1.0, 3.0, 16, 0)
    return o


def sphereobject():
    """A globe with a spherical map on Y, smoothed everywhere."""
    o = lwobject(surfaces=[
        surface("globe", color=(200, 230, 255),
                colortex=texture(lwo.SPHERICAL, lwo.AXIS_Y, size=(2.0, 2.0, 2.0), image="globe.tga",
                                 wraps=(1.0, 1.0))),
    ])
    lwo.sphere(o, 1.0, 8, 16, 0)
    return o


def specialobject():
    """One surface of each special kind, and one surface without triangles."""
    o = lwobject(surfaces=[
        surface("twoside", flags=lwo.DOUBLESIDED,
                colortex=texture(lwo.PLANAR, lwo.AXIS_Z, size=(2.0, 2.0, 1.0), image="twoside.tga")),
        surface("chrome", colortex=texture(lwo.PLANAR, lwo.AXIS_Z, size=(1.0, 1.0, 1.0), image="@chrome.tga")),
        surface("glass", colortex=texture(lwo.PLANAR, lwo.AXIS_X, size=(1.0, 1.0, 1.0), image="!glass.tga")),
        surface("glow", lumi=1.0,
                colortex=texture(lwo.PLANAR, lwo.AXIS_Z, size=(2.0, 2.0, 1.0), image="$glow.tga")),
        surface("fade", transparency=0.5, flags=lwo.NO4BA,
                colortex=texture(lwo.PLANAR, lwo.AXIS_Y, size=(1.0, 1.0, 1.0), image="fade.tga"),
                alphatex=texture(lwo.PLANAR, lwo.AXIS_Y, size=(1.0, 1.0, 1.0), image="fadealpha.tga")),
        surface("unused", color=(255, 0, 255)),
    ])
    # A double-sided card.
    a = [o.addpoint(p) for p in [(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0)]]
    o.addquad(a[0], a[3], a[2], a[1], o.surf("twoside"))
    lwo.sphere(o, 0.5, 6, 12, o.surf("chrome"), center=(3.0, 0.0, 0.0))
    lwo.box(o, (-4.0, -0.5, -0.5), (-3.0, 0.5, 0.5), o.surf("glass"))
    g = [o.addpoint(p) for p in [(-1, 2, 0), (1, 2, 0), (1, 4, 0), (-1, 4, 0)]]
    o.addquad(g[0], g[3], g[2], g[1], o.surf("glow"))
    f = [o.addpoint(p) for p in [(-1, -2, -1), (1, -2, -1), (1, -2, 1), (-1, -2, 1)]]
    o.addquad(f[0], f[1], f[2], f[3], o.surf("fade"))
    return o


def cubeobject(angle):
    """A plain cube on one surface without a texture; with an angle the
    faces keep their own normals."""
    s = surface("cube", color=(255, 215, 90))
    if angle is not None:
        s.flags, s.smoothangle = lwo.SMOOTHING, angle
    o = lwobject(surfaces=[s])
    lwo.box(o, (-1.0, -1.0, -1.0), (1.0, 1.0, 1.0), 0)
    return o


def generate(tree):
    for name, img in pictures().items():
        tree.write(FOLDER + name, tga24(img))
    objects = {
        "planar.lwo": planarobject(),
        "cylinder.lwo": cylinderobject(),
        "sphere.lwo": sphereobject(),
        "specials.lwo": specialobject(),
        "cube.lwo": cubeobject(None),
        "cubesman.lwo": cubeobject(0.5),
    }
    for name, obj in objects.items():
        tree.write(FOLDER + name, lwo.lwob(obj))
