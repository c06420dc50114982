"""The skater's moves on the ice: poses of the jointed figure, the path she
skates, and each move as a scene.

A move is described by profiles over its frames: her speed and the turn of
her path (the locomotion null, loconull), the turn of her body against the
path (bodheadingnull: spins, skating backwards), her height in the air, and
poses of the skeleton at key frames. The scene keys every item every few
frames; between pose key frames the bones turn smoothly (slerp with ease
in and out). Her feet stay on the ice: each frame the pelvis is lowered or
raised so that the lowest blade, knee, hand or seat touches y = 0 (then the
air height lifts everything). The skirt follows the pelvis and the blade
nulls follow the feet, worked out through the same bone chain.

Every move scene has the same tree, so that the game can merge them:
loconull > bodheadingnull > skater2.lwo (with its bones), skirt.lwo,
pitch Null, Left Blade, Right Blade.

Angles are degrees; headings turn +z towards +x (the scene files'
convention); the figure faces +z with its right side at +x.
"""
import math
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Optional, Sequence, Tuple

import numpy as np

from art import rig
from formats import lws
from formats.lws import key

KEYSTEP = 3          # frames between keys
CRUISE = 7.5         # units a frame at the start and end of every move
FRONT, SIDE, UP = rig.FRONT, rig.SIDE, rig.UP

BONES = rig.SKELETON
INDEX = {b.name: i for i, b in enumerate(BONES)}
REST = rig.rest()
RESTFRAMES = rig.restframes()
LENGTHS = {b.name: float(np.linalg.norm(np.subtract(b.end, b.start))) for b in BONES}


# ---- rotations

def quat(m):
    """Unit quaternion (w, x, y, z) of a rotation matrix."""
    t = m[0, 0] + m[1, 1] + m[2, 2]
    if t > 0:
        s = math.sqrt(t + 1.0) * 2
        q = (0.25 * s, (m[2, 1] - m[1, 2]) / s, (m[0, 2] - m[2, 0]) / s, (m[1, 0] - m[0, 1]) / s)
    elif m[0, 0] > m[1, 1] and m[0, 0] > m[2, 2]:
        s = math.sqrt(1.0 + m[0, 0] - m[1, 1] - m[2, 2]) * 2
        q = ((m[2, 1] - m[1, 2]) / s, 0.25 * s, (m[0, 1] + m[1, 0]) / s, (m[0, 2] + m[2, 0]) / s)
    elif m[1, 1] > m[2, 2]:
        s = math.sqrt(1.0 + m[1, 1] - m[0, 0] - m[2, 2]) * 2
        q = ((m[0, 2] - m[2, 0]) / s, (m[0, 1] + m[1, 0]) / s, 0.25 * s, (m[1, 2] + m[2, 1]) / s)
    else:
        s = math.sqrt(1.0 + m[2, 2] - m[0, 0] - m[1, 1]) * 2
        q = ((m[1, 0] - m[0, 1]) / s, (m[0, 2] + m[2, 0]) / s, (m[1, 2] + m[2, 1]) / s, 0.25 * s)
    q = np.array(q)
    return q / np.linalg.norm(q)


def quatmatrix(q):
    w, x, y, z = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def slerp(a, b, t):
    qa, qb = quat(a), quat(b)
    d = float(np.dot(qa, qb))
    if d < 0:
        qb, d = -qb, -d
    if d > 0.9995:
        q = qa + t * (qb - qa)
    else:
        th = math.acos(d)
        q = (math.sin((1 - t) * th) * qa + math.sin(t * th) * qb) / math.sin(th)
    return quatmatrix(q / np.linalg.norm(q))


def ease(t):
    return t * t * (3 - 2 * t)


# ---- poses: bone name -> a turn (axis in the figure's space, degrees) or a
# list of turns applied in order

Pose = Dict[str, object]


