"""The rinks: the ice a program is skated on, one folder each, in the order
of the game's rink table: the stadium (rink/rink.lws), the training rink
(prink/prink.lws), the mall (mall/mrink.lws, with two fountains and their
nulls), the beach (brink/rink.lws) and the tournament's (trink/trink.lws).

A rink is modelled small and grown by the game as it loads it (20 times in
x and z, 10 times in height): the ice inside rounded boards, a floor round
them, the stands (crowd.lwo: tiers with the crowd on their risers, or the
mall's shop fronts) and a ring of pennants over them (banners.lwo). The
skater's box (x -1840..1848, z -892..892) lies inside the boards, and every
skating camera stands on the floor between the boards and the stands.
Each rink has its own colours and the logo painted on its ice. A rink
whose scene an earlier module has written is left as it is.
"""
import math
import random
from dataclasses import dataclass
from typing import Optional, Tuple

import numpy as np
from PIL import Image, ImageDraw

from art import check, paint, palette as P, slab
from formats import lwo, lws, tga
from formats.lwo import lwobject, surface, texture
from formats.lws import key

SCALE = (20.0, 10.0, 20.0)        # what the game multiplies a rink by
ICE = (96.0, 48.0)                # half sizes of the ice inside the boards
CORNER = 10.0
BOARDS_H, BOARDS_T = 6.0, 1.0
STANDS_GAP = 27.0                 # floor between the boards and the first tier
TIER_D, TIER_H = 6.0, 8.0
FLOOR_OUT = 70.0                  # the floor reaches under the stands this far
BANNER_H = 5.0

# Where the game's skating cameras stand (world units): all on the floor
# between the boards and the stands.
CAMERAS = [(0, 117, -1189), (0, 92, -828), (0, 143, -316), (2058, 143, 0), (248, 143, 1185), (-2312, 143, -31)]
SKATER_BOX = (-1840.0, -892.0, 1848.0, 892.0)


@dataclass
class style:
    folder: str
    scene: str
    name: str
    tiers: int
    ice: Tuple[int, int, int]          # tint of the ice towards its edges
    logo: str                          # "star", "flake", "heart", "sun", "crown"
    logocolour: Tuple[int, int, int]
    boards: Tuple[int, int, int]       # the boards' panels
    accents: Tuple[Tuple[int, int, int], ...]
    rail: Tuple[int, int, int]
    floor: Tuple[int, int, int]
    floorkind: str                     # "carpet", "tiles", "sand"
    stands: str                        # "crowd" or "shops"
    shirts: Tuple[Tuple[int, int, int], ...]
    banners: bool
    fountains: bool = False
    words: Tuple[str, ...] = ("DORN", "SKATE", "ICE", "STARS")


RINKS = [
    style("rink", "rink.lws", "stadium", 5, (198, 224, 250), "star", P.PINK, P.WHITE, (P.PINK, P.VIOLET, P.GOLD),
          P.VIOLET, (64, 70, 132), "carpet", "crowd",
          ((255, 120, 186), (150, 92, 222), (255, 198, 58), (70, 140, 225), (250, 250, 250), (110, 214, 192)), True),
    style("prink", "prink.lws", "training", 2, (206, 232, 248), "flake", P.SKY, (228, 244, 255), (P.SKY, P.BLUE),
          P.BLUE, (120, 132, 160), "carpet", "crowd",
          ((70, 140, 225), (132, 196, 246), (240, 247, 255), (120, 120, 140)), False,
          words=("PRACTICE", "GLIDE", "SPIN")),
    style("mall", "mrink.lws", "mall", 3, (214, 232, 246), "heart", P.ROSE, (220, 246, 255), (P.MINT, P.PINK, P.GOLD),
          (90, 170, 200), (230, 214, 190), "tiles", "shops",
          ((255, 120, 186), (150, 232, 214), (255, 198, 58)), True, fountains=True,
          words=("SHOP", "SKATE", "TOYS", "CAFE")),
    style("brink", "rink.lws", "beach", 4, (210, 238, 246), "sun", P.GOLD, (255, 246, 214), ((255, 150, 60), P.MINT, P.SKY),
          (255, 150, 60), (236, 210, 150), "sand", "crowd",
          ((255, 150, 60), (255, 236, 120), (90, 210, 220), (255, 120, 150), (250, 250, 250)), True,
          words=("SURF", "SUN", "SKATE", "WAVES")),
    style("trink", "trink.lws", "tournament", 6, (200, 220, 246), "crown", P.GOLD, (30, 38, 96), (P.GOLD, P.WHITE, P.PINK),
          P.GOLD, (40, 44, 90), "carpet", "crowd",
          ((255, 198, 58), (250, 250, 250), (255, 120, 186), (70, 140, 225), (150, 92, 222), (200, 60, 60)), True,
          words=("DORN", "CHAMPIONS", "GOLD", "SKATE")),
]

