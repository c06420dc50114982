"""The skater: four body types of one topology (skater2.lwo .. skater5.lwo),
the skirt as its own object, the default face, and their textures.

The figure is about 180 units tall, stands on y = 0 and faces +z; its
bones are those of art.rig. Every surface that the costume lists name is
here, each with a picture of its own, so that costume pictures (converted
to the size of these pictures) replace them:

  torso frnt   a shell over the front of the torso, planar along z (black
               is see-through, showing "body" beneath)
  body         the torso and the neck's high collar, cylindrical round y
               (the top sixth of its picture is the collar)
  armrt armlft leglft legrt   the limbs with hands, planar along z
  head         the face, planar along z (a face picture reads the right
               way round from the front)
  side hairtie the hair with its bun, and the band round the bun
  SKATERT SKATELT        the boots; SKATETOPRT SKATETOPLfT their cuffs
  SKATETOE SKATEBOTTOM   toe caps and soles; SKATE the blades
"""
import math
from dataclasses import dataclass

import numpy as np
from PIL import Image, ImageDraw

from art import paint, palette as P, shapes
from formats import lwo
from formats.lwo import lwobject, surface, texture

SURFACES = ["body", "torso frnt", "armrt", "armlft", "leglft", "legrt", "head", "side", "hairtie",
            "SKATERT", "SKATELT", "SKATETOPRT", "SKATETOPLfT", "SKATETOE", "SKATEBOTTOM", "SKATE"]

PICTURES = {
    "body": "sk_body.tga", "torso frnt": "sk_front.tga", "armrt": "sk_armrt.tga", "armlft": "sk_armlf.tga",
    "leglft": "sk_leglf.tga", "legrt": "sk_legrt.tga", "head": "drnfce3.tga", "side": "sk_hair.tga",
    "hairtie": "sk_hairtie.tga", "SKATERT": "sk_bootrt.tga", "SKATELT": "sk_bootlf.tga",
    "SKATETOPRT": "sk_cuffrt.tga", "SKATETOPLfT": "sk_cufflf.tga", "SKATETOE": "sk_toe.tga",
    "SKATEBOTTOM": "sk_sole.tga", "SKATE": "sk_blade.tga", "skirt": "sk_skirt.tga",
}


@dataclass
class build:
    """Proportions of a body type (factors on the default figure)."""
    width: float = 1.0      # torso and hips
    shoulders: float = 1.0
    limbs: float = 1.0      # thickness of arms and legs
    torso: float = 0.0      # extra torso length (units), above the waist
    head: float = 1.0


# skater2 .. skater5: the default, a tall one, a petite one, a strong one.
BODIES = [build(), build(0.96, 0.97, 0.95, 4.0, 0.98), build(1.06, 0.95, 1.04, -3.0, 1.07),
          build(1.05, 1.1, 1.12, 1.5, 1.0)]

SMOOTH = math.radians(89)


def _surfaces():
    out = []
    for name in SURFACES:
        s = surface(name, flags=lwo.SMOOTHING, smoothangle=SMOOTH)
        out.append(s)
    return out


def _cyl(image, centre, height, wraps=1.0, clamp=False):
    """Cylindrical round y; clamped pictures keep their top and bottom rows
    at the ends instead of repeating."""
    wrap = (lwo.WRAP_REPEAT, lwo.WRAP_CLAMP) if clamp else (lwo.WRAP_REPEAT, lwo.WRAP_REPEAT)
    return texture(lwo.CYLINDRICAL, lwo.AXIS_Y, size=(1.0, height, 1.0), center=centre, image=image,
                   wraps=(wraps, 1.0), wrap=wrap)


def _planarz(image, centre, size):
    """Planar along z, mirrored in x so that a picture reads the right way
    round on a front that faces +z."""
    return texture(lwo.PLANAR, lwo.AXIS_Z, size=(-size[0], size[1], 1.0), center=centre, image=image,
                   wrap=(lwo.WRAP_CLAMP, lwo.WRAP_CLAMP))


