"""The rinks of the competition skate and the program editor, the power
meter and the particle.

Five rink folders, each a scene of its own objects and pictures:
  rink/rink.lws    the Stadium Rink: a big arena in violet and ice blue
  prink/prink.lws  the Training Rink: a bright hall with low benches and windows
  mall/mrink.lws   the Mall Rink: shop fronts, a balcony and two fountains
                   (the nulls "Fountain Null 1" and "Fountain Null 2")
  brink/rink.lws   the Beach Rink: sand, sea, sky, palms and parasols
  trink/trink.lws  the tournament's rink: a grand arena in red and gold, a
                   full crowd, flags and the judges' table
Each has the ice (ice.lwo), the boards (boards.lwo) and lights; crowd.lwo
and banners.lwo are left out at low detail (config/lod.txt), as is the
fountains' spray (fountainspray.lwo). Sizes are rink units (art.arena).

powerbar/meter.lws is the meter the game hangs in front of its camera
(zoom 5, the scene scaled by 0.64 across and up): meter units at depth 30,
one unit 25.6 pixels of the 640 x 480 screen. The needle (needle.lwo) runs
along x from -10 to 4.6 with its rest at -2.6; the sweet spot
(sweetspt.lwo) is keyed and shaped so that the game's placement for a move
of difficulty d covers exactly the stops that hit (-2.6 +- 0.072 (100 - d)).
logo.lwo pauses, butcam.lwo changes the camera, butbka.lwo returns.

helperobj/particle.lwo is the drop of ice or water the game copies for
its particles.
"""
import math
from dataclasses import dataclass, field
from typing import Dict, List, Tuple

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from art import arena, check, label, paint, palette as P, slab
from art.arena import SIDES, mirror
from formats import lwo, lws, tga
from formats.lwo import lwobject

W, H = 256, 256


def _rng(seed):
    return np.random.default_rng(seed)


def _img(pic):
    return paint.rgb(paint.nonblack(pic))


# ---- pictures

def icetile(tint, seed):
    """Ice: a soft blue-white with faint skate marks, tiling."""
    rng = _rng(seed)
    base = np.zeros((H, W, 3), float)
    y, x = np.mgrid[0:H, 0:W]
    wave = 0.5 + 0.25 * np.sin(2 * np.pi * (x / W + 2 * y / H)) + 0.25 * np.sin(2 * np.pi * (3 * x / W - y / H))
    for k in range(3):
        base[..., k] = 238 + 10 * wave - 8 * (1 - tint[k] / 255.0) * (1 - wave) * 3
    img = Image.fromarray(np.clip(base, 0, 255).astype(np.uint8))
    d = ImageDraw.Draw(img)
    for _ in range(26):
        cx, cy, r = rng.uniform(0, W), rng.uniform(0, H), rng.uniform(40, 160)
        a0 = rng.uniform(0, 360)
        col = tuple(int(c) for c in P.mix((214, 228, 244), tint, 0.25))
        for dx in (-W, 0, W):
            for dy in (-H, 0, H):
                d.arc([cx + dx - r, cy + dy - r, cx + dx + r, cy + dy + r], a0, a0 + rng.uniform(20, 70), fill=col,
                      width=1)
    return _img(img.filter(ImageFilter.GaussianBlur(0.6)))


def icelogo(tint, text, emblem, seed):
    """The centre of the ice: the rink's emblem in a ring, on ice that
    fades into the tiled ice at the edges."""
    tile = Image.fromarray(icetile(tint, seed))
    img = tile.copy()
    d = ImageDraw.Draw(img)
    ring = tuple(int(c) for c in P.mix(tint, P.WHITE, 0.25))
    d.ellipse([28, 28, 228, 228], outline=ring, width=8)
    d.ellipse([46, 46, 210, 210], outline=tuple(int(c) for c in P.mix(tint, P.WHITE, 0.55)), width=3)
    if emblem == "star":
        paint.star(d, 128, 118, 52, tuple(int(c) for c in P.mix(tint, P.WHITE, 0.35)))
    elif emblem == "flake":
        paint.snowflake(d, 128, 118, 54, tuple(int(c) for c in P.mix(tint, P.WHITE, 0.2)), width=6)
    elif emblem == "sun":
        col = tuple(int(c) for c in P.mix(tint, P.WHITE, 0.25))
        d.ellipse([96, 86, 160, 150], fill=col)
        for k in range(12):
            a = 2 * math.pi * k / 12
            d.line([(128 + 42 * math.cos(a), 118 + 42 * math.sin(a)), (128 + 60 * math.cos(a), 118 + 60 * math.sin(a))],
                   fill=col, width=6)
    elif emblem == "crown":
        col = tuple(int(c) for c in P.mix(tint, P.WHITE, 0.2))
        d.polygon([(78, 150), (86, 88), (108, 120), (128, 76), (148, 120), (170, 88), (178, 150)], fill=col)
        for x in (86, 128, 170):
            d.ellipse([x - 8, (76 if x == 128 else 88) - 14, x + 8, (76 if x == 128 else 88) + 2], fill=col)
    img = paint.title(img, text, (128, 182), paint.fittext(text, 150, 26, 24), tuple(int(c) for c in
                                                                                    P.darker(tint, 0.1)),
                      P.WHITE, stroke=2)
    # feather into the ice round the edge
    mask = paint.softshape((W, H), lambda m: m.ellipse([14, 14, 242, 242], fill=255), 10)
    return _img(Image.composite(img, tile, mask))


def boardpanels(top, bottom, names):
    """One stretch of boards: a panel for each name, with a rim at the top
    and a kick plate at the bottom."""
    img = paint.vgradient(W, 64, [(0.0, P.WHITE), (1.0, (226, 234, 246))])
    d = ImageDraw.Draw(img)
    n = len(names)
    pw = W // n
    for k, name in enumerate(names):
        x0 = k * pw + 6
        col0, col1 = top[k % len(top)], bottom[k % len(bottom)]
        panel = paint.vgradient(pw - 12, 38, [(0.0, col0), (1.0, col1)])
        img.paste(panel, (x0, 12))
        d.rounded_rectangle([x0, 12, x0 + pw - 13, 49], radius=8, outline=P.WHITE, width=2)
        icon = k % 3
        cx, cy = x0 + 14, 31
        if icon == 0:
            paint.star(d, cx, cy, 9, P.WHITE)
        elif icon == 1:
            paint.snowflake(d, cx, cy, 9, P.WHITE, width=2)
        else:
            paint.heart(d, cx, cy, 8, P.WHITE)
        f = paint.fittext(name, pw - 44, 24, 18)
        img = paint.title(img, name, (x0 + 24 + (pw - 36) / 2, 31), f, P.WHITE,
                          tuple(int(c) for c in P.darker(col1, 0.4)), stroke=2)
        d = ImageDraw.Draw(img)
    d.rectangle([0, 0, W, 7], fill=bottom[0])
    d.rectangle([0, 56, W, 64], fill=(170, 186, 214))
    return _img(img)


def flat(colour, size=16, shade=None):
    img = Image.new("RGB", (size, size), colour)
    if shade is not None:
        img = paint.vgradient(size, size, [(0.0, colour), (1.0, shade)])
    return _img(img)