UP = (0.0, 1.0, 0.0)


def outline(offset, seg=8):
    """The boards' line moved out by offset: points (x, z) round the rink."""
    w, h = 2 * (ICE[0] + offset), 2 * (ICE[1] + offset)
    return slab.roundrect(w, h, CORNER + offset, seg)


def outward(pts, i):
    """The horizontal direction out of the rink at point i."""
    x, z = pts[i]
    px, pz = pts[i - 1]
    nx, nz = pts[(i + 1) % len(pts)]
    tx, tz = nx - px, nz - pz
    n = (tz, -tx)
    if n[0] * x + n[1] * z < 0:
        n = (-n[0], -n[1])
    l = math.hypot(*n) or 1.0
    return n[0] / l, n[1] / l


def _pt(o, x, y, z):
    return o.addpoint((x, y, z))


def wall(o, pts, y0, y1, s, inwards=True):
    """A wall standing on a closed line, facing into the rink or out of it."""
    n = len(pts)
    lo = [_pt(o, x, y0, z) for x, z in pts]
    hi = [_pt(o, x, y1, z) for x, z in pts]
    for i in range(n):
        j = (i + 1) % n
        mx, mz = (pts[i][0] + pts[j][0]) / 2, (pts[i][1] + pts[j][1]) / 2
        d = (-mx, 0.0, -mz) if inwards else (mx, 0.0, mz)
        slab.facing(o, lo[i], lo[j], hi[j], s, d)
        slab.facing(o, lo[i], hi[j], hi[i], s, d)


def band(o, inner, outer, y, s, towards=UP):
    """A flat ring between two closed lines of the same count, at height y."""
    n = len(inner)
    a = [_pt(o, x, y, z) for x, z in inner]
    b = [_pt(o, x, y, z) for x, z in outer]
    for i in range(n):
        j = (i + 1) % n
        slab.facing(o, a[i], a[j], b[j], s, towards)
        slab.facing(o, a[i], b[j], b[i], s, towards)


def flat(image, size, centre=(0.0, 0.0, 0.0), axis=lwo.AXIS_Y, repeat=False):
    wrap = (lwo.WRAP_REPEAT, lwo.WRAP_REPEAT) if repeat else (lwo.WRAP_CLAMP, lwo.WRAP_CLAMP)
    return texture(lwo.PLANAR, axis, size=size, center=centre, image=image, wrap=wrap)


def round_y(image, y0, y1, wraps):
    return texture(lwo.CYLINDRICAL, lwo.AXIS_Y, size=(1.0, y1 - y0, 1.0), center=(0.0, (y0 + y1) / 2, 0.0),
                   image=image, wraps=(float(wraps), 1.0), wrap=(lwo.WRAP_REPEAT, lwo.WRAP_CLAMP))


# ---- the objects

ICE_TILE = 24.0   # the ice's picture repeats every so many units
LOGO = 14.0       # half the size of the logo painted at the centre


def iceobject(st):
    """The ice: rings of the boards' line shrinking to the centre, with the
    rink's logo laid on it."""
    pic, logopic = st.folder + "_ice.tga", st.folder + "_logo.tga"
    s = surface("ice", colortex=flat(pic, (ICE_TILE, 1.0, ICE_TILE), repeat=True))
    mark = surface("logo", colortex=flat(logopic, (-2 * LOGO, 1.0, 2 * LOGO)))
    o = lwobject(surfaces=[s, mark])
    corners = [_pt(o, x, 0.02, z) for x, z in ((-LOGO, -LOGO), (LOGO, -LOGO), (LOGO, LOGO), (-LOGO, LOGO))]
    slab.facing(o, corners[0], corners[1], corners[2], 1, UP)
    slab.facing(o, corners[0], corners[2], corners[3], 1, UP)
    pts = outline(0.0)
    rings = [[(x * t, z * t) for x, z in pts] for t in (0.25, 0.5, 0.75, 1.0)]
    c = _pt(o, 0.0, 0.0, 0.0)
    first = [_pt(o, x, 0.0, z) for x, z in rings[0]]
    n = len(pts)
    for i in range(n):
        slab.facing(o, c, first[i], first[(i + 1) % n], 0, UP)
    for a, b in zip(rings, rings[1:]):
        band(o, a, b, 0.0, 0)
    return o, {pic: icepicture(st), logopic: logopicture(st)}


