"""Menu scenes on top of the scene writer: where things stand on the
screen, how buttons come in and go, the skater with her bones, and the
camera and lights every menu shares.

The camera stands at the origin looking along +z with a constant zoom; a
point (x, y, z) shows at pixel (320 + F x / z, 240 - F y / z) of the
640 x 480 screen, F = 240 x zoom.
"""
from dataclasses import dataclass
from typing import List, Tuple

from art import rig
from formats import lws
from formats.lws import key

ZOOM = 3.2
F = 240.0 * ZOOM


def world(px, py, z):
    """The point at depth z that shows at pixel (px, py)."""
    return ((px - 320.0) * z / F, (240.0 - py) * z / F, float(z))


def units(pixels, z):
    """How many units at depth z cover that many pixels."""
    return pixels * z / F


@dataclass
class pose:
    """Where an item is at a moment: position, heading/pitch/bank, scale."""
    pos: Tuple[float, float, float]
    rot: Tuple[float, float, float] = (0.0, 0.0, 0.0)
    scale: Tuple[float, float, float] = (1.0, 1.0, 1.0)


def keys(track: List[Tuple[int, pose, float]]) -> List[key]:
    """Motion keys from (frame, pose, tension); tension 1 makes a key a
    resting point the curve eases into and out of."""
    out = []
    for frame, p, tension in sorted(track, key=lambda t: t[0]):
        if out and out[-1].frame == frame:
            raise ValueError("two keys at frame %d" % frame)
        out.append(key(frame, tuple(p.pos), tuple(p.rot), tuple(p.scale), tension=tension))
    return out


def _offset(p: pose, dx=0.0, dy=0.0, dz=0.0, rot=None, scale=None):
    x, y, z = p.pos
    return pose((x + dx, y + dy, z + dz), rot if rot is not None else p.rot, scale if scale is not None else p.scale)


def _s(v):
    return (v, v, v)


def arrive(kind, rest: pose, start: int):
    """Keys of an entrance that begins at frame start and ends at rest:
    drop (from above, with a bounce), slide (in from the right), slideleft,
    spin (turning in while growing) or pop (growing past its size)."""
    z = rest.pos[2]
    if kind == "drop":
        h = units(420, z)
        return [(start, _offset(rest, dy=h), 1.0), (start + 13, _offset(rest, dy=-units(14, z)), 0.0),
                (start + 18, _offset(rest, dy=units(5, z)), 0.0), (start + 22, rest, 1.0)]
    if kind in ("slide", "slideleft"):
        w = units(560, z) * (1 if kind == "slide" else -1)
        back = units(12, z) * (1 if kind == "slide" else -1)
        return [(start, _offset(rest, dx=w), 1.0), (start + 14, _offset(rest, dx=-back), 0.0),
                (start + 20, rest, 1.0)]
    if kind == "spin":
        return [(start, _offset(rest, rot=(-270.0, 0.0, 0.0), scale=_s(0.05)), 1.0),
                (start + 16, _offset(rest, rot=(12.0, 0.0, 0.0), scale=_s(1.06)), 0.0),
                (start + 22, rest, 1.0)]
    if kind == "pop":
        return [(start, _offset(rest, scale=_s(0.02)), 1.0), (start + 10, _offset(rest, scale=_s(1.18)), 0.0),
                (start + 16, rest, 1.0)]
    raise ValueError(kind)


def leave(kind, rest: pose, start: int):
    """Keys of an exit that begins at frame start from rest: rise (up and
    away), slide (off to the right), slideleft, spin (turning away while
    shrinking) or shrink."""
    z = rest.pos[2]
    if kind == "rise":
        return [(start, rest, 1.0), (start + 5, _offset(rest, dy=-units(10, z)), 0.0),
                (start + 16, _offset(rest, dy=units(460, z)), 1.0)]
    if kind in ("slide", "slideleft"):
        w = units(600, z) * (1 if kind == "slide" else -1)
        return [(start, rest, 1.0), (start + 5, _offset(rest, dx=-w * 0.03), 0.0), (start + 16, _offset(rest, dx=w), 1.0)]
    if kind == "spin":
        return [(start, rest, 1.0), (start + 16, _offset(rest, rot=(300.0, 0.0, 0.0), scale=_s(0.02)), 1.0)]
    if kind == "shrink":
        return [(start, rest, 1.0), (start + 5, _offset(rest, scale=_s(1.12)), 0.0),
                (start + 13, _offset(rest, scale=_s(0.02)), 1.0)]
    raise ValueError(kind)