SKINS = [(255, 220, 190), (240, 196, 160), (200, 150, 110), (150, 100, 70), (255, 230, 210)]
HAIRS = [(60, 40, 30), (200, 150, 60), (30, 25, 25), (170, 80, 40), (240, 220, 150)]


def seats(colour, step, rows=4):
    """Rows of seats: a seat back for every place on a step."""
    img = Image.new("RGB", (W, 128), step)
    d = ImageDraw.Draw(img)
    rh = 128 // rows
    for r in range(rows):
        y = r * rh
        d.rectangle([0, y + rh - 6, W, y + rh], fill=P.darker(step, 0.25))
        for c in range(16):
            x = c * 16
            d.rounded_rectangle([x + 2, y + 8, x + 14, y + rh - 8], radius=3, fill=colour,
                                outline=tuple(int(v) for v in P.darker(colour, 0.3)))
    return _img(img)


def crowd(shirts, density, seed, rows=4, flags=None):
    """People in their seats on black (black shows the seats behind): a
    head, shoulders and now and then a waving arm or a flag; rows of them,
    a person in every column of half a row's height."""
    rng = _rng(seed)
    img = Image.new("RGB", (W, 128), (0, 0, 0))
    d = ImageDraw.Draw(img)
    rh = 128 // rows
    k = rh / 32.0  # the drawing's scale
    colw = max(16, rh // 2)
    for r in range(rows):
        y = r * rh
        for c in range(W // colw):
            if rng.uniform() > density:
                continue
            x = c * colw + colw / 2 + rng.uniform(-2, 2) * k
            shirt = shirts[int(rng.integers(len(shirts)))]
            skin = SKINS[int(rng.integers(len(SKINS)))]
            hair = HAIRS[int(rng.integers(len(HAIRS)))]
            d.rounded_rectangle([x - 7 * k, y + 15 * k, x + 7 * k, y + rh - 4 * k], radius=4 * k, fill=shirt)
            d.ellipse([x - 5 * k, y + 4 * k, x + 5 * k, y + 15 * k], fill=skin)
            d.chord([x - 5 * k, y + 3 * k, x + 5 * k, y + 12 * k], 180, 360, fill=hair)
            wave = rng.uniform()
            if wave < 0.22 and r > 0:
                side = -1 if rng.uniform() < 0.5 else 1
                d.line([(x + 6 * k * side, y + 17 * k), (x + 10 * k * side, y + 4 * k)], fill=shirt,
                       width=max(2, int(3 * k)))
                d.ellipse([x + 10 * k * side - 2 * k, y + 1 * k, x + 10 * k * side + 2 * k, y + 5 * k], fill=skin)
                if flags and wave < 0.1:
                    fc = flags[int(rng.integers(len(flags)))]
                    fx = x + 10 * k * side
                    d.line([(fx, y + 4 * k), (fx, y - 8 * k)], fill=(90, 70, 50), width=1)
                    tip = fx + 9 * k * side
                    d.rectangle([min(fx, tip), y - 8 * k, max(fx, tip), y - 2 * k], fill=fc)
    return paint.rgb(img)


def upperwall(base, glow, seed, flashes=40):
    """The dark wall above the stands: soft light spots and camera flashes."""
    img = paint.vgradient(W, 128, [(0.0, P.darker(base, 0.35)), (1.0, base)])
    rng = _rng(seed)
    for _ in range(5):
        img = paint.glow(img, (rng.uniform(0, W), rng.uniform(60, 128)), 50, glow, 0.3)
    d = ImageDraw.Draw(img)
    for _ in range(flashes):
        paint.sparkle(d, rng.uniform(0, W), rng.uniform(0, 110), rng.uniform(2, 5), P.WHITE)
    return _img(img)


def lamp(colour):
    """A strip of lamps: the same all along, so that any stretch of it
    makes a lamp panel."""
    img = paint.vgradient(16, 32, [(0.0, P.darker(colour, 0.6)), (0.3, colour), (0.4, P.WHITE), (0.6, P.WHITE),
                                   (0.7, colour), (1.0, P.darker(colour, 0.6))])
    return _img(img)


def banner(colours, emblem="star"):
    """A hanging banner with a pointed foot (black around it shows
    through)."""
    img = Image.new("RGB", (64, 128), (0, 0, 0))
    d = ImageDraw.Draw(img)
    a, b = colours
    d.polygon([(4, 0), (60, 0), (60, 104), (32, 126), (4, 104)], fill=a)
    d.polygon([(4, 70), (60, 50), (60, 66), (4, 86)], fill=b)
    d.line([(4, 0), (4, 104), (32, 126), (60, 104), (60, 0)], fill=P.WHITE, width=3)
    if emblem == "star":
        paint.star(d, 32, 32, 16, P.WHITE)
    else:
        paint.snowflake(d, 32, 32, 16, P.WHITE, width=3)
    return paint.rgb(img)


def flag(stripes, seed):
    """An invented country's flag: stripes and a star (black round it)."""
    img = Image.new("RGB", (64, 64), (0, 0, 0))
    d = ImageDraw.Draw(img)
    n = len(stripes)
    for k, c in enumerate(stripes):
        d.rectangle([0, 8 + k * 40 // n, 63, 8 + (k + 1) * 40 // n], fill=c)
    paint.star(d, 14, 20, 8, P.WHITE)
    return paint.rgb(img)


def windows():
    """Hall wall with tall windows onto a winter day."""
    img = Image.new("RGB", (W, 128), (226, 232, 244))
    d = ImageDraw.Draw(img)
    for k in range(4):
        x0 = k * 64 + 10
        sky = paint.vgradient(44, 80, [(0.0, (150, 196, 246)), (0.7, (214, 236, 252)), (1.0, P.WHITE)])
        img.paste(sky, (x0, 16))
        d = ImageDraw.Draw(img)
        d.polygon([(x0, 84), (x0 + 14, 70), (x0 + 26, 78), (x0 + 44, 64), (x0 + 44, 96), (x0, 96)], fill=P.SNOW)
        d.rectangle([x0, 16, x0 + 43, 95], outline=(150, 160, 190), width=3)
        d.line([(x0 + 22, 16), (x0 + 22, 95)], fill=(150, 160, 190), width=2)
    d.rectangle([0, 110, W, 128], fill=(120, 160, 220))
    return _img(img)


def shops(names, colours):
    """Shop fronts: an awning, a sign and a window each."""
    img = Image.new("RGB", (W, 128), (246, 236, 220))
    d = ImageDraw.Draw(img)
    n = len(names)
    sw = W // n
    for k, name in enumerate(names):
        x0 = k * sw
        col = colours[k % len(colours)]
        d.rectangle([x0 + 4, 34, x0 + sw - 4, 124], fill=(250, 246, 240))
        win = paint.vgradient(sw - 20, 56, [(0.0, (190, 226, 250)), (1.0, (140, 190, 236))])
        img.paste(win, (x0 + 10, 62))
        d = ImageDraw.Draw(img)
        for j in range(5):
            gx = x0 + 16 + j * (sw - 32) // 4
            gc = colours[(k + j + 1) % len(colours)]
            d.rounded_rectangle([gx - 5, 96, gx + 5, 116], radius=3, fill=gc)
        for j in range(8):
            ax = x0 + 4 + j * (sw - 8) / 8
            d.rectangle([ax, 48, ax + (sw - 8) / 8, 60], fill=col if j % 2 == 0 else P.WHITE)
        d.rounded_rectangle([x0 + 8, 8, x0 + sw - 8, 42], radius=8, fill=col, outline=P.WHITE, width=2)
        f = paint.fittext(name, sw - 24, 26, 22)
        img = paint.title(img, name, (x0 + sw / 2, 25), f, P.WHITE, tuple(int(c) for c in P.darker(col, 0.45)),
                          stroke=2)
        d = ImageDraw.Draw(img)
    return _img(img)


def tiles(a, b):
    img = Image.new("RGB", (64, 64), a)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 31, 31], fill=b)
    d.rectangle([32, 32, 63, 63], fill=b)
    d.line([(0, 0), (63, 0)], fill=P.WHITE)
    d.line([(0, 0), (0, 63)], fill=P.WHITE)
    return _img(img)


def sand(seed):
    rng = _rng(seed)
    base = np.zeros((128, 128, 3), float)
    n = rng.normal(0, 1, (128, 128))
    for k, c in enumerate((246, 226, 170)):
        base[..., k] = c + 8 * n
    return _img(Image.fromarray(np.clip(base, 0, 255).astype(np.uint8)))


def sea(seed):
    rng = _rng(seed)
    img = paint.vgradient(128, 128, [(0.0, (60, 170, 220)), (1.0, (40, 130, 200))])
    d = ImageDraw.Draw(img)
    for _ in range(40):
        x, y = rng.uniform(0, 128), rng.uniform(0, 128)
        d.line([(x, y), (x + rng.uniform(6, 18), y)], fill=(200, 240, 255), width=1)
    return _img(img)


def sky(seed, top=(90, 170, 240), bottom=(220, 240, 255), sea_line=None):
    """Sky with cumulus clouds; optionally the sea along the bottom."""
    rng = _rng(seed)
    img = paint.vgradient(W, H, [(0.0, top), (0.8, bottom), (1.0, P.WHITE)])
    mask = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(mask)
    for _ in range(9):
        cx, cy = rng.uniform(0, W), rng.uniform(60, 190)
        for k in range(5):
            r = rng.uniform(10, 22)
            ox = rng.uniform(-26, 26)
            for dx in (-W, 0, W):
                d.ellipse([cx + ox + dx - r, cy - r * 0.7, cx + ox + dx + r, cy + r * 0.7], fill=230)
    img = paint.blend(img, P.WHITE, mask.filter(ImageFilter.GaussianBlur(3)))
    if sea_line is not None:
        d = ImageDraw.Draw(img)
        d.rectangle([0, sea_line, W, H], fill=(52, 150, 210))
        for k in range(30):
            x, y = rng.uniform(0, W), rng.uniform(sea_line + 2, H)
            d.line([(x, y), (x + 10, y)], fill=(190, 236, 255))
    return _img(img)


def sunpic():
    img = Image.new("RGB", (64, 64), (0, 0, 0))
    img = paint.glow(img, (32, 32), 32, (255, 240, 170), 1.0)
    d = ImageDraw.Draw(img)
    d.ellipse([16, 16, 48, 48], fill=(255, 250, 210))
    px = paint.rgb(img).copy()
    px[px.max(axis=2) < 48] = 0  # the glow's faint tail would show as a dark square
    return px


def leaves(seed):
    """Palm fronds on black."""
    rng = _rng(seed)
    img = Image.new("RGB", (128, 128), (0, 0, 0))
    d = ImageDraw.Draw(img)
    for k in range(7):
        a = math.pi * (0.1 + 0.8 * k / 6)
        x1, y1 = 64 + 60 * math.cos(a + math.pi), 60 + 40 * math.sin(a) - 10
        d.line([(64, 40), (x1, y1)], fill=(50, 140, 60), width=3)
        for t in np.linspace(0.15, 1.0, 9):
            px, py = 64 + (x1 - 64) * t, 40 + (y1 - 40) * t
            d.line([(px, py), (px + rng.uniform(-8, 8), py + 12 * t + 4)], fill=(70, 180, 80), width=3)
    return paint.rgb(img)


def bark():
    img = Image.new("RGB", (16, 64), (150, 110, 70))
    d = ImageDraw.Draw(img)
    for y in range(0, 64, 8):
        d.line([(0, y), (16, y + 3)], fill=(110, 80, 50), width=2)
    return _img(img)


def stripes(a, b, n=8, size=64):
    img = Image.new("RGB", (size, size), a)
    d = ImageDraw.Draw(img)
    for k in range(0, n, 2):
        d.rectangle([k * size // n, 0, (k + 1) * size // n - 1, size], fill=b)
    return _img(img)


def water():
    img = paint.vgradient(64, 64, [(0.0, (150, 220, 250)), (1.0, (90, 180, 236))])
    d = ImageDraw.Draw(img)
    for k in range(6):
        d.arc([8 + k * 3, 8 + k * 3, 56 - k * 3, 56 - k * 3], 0, 360, fill=(220, 246, 255))
    return _img(img)


def spray():
    """A fountain's spray: white streaks on black."""
    img = Image.new("RGB", (64, 128), (0, 0, 0))
    d = ImageDraw.Draw(img)
    for k in range(9):
        x = 32 + (k - 4) * 6
        d.line([(32, 127), (x + (k - 4) * 2, 10 + abs(k - 4) * 10)], fill=(210, 240, 255), width=2)
    for k in range(18):
        a = k / 18
        d.ellipse([6 + 52 * a - 2, 20 + 30 * abs(a - 0.5), 6 + 52 * a + 2, 24 + 30 * abs(a - 0.5)], fill=P.WHITE)
    return paint.rgb(img)


def judgestable(colour):
    img = paint.vgradient(W, 64, [(0.0, colour), (1.0, P.darker(colour, 0.3))])
    img = paint.title(img, "JUDGES", (128, 32), paint.font(34), P.GOLD, P.darker(colour, 0.55), stroke=3)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, W - 1, 63], outline=P.GOLD, width=4)
    for x in (28, 228):
        paint.star(d, x, 32, 14, P.GOLD)
    return _img(img)


# ---- the rinks

@dataclass
class rinkstyle:
    folder: str
    scene: str
    tint: Tuple[int, int, int]           # of the ice
    emblem: str
    logo: str
    boardtop: List[tuple]
    boardbottom: List[tuple]
    sponsors: List[str]
    rail: Tuple[int, int, int]
    seat: Tuple[int, int, int] = (150, 92, 222)
    step: Tuple[int, int, int] = (70, 60, 120)
    shirts: List[tuple] = field(default_factory=lambda: [P.PINK, P.SKY, P.GOLD, P.MINT, P.VIOLET, P.WHITE])
    density: float = 0.85
    wall: Tuple[int, int, int] = (40, 44, 110)
    wallglow: Tuple[int, int, int] = (150, 120, 240)
    lamp: Tuple[int, int, int] = (255, 244, 214)
    banners: List[tuple] = field(default_factory=lambda: [(P.PINK, P.VIOLET), (P.SKY, P.WHITE), (P.GOLD, P.PINK)])
    ambient: Tuple[Tuple[int, int, int], float] = ((236, 240, 255), 0.6)
    seed: int = 1
    boardh: float = arena.BOARD_H


STANDS_IN = (arena.ICE_X + 12.0, arena.ICE_Z + 12.0)
STANDS_OUT = (arena.ICE_X + 42.0, arena.ICE_Z + 42.0)
STANDS_Y = (arena.BOARD_H, 66.0)
ROOF_Y = 140.0
SEAT_TILE = (40.0, 19.0)   # width along a side, height


class rinkparts:
    """The objects and pictures of one rink, and its scene."""

    def __init__(self, style: rinkstyle):
        self.style = style
        self.objects: Dict[str, lwobject] = {}
        self.pictures: Dict[str, np.ndarray] = {}
        self.scene = lws.scene(first=0, last=1)
        self.items = {}

    def pic(self, name, pic):
        self.pictures[name] = pic
        return name

    def sidedpics(self, prefix, pic):
        """A picture for each side, mirrored where the side needs it."""
        out = {}
        for s in SIDES:
            name = "%s%s.tga" % (prefix, s)
            out[s] = self.pic(name, mirror(pic) if arena.MIRRORED[s] else pic)
        return out

    def add(self, file, obj, parent=None, keys=None):
        self.objects[file] = obj
        it = self.scene.object(file, keys=keys or lws.still(), parent=parent)
        self.items[file] = it
        return it

    def common(self):
        st = self.style
        self.pic("ice.tga", icetile(st.tint, st.seed))
        self.pic("icelogo.tga", icelogo(st.tint, st.logo, st.emblem, st.seed))
        self.add("ice.lwo", arena.ice())
        rng = _rng(st.seed + 5)
        for s in SIDES:
            names = [st.sponsors[int(k)] for k in rng.permutation(len(st.sponsors))[:3]]
            pic = boardpanels(st.boardtop, st.boardbottom, names)
            self.pic("board%s.tga" % s, mirror(pic) if arena.MIRRORED[s] else pic)
        self.pic("boardrim.tga", flat(st.rail, 16, P.darker(st.rail, 0.2)))
        self.add("boards.lwo", arena.boards(st.boardh))

    def stands(self, inner=STANDS_IN, outer=STANDS_OUT, ys=STANDS_Y, sides=SIDES, density=None, flags=None):
        """Seats rising from behind the boards, and the crowd in them."""
        st = self.style
        seatpic = seats(st.seat, st.step)
        seatpics = {s: self.pic("seats%s.tga" % s, mirror(seatpic) if arena.MIRRORED[s] else seatpic) for s in sides}
        tile = (SEAT_TILE[0], SEAT_TILE[1], SEAT_TILE[0])
        o = lwobject(surfaces=arena.sided("seat", seatpics, tile, (0.0, ys[0], 0.0), sides=sides))
        arena.slope(o, sides.index, inner, outer, ys[0], ys[1], sides=sides)
        self.add("stands.lwo", o)
        crowdpics = {}
        for s in sides:
            pic = crowd(st.shirts, st.density if density is None else density, st.seed * 10 + SIDES.index(s),
                        flags=flags)
            crowdpics[s] = self.pic("crowd%s.tga" % s, mirror(pic) if arena.MIRRORED[s] else pic)
        c = lwobject(surfaces=arena.sided("crowd", crowdpics, tile, (0.0, ys[0], 0.0), sides=sides))
        arena.slope(c, sides.index, inner, outer, ys[0], ys[1], shift=0.8, sides=sides)
        self.add("crowd.lwo", c)

    def hall(self, half=STANDS_OUT, y0=STANDS_Y[1], wallpic=None, ceiling=True):
        """Walls from y0 to the roof round the rectangle, lights along their
        top, and the roof."""
        st = self.style
        name = self.pic("wall.tga", wallpic if wallpic is not None else upperwall(st.wall, st.wallglow, st.seed))
        surfs = [arena.surf("walln", name, lwo.AXIS_Z, (60.0, ROOF_Y - y0, 60.0), (0.0, (ROOF_Y + y0) / 2, 0.0)),
                 arena.surf("walle", name, lwo.AXIS_X, (60.0, ROOF_Y - y0, 60.0), (0.0, (ROOF_Y + y0) / 2, 0.0)),
                 arena.surf("roof", self.pic("roof.tga", flat(P.darker(st.wall, 0.5))), lwo.AXIS_Y,
                            (20.0, 1.0, 20.0))]
        o = lwobject(surfaces=surfs)
        arena.walls(o, lambda s: 0 if s in "ns" else 1, half, y0, ROOF_Y)
        if ceiling:
            arena.ceiling(o, 2, half, ROOF_Y)
        self.add("walls.lwo", o)
        self.lamps(arena.along_sides(half, 34.0), ROOF_Y - 44.0, 16.0, 5.0)

    def lamps(self, spots, y, width, height):
        """Lamp panels facing the ice at the places (side, x, z)."""
        name = self.pic("lamp.tga", lamp(self.style.lamp))
        o = lwobject(surfaces=[arena.surf("lampz", name, lwo.AXIS_Z, (16.0, height, 16.0), (0.0, y, 0.0), clamp=False),
                               arena.surf("lampx", name, lwo.AXIS_X, (16.0, height, 16.0), (0.0, y, 0.0), clamp=False)])
        for side, x, z in spots:
            arena.panel(o, 0 if side in "ns" else 1, (x, y, z), width, height, side, lift=0.6)
        self.add("lights.lwo", o)

    def banners(self, half=STANDS_OUT, y=ROOF_Y - 62.0, spacing=32.0, emblem="star", pics=None):
        """Banners hanging on the walls over the stands; each stands at a
        multiple of its width, so its picture lines up with it."""
        st = self.style
        if pics is None:
            pics = [banner(c, emblem) for c in st.banners]
        names = [self.pic("banner%d.tga" % k, p) for k, p in enumerate(pics)]
        width, height = 8.0, 16.0
        o = lwobject(surfaces=[])
        used = {}
        for k, (side, x, z) in enumerate(arena.along_sides(half, spacing)):
            if side in "ns":
                x = round(x / width) * width
            else:
                z = round(z / width) * width
            img = names[k % len(names)]
            along = "z" if side in "ns" else "x"
            if (img, along) not in used:
                used[img, along] = len(o.surfaces)
                axis = lwo.AXIS_Z if along == "z" else lwo.AXIS_X
                o.surfaces.append(arena.surf("ban%d%s" % (names.index(img), along), img, axis,
                                             (width, height, width), (0.0, y, 0.0)))
            arena.panel(o, used[img, along], (x, y, z), width, height, side, lift=1.5)
        self.add("banners.lwo", o)

    def lights(self, sun=((255, 248, 236), 0.7, (40.0, 30.0, 0.0)), fill=((214, 224, 255), 0.35, (-30.0, -50.0, 0.0))):
        st = self.style
        self.scene.ambient(st.ambient[0], st.ambient[1])
        self.scene.light("key", color=sun[0], intensity=sun[1], keys=lws.still(rot=sun[2]))
        self.scene.light("fill", color=fill[0], intensity=fill[1], keys=lws.still(rot=fill[2]))

    def write(self, tree):
        folder = self.style.folder
        for file, obj in self.objects.items():
            check.triangles(file, obj)
            for s in obj.surfaces:
                image = s.colortex.image if s.colortex is not None else None
                check.require(image in self.pictures, "%s/%s: surface %r has no picture", folder, file, s.name)
            tree.write("%s/%s" % (folder, file), lwo.lwob(obj))
        for name, pic in self.pictures.items():
            check.picture("%s/%s" % (folder, name), pic)
            tree.write("%s/%s" % (folder, name), tga.tga(pic))
        tree.text("%s/%s" % (folder, self.style.scene), self.scene.text())


def stadium():
    st = rinkstyle("rink", "rink.lws", (150, 150, 240), "star", "STADIUM",
                   [P.VIOLET, P.PINK, (70, 140, 225)], [(90, 50, 170), (220, 70, 150), (40, 90, 180)],
                   ["SNOWY COCOA", "PENGUIN SKATES", "STAR SCARVES", "FROSTY BITES", "TWIRL TOYS", "ICE POPS"],
                   (120, 90, 220), seed=11)
    r = rinkparts(st)
    r.common()
    r.stands()
    r.hall()
    r.banners()
    r.lights()
    return r


def training():
    st = rinkstyle("prink", "prink.lws", (140, 200, 250), "flake", "PRACTICE",
                   [(70, 140, 225), (120, 190, 245)], [(40, 90, 180), (70, 140, 225)],
                   ["WARM UP", "SKATE CLUB", "GLIDE ON", "TRY AGAIN", "HAVE FUN"],
                   (70, 140, 225), seat=(120, 170, 230), step=(200, 210, 226), density=0.25,
                   wall=(226, 232, 244), ambient=((250, 252, 255), 0.75), seed=23)
    r = rinkparts(st)
    r.common()
    low_out = (arena.ICE_X + 24.0, arena.ICE_Z + 24.0)
    r.stands(outer=low_out, ys=(arena.BOARD_H, 30.0), sides="ns")
    # the hall: window walls from the floor up, a bright roof, strip lights
    hall_half = (arena.ICE_X + 42.0, arena.ICE_Z + 42.0)
    floor = lwobject(surfaces=[arena.surf("floor", r.pic("floor.tga", tiles((214, 220, 232), (196, 204, 220))),
                                          lwo.AXIS_Y, (8.0, 1.0, 8.0), lit=True)])
    arena.floor(floor, 0, (-hall_half[0], -hall_half[1], hall_half[0], hall_half[1]), -0.5, hole=(arena.ICE_X - arena.CORNER, arena.ICE_Z - arena.CORNER))
    r.add("floor.lwo", floor)
    st.wall = (200, 212, 236)
    r.hall(half=hall_half, y0=0.0, wallpic=windows())
    r.lights(sun=((255, 252, 244), 0.6, (50.0, 40.0, 0.0)))
    return r


def mall():
    st = rinkstyle("mall", "mrink.lws", (250, 180, 220), "flake", "MALL",
                   [P.PINK, P.GOLD, P.MINT], [(220, 70, 150), (230, 150, 20), (40, 170, 140)],
                   ["SHOP TILL YOU DROP", "CAFE LATTE", "TOY TOWN", "BOOK NOOK", "SHOE SHINE", "ICE CREAM"],
                   (250, 200, 230), shirts=[P.PINK, P.SKY, P.GOLD, P.MINT, (240, 120, 60), P.WHITE], density=0.55,
                   wall=(246, 236, 220), ambient=((255, 248, 240), 0.7), seed=37)
    r = rinkparts(st)
    r.common()
    half = (arena.ICE_X + 42.0, arena.ICE_Z + 42.0)
    fl = lwobject(surfaces=[arena.surf("floor", r.pic("floor.tga", tiles((250, 236, 214), (236, 214, 190))),
                                       lwo.AXIS_Y, (10.0, 1.0, 10.0), lit=True)])
    arena.floor(fl, 0, (-half[0], -half[1], half[0], half[1]), -0.5, hole=(arena.ICE_X - arena.CORNER, arena.ICE_Z - arena.CORNER))
    r.add("floor.lwo", fl)
    # shop fronts below, the balcony with its shoppers, shops above
    shoppic = shops(["TOYS", "CAFE", "BOOKS", "SHOES"], [P.PINK, (240, 120, 60), P.VIOLET, (40, 170, 140)])
    shoppic2 = shops(["SWEETS", "GAMES", "GIFTS", "MUSIC"], [P.GOLD, P.SKY, P.PINK, P.MINT])
    s_lo = r.sidedpics("shops", shoppic)
    s_hi = r.sidedpics("upper", shoppic2)
    o = lwobject(surfaces=arena.sided("shop", s_lo, (60.0, 40.0, 60.0), (0.0, 20.0, 0.0)) +
                 arena.sided("upper", s_hi, (60.0, 40.0, 60.0), (0.0, 68.0, 0.0)) +
                 [arena.surf("ledge", r.pic("ledge.tga", flat((236, 226, 214), 16, (200, 190, 180))), lwo.AXIS_Y,
                             (8.0, 1.0, 8.0)),
                  arena.surf("skylight", r.pic("skylight.tga", sky(5, (150, 200, 250), (226, 240, 255))),
                             lwo.AXIS_Y, (120.0, 1.0, 120.0))])
    arena.walls(o, lambda s: SIDES.index(s), half, 0.0, 40.0)
    arena.walls(o, lambda s: 4 + SIDES.index(s), half, 40.0, 88.0)
    ledge_in = (half[0] - 10.0, half[1] - 10.0)
    arena.slope(o, lambda s: 8, ledge_in, half, 40.0, 40.0, across=1)
    arena.ceiling(o, 9, half, 110.0)
    arena.walls(o, lambda s: 8, ledge_in, 36.0, 40.0)
    r.add("walls.lwo", o)
    # shoppers leaning on the balcony rail
    crowdpics = {}
    for s in SIDES:
        pic = crowd(st.shirts, st.density, 80 + SIDES.index(s), rows=1)
        crowdpics[s] = r.pic("crowd%s.tga" % s, mirror(pic) if arena.MIRRORED[s] else pic)
    c = lwobject(surfaces=arena.sided("crowd", crowdpics, (12.0, 12.0, 12.0), (0.0, 47.0, 0.0)))
    arena.walls(c, lambda s: SIDES.index(s), (ledge_in[0] + 2.0, ledge_in[1] + 2.0), 41.0, 53.0)
    r.add("crowd.lwo", c)
    # the two fountains on the floor beyond the far boards
    basin = lwobject(surfaces=[
        arena.surf("stone", r.pic("stone.tga", stripes((236, 226, 214), (214, 200, 190), 8, 32)), lwo.AXIS_Y,
                   (6.0, 1.0, 6.0)),
        arena.surf("water", r.pic("water.tga", water()), lwo.AXIS_Y, (12.0, 1.0, 12.0), clamp=True),
    ])
    sprayname = r.pic("spray.tga", spray())
    z_ = arena.ICE_Z + 24.0
    spraying = lwobject(surfaces=[])
    for x in (-60.0, 60.0):
        # each card's picture centred on it
        spraying.surfaces.append(arena.surf("sprayz%d" % len(spraying.surfaces), sprayname, lwo.AXIS_Z,
                                            (14.0, 16.0, 14.0), (x, 12.0, z_), clamp=True, transparency=0.5))
        spraying.surfaces.append(arena.surf("sprayx%d" % len(spraying.surfaces), sprayname, lwo.AXIS_X,
                                            (14.0, 16.0, 14.0), (x, 12.0, z_), clamp=True, transparency=0.5))
    for k, x in enumerate((-60.0, 60.0)):
        z = arena.ICE_Z + 24.0
        arena.cylinder(basin, 0, (x, z), 7.0, 0.0, 3.0, sides=20)
        arena.cylinder(basin, 0, (x, z), 6.2, 0.5, 3.0, sides=20, outward=False)
        arena.cylinder(basin, 0, (x, z), 0.9, 0.0, 12.0, sides=8)
        arena.cylinder(basin, 0, (x, z), 3.0, 11.0, 13.0, sides=12, cap=1)
        centre = basin.addpoint((x, 2.2, z))
        ringpts = [basin.addpoint((x + 6.2 * math.cos(2 * math.pi * i / 20), 2.2, z + 6.2 * math.sin(2 * math.pi * i / 20)))
                   for i in range(20)]
        for i in range(20):
            slab.facing(basin, centre, ringpts[i], ringpts[(i + 1) % 20], 1, (0, 1, 0))
        # the spray: one card facing along z, one along x, each seen from both sides
        p = [spraying.addpoint(v) for v in ((x - 7, 4.0, z), (x + 7, 4.0, z), (x + 7, 20.0, z), (x - 7, 20.0, z))]
        arena.quad(spraying, p[0], p[1], p[2], p[3], 2 * k, (0, 0, -1))
        arena.quad(spraying, p[0], p[1], p[2], p[3], 2 * k, (0, 0, 1))
        q = [spraying.addpoint(v) for v in ((x, 4.0, z - 7), (x, 4.0, z + 7), (x, 20.0, z + 7), (x, 20.0, z - 7))]
        arena.quad(spraying, q[0], q[1], q[2], q[3], 2 * k + 1, (1, 0, 0))
        arena.quad(spraying, q[0], q[1], q[2], q[3], 2 * k + 1, (-1, 0, 0))
        r.scene.null("Fountain Null %d" % (k + 1), keys=lws.still(pos=(x, 14.0, z)))
    r.add("fountains.lwo", basin)
    r.add("fountainspray.lwo", spraying)
    r.lamps(arena.along_sides(half, 40.0), 96.0, 16.0, 4.0)
    r.lights(sun=((255, 244, 230), 0.6, (45.0, 60.0, 0.0)))
    return r


def beach():
    st = rinkstyle("brink", "rink.lws", (120, 210, 230), "sun", "BEACH",
                   [(250, 150, 60), (60, 190, 200), P.GOLD], [(230, 90, 60), (30, 140, 170), (230, 150, 20)],
                   ["SUN CREAM", "SURF SHACK", "COCONUT ICE", "SEA BREEZE", "SANDCASTLE"],
                   (60, 190, 200), seat=(250, 150, 60), step=(240, 220, 170), density=0.5,
                   shirts=[(250, 150, 60), P.PINK, (60, 190, 200), P.GOLD, P.WHITE],
                   ambient=((255, 250, 235), 0.7), seed=53, boardh=5.0)
    r = rinkparts(st)
    r.common()
    # bleachers on the land side, the sea beyond the other
    r.stands(outer=(arena.ICE_X + 30.0, arena.ICE_Z + 30.0), ys=(5.0, 30.0), sides="sew")
    half = (420.0, 320.0)
    ground = lwobject(surfaces=[
        arena.surf("sand", r.pic("sand.tga", sand(st.seed)), lwo.AXIS_Y, (16.0, 1.0, 16.0), lit=True),
        arena.surf("sea", r.pic("sea.tga", sea(st.seed)), lwo.AXIS_Y, (40.0, 1.0, 40.0)),
    ])
    arena.floor(ground, 0, (-half[0], -half[1], half[0], 60.0 + arena.ICE_Z), -0.5,
                hole=(arena.ICE_X - arena.CORNER, arena.ICE_Z - arena.CORNER), cell=20.0)
    # the sea beyond the sand to the north
    xs = np.linspace(-half[0], half[0], 22)
    zs = np.linspace(60.0 + arena.ICE_Z, half[1], 6)
    idx = {(i, j): ground.addpoint((float(x), -1.0, float(z))) for i, x in enumerate(xs) for j, z in enumerate(zs)}
    for i in range(len(xs) - 1):
        for j in range(len(zs) - 1):
            arena.quad(ground, idx[i, j], idx[i + 1, j], idx[i + 1, j + 1], idx[i, j + 1], 1, (0, 1, 0))
    r.add("ground.lwo", ground)
    skypic = r.pic("sky.tga", sky(st.seed, sea_line=None))
    o = lwobject(surfaces=[arena.surf("skyn", skypic, lwo.AXIS_Z, (300.0, 260.0, 300.0), (0.0, 110.0, 0.0)),
                           arena.surf("skye", skypic, lwo.AXIS_X, (300.0, 260.0, 300.0), (0.0, 110.0, 0.0)),
                           arena.surf("sunny", r.pic("sun.tga", sunpic()), lwo.AXIS_Z, (60.0, 60.0, 1.0),
                                      (60.0, 150.0, 0.0), clamp=True)])
    for s in o.surfaces:
        s.colortex.wrap = (lwo.WRAP_REPEAT, lwo.WRAP_CLAMP) if s.name != "sunny" else s.colortex.wrap
    arena.walls(o, lambda s: 0 if s in "ns" else 1, half, -20.0, 240.0, along=40.0)
    arena.panel(o, 2, (60.0, 150.0, half[1] - 4.0), 60.0, 60.0, "n")
    r.add("sky.lwo", o)
    # palms and parasols on the sand
    palms = lwobject(surfaces=[
        arena.surf("bark", r.pic("bark.tga", bark()), lwo.AXIS_Y, (4.0, 1.0, 4.0)),
        arena.surf("parasol", r.pic("parasol.tga", stripes((250, 90, 120), P.WHITE)), lwo.AXIS_Y, (6.0, 1.0, 6.0)),
    ])
    frond = r.pic("frond.tga", leaves(st.seed))
    rng = _rng(st.seed)
    spots = [(side * (arena.ICE_X + 40 + rng.uniform(0, 70)), rng.uniform(-arena.ICE_Z - 30, arena.ICE_Z + 50))
             for side in (1, -1) for _ in range(4)]
    spots += [(rng.uniform(-arena.ICE_X, arena.ICE_X), arena.ICE_Z + 20 + rng.uniform(0, 30)) for _ in range(6)]
    for k, (x, z) in enumerate(spots):
        side = 1 if x >= 0 else -1
        arena.cylinder(palms, 0, (x, z), 1.2, 0.0, 36.0, sides=8)
        # fronds: cards crossing at the crown, their picture centred on it
        fs = len(palms.surfaces)
        palms.surfaces.append(arena.surf("frond%d" % k, frond, lwo.AXIS_Z, (30.0, 30.0, 30.0), (x, 37.0, z), clamp=True))
        for a in range(3):
            ang = math.pi * a / 3
            dx, dz = math.cos(ang) * 15, math.sin(ang) * 15
            p = [palms.addpoint(v) for v in ((x - dx, 22.0, z - dz), (x + dx, 22.0, z + dz), (x + dx, 52.0, z + dz),
                                             (x - dx, 52.0, z - dz))]
            n = (-math.sin(ang), 0.0, math.cos(ang))
            arena.quad(palms, p[0], p[1], p[2], p[3], fs, n)
            arena.quad(palms, p[0], p[1], p[2], p[3], fs, (-n[0], 0.0, -n[2]))
        px, pz = x - side * 14, z + rng.uniform(-10, 10)
        arena.cylinder(palms, 0, (px, pz), 0.3, 0.0, 12.0, sides=6)
        arena.cone(palms, 1, (px, pz), 9.0, 9.0, 14.0, sides=12)
    r.add("palms.lwo", palms)
    banners = [flag([(250, 150, 60), P.WHITE, (60, 190, 200)], 1), flag([P.PINK, P.GOLD], 2),
               flag([(30, 140, 170), P.WHITE], 3)]
    bo = lwobject(surfaces=[arena.surf("bunting%d" % k, r.pic("bunting%d.tga" % k, b), lwo.AXIS_Z, (6.0, 6.0, 6.0))
                            for k, b in enumerate(banners)])
    for k, x in enumerate(np.arange(-120.0, 121.0, 12.0)):
        arena.panel(bo, k % 3, (float(x), 30.0, -arena.ICE_Z - 30.0), 6.0, 6.0, "s")
    for s in bo.surfaces:
        s.colortex.center = (0.0, 30.0, 0.0)
    r.add("banners.lwo", bo)
    r.lights(sun=((255, 250, 220), 0.8, (50.0, 35.0, 0.0)), fill=((200, 230, 255), 0.3, (-20.0, -60.0, 0.0)))
    return r


def tournament():
    st = rinkstyle("trink", "trink.lws", (240, 200, 120), "crown", "CHAMPIONS",
                   [(200, 40, 60), P.GOLD, (40, 60, 160)], [(140, 20, 40), (220, 150, 20), (20, 30, 110)],
                   ["GOLD MEDAL", "GRAND PRIX", "CHAMPIONS CUP", "TOP SPIN", "PERFECT SIX", "STAR SKATE"],
                   (200, 40, 60), seat=(200, 40, 60), step=(90, 40, 50), density=0.97,
                   shirts=[(200, 40, 60), P.GOLD, P.WHITE, (40, 60, 160), P.PINK, P.SKY],
                   wall=(60, 20, 40), wallglow=(255, 190, 90), lamp=(255, 236, 180),
                   banners=[((200, 40, 60), P.GOLD), ((40, 60, 160), P.WHITE), (P.GOLD, (200, 40, 60))],
                   ambient=((255, 244, 230), 0.6), seed=71)
    r = rinkparts(st)
    r.common()
    flags = [(200, 40, 60), (40, 60, 160), P.GOLD, (40, 170, 90), P.WHITE]
    r.stands(flags=flags)
    r.hall()
    pics = [flag([(200, 40, 60), P.WHITE, (200, 40, 60)], 1), flag([(40, 60, 160), P.GOLD], 2),
            flag([(40, 170, 90), P.WHITE, (250, 150, 60)], 3), flag([P.GOLD, (200, 40, 60)], 4),
            flag([P.SKY, P.WHITE, P.SKY], 5)]
    r.banners(pics=pics, spacing=20.0)
    # the judges' table at the boards on the near side, facing the ice
    table = lwobject(surfaces=[
        arena.surf("judgetable", r.pic("judges.tga", mirror(judgestable((40, 60, 160)))), lwo.AXIS_Z,
                   (60.0, 6.0, 1.0), (0.0, 12.0, 0.0), clamp=True),
        arena.surf("judgetop", r.pic("judgetop.tga", flat(P.GOLD)), lwo.AXIS_Y, (8.0, 1.0, 8.0)),
    ])
    z0 = -arena.ICE_Z - 4.0
    arena.panel(table, 0, (0.0, 12.0, z0), 60.0, 6.0, "s")
    a, b = table.addpoint((-30.0, 15.0, z0)), table.addpoint((30.0, 15.0, z0))
    c, d = table.addpoint((30.0, 15.0, z0 - 5.0)), table.addpoint((-30.0, 15.0, z0 - 5.0))
    arena.quad(table, a, b, c, d, 1, (0, 1, 0))
    r.add("judges.lwo", table)
    r.lights(sun=((255, 240, 220), 0.7, (45.0, 25.0, 0.0)), fill=((255, 220, 200), 0.35, (-30.0, -40.0, 0.0)))
    return r


RINKS = [stadium, training, mall, beach, tournament]


# ---- the power meter

METER_Z = 30.0
BAR_Y = -7.0
NEEDLE_REST = -2.6
# The sweet spot's own centre and half width along x: the game offsets it
# by 0.25 - 0.465 d and scales it by 2.5 - 0.025 d, so centred at -18.6 with
# half width 2.88 and keyed at 43.65 it spans -2.6 -+ 0.072 (100 - d).
SWEET_CENTRE, SWEET_HALF = -18.6, 2.88
SWEET_KEY = NEEDLE_REST - SWEET_CENTRE * 2.5 - 0.25   # 43.65


def bar_picture():
    """The scale: cool blue where the needle winds up (left of -6), then a
    glow that is brightest at the rest, ticks every 10 percent."""
    img = Image.new("RGB", (256, 32), P.NAVY)
    d = ImageDraw.Draw(img)
    x_of = lambda pos: (pos + 10.6) / 15.8 * 256
    for px in range(256):
        pos = px / 256 * 15.8 - 10.6
        p = max(0.0, 100 - abs(pos - NEEDLE_REST) / 0.072)
        if pos < -6.0:
            col = P.mix((60, 80, 160), (110, 140, 220), (pos + 10.6) / 4.6)
        else:
            col = P.mix((230, 70, 90), (120, 230, 120), p / 100) if p < 100 else (120, 230, 120)
            col = P.mix(col, P.GOLD, max(0.0, (p - 85) / 15) * 0.6)
        d.line([(px, 6), (px, 25)], fill=tuple(int(c) for c in col))
    for k in range(-10, 11):
        pos = NEEDLE_REST + k * 0.72
        if -10.6 < pos < 5.2:
            x = x_of(pos)
            d.line([(x, 6), (x, 11 if k % 5 else 14)], fill=P.WHITE, width=1)
    d.rounded_rectangle([0, 3, 255, 28], radius=8, outline=P.WHITE, width=3)
    return _img(img)


def sweet_picture():
    img = paint.vgradient(64, 16, [(0.0, (255, 250, 200)), (0.5, P.GOLD), (1.0, (240, 150, 20))])
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 63, 15], outline=P.WHITE, width=2)
    for x in (16, 32, 48):
        paint.sparkle(d, x, 8, 5, P.WHITE)
    return _img(img)


