"""LightWave scene files (LWSC version 1, as LightWave 5 writes them).

A scene lists its items in file order: the objects and nulls (each object
followed by its bones), the ambient light, the lights, then the camera. Every
item has one motion block of nine channels (x, y, z, heading, pitch, bank,
scale x, y, z): the channel count, the key count, and per key a line of the
nine values and a line of frame, linear, tension, continuity and bias, 14
numbers a key, followed by "EndBehavior n" (0 reset, 1 stop, 2 repeat).
Values that may be animated (ZoomFactor, ObjDissolve, AmbIntensity,
LgtIntensity) are a number or "(envelope)" with a block of channel count,
key count, per key the value and a line of frame, linear, tension,
continuity and bias, closed by "EndBehavior n".

Parents and targets are numbered as LightWave numbers them: objects and
nulls from 1 in file order; a bone's parent is a bone of its own object,
numbered from 1 in the order of that object's bones.

Usage:
    s = scene(last=60)
    pivot = s.null("pivot", keys=[key(0), key(60, rot=(360, 0, 0))])
    arm = s.object("Objects\\\\arm.lwo", parent=pivot)
    upper = s.bone(arm, "upper", length=40)
    s.bone(arm, "lower", restpos=(0, 0, 40), length=40, parent=upper)
    s.light("sun", color=(255, 250, 240))
    s.camera(keys=[key(0, pos=(0, 40, -200))], zoom=3.2, target=pivot)
    text = s.text()
"""
from dataclasses import dataclass, field
from typing import List, Optional, Tuple, Union

RESET, STOP, REPEAT = 0, 1, 2


@dataclass
class key:
    """One motion key: position, rotation (heading, pitch, bank in degrees)
    and scale at a frame, with its curve parameters."""
    frame: int
    pos: Tuple[float, float, float] = (0.0, 0.0, 0.0)
    rot: Tuple[float, float, float] = (0.0, 0.0, 0.0)
    scale: Tuple[float, float, float] = (1.0, 1.0, 1.0)
    linear: int = 0
    tension: float = 0.0
    continuity: float = 0.0
    bias: float = 0.0


@dataclass
class envkey:
    frame: int
    value: float
    linear: int = 0
    tension: float = 0.0
    continuity: float = 0.0
    bias: float = 0.0


@dataclass
class envelope:
    keys: List[envkey]
    endbehavior: int = STOP


Value = Union[float, envelope]


def still(pos=(0.0, 0.0, 0.0), rot=(0.0, 0.0, 0.0), scale=(1.0, 1.0, 1.0)) -> List[key]:
    """The one key of an item that does not move."""
    return [key(0, tuple(pos), tuple(rot), tuple(scale))]


@dataclass
class item:
    kind: str                       # "object", "null", "bone", "light", "camera"
    name: str                       # object file path, or the item's name
    keys: List[key]
    parent: Optional["item"] = None
    target: Optional["item"] = None
    endbehavior: int = STOP
    hidden: bool = False            # objects: shown without a body
    dissolve: Optional[Value] = None
    owner: Optional["item"] = None  # bones: their object
    bones: List["item"] = field(default_factory=list)
    restpos: Tuple[float, float, float] = (0.0, 0.0, 0.0)
    restdir: Tuple[float, float, float] = (0.0, 0.0, 0.0)  # heading, pitch, bank
    length: float = 1.0
    color: Tuple[int, int, int] = (255, 255, 255)
    intensity: Value = 1.0
    lighttype: int = 0
    zoom: Value = 3.2


def _num(v: float) -> str:
    return "%.6f" % float(v)