def floorobject(st):
    pic = st.folder + "_floor.tga"
    s = surface("floor", colortex=flat(pic, (12.0, 1.0, 12.0), repeat=True))
    o = lwobject(surfaces=[s])
    band(o, outline(BOARDS_T), outline(FLOOR_OUT), -0.05, 0)
    return o, {pic: floorpicture(st)}


def boardsobject(st):
    pic, backpic, railpic = st.folder + "_boards.tga", st.folder + "_boardsb.tga", st.folder + "_rail.tga"
    inner = surface("boards", colortex=round_y(pic, 0.0, BOARDS_H, 10))
    outer = surface("boardsback", colortex=round_y(backpic, 0.0, BOARDS_H, 10))
    rail = surface("rail", flags=lwo.SMOOTHING, colortex=flat(railpic, (4.0, 1.0, 4.0), repeat=True))
    o = lwobject(surfaces=[inner, outer, rail])
    wall(o, outline(0.0), 0.0, BOARDS_H, 0, inwards=True)
    wall(o, outline(BOARDS_T), 0.0, BOARDS_H, 1, inwards=False)
    band(o, outline(0.0), outline(BOARDS_T), BOARDS_H, 2)
    front = boardspicture(st)
    # seen from inside the rink the picture runs the other way round
    return o, {pic: np.ascontiguousarray(front[:, ::-1]), backpic: front, railpic: flatpicture(st.rail)}


def standsobject(st):
    """crowd.lwo: tiers rising away from the ice, the crowd on their risers
    (or, in the mall, two floors of shop fronts)."""
    face, tread = st.folder + "_crowd.tga", st.folder + "_tread.tga"
    if st.stands == "shops":
        front = surface("shops", colortex=round_y(face, 0.0, TIER_H * st.tiers, 8))
        top = surface("roof", colortex=flat(tread, (8.0, 1.0, 8.0), repeat=True))
        o = lwobject(surfaces=[front, top])
        wall(o, outline(STANDS_GAP), 0.0, TIER_H * st.tiers, 0)
        band(o, outline(STANDS_GAP), outline(STANDS_GAP + TIER_D * 2), TIER_H * st.tiers, 1)
        return o, {face: shopspicture(st), tread: flatpicture(P.mix(st.floor, P.WHITE, 0.3))}
    riser = surface("crowd", colortex=round_y(face, 0.0, TIER_H, 40))
    top = surface("tread", colortex=flat(tread, (8.0, 1.0, 8.0), repeat=True))
    o = lwobject(surfaces=[riser, top])
    for t in range(st.tiers):
        off = STANDS_GAP + t * TIER_D
        wall(o, outline(off), t * TIER_H, (t + 1) * TIER_H, 0)
        band(o, outline(off), outline(off + TIER_D), (t + 1) * TIER_H, 1)
    return o, {face: crowdpicture(st), tread: flatpicture((150, 156, 186))}


def bannersobject(st):
    pic = st.folder + "_banners.tga"
    top = TIER_H * st.tiers + (2.0 if st.stands == "shops" else 0.0)
    s = surface("banners", flags=lwo.DOUBLESIDED, colortex=round_y(pic, top, top + BANNER_H, 12))
    o = lwobject(surfaces=[s])
    wall(o, outline(STANDS_GAP + (st.tiers - 0.5) * TIER_D if st.stands != "shops" else STANDS_GAP - 0.5),
         top, top + BANNER_H, 0)
    return o, {pic: bannerspicture(st)}


FOUNTAINS = [(-52.0, 57.0), (52.0, 57.0)]   # the two fountains, on the far floor


