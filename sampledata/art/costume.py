"""The costume pictures of the create-skater screen: leotards (designs of
four colour variants), skirts, boots, and the palettised pictures of the
limbs and hair that the game tints with the skin and hair colours.

Palettised (PCX) pictures keep their tinted parts in fixed palette ranges:
entries 0-28 are skin (each channel times the skin colour / 128), 32-63
sheer tights (a quarter of the entry, three quarters skin), 64-95 hair
(times the hair colour / 128, on hair surfaces only); entries from 96 on are
the picture's own colours. A tinted entry of level 128 shows the colour
itself.
"""
import numpy as np
from PIL import Image, ImageDraw

from art import paint, palette as P

SKIN0, SKINN = 0, 29
TIGHTS0, TIGHTSN = 32, 32
HAIR0, HAIRN = 64, 32
OWN0 = 96

# Leotard colour variants, each design comes in all four.
VARIANTS = [(150, 86, 220), (255, 110, 176), (84, 166, 238), (64, 196, 170)]
DESIGNS = ["heart", "stripes", "stars"]


def _ramp(base, count, lo, hi):
    """count grey levels from lo to hi (the tinted ranges)."""
    return [(int(round(v)),) * 3 for v in np.linspace(lo, hi, count)]


def palettised(img, masks):
    """An RGB picture and its tinted parts as (indices, palette).

    masks: (L image of where a range goes, shade L image 0..255, range
    start, range size); the rest of the picture is quantised into the
    picture's own entries."""
    own = img.convert("RGB").quantize(colors=256 - OWN0, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    idx = np.asarray(own, dtype=np.int32) + OWN0
    pal = np.zeros((256, 3), np.uint8)
    ownpal = np.array(own.getpalette()[: 3 * (256 - OWN0)], np.uint8).reshape(-1, 3)
    pal[OWN0:OWN0 + len(ownpal)] = ownpal
    pal[SKIN0:SKIN0 + SKINN] = _ramp(128, SKINN, 84, 140)
    pal[TIGHTS0:TIGHTS0 + TIGHTSN] = [P.mix((150, 110, 120), (255, 236, 244), t) for t in np.linspace(0, 1, TIGHTSN)]
    pal[HAIR0:HAIR0 + HAIRN] = _ramp(128, HAIRN, 56, 196)
    for where, shade, start, count in masks:
        m = np.asarray(where, np.uint8) > 127
        s = np.asarray(shade, np.float64) / 255.0
        idx[m] = start + np.round(s[m] * (count - 1)).astype(np.int32)
    return idx.astype(np.uint8), pal


# ---- leotards: the front panel (black is see-through) and the body fabric

def _fabric(colour, design, w=64, h=64):
    img = paint.vgradient(w, h, [(0.0, P.lighter(colour, 0.2)), (1.0, P.darker(colour, 0.18))])
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(DESIGNS.index(design) * 10 + VARIANTS.index(colour))
    if design == "heart":
        for _ in range(24):
            paint.sparkle(d, rng.uniform(0, w), rng.uniform(12, h - 4), rng.uniform(1.2, 2.4), P.lighter(colour, 0.6))
    elif design == "stripes":
        for x in range(-h, w, 12):
            d.line([(x, h), (x + h, 0)], fill=P.lighter(colour, 0.45), width=4)
    else:
        for _ in range(10):
            paint.star(d, rng.uniform(4, w - 4), rng.uniform(16, h - 6), rng.uniform(2.5, 4.0), P.GOLD)
    return img


def leotard_body(k):
    """(kind, picture) of choice k: a PCX for hearts and stars (the stars
    design with a bare neck in the skin range), a JPEG for stripes."""
    design, colour = DESIGNS[k // 4], VARIANTS[k % 4]
    img = _fabric(colour, design)
    if design == "stripes":
        return "jpg", paint.rgb(img)
    masks = []
    if design == "stars":
        # the collar is the top sixth of the picture: bare skin there
        where = Image.new("L", img.size, 0)
        ImageDraw.Draw(where).rectangle([0, 0, 63, 10], fill=255)
        shade = paint.vgradient(64, 64, [(0.0, (200,) * 3), (0.17, (120,) * 3), (1.0, (120,) * 3)]).convert("L")
        masks.append((where, shade, SKIN0, SKINN))
    return "pcx", palettised(img, masks)


def leotard_front(k):
    design, colour = DESIGNS[k // 4], VARIANTS[k % 4]
    img = Image.new("RGB", (64, 64), (0, 0, 0))
    d = ImageDraw.Draw(img)
    panel = P.mix(colour, P.WHITE, 0.25)
    if design == "heart":
        d.polygon([(8, 0), (56, 0), (50, 60), (32, 64), (14, 60)], fill=P.mix(colour, P.PINK, 0.35))
        d.line([(8, 0), (14, 60), (32, 64), (50, 60), (56, 0)], fill=P.GOLD, width=3)
        paint.heart(d, 32, 26, 11, P.PINK if colour != VARIANTS[1] else P.WHITE)
        paint.sparkle(d, 24, 20, 3, P.WHITE)
    elif design == "stripes":
        for y in range(6, 60, 12):
            d.rectangle([10, y, 54, y + 5], fill=panel)
        d.ellipse([24, 20, 40, 36], fill=P.GOLD, outline=P.WHITE, width=2)
    else:
        paint.star(d, 32, 30, 20, P.GOLD, outline=P.WHITE, width=2)
        for x, y in ((14, 12), (50, 12), (14, 52), (50, 52)):
            paint.star(d, x, y, 6, panel)
    return paint.rgb(img)


# ---- skirts (black is see-through; "!" names make them half transparent)

SKIRTS = [
    ("skirt1.tga", P.PINK, "scallop"),
    ("!skirt2.tga", P.LILAC, "chiffon"),
    ("skirt3.tga", (84, 166, 238), "zigzag"),
    ("!skirt4.tga", (255, 190, 220), "chiffon"),
    ("skirt5.jpg", (64, 196, 170), "plain"),
]


def skirt(colour, kind):
    img = paint.vgradient(64, 32, [(0.0, P.darker(colour, 0.12)), (1.0, P.lighter(colour, 0.2))])
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(len(kind) * 7 + colour[0])
    for _ in range(12):
        paint.sparkle(d, rng.uniform(0, 64), rng.uniform(2, 24), rng.uniform(1.0, 2.0), P.WHITE)
    if kind == "scallop":
        d.rectangle([0, 27, 63, 28], fill=P.GOLD)
        for x in range(0, 64, 8):
            d.pieslice([x, 26, x + 8, 36], 0, 180, fill=(0, 0, 0))
            d.rectangle([x, 31, x + 8, 31], fill=(0, 0, 0))
    elif kind == "zigzag":
        for x in range(0, 64, 8):
            d.polygon([(x, 31), (x + 4, 25), (x + 8, 31)], fill=(0, 0, 0))
        d.line([(0, 24), (63, 24)], fill=P.WHITE, width=1)
    elif kind == "chiffon":
        for x in range(0, 64, 6):
            d.line([(x, 0), (x + 3, 31)], fill=P.lighter(colour, 0.45), width=1)
    else:
        d.rectangle([0, 26, 63, 31], fill=P.WHITE)
    return paint.rgb(img)


# ---- boots: white, pink, lilac, gold, navy; the blades silver or gold

BOOTS = [(246, 248, 255), (255, 150, 200), (206, 180, 246), (255, 214, 110), (60, 72, 150)]
BLADES = [(220, 228, 242), (220, 228, 242), (230, 216, 250), (255, 214, 110), (220, 228, 242)]


def boot(k):
    """The boot shaft as a PCX (the picture's own colours only)."""
    colour = BOOTS[k]
    img = paint.vgradient(32, 32, [(0.0, P.lighter(colour, 0.1)), (1.0, P.darker(colour, 0.08))])
    d = ImageDraw.Draw(img)
    lace = P.NAVY if k != 4 else P.WHITE
    for y in range(6, 24, 5):
        d.line([(12, y), (20, y + 2)], fill=lace, width=1)
        d.line([(20, y), (12, y + 2)], fill=lace, width=1)
    return palettised(img, [])


def boot_part(k, part):
    colour = BOOTS[k]
    if part == "cuff":
        c = P.PINK if k != 1 else P.WHITE
        return paint.rgb(paint.vgradient(16, 16, [(0.0, P.lighter(c, 0.2)), (1.0, P.darker(c, 0.2))]))
    if part == "toe":
        return paint.rgb(paint.vgradient(16, 16, [(0.0, P.lighter(colour, 0.2)), (1.0, P.darker(colour, 0.1))]))
    if part == "sole":
        return paint.rgb(paint.vgradient(16, 16, [(0.0, (160, 118, 96)), (1.0, (120, 84, 66))]))
    blade = BLADES[k]
    return paint.rgb(paint.vgradient(16, 16, [(0.0, P.lighter(blade, 0.5)), (0.5, P.darker(blade, 0.2)),
                                              (1.0, P.lighter(blade, 0.3))]))


# ---- the tinted parts of the body

def arm(k):
    """A bare arm (skin) with a bracelet near the wrist."""
    img = Image.new("RGB", (32, 64), P.PINK)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 50, 31, 53], fill=P.GOLD)
    where = Image.new("L", (32, 64), 255)
    ImageDraw.Draw(where).rectangle([0, 50, 31, 53], fill=0)
    shade = paint.hgradient(32, 64, [(0.0, (110,) * 3), (0.5, (200,) * 3), (1.0, (110,) * 3)]).convert("L")
    return palettised(img, [(where, shade, SKIN0, SKINN)])


def leg(k):
    """Sheer tights, a little lighter down the middle of the leg."""
    img = Image.new("RGB", (32, 64), P.WHITE)
    where = Image.new("L", (32, 64), 255)
    shade = paint.hgradient(32, 64, [(0.0, (60,) * 3), (0.5, (230,) * 3), (1.0, (60,) * 3)]).convert("L")
    return palettised(img, [(where, shade, TIGHTS0, TIGHTSN)])


def hair_side(k):
    """Hair strands in the hair range."""
    img = Image.new("RGB", (64, 64), P.WHITE)
    shade = Image.new("L", (64, 64), 128)
    d = ImageDraw.Draw(shade)
    for x in range(0, 64, 4):
        d.line([(x, 0), (x + 2, 64)], fill=170 if x % 8 else 70, width=1)
    where = Image.new("L", (64, 64), 255)
    return palettised(img, [(where, shade, HAIR0, HAIRN)])


def hair_tie(k):
    """A pink band with a bow, on hair at its edges."""
    img = paint.vgradient(16, 16, [(0.0, P.lighter(P.PINK, 0.3)), (1.0, P.darker(P.PINK, 0.1))])
    where = Image.new("L", (16, 16), 0)
    ImageDraw.Draw(where).rectangle([0, 0, 15, 2], fill=255)
    ImageDraw.Draw(where).rectangle([0, 13, 15, 15], fill=255)
    shade = Image.new("L", (16, 16), 140)
    return palettised(img, [(where, shade, HAIR0, HAIRN)])