def needle_picture():
    img = paint.hgradient(16, 64, [(0.0, (200, 20, 60)), (0.5, (255, 90, 120)), (1.0, (200, 20, 60))])
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 15, 63], outline=P.WHITE, width=2)
    return _img(img)


def meter_object(pts_xy, z, surf):
    """A flat shape facing the camera (towards -z) at depth z."""
    o = lwobject(surfaces=[surf])
    idx = [o.addpoint((x, y, z)) for x, y in pts_xy]
    cx = sum(x for x, _ in pts_xy) / len(pts_xy)
    cy = sum(y for _, y in pts_xy) / len(pts_xy)
    c = o.addpoint((cx, cy, z))
    for i in range(len(idx)):
        slab.facing(o, c, idx[i], idx[(i + 1) % len(idx)], 0, (0, 0, -1))
    return o


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def pause_picture():
    """The logo that pauses: a star badge with the pause bars."""
    img = paint.vgradient(128, 128, [(0.0, (255, 220, 240)), (1.0, P.PINK)])
    d = ImageDraw.Draw(img)
    d.ellipse([6, 6, 121, 121], outline=P.WHITE, width=5)
    paint.star(d, 64, 58, 40, P.GOLD, outline=P.WHITE, width=3)
    d.rounded_rectangle([50, 42, 59, 74], radius=3, fill=P.NAVY)
    d.rounded_rectangle([69, 42, 78, 74], radius=3, fill=P.NAVY)
    img = paint.title(img, "Pause", (64, 100), paint.font(20), P.NAVY, P.WHITE, stroke=2)
    return _img(img)