def _planar(image, centre, size):
    """Planar along z: the picture's rows run down the limb. Texture
    coordinates then follow from positions alone, so every body type welds
    to the same vertices."""
    return texture(lwo.PLANAR, lwo.AXIS_Z, size=(size[0], size[1], 1.0), center=tuple(centre), image=image,
                   wrap=(lwo.WRAP_CLAMP, lwo.WRAP_CLAMP))


def _sph(image, centre, size):
    return texture(lwo.SPHERICAL, lwo.AXIS_Y, size=size, center=centre, image=image, wraps=(1.0, 1.0))


def torso_profile(b):
    """Rings (y, rx, rz, cz) of the torso from the neck down to the crotch."""
    t = b.torso
    w, s = b.width, b.shoulders
    return [
        (150 + t, 4.7, 4.1, 0.0),
        (148 + t, 8.8 * s, 5.8, 0.0),
        (145 + t, 12.8 * s, 7.3, 0.2),
        (140 + t * 0.9, 14.0 * s, 8.2, 0.5),
        (132 + t * 0.6, 13.0 * s * w, 8.5, 0.8),
        (123 + t * 0.3, 11.2 * w, 7.6, 0.4),
        (114, 10.2 * w, 6.9, 0.0),
        (105, 11.8 * w, 7.8, -0.3),
        (97, 12.0 * w, 7.9, -0.4),
        (91, 8.0 * w, 6.0, -0.2),
    ]


def skater(b):
    """One body type as an object."""
    o = lwobject(surfaces=_surfaces())
    S = {n: o.surf(n) for n in SURFACES}
    t = b.torso
    # torso, and the front shell over it
    prof = torso_profile(b)
    shapes.loft(o, prof, 16, S["body"])
    front = [(y, rx, rz, cz) for y, rx, rz, cz in prof[1:-1]]
    shapes.loft(o, front, 16, S["torso frnt"], top=False, bottom=False, scale=1.035,
                keep=lambda a: abs(a) < math.radians(80))
    o.surfaces[S["body"]].colortex = _cyl(PICTURES["body"], (0.0, 125.0 + t / 2, 0.0), 72.0 + t)
    o.surfaces[S["torso frnt"]].colortex = _planarz(PICTURES["torso frnt"], (0.0, 120.0 + t / 2, 0.0),
                                                    (30.0 * b.shoulders, 56.0 + t))

    # head and neck: the face in front, the hair behind and on top
    hr = b.head
    hc = (0.0, 167.5 + t, 1.0)
    radii = (9.6 * hr, 12.2 * hr, 10.6 * hr)
    rings, sides = 8, 14

    def headsurf(ring, side):
        a = 2 * math.pi * (side + 0.5) / sides
        front = math.cos(a) > 0.35 and abs(math.sin(a)) < 0.8
        return S["head"] if front and ring >= 2 else S["side"]

    shapes.ellipsoid(o, hc, radii, rings, sides, headsurf)
    # the neck, in a high collar of the leotard
    shapes.tube(o, (0, 147.0 + t, 0.0), (0, 160.0 + t, 0.6), 4.4, 4.0, 8, 1, S["body"])
    o.surfaces[S["head"]].colortex = _planarz(PICTURES["head"], (0.0, hc[1], 0.0), (2 * radii[0], 2 * radii[1]))
    # the bun at the back of the head, with its band
    bun = (0.0, hc[1] + 4.5 * hr, hc[2] - 10.5 * hr)
    shapes.ellipsoid(o, bun, (5.2 * hr, 5.0 * hr, 4.6 * hr), 6, 10, S["side"])
    shapes.tube(o, (0.0, bun[1] - 0.5, bun[2] + 5.4 * hr), (0.0, bun[1] - 0.2, bun[2] + 2.6 * hr),
                4.4 * hr, 5.0 * hr, 10, 1, S["hairtie"])
    o.surfaces[S["side"]].colortex = _sph(PICTURES["side"], hc, (2 * radii[0], 2 * radii[1], 2 * radii[2]))
    o.surfaces[S["hairtie"]].colortex = _planar(PICTURES["hairtie"], bun, (12.0, 12.0))

    _arm(o, b, 1.0, S["armrt"], t)
    _arm(o, b, -1.0, S["armlft"], t)
    _leg(o, b, 1.0, S["legrt"], S["SKATERT"], S["SKATETOPRT"], S)
    _leg(o, b, -1.0, S["leglft"], S["SKATELT"], S["SKATETOPLfT"], S)
    for name, x in SKATE_CENTRES.items():
        o.surfaces[S[name]].colortex = _cyl(PICTURES[name], (x, 16.0, 2.0), 34.0, clamp=True)
    return o