def turns(spec) -> List[Tuple[Tuple[float, float, float], float]]:
    if spec is None:
        return []
    if isinstance(spec, list):
        return spec
    return [spec]


def merge(*poses: Pose) -> Pose:
    """Poses laid over each other; a bone named twice turns by both."""
    out: Pose = {}
    for p in poses:
        for name, spec in p.items():
            out[name] = turns(out.get(name)) + turns(spec)
    return out


def mirror(p: Pose) -> Pose:
    """The pose with right and left exchanged."""
    out: Pose = {}
    for name, spec in p.items():
        if name.endswith("_rt"):
            name = name[:-3] + "_lf"
        elif name.endswith("_lf"):
            name = name[:-3] + "_rt"
        out[name] = [((x, -y, -z), deg) for (x, y, z), deg in turns(spec)]
    return out


def deltas(p: Pose):
    """Each bone's turn as a matrix in the figure's space."""
    out = {}
    for b in BONES:
        m = np.eye(3)
        for axis, deg in turns(p.get(b.name)):
            m = m @ rig.axisrotation(axis, deg)
        out[b.name] = m
    return out


# ---- the bone chain

@dataclass
class bodystate:
    local: Dict[str, np.ndarray]   # each bone's rotation relative to its parent
    world: Dict[str, np.ndarray]   # in the figure's space
    pos: Dict[str, np.ndarray]     # each bone's joint in the figure's space
    lift: float                    # pelvis raised by this much (feet on the ice)


def solve(d) -> bodystate:
    """The bones of a pose given as turn matrices, with the lift that puts
    the lowest point on the ice."""
    local, world, pos = {}, {}, {}
    for b, r in zip(BONES, REST):
        rest = RESTFRAMES[b.name]
        base = rest if b.parent is None else RESTFRAMES[b.parent].T @ rest
        local[b.name] = base @ (rest.T @ d[b.name] @ rest)
        if b.parent is None:
            world[b.name] = local[b.name]
            pos[b.name] = np.array(r.position, float)
        else:
            world[b.name] = world[b.parent] @ local[b.name]
            pos[b.name] = pos[b.parent] + world[b.parent] @ np.array(r.position, float)
    low = min(p[1] for p in contacts(world, pos))
    return bodystate(local, world, pos, -low)


def point(world, pos, bone, along):
    return pos[bone] + world[bone] @ np.array(along, float)


def blade(world, pos, side):
    """Middle of the blade under the boot (the shin's frame has y backwards)."""
    return point(world, pos, "shin_" + side, (0.0, -4.0, LENGTHS["shin_" + side] + 16.0))


def contacts(world, pos):
    out = []
    for side in ("rt", "lf"):
        shin = "shin_" + side
        n = LENGTHS[shin] + 16.0
        out += [point(world, pos, shin, (0.0, -15.0, n)), point(world, pos, shin, (0.0, 7.0, n)),
                pos[shin] + np.array((0.0, -4.0, 0.0)),
                point(world, pos, "forearm_" + side, (0.0, 0.0, LENGTHS["forearm_" + side] + 6.0))]
    out.append(point(world, pos, "pelvis", (0.0, 0.0, -14.0)))
    return out


# ---- a move

Profile = List[Tuple[int, float]]


def profile(points: Profile, n: int) -> np.ndarray:
    """Values at frames 0..n-1, straight between the given (frame, value)."""
    fs = [f for f, _ in points]
    vs = [v for _, v in points]
    return np.interp(np.arange(n), fs, vs)