@dataclass
class timeline:
    first: int      # the scene's first frame: the intro begins
    introend: int   # the intro's last frame: the still, interactive pose
    last: int       # the outro's last frame


def entrance_exit(t: timeline, rest: pose, intro, intro_delay, outro, outro_delay) -> List[key]:
    """A whole timeline for one item: waiting at its entrance's first pose,
    coming in, resting at the intro's end, waiting, going, staying gone."""
    a = arrive(intro, rest, t.first + intro_delay)
    if a[-1][0] > t.introend:
        raise ValueError("an entrance runs past the end of the intro")
    b = leave(outro, rest, t.introend + 1 + outro_delay)
    if b[-1][0] > t.last:
        raise ValueError("an exit runs past the last frame")
    track = []
    if a[0][0] > t.first:
        track.append((t.first, a[0][1], 1.0))
    track += a
    if a[-1][0] < t.introend:
        track.append((t.introend, rest, 1.0))
    track += b
    if b[-1][0] < t.last:
        track.append((t.last, b[-1][1], 1.0))
    return keys(track)


# ---- the skater: loconull > bodheadingnull > skater2.lwo (with bones) and skirt.lwo

@dataclass
class skatermoves:
    """The skater's timeline: where she glides (feet positions), which way
    she faces (heading; 180 faces the camera) and her poses, each as
    (frame, value) in frame order."""
    path: List[Tuple[int, Tuple[float, float, float]]]
    heading: List[Tuple[int, float]]
    poses: List[Tuple[int, dict]]


def resting(values):
    """Tensions for a run of key values: 1 where a value repeats its
    neighbour (the item stands still there), else 0."""
    out = []
    for i, v in enumerate(values):
        same = (i > 0 and values[i - 1] == v) or (i + 1 < len(values) and values[i + 1] == v)
        out.append(1.0 if same else 0.0)
    return out


def _track(frames, poses):
    return keys([(f, p, t) for f, p, t in zip(frames, poses, resting([(p.pos, p.rot) for p in poses]))])


def skater(s: lws.scene, m: skatermoves, skater_file="skater2.lwo", skirt_file="skirt.lwo"):
    loco = s.null("loconull", keys=_track([f for f, _ in m.path], [pose(p) for _, p in m.path]))
    heading = s.null("bodheadingnull", parent=loco,
                     keys=_track([f for f, _ in m.heading], [pose((0.0, 0.0, 0.0), (h, 0.0, 0.0)) for _, h in m.heading]))
    start = lws.still()
    start[0].frame = m.path[0][0]
    body = s.object(skater_file, parent=heading, keys=start)
    s.object(skirt_file, parent=heading, keys=[key(start[0].frame)])
    posed = [(f, rig.posed(p)) for f, p in m.poses]
    items = []
    for b in rig.rest():
        track = None
        if posed:
            track = _track([f for f, _ in posed], [pose(b.position, a[b.name]) for _, a in posed])
        items.append(s.bone(body, b.name, restpos=b.position, restdir=b.direction, length=b.length,
                            parent=items[b.parent] if b.parent >= 0 else None, keys=track))
    return loco, heading, body


def camera_and_lights(s: lws.scene):
    """A still camera at the origin, a bright sky ambient, a warm key light
    from the upper left behind the camera and a cool fill from the right."""
    s.ambient((235, 240, 255), 0.5)
    s.light("sun", color=(255, 248, 236), intensity=0.75, keys=lws.still(rot=(25.0, 35.0, 0.0)))
    s.light("fill", color=(200, 214, 255), intensity=0.3, keys=lws.still(rot=(-40.0, 10.0, 0.0)))
    s.camera(keys=lws.still(), zoom=ZOOM)
