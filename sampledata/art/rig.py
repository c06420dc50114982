"""The skater's skeleton and its poses.

Angles follow the scene files: heading about y, pitch about x, bank about
z, in degrees, combined as Ry(heading) Rx(pitch) Rz(bank); a bone points
along its own +z. The figure stands on y = 0, faces +z, and its right
side is +x.

Each bone's frame keeps its y axis on world -z where it can (every bone
here lies in the figure's front plane), so bending a bone in that plane
is a pure change of heading relative to its parent.
"""
import math
from dataclasses import dataclass
from typing import Dict, List, Optional, Tuple

import numpy as np

Vec = Tuple[float, float, float]


def rotx(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def roty(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rotz(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def rotation(h, p, b):
    """Ry(h) Rx(p) Rz(b) from degrees."""
    return roty(math.radians(h)) @ rotx(math.radians(p)) @ rotz(math.radians(b))


def angles(r):
    """(heading, pitch, bank) in degrees of a rotation matrix."""
    sp = max(-1.0, min(1.0, -r[1, 2]))
    p = math.asin(sp)
    if math.cos(p) < 1e-6:
        h, b = math.atan2(-r[2, 0], r[0, 0]), 0.0
    else:
        h = math.atan2(r[0, 2], r[2, 2])
        b = math.atan2(r[1, 0], r[1, 1])
    return tuple(_tidy(math.degrees(v)) for v in (h, p, b))


def _tidy(v):
    v = round(v, 4)
    return 0.0 if v == 0 else v


def axisrotation(axis, deg):
    x, y, z = np.array(axis, float) / np.linalg.norm(axis)
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    t = 1 - c
    return np.array([[t * x * x + c, t * x * y - s * z, t * x * z + s * y],
                     [t * x * y + s * z, t * y * y + c, t * y * z - s * x],
                     [t * x * z - s * y, t * y * z + s * x, t * z * z + c]])


def frame(direction):
    """The rest frame of a bone pointing along direction: z on the bone,
    y as near world -z as the bone allows."""
    z = np.array(direction, float)
    z /= np.linalg.norm(z)
    ref = np.array([0.0, 0.0, -1.0]) if abs(z[2]) < 0.9 else np.array([0.0, 1.0, 0.0])
    y = ref - np.dot(ref, z) * z
    y /= np.linalg.norm(y)
    x = np.cross(y, z)
    return np.stack([x, y, z], axis=1)


@dataclass
class bone:
    name: str
    parent: Optional[str]
    start: Vec
    end: Vec


# The skater's bones, joint positions in the figure's space.
SKELETON: List[bone] = [
    bone("pelvis", None, (0, 92, 0), (0, 112, 0)),
    bone("spine", "pelvis", (0, 112, 0), (0, 144, 0)),
    bone("neck", "spine", (0, 144, 0), (0, 156, 0)),
    bone("head", "neck", (0, 156, 0), (0, 178, 0)),
]
for side, sx in (("rt", 1.0), ("lf", -1.0)):
    elbow = (sx * 31.9, 120.7, 0.0)
    SKELETON += [
        bone("clavicle_" + side, "spine", (sx * 2.0, 143.0, 0.0), (sx * 15.5, 143.0, 0.0)),
        bone("upperarm_" + side, "clavicle_" + side, (sx * 17.0, 142.0, 0.0), elbow),
        bone("forearm_" + side, "upperarm_" + side, elbow, (sx * 45.7, 101.0, 0.0)),
        bone("thigh_" + side, "pelvis", (sx * 7.0, 96.0, 0.0), (sx * 7.5, 55.0, 0.0)),
        bone("shin_" + side, "thigh_" + side, (sx * 7.5, 55.0, 0.0), (sx * 7.5, 16.0, 0.0)),
    ]

BONES: Dict[str, bone] = {b.name: b for b in SKELETON}


def restframes():
    """Each bone's rest rotation in the figure's space."""
    return {b.name: frame(np.subtract(b.end, b.start)) for b in SKELETON}


@dataclass
class restbone:
    name: str
    parent: int          # index among the bones, -1 for the object
    position: Vec        # relative to the parent bone (or the object)
    direction: Vec       # heading, pitch, bank relative to the parent
    length: float


def rest():
    """The bones as a scene holds them: rest position and direction relative
    to the parent bone, in skeleton order."""
    frames = restframes()
    index = {b.name: i for i, b in enumerate(SKELETON)}
    out = []
    for b in SKELETON:
        r = frames[b.name]
        if b.parent is None:
            pos, local = np.array(b.start, float), r
        else:
            pr = frames[b.parent]
            pos = pr.T @ (np.array(b.start, float) - np.array(BONES[b.parent].start, float))
            local = pr.T @ r
        out.append(restbone(b.name, index[b.parent] if b.parent else -1, tuple(_tidy(v) for v in pos),
                            angles(local), _tidy(float(np.linalg.norm(np.subtract(b.end, b.start))))))
    return out


def posed(pose):
    """Bone angles (heading, pitch, bank relative to the parent) of a pose:
    pose maps a bone name to (axis in the figure's space, degrees), turning
    that bone and everything below it about its joint."""
    frames = restframes()
    out = {}
    for b in SKELETON:
        r = frames[b.name]
        local = r if b.parent is None else frames[b.parent].T @ r
        if b.name in pose:
            axis, deg = pose[b.name]
            local = local @ (r.T @ axisrotation(axis, deg) @ r)
        out[b.name] = angles(local)
    return out


# Axes for the poses, in the figure's space (the figure faces +z).
FRONT = (0.0, 0.0, 1.0)   # turning about it moves a limb in the front plane
SIDE = (1.0, 0.0, 0.0)    # nodding, or swinging a limb forwards and back
UP = (0.0, 1.0, 0.0)


def mirror(pose):
    """A pose's counterpart with the right and left sides exchanged."""
    out = {}
    for name, (axis, deg) in pose.items():
        if name.endswith("_rt"):
            name = name[:-3] + "_lf"
        elif name.endswith("_lf"):
            name = name[:-3] + "_rt"
        x, y, z = axis
        out[name] = ((x, -y, -z), deg)
    return out