def smooth(points: Profile, n: int) -> np.ndarray:
    """Values at frames 0..n-1 through the given (frame, value) keys, a
    monotone cubic between them (no overshoot, no stops at the keys)."""
    fs = np.array([f for f, _ in points], float)
    vs = np.array([v for _, v in points], float)
    if len(fs) == 1:
        return np.full(n, vs[0])
    h = np.diff(fs)
    d = np.diff(vs) / h
    m = np.zeros(len(fs))
    m[0], m[-1] = d[0], d[-1]
    for i in range(1, len(fs) - 1):
        if d[i - 1] * d[i] > 0:
            w1, w2 = 2 * h[i] + h[i - 1], h[i] + 2 * h[i - 1]
            m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i])
    out = np.empty(n)
    for f in range(n):
        if f <= fs[0]:
            out[f] = vs[0]
            continue
        if f >= fs[-1]:
            out[f] = vs[-1]
            continue
        i = int(np.searchsorted(fs, f, side="right") - 1)
        t = (f - fs[i]) / h[i]
        h00, h10, h01, h11 = 2 * t ** 3 - 3 * t ** 2 + 1, t ** 3 - 2 * t ** 2 + t, -2 * t ** 3 + 3 * t ** 2, t ** 3 - t ** 2
        out[f] = h00 * vs[i] + h10 * h[i] * m[i] + h01 * vs[i + 1] + h11 * h[i] * m[i + 1]
    return out


def ballistic(t0: float, t1: float, peak: float):
    """A flight from frame t0 to t1 reaching peak: height at frame f."""
    def h(f):
        if f <= t0 or f >= t1:
            return 0.0
        return 4.0 * peak * (f - t0) * (t1 - f) / ((t1 - t0) ** 2)
    return h


@dataclass
class move:
    name: str                     # scene file stem
    length: int                   # frames
    speed: Profile                # units a frame along the path
    turn: Profile                 # path turn rate, degrees a frame (+ turns to +x)
    poses: List[Tuple[int, Pose]]
    body: Profile = field(default_factory=lambda: [(0, 0.0)])   # body heading keys (smooth through them)
    air: Optional[Callable[[int], float]] = None   # height at a frame


def poseat(poses: List[Tuple[int, Pose]], f: int):
    """The turn matrices of the bones at frame f, eased between key poses."""
    if f <= poses[0][0]:
        return deltas(poses[0][1])
    for (f0, p0), (f1, p1) in zip(poses, poses[1:]):
        if f0 <= f <= f1:
            t = ease((f - f0) / max(f1 - f0, 1))
            a, b = deltas(p0), deltas(p1)
            return {n: slerp(a[n], b[n], t) for n in a}
    return deltas(poses[-1][1])


@dataclass
class track:
    """Where she is, frame by frame."""
    x: np.ndarray
    z: np.ndarray
    y: np.ndarray          # air height
    heading: np.ndarray    # of the path (loconull)
    body: np.ndarray       # of the body against the path (bodheadingnull)


def follow(m: move) -> track:
    n = m.length
    v = profile(m.speed, n)
    w = profile(m.turn, n)
    heading = np.concatenate([[0.0], np.cumsum(w[1:])])
    x, z = np.zeros(n), np.zeros(n)
    for f in range(1, n):
        a = math.radians(0.5 * (heading[f] + heading[f - 1]))
        x[f] = x[f - 1] + v[f] * math.sin(a)
        z[f] = z[f - 1] + v[f] * math.cos(a)
    body = smooth(m.body, n)
    y = np.array([m.air(f) if m.air else 0.0 for f in range(n)])
    return track(x, z, y, heading, body)


def unwrap(values: List[float]) -> List[float]:
    """Angles made continuous (each within 180 degrees of the one before)."""
    out = []
    for v in values:
        if out:
            while v - out[-1] > 180.0:
                v -= 360.0
            while v - out[-1] < -180.0:
                v += 360.0
        out.append(v)
    return out


def keyframes(n: int) -> List[int]:
    fs = list(range(0, n, KEYSTEP))
    if fs[-1] != n - 1:
        fs.append(n - 1)
    return fs


def _r(v):
    return round(float(v), 4)