def fountainobject(st):
    stone, water = st.folder + "_stone.tga", st.folder + "_water.tga"
    rim = surface("basin", flags=lwo.SMOOTHING, colortex=flat(stone, (4.0, 1.0, 4.0), repeat=True))
    pool = surface("pool", lumi=0.3, colortex=flat(water, (8.0, 1.0, 8.0)))
    o = lwobject(surfaces=[rim, pool])
    ring = slab.circle(6.0, 20)
    wall(o, ring, 0.0, 1.5, 0, inwards=False)
    band(o, slab.circle(5.2, 20), ring, 1.5, 0)
    wall(o, slab.circle(5.2, 20), 0.6, 1.5, 0, inwards=True)
    c = _pt(o, 0.0, 0.6, 0.0)
    inner = [_pt(o, x, 0.6, z) for x, z in slab.circle(5.2, 20)]
    for i in range(20):
        slab.facing(o, c, inner[i], inner[(i + 1) % 20], 1, UP)
    lwo.cylinder(o, 0.8, 5.0, 10, 0)
    return o, {stone: flatpicture((226, 220, 236)), water: waterpicture()}


def sprayobject(st):
    """fountainspray.lwo: a translucent plume over the basin."""
    pic = st.folder + "_spray.tga"
    s = surface("spray", lumi=0.6, transparency=0.5, flags=lwo.DOUBLESIDED,
                colortex=round_y(pic, 5.0, 12.0, 3))
    o = lwobject(surfaces=[s])
    rings = [(5.0, 0.6), (9.0, 2.4), (11.5, 3.6), (12.0, 2.0)]
    prev = None
    for y, r in rings:
        pts = [_pt(o, x, y, z) for x, z in slab.circle(r, 14)]
        if prev is not None:
            for i in range(14):
                j = (i + 1) % 14
                d = (o.points[pts[i]][0], 0.0, o.points[pts[i]][2])
                slab.facing(o, prev[i], prev[j], pts[j], 0, d)
                slab.facing(o, prev[i], pts[j], pts[i], 0, d)
        prev = pts
    return o, {pic: spraypicture()}


# ---- the pictures

def flatpicture(colour, size=16):
    img = paint.vgradient(size, size, [(0.0, P.lighter(colour, 0.12)), (1.0, P.darker(colour, 0.08))])
    return paint.rgb(paint.nonblack(img))


def icepicture(st):
    """A tile of ice: white with a tint and the traces of blades, seamless."""
    S = 128
    rng = random.Random("ice-" + st.folder)
    y, x = np.mgrid[0:S, 0:S] / S
    t = (np.sin(2 * np.pi * x) * np.sin(2 * np.pi * y) * 0.5 + 0.5)[..., None] * 0.35
    base = np.array(P.WHITE, float) * (1 - t) + np.array(st.ice, float) * t
    img = Image.fromarray(base.round().astype(np.uint8))
    d = ImageDraw.Draw(img, "RGBA")
    for _ in range(24):     # the blades' traces, drawn again one tile over so they wrap
        cx, cy = rng.uniform(0, S), rng.uniform(0, S)
        r = rng.uniform(10, 40)
        a0 = rng.uniform(0, 360)
        a1 = a0 + rng.uniform(30, 120)
        for ox in (-S, 0, S):
            for oy in (-S, 0, S):
                d.arc([cx + ox - r, cy + oy - r * 0.6, cx + ox + r, cy + oy + r * 0.6], a0, a1,
                      fill=(160, 196, 228, 80), width=1)
    return paint.rgb(paint.nonblack(img))


def logopicture(st):
    """The rink's logo in a ring, on ice."""
    S = 128
    img = Image.fromarray(np.full((S, S, 3), P.WHITE, np.uint8))
    d = ImageDraw.Draw(img)
    c = S / 2
    d.ellipse([8, 8, S - 9, S - 9], fill=P.mix(P.WHITE, st.ice, 0.5), outline=st.logocolour, width=5)
    logo(d, st.logo, c, c, 38, st.logocolour)
    return paint.rgb(paint.nonblack(img))