class scene:
    def __init__(self, last: int = 60, first: int = 0, fps: float = 30.0):
        self.first = first
        self.last = last
        self.fps = fps
        self.objects: List[item] = []  # objects and nulls, in file order
        self.lights: List[item] = []
        self.cam: Optional[item] = None
        self.ambcolor = (255, 255, 255)
        self.ambintensity: Value = 0.25

    # ---- building ----

    def object(self, path: str, keys: Optional[List[key]] = None, parent: Optional[item] = None,
               hidden: bool = False, dissolve: Optional[Value] = None, target: Optional[item] = None,
               endbehavior: int = STOP) -> item:
        it = item("object", path, keys or still(), parent, target, endbehavior, hidden, dissolve)
        self.objects.append(it)
        return it

    def null(self, name: str, keys: Optional[List[key]] = None, parent: Optional[item] = None,
             target: Optional[item] = None, endbehavior: int = STOP) -> item:
        it = item("null", name, keys or still(), parent, target, endbehavior)
        self.objects.append(it)
        return it

    def bone(self, owner: item, name: str, restpos=(0.0, 0.0, 0.0), restdir=(0.0, 0.0, 0.0),
             length: float = 1.0, parent: Optional[item] = None, keys: Optional[List[key]] = None,
             endbehavior: int = STOP) -> item:
        """A bone of an object; keys default to its rest position and direction."""
        if owner.kind != "object":
            raise ValueError("bones belong to objects")
        if parent is not None and parent not in owner.bones:
            raise ValueError("a bone's parent is a bone of the same object")
        it = item("bone", name, keys or still(restpos, restdir), parent, None, endbehavior, owner=owner,
                  restpos=tuple(restpos), restdir=tuple(restdir), length=length)
        owner.bones.append(it)
        return it

    def light(self, name: str, color=(255, 255, 255), intensity: Value = 1.0,
              keys: Optional[List[key]] = None, parent: Optional[item] = None, lighttype: int = 0,
              endbehavior: int = STOP) -> item:
        it = item("light", name, keys or still(), parent, None, endbehavior, color=tuple(color),
                  intensity=intensity, lighttype=lighttype)
        self.lights.append(it)
        return it

    def camera(self, keys: Optional[List[key]] = None, zoom: Value = 3.2, parent: Optional[item] = None,
               target: Optional[item] = None, endbehavior: int = STOP) -> item:
        if self.cam is not None:
            raise ValueError("one camera a scene")
        self.cam = item("camera", "camera", keys or still(), parent, target, endbehavior, zoom=zoom)
        return self.cam

    def ambient(self, color=(255, 255, 255), intensity: Value = 0.25):
        self.ambcolor = tuple(color)
        self.ambintensity = intensity

    # ---- writing ----

    def number(self, it: item) -> int:
        """LightWave's number of an object or null (from 1)."""
        for i, o in enumerate(self.objects):
            if o is it:
                return i + 1
        raise ValueError("parents and targets are objects or nulls of this scene: %r" % it.name)

    def _value(self, out: List[str], word: str, v: Value):
        if not isinstance(v, envelope):
            out.append("%s %s" % (word, _num(v)))
            return
        out.append("%s (envelope)" % word)
        out.append("  1")
        out.append("  %d" % len(v.keys))
        for k in v.keys:
            out.append("  " + _num(k.value))
            out.append("  %d %d %s %s %s" % (k.frame, k.linear, _num(k.tension), _num(k.continuity), _num(k.bias)))
        out.append("  EndBehavior %d" % v.endbehavior)

    def _motion(self, out: List[str], word: str, it: item):
        if not it.keys:
            raise ValueError("an item needs a key: %r" % it.name)
        frames = [k.frame for k in it.keys]
        if frames != sorted(frames):
            raise ValueError("keys out of frame order: %r" % it.name)
        out.append("%s (unnamed)" % word)
        out.append("  9")
        out.append("  %d" % len(it.keys))
        for k in it.keys:
            out.append("  " + " ".join(_num(v) for v in (*k.pos, *k.rot, *k.scale)))
            out.append("  %d %d %s %s %s" % (k.frame, k.linear, _num(k.tension), _num(k.continuity), _num(k.bias)))
        out.append("EndBehavior %d" % it.endbehavior)

    def _relations(self, out: List[str], it: item):
        if it.parent is not None:
            out.append("ParentObject %d" % self.number(it.parent))
        if it.target is not None:
            out.append("TargetObject %d" % self.number(it.target))

    def _object(self, out: List[str], it: item):
        if it.kind == "null":
            out.append("AddNullObject " + it.name)
            out.append("ShowObject 6 7")
        else:
            out.append("LoadObject " + it.name)
            out.append("ShowObject %d 7" % (0 if it.hidden else 6))
        self._motion(out, "ObjectMotion", it)
        self._relations(out, it)
        if it.dissolve is not None:
            self._value(out, "ObjDissolve", it.dissolve)
        out.append("ShadowOptions 7")
        out.append("")
        for b in it.bones:
            out.append("AddBone")
            out.append("BoneName " + b.name)
            out.append("ShowBone 1 7")
            out.append("BoneActive 1")
            out.append("BoneRestPosition " + " ".join(_num(v) for v in b.restpos))
            out.append("BoneRestDirection " + " ".join(_num(v) for v in b.restdir))
            out.append("BoneRestLength " + _num(b.length))
            out.append("ScaleBoneStrength 1")
            out.append("BoneStrength 1.000000")
            self._motion(out, "BoneMotion", b)
            if b.parent is not None:
                out.append("ParentObject %d" % (it.bones.index(b.parent) + 1))
            out.append("")

    def text(self) -> str:
        out = ["LWSC", "1", "",
               "FirstFrame %d" % max(self.first, 1),
               "LastFrame %d" % self.last,
               "FrameStep 1",
               "PreviewFirstFrame %d" % self.first,
               "PreviewLastFrame %d" % self.last,
               "PreviewFrameStep 1",
               "FramesPerSecond " + _num(self.fps), ""]
        for it in self.objects:
            self._object(out, it)
        out.append("AmbientColor %d %d %d" % self.ambcolor)
        self._value(out, "AmbIntensity", self.ambintensity)
        out.append("")
        for it in self.lights:
            out.append("AddLight")
            out.append("LightName " + it.name)
            out.append("ShowLight 0 7")
            self._motion(out, "LightMotion", it)
            self._relations(out, it)
            out.append("LightColor %d %d %d" % it.color)
            self._value(out, "LgtIntensity", it.intensity)
            out.append("LightType %d" % it.lighttype)
            out.append("ShadowCasting 1")
            out.append("")
        if self.cam is not None:
            out.append("ShowCamera 1 7")
            self._motion(out, "CameraMotion", self.cam)
            self._relations(out, self.cam)
            self._value(out, "ZoomFactor", self.cam.zoom)
            out.append("RenderMode 2")
            out.append("")
        return "\n".join(out) + "\n"