def scene(m: move, skater_file="skater2.lwo", skirt_file="skirt.lwo") -> lws.scene:
    """The move as a scene of the shared tree."""
    t = follow(m)
    fs = keyframes(m.length)
    states = {f: solve(poseat(m.poses, f)) for f in fs}
    s = lws.scene(last=m.length - 1, first=0)

    loco = s.null("loconull", keys=[key(f, pos=(_r(t.x[f]), _r(t.y[f]), _r(t.z[f])), rot=(_r(t.heading[f]), 0.0, 0.0))
                                    for f in fs])
    head = s.null("bodheadingnull", parent=loco, keys=[key(f, rot=(_r(t.body[f]), 0.0, 0.0)) for f in fs])
    body = s.object(skater_file, parent=head)

    def lift(f):
        return states[f].lift

    items = []
    for i, (b, r) in enumerate(zip(BONES, REST)):
        angles = [rig.angles(states[f].local[b.name]) for f in fs]
        hs = unwrap([a[0] for a in angles])
        ps = unwrap([a[1] for a in angles])
        bs = unwrap([a[2] for a in angles])
        keys = []
        for k, f in enumerate(fs):
            p = list(r.position)
            if b.parent is None:
                p[1] += lift(f)
            keys.append(key(f, pos=tuple(_r(c) for c in p), rot=(_r(hs[k]), _r(ps[k]), _r(bs[k]))))
        items.append(s.bone(body, b.name, restpos=r.position, restdir=r.direction, length=r.length,
                            parent=items[r.parent] if r.parent >= 0 else None, keys=keys))

    # The skirt: the pelvis's turn about its joint, and its lift.
    pelvis0 = np.array(REST[0].position, float)
    skirt = []
    for f in fs:
        st = states[f]
        rot = st.world["pelvis"] @ RESTFRAMES["pelvis"].T
        off = pelvis0 + np.array((0.0, lift(f), 0.0)) - rot @ pelvis0
        skirt.append((f, off, rig.angles(rot)))
    hs = unwrap([a[0] for _, _, a in skirt])
    ps = unwrap([a[1] for _, _, a in skirt])
    bs = unwrap([a[2] for _, _, a in skirt])
    s.object(skirt_file, parent=head, keys=[key(f, pos=tuple(_r(c) for c in off), rot=(_r(hs[k]), _r(ps[k]), _r(bs[k])))
                                           for k, (f, off, _) in enumerate(skirt)])
    s.null("pitch Null", parent=head, keys=[key(f, pos=(0.0, _r(lift(f) + t.y[f]), 0.0)) for f in fs])
    for name, side in (("Left Blade", "lf"), ("Right Blade", "rt")):
        keys = []
        for f in fs:
            st = states[f]
            p = blade(st.world, st.pos, side) + np.array((0.0, lift(f), 0.0))
            keys.append(key(f, pos=tuple(_r(c) for c in p)))
        s.null(name, parent=head, keys=keys)
    return s


# ---- where a program takes her: the game's lay-out, for the checks

def displacement(m: move):
    """(dx, dz, turn) of the path over the whole move."""
    t = follow(m)
    return float(t.x[-1]), float(t.z[-1]), float(t.heading[-1])


def layout(moves: Sequence[move], box, margin=0.0):
    """Lays the moves out one after the other as the game does; returns the
    total length and whether every frame stays within box (minx, minz,
    maxx, maxz) less the margin."""
    x = z = h = 0.0
    total = 0
    inside = True
    for m in moves:
        t = follow(m)
        a = math.radians(h)
        c, s = math.cos(a), math.sin(a)
        wx = c * t.x + s * t.z + x
        wz = c * t.z - s * t.x + z
        minx, minz, maxx, maxz = box
        if (wx.min() < minx + margin or wx.max() > maxx - margin or wz.min() < minz + margin
                or wz.max() > maxz - margin):
            inside = False
        x += c * t.x[-1] + s * t.z[-1]
        z += c * t.z[-1] - s * t.x[-1]
        h += t.heading[-1]
        total += m.length
    return total, inside