def camera_picture():
    img = paint.vgradient(128, 128, [(0.0, (236, 248, 255)), (1.0, (140, 200, 246))])
    d = ImageDraw.Draw(img)
    d.ellipse([6, 6, 121, 121], outline=P.WHITE, width=5)
    d.rounded_rectangle([30, 40, 98, 82], radius=8, fill=P.NAVY)
    d.rectangle([44, 32, 66, 42], fill=P.NAVY)
    d.ellipse([50, 46, 78, 74], fill=P.SKY, outline=P.WHITE, width=3)
    img = paint.title(img, "Camera", (64, 102), paint.font(18), P.NAVY, P.WHITE, stroke=2)
    return _img(img)


def write_meter(tree):
    folder = "powerbar"
    s = lws.scene(first=0, last=1)
    pics = {}
    objs = {}
    bar = arena.surf("meterbar", "meterbar.tga", lwo.AXIS_Z, (15.8, 1.6, 1.0), (-2.7, BAR_Y, 0.0), clamp=True)
    pics["meterbar.tga"] = bar_picture()
    objs["meterbar.lwo"] = meter_object(slab.roundrect(15.8, 1.6, 0.5), METER_Z, bar)
    s.object("meterbar.lwo", keys=lws.still(pos=(-2.7, BAR_Y, 0.0)))
    # the sweet spot, shaped round its own centre (see SWEET_CENTRE)
    sweet = arena.surf("sweetspot", "sweetspt.tga", lwo.AXIS_Z, (2 * SWEET_HALF, 0.6, 1.0),
                       (SWEET_CENTRE, 0.0, 0.0), clamp=True)
    pics["sweetspt.tga"] = sweet_picture()
    objs["sweetspt.lwo"] = meter_object(rect(SWEET_CENTRE - SWEET_HALF, -0.3, SWEET_CENTRE + SWEET_HALF, 0.3),
                                        METER_Z - 0.3, sweet)
    s.object("sweetspt.lwo", keys=lws.still(pos=(SWEET_KEY, BAR_Y, 0.0)))
    needle = arena.surf("needle", "needle.tga", lwo.AXIS_Z, (0.36, 2.4, 1.0), clamp=True)
    pics["needle.tga"] = needle_picture()
    objs["needle.lwo"] = meter_object([(0.0, 1.2), (0.18, 0.7), (0.18, -1.2), (-0.18, -1.2), (-0.18, 0.7)],
                                      METER_Z - 0.6, needle)
    s.object("needle.lwo", keys=lws.still(pos=(NEEDLE_REST, BAR_Y, 0.0)))
    # the buttons: pause (the logo) and camera at the right, back at the top left
    for file, pic, at in (("logo.lwo", pause_picture(), (7.4, BAR_Y)), ("butcam.lwo", camera_picture(), (10.5, BAR_Y))):
        face = file[:-4] + "_face.tga"
        rim = file[:-4] + "_rim.tga"
        objs[file] = slab.button(slab.circle(1.35), 0.6, 0.2, "label", face, rim)
        pics[face] = pic
        pics[rim] = label.rim("pink" if file == "logo.lwo" else "ice")
        s.object(file, keys=lws.still(pos=(at[0], at[1], METER_Z)))
    back = slab.button(slab.roundrect(4.6, 1.7, 0.7), 0.6, 0.2, "label", "butbka_face.tga", "butbka_rim.tga")
    bp = 5
    pics["butbka_face.tga"] = label.face("Back", int(4.6 * 25.6) - 2 * bp, int(1.7 * 25.6) - 2 * bp, "ice", "back")
    pics["butbka_rim.tga"] = label.rim("ice")
    objs["butbka.lwo"] = back
    s.object("butbka.lwo", keys=lws.still(pos=(-9.4, 7.9, METER_Z)))
    for file, obj in objs.items():
        check.triangles(file, obj)
        for sf in obj.surfaces:
            check.require(sf.colortex.image in pics, "%s: no picture for %s", file, sf.name)
        tree.write("%s/%s" % (folder, file), lwo.lwob(obj))
    for name, pic in pics.items():
        check.picture(name, pic)
        tree.write("%s/%s" % (folder, name), tga.tga(pic))
    # no lights of its own: the meter must not change the rink's
    text = "\n".join(l for l in s.text().split("\n") if not l.startswith(("AmbientColor", "AmbIntensity")))
    tree.text("%s/meter.lws" % folder, text)


# ---- the particle

def write_particle(tree):
    """A small diamond of ice, 8 units from its centre to each point."""
    o = lwobject(surfaces=[arena.surf("drop", "drop.tga", lwo.AXIS_Z, (16.0, 16.0, 16.0), clamp=True)])
    r = 8.0
    pts = [o.addpoint(p) for p in ((r, 0, 0), (-r, 0, 0), (0, r, 0), (0, -r, 0), (0, 0, r), (0, 0, -r))]
    for a in (0, 1):
        for b in (2, 3):
            for c in (4, 5):
                p, q, w = pts[a], pts[b], pts[c]
                centre = [o.points[k] for k in (p, q, w)]
                out = tuple(sum(v[i] for v in centre) for i in range(3))
                slab.facing(o, p, q, w, 0, out)
    img = Image.new("RGB", (16, 16), (200, 236, 255))
    img = paint.glow(img, (8, 8), 9, P.WHITE, 1.0)
    tree.write("helperobj/particle.lwo", lwo.lwob(o))
    tree.write("helperobj/drop.tga", tga.tga(_img(img)))


def generate(tree):
    for make in RINKS:
        make().write(tree)
    write_meter(tree)
    write_particle(tree)