# the skate surfaces' map centres: one foot, or both
SKATE_CENTRES = {"SKATERT": 7.5, "SKATETOPRT": 7.5, "SKATELT": -7.5, "SKATETOPLfT": -7.5,
                 "SKATETOE": 0.0, "SKATEBOTTOM": 0.0, "SKATE": 0.0}


def _arm(o, b, sx, surf, t):
    """Shoulder, upper arm, elbow, forearm and hand, hanging out at the
    rest angle of the bones."""
    k = b.limbs
    sh = np.array((sx * 17.0 * b.shoulders, 142.0 + t * 0.9, 0.0))
    d = np.array((sx * math.sin(math.radians(35)), -math.cos(math.radians(35)), 0.0))
    elbow = sh + d * 26.0
    wrist = elbow + d * 24.0
    shapes.ellipsoid(o, tuple(sh), (4.9 * k, 4.9 * k, 4.6 * k), 6, 10, surf)
    shapes.tube(o, sh, elbow, 4.5 * k, 3.3 * k, 10, 3, surf, flat=0.92)
    shapes.ellipsoid(o, tuple(elbow), (3.4 * k, 3.4 * k, 3.3 * k), 5, 10, surf)
    shapes.tube(o, elbow, wrist, 3.3 * k, 2.4 * k, 10, 3, surf, flat=0.9, bulge=0.5 * k)
    hand = wrist + d * 4.2
    shapes.ellipsoid(o, tuple(hand), (2.6 * k, 4.6 * k, 1.7 * k), 5, 8, surf)
    mid = (sh + wrist) / 2
    o.surfaces[surf].colortex = _planar(PICTURES["armrt" if sx > 0 else "armlft"], tuple(mid), (42.0, 62.0))


def _leg(o, b, sx, surf, boot, cuff, S):
    """Thigh, knee, shin, and the skate: boot, cuff, toe cap, sole and blade."""
    k = b.limbs
    hip = np.array((sx * 7.0 * b.width, 97.0, -0.3))
    knee = np.array((sx * 7.5, 55.0, 0.6))
    ankle = np.array((sx * 7.5, 16.0, 0.0))
    shapes.ellipsoid(o, tuple(hip), (7.2 * k, 6.4, 7.0 * k), 6, 10, surf)
    shapes.tube(o, hip, knee, 7.6 * k, 4.9 * k, 10, 3, surf, bulge=0.5 * k)
    shapes.ellipsoid(o, tuple(knee), (4.9 * k, 5.0, 4.9 * k), 5, 10, surf)
    shapes.tube(o, knee, ankle + (0, 12.0, 0), 4.9 * k, 3.4 * k, 10, 3, surf, bulge=1.0 * k)
    o.surfaces[surf].colortex = _planar(PICTURES["legrt" if sx > 0 else "leglft"], (sx * 7.3, 56.0, 0.0), (22.0, 96.0))
    # the boot: a shaft round the ankle, a padded cuff, the foot
    x = sx * 7.5
    shapes.tube(o, (x, 5.5, -1.0), (x, 29.0, 0.0), 4.9, 4.7, 10, 2, boot)
    shapes.tube(o, (x, 27.5, 0.0), (x, 31.5, 0.2), 5.5, 5.4, 10, 1, cuff)
    shapes.ellipsoid(o, (x, 31.5, 0.2), (5.4, 0.9, 5.3), 3, 10, cuff)
    shapes.ellipsoid(o, (x, 8.5, 4.0), (4.5, 4.8, 9.5), 6, 10,
                     lambda ring, side: S["SKATETOE"] if math.cos(2 * math.pi * (side + 0.5) / 10) > 0.55 else boot)
    shapes.box(o, (x - 3.9, 3.2, -5.5), (x + 3.9, 4.8, 13.5), S["SKATEBOTTOM"])
    # the blade with its two stands
    shapes.box(o, (x - 0.6, 0.0, -7.0), (x + 0.6, 2.2, 15.0), S["SKATE"])
    shapes.box(o, (x - 0.6, 0.8, 15.0), (x + 0.6, 2.8, 17.0), S["SKATE"])
    for z in (-3.5, 9.5):
        shapes.box(o, (x - 1.0, 2.0, z - 1.2), (x + 1.0, 3.4, z + 1.2), S["SKATE"])