def logo(d, kind, cx, cy, r, colour):
    if kind == "star":
        paint.star(d, cx, cy, r, colour, outline=P.WHITE)
    elif kind == "flake":
        paint.snowflake(d, cx, cy, r, colour, width=2)
    elif kind == "heart":
        paint.heart(d, cx, cy, r, colour)
    elif kind == "sun":
        for k in range(12):
            a = math.radians(k * 30)
            d.line([(cx + math.cos(a) * r * 0.7, cy + math.sin(a) * r * 0.7), (cx + math.cos(a) * r * 1.2,
                                                                             cy + math.sin(a) * r * 1.2)],
                   fill=colour, width=2)
        d.ellipse([cx - r * 0.6, cy - r * 0.6, cx + r * 0.6, cy + r * 0.6], fill=colour)
    elif kind == "crown":
        pts = [(cx - r, cy + r * 0.6), (cx - r, cy - r * 0.4), (cx - r * 0.5, cy + r * 0.1), (cx, cy - r * 0.8),
               (cx + r * 0.5, cy + r * 0.1), (cx + r, cy - r * 0.4), (cx + r, cy + r * 0.6)]
        d.polygon(pts, fill=colour, outline=P.WHITE)


def boardspicture(st):
    W, H = 256, 32
    img = paint.vgradient(W, H, [(0.0, P.lighter(st.boards, 0.2)), (1.0, P.darker(st.boards, 0.12))])
    d = ImageDraw.Draw(img)
    f = paint.font(12)
    step = W // len(st.words)
    for k, word in enumerate(st.words):
        c = st.accents[k % len(st.accents)]
        x0 = k * step + 4
        d.rounded_rectangle([x0, 6, x0 + step - 8, H - 8], radius=6, fill=c)
        ink = P.WHITE if sum(c) < 520 else P.NAVY
        d.text((x0 + (step - 8) / 2, H / 2 - 1), word, font=f, fill=ink, anchor="mm")
    d.rectangle([0, H - 4, W, H], fill=st.rail)
    return paint.rgb(paint.nonblack(img))


def floorpicture(st):
    S = 32
    rng = random.Random("floor-" + st.folder)
    img = Image.new("RGB", (S, S), st.floor)
    d = ImageDraw.Draw(img)
    if st.floorkind == "tiles":
        for i in range(2):
            for j in range(2):
                if (i + j) % 2:
                    d.rectangle([i * 16, j * 16, i * 16 + 15, j * 16 + 15], fill=P.darker(st.floor, 0.1))
    else:
        for _ in range(90 if st.floorkind == "sand" else 50):
            x, y = rng.randrange(S), rng.randrange(S)
            d.point((x, y), fill=P.mix(st.floor, P.WHITE if rng.random() < 0.5 else (0, 0, 0), 0.18))
    return paint.rgb(paint.nonblack(img))


def crowdpicture(st):
    """People in rows, two rows to a tier, in the rink's shirt colours."""
    W, H = 64, 32
    rng = random.Random("crowd-" + st.folder)
    img = paint.vgradient(W, H, [(0.0, (60, 64, 110)), (1.0, (40, 42, 80))])
    d = ImageDraw.Draw(img)
    skins = [(255, 224, 196), (238, 190, 150), (196, 140, 100), (130, 90, 60)]
    for row, base in enumerate((14, 30)):
        for k in range(8):
            x = k * 8 + (4 if row else 0) + rng.randint(-1, 1)
            shirt = rng.choice(st.shirts)
            d.rounded_rectangle([x - 3, base - 8, x + 3, base], radius=2, fill=shirt)
            d.ellipse([x - 2, base - 13, x + 2, base - 8], fill=rng.choice(skins))
            if rng.random() < 0.3:   # a waving arm
                d.line([(x + 3, base - 7), (x + 5, base - 13)], fill=shirt, width=2)
    return paint.rgb(paint.nonblack(img))


def shopspicture(st):
    W, H = 128, 64
    img = paint.vgradient(W, H, [(0.0, (250, 244, 236)), (1.0, (226, 214, 200))])
    d = ImageDraw.Draw(img)
    f = paint.font(8)
    for floor, y0 in enumerate((4, 36)):
        for k in range(2):
            x0 = k * 64 + 3
            c = st.accents[(floor * 2 + k) % len(st.accents)]
            d.rectangle([x0, y0 + 9, x0 + 57, y0 + 26], fill=(170, 214, 236), outline=P.darker(c, 0.2))
            for s in range(6):   # the awning's stripes
                d.rectangle([x0 + s * 10, y0, x0 + s * 10 + 4, y0 + 7], fill=c)
                d.rectangle([x0 + s * 10 + 5, y0, x0 + s * 10 + 9, y0 + 7], fill=P.WHITE)
            d.text((x0 + 29, y0 + 17), st.words[(floor * 2 + k) % len(st.words)], font=f, fill=P.NAVY, anchor="mm")
    return paint.rgb(paint.nonblack(img))


