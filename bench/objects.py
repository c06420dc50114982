"""Writes the large objects of the object-load benchmark into a folder.

Usage: objects.py <folder>. Made with the sample data's own LightWave
writer, so nothing large is stored: sphere29k.lwo (28,800 triangles),
sphere29kfar.lwo (the same with one triangle far off on every axis, which
stretches the bounding box), sphere125k.lwo (125,000 triangles, 62,502
points). Each has a smooth surface and one with a smoothing angle.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sampledata"))

from formats import lwo  # noqa: E402
from formats.lwo import lwobject, surface  # noqa: E402


def ball(rings: int, sides: int, far: bool) -> bytes:
    o = lwobject()
    o.surfaces = [
        surface("ice", color=(200, 230, 255)),
        surface("rim", color=(255, 120, 200), flags=lwo.SMOOTHING, smoothangle=math.radians(40)),
    ]
    lwo.sphere(o, 1.0, rings, sides, 0)
    half = len(o.triangles) // 2
    o.triangles = [(a, b, c, 1 if i >= half else 0) for i, (a, b, c, _) in enumerate(o.triangles)]
    if far:
        p = [o.addpoint(v) for v in [(1000.0, 1000.0, 1000.0), (1001.0, 1000.0, 1000.0), (1000.0, 1001.0, 1000.0)]]
        o.addtri(p[0], p[1], p[2], 0)
    return lwo.lwob(o)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in [("sphere29k.lwo", ball(121, 120, False)), ("sphere29kfar.lwo", ball(121, 120, True)),
                       ("sphere125k.lwo", ball(251, 250, False))]:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