def skirt():
    """A flared skirt round the waist, open, seen from both sides."""
    s = surface("skirt", flags=lwo.SMOOTHING | lwo.DOUBLESIDED, smoothangle=SMOOTH)
    o = lwobject(surfaces=[s])
    prof = []
    for k in range(6):
        t = k / 5
        y = 110.0 - 26.0 * t
        rx = 10.6 + 11.5 * t ** 1.3
        rz = 7.6 + 11.0 * t ** 1.3
        prof.append((y, rx, rz, -0.3 - 0.8 * t))
    shapes.loft(o, prof, 20, 0, top=False, bottom=False)
    s.colortex = _cyl(PICTURES["skirt"], (0.0, 97.0, 0.0), 26.0, wraps=2.0)
    return o


# ---- pictures

SKIN = (250, 212, 186)
TIGHTS = (246, 206, 184)
HAIR = (128, 76, 42)
LEOTARD = (150, 86, 220)


def _body():
    img = paint.vgradient(64, 64, [(0.0, P.lighter(LEOTARD, 0.15)), (1.0, P.darker(LEOTARD, 0.15))])
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(3)
    for _ in range(26):
        x, y = rng.uniform(0, 64), rng.uniform(4, 60)
        paint.sparkle(d, x, y, rng.uniform(1.2, 2.4), P.lighter(LEOTARD, 0.6))
    return img


def _front():
    """The leotard front: a pink heart on a gold-edged panel; black is
    see-through."""
    img = Image.new("RGB", (64, 64), (0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(8, 0), (56, 0), (50, 60), (32, 64), (14, 60)], fill=P.mix(LEOTARD, P.PINK, 0.35))
    d.line([(8, 0), (14, 60), (32, 64), (50, 60), (56, 0)], fill=P.GOLD, width=3)
    paint.heart(d, 32, 26, 11, P.PINK)
    paint.sparkle(d, 24, 20, 3, P.WHITE)
    for x, y in ((20, 44), (44, 44), (32, 52)):
        paint.star(d, x, y, 4, P.GOLD)
    return img


def _limb(top, bottom, split, cuff):
    img = paint.vgradient(32, 64, [(0.0, top), (split, top), (split + 0.01, bottom), (1.0, P.darker(bottom, 0.06))])
    d = ImageDraw.Draw(img)
    if cuff:
        y = int(64 * split)
        d.rectangle([0, y - 3, 31, y], fill=P.PINK)
    return img


def _face():
    """The default face: big eyes, rosy cheeks and a smile under a fringe,
    for a planar map whose middle is the middle of the head."""
    W = 256
    img = Image.new("RGB", (W, W), SKIN)
    img = paint.glow(img, (128, 150), 150, P.lighter(SKIN, 0.35), 0.6)
    d = ImageDraw.Draw(img)
    # the fringe over the forehead
    d.polygon([(0, 0), (W, 0), (W, 70), (210, 86), (170, 64), (128, 84), (86, 62), (46, 86), (0, 70)], fill=HAIR)
    for x in range(10, W, 26):
        d.line([(x, 6), (x + 12, 62)], fill=P.lighter(HAIR, 0.25), width=3)
    for sx in (-1, 1):
        cx = 128 + sx * 48
        d.arc([cx - 24, 92, cx + 24, 116], 200, 340, fill=P.darker(HAIR, 0.2), width=6)
        d.ellipse([cx - 21, 110, cx + 21, 150], fill=P.WHITE, outline=P.darker(HAIR, 0.4), width=3)
        d.ellipse([cx - 14, 116, cx + 14, 148], fill=(70, 120, 200))
        d.ellipse([cx - 8, 124, cx + 8, 142], fill=P.NAVY)
        d.ellipse([cx - 2, 120, cx + 8, 130], fill=P.WHITE)
        for k in range(3):
            d.line([(cx + sx * (8 + 7 * k), 112 - k), (cx + sx * (14 + 9 * k), 100 - 2 * k)], fill=P.NAVY, width=3)
    cheeks = paint.softshape((W, W), lambda m: [m.ellipse([cx - 22, 158, cx + 22, 186], fill=150)
                                                for cx in (60, 196)], 6)
    img = paint.blend(img, (255, 140, 170), cheeks)
    d = ImageDraw.Draw(img)
    d.arc([116, 146, 140, 170], 20, 160, fill=P.darker(SKIN, 0.25), width=4)
    d.chord([96, 168, 160, 206], 10, 170, fill=(200, 60, 90), outline=(150, 40, 70), width=3)
    d.chord([108, 180, 148, 204], 20, 160, fill=(255, 140, 150))
    return img.resize((64, 64), Image.Resampling.LANCZOS)