def bannerspicture(st):
    W, H = 128, 32
    img = Image.new("RGB", (W, H), P.NIGHT)
    d = ImageDraw.Draw(img)
    d.line([(0, 3), (W, 3)], fill=P.WHITE, width=2)
    for k in range(8):
        c = st.accents[k % len(st.accents)]
        x = k * 16
        d.polygon([(x + 2, 4), (x + 14, 4), (x + 8, H - 3)], fill=c, outline=P.WHITE)
    return paint.rgb(paint.nonblack(img))


def waterpicture():
    y, x = np.mgrid[0:32, 0:32]
    t = (np.sin(x / 3.0) + np.cos(y / 2.5)) * 0.25 + 0.5
    img = np.array((110, 190, 240), float) * (1 - t[..., None]) + np.array((220, 244, 255), float) * t[..., None]
    return np.round(img).astype(np.uint8)


def spraypicture():
    img = paint.vgradient(32, 32, [(0.0, (250, 253, 255)), (1.0, (160, 214, 246))])
    d = ImageDraw.Draw(img)
    rng = random.Random("spray")
    for _ in range(40):
        x, y = rng.randrange(32), rng.randrange(32)
        d.point((x, y), fill=P.WHITE)
    return paint.rgb(paint.nonblack(img))


# ---- the scene

def scene_of(st):
    s = lws.scene(first=0, last=1)
    parts = {"ice.lwo": iceobject(st), "floor.lwo": floorobject(st), "boards.lwo": boardsobject(st),
             "crowd.lwo": standsobject(st)}
    for name in ("ice.lwo", "floor.lwo", "boards.lwo", "crowd.lwo"):
        s.object(name)
    if st.banners:
        parts["banners.lwo"] = bannersobject(st)
        s.object("banners.lwo")
    if st.fountains:
        parts["fountain.lwo"] = fountainobject(st)
        parts["fountainspray.lwo"] = sprayobject(st)
        for k, (x, z) in enumerate(FOUNTAINS, 1):
            s.object("fountain.lwo", keys=lws.still(pos=(x, 0.0, z)))
            s.object("fountainspray.lwo", keys=lws.still(pos=(x, 0.0, z)))
            s.null("Fountain Null %d" % k, keys=lws.still(pos=(x, 12.0, z)))
    s.ambient((230, 236, 255), 0.45)
    s.light("arena", color=(255, 250, 240), intensity=0.7, keys=lws.still(rot=(20.0, 50.0, 0.0)))
    s.light("fill", color=(210, 220, 255), intensity=0.3, keys=lws.still(rot=(-150.0, 30.0, 0.0)))
    return s, parts


def checkrink(st, parts):
    """The skater's box inside the boards, every camera on the open floor."""
    def inside(x, z, off):
        # the rounded outline at offset off, in world units
        hx, hz, r = (ICE[0] + off) * SCALE[0], (ICE[1] + off) * SCALE[2], (CORNER + off) * SCALE[0]
        qx, qz = max(abs(x) - (hx - r), 0.0), max(abs(z) - (hz - r), 0.0)
        return abs(x) <= hx and abs(z) <= hz and math.hypot(qx, qz) <= r
    x0, z0, x1, z1 = SKATER_BOX
    for x, z in ((x0, z0), (x0, z1), (x1, z0), (x1, z1)):
        check.require(inside(x, z, 0.0), "%s: the skater's box leaves the boards at (%g, %g)", st.folder, x, z)
    for x, _, z in CAMERAS:
        check.require(inside(x, z, STANDS_GAP), "%s: the camera at (%g, %g) stands in the stands", st.folder, x, z)
    for name, (obj, pics) in parts.items():
        check.triangles(name, obj)
        for pic_name, pic in pics.items():
            check.picture(pic_name, pic)


def generate(tree):
    for st in RINKS:
        if "%s/%s" % (st.folder, st.scene) in tree.written:
            continue  # an earlier module has built this rink
        s, parts = scene_of(st)
        checkrink(st, parts)
        for name, (obj, pics) in parts.items():
            tree.write("%s/%s" % (st.folder, name), lwo.lwob(obj))
            for pic_name, pic in pics.items():
                tree.write("%s/%s" % (st.folder, pic_name), tga.tga(pic))
        tree.text("%s/%s" % (st.folder, st.scene), s.text())