def _hair():
    img = paint.hgradient(64, 64, [(0.0, HAIR), (0.5, P.lighter(HAIR, 0.15)), (1.0, HAIR)])
    d = ImageDraw.Draw(img)
    for x in range(0, 64, 4):
        d.line([(x, 0), (x + 2, 64)], fill=P.lighter(HAIR, 0.3) if x % 8 else P.darker(HAIR, 0.2), width=1)
    return img


def _flat(colour, w=16, h=16, shade=0.2):
    return paint.vgradient(w, h, [(0.0, P.lighter(colour, shade)), (1.0, P.darker(colour, shade))])


def _boot():
    img = _flat((246, 248, 255), 32, 32, 0.06)
    d = ImageDraw.Draw(img)
    for y in range(6, 24, 5):
        d.line([(12, y), (20, y + 2)], fill=P.LILAC, width=1)
        d.line([(20, y), (12, y + 2)], fill=P.LILAC, width=1)
    return img


def _skirt():
    """Pink to violet with sparkles and a scalloped hem (black is see-through)."""
    img = paint.vgradient(64, 32, [(0.0, P.mix(P.PINK, LEOTARD, 0.5)), (1.0, P.PINK)])
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(9)
    for _ in range(14):
        paint.sparkle(d, rng.uniform(0, 64), rng.uniform(2, 26), rng.uniform(1.0, 2.0), P.WHITE)
    d.rectangle([0, 27, 63, 28], fill=P.GOLD)
    for x in range(0, 64, 8):
        d.pieslice([x, 26, x + 8, 36], 0, 180, fill=(0, 0, 0))
        d.rectangle([x, 31, x + 8, 31], fill=(0, 0, 0))
    return img


def pictures():
    """The skater's textures by file name, as arrays."""
    imgs = {
        "sk_body.tga": _body(),
        "sk_front.tga": _front(),
        "sk_armrt.tga": _limb(LEOTARD, SKIN, 0.42, True),
        "sk_armlf.tga": _limb(LEOTARD, SKIN, 0.42, True),
        "sk_legrt.tga": _limb(TIGHTS, TIGHTS, 0.5, False),
        "sk_leglf.tga": _limb(TIGHTS, TIGHTS, 0.5, False),
        "drnfce3.tga": _face(),
        "sk_hair.tga": _hair(),
        "sk_hairtie.tga": _flat(P.PINK),
        "sk_bootrt.tga": _boot(),
        "sk_bootlf.tga": _boot(),
        "sk_cuffrt.tga": _flat(P.ROSE),
        "sk_cufflf.tga": _flat(P.ROSE),
        "sk_toe.tga": _flat((236, 238, 250), shade=0.1),
        "sk_sole.tga": _flat((150, 110, 90)),
        "sk_blade.tga": paint.vgradient(16, 16, [(0.0, (250, 252, 255)), (0.5, (170, 180, 200)), (1.0, (230, 236, 246))]),
        "sk_skirt.tga": _skirt(),
    }
    out = {}
    for name, img in imgs.items():
        arr = paint.rgb(img)
        if name not in ("sk_front.tga", "sk_skirt.tga"):
            arr = paint.rgb(paint.nonblack(Image.fromarray(arr)))
        out[name] = arr
    return out
