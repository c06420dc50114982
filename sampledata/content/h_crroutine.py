"""The program editor (state 3, crroutine/crroutine.lws) and the move
wheel's list routine/wheelprop.txt.

The screen looks through the camera of the null mastercam onto the rink
the player chose (the game loads the rink and the skater of the moves
itself). Everything the player clicks rides on mastercam, so it stays in
place whichever way the skating cameras turn it: the move wheel along the
top, the nine category buttons under it, the program's buttons on the left,
the rinks, the camera and "Try It!" on the right, and along the bottom the
timeline with its length bar and position marker, the jukebox's title
plate with its arrows, "Add Music" and "Back".

The wheel is a strip of one picture a move, in wheel slot order, cut into
eleven parts wheel00.lwo .. wheel10.lwo: wheel00 carries the first half
(its children wheel01..04 and wheel05), wheel05 the second (its children
wheel06..10). The game scrolls wheel00 by the slot and moves wheel05 to the
far end of the strip near the seam, so the wheel turns round for ever.
Each slot picture is drawn from the move itself: the skater posed as at
the move's most telling frame, in her costume colours, on the colour of
the move's category, with the move's name.

CONFIG holds the configuration lines the wheel and the timeline need; the
start-up module writes them into config/config.txt.
"""
import math
from dataclasses import dataclass

import numpy as np
from PIL import Image, ImageDraw

from art import backdrop, check, label, paint, palette as P, slab, stage
from art import skating as K
from art.stage import pose, timeline
from content import e_screens, f_moves
from content.e_screens import button
from formats import lws, tga
from formats.lwo import lwobject, surface
from formats.lws import key

FOLDER = "crroutine"
DEPTH = 120.0                      # the controls' distance from the camera
TIME = timeline(566, 626, 656)
ZOOM = stage.ZOOM

# ---- the wheel

SLOT_PX = 64                       # a slot picture, shown 1:1
PITCH_PX = 70                      # slot to slot
WHEEL_Y = 66
PARTS = 11
UNIT = stage.units(PITCH_PX, DEPTH)
SLOT_UNITS = stage.units(SLOT_PX, DEPTH)

# ---- the timeline

TIMER_Y = 410
TIMER_X0, TIMER_X1 = 150, 490      # frames 0 and 3600
TRACK_W, TRACK_H = TIMER_X1 - TIMER_X0 + 16, 40
TRACK_BEVEL = 3
TRACK_RAISE = 7                    # the track sits this much above the bar, for its labels
BAR_PX = 8


def wheelmoves():
    """The moves on the wheel in slot order, with their category."""
    cat = f_moves.catalogue()
    return [e for e in cat if e.category >= 0]


NUMSLOTS = len(wheelmoves())


def partslots(n=NUMSLOTS, parts=PARTS):
    """The first slot and the slot count of every wheel part."""
    base, extra = divmod(n, parts)
    out, first = [], 0
    for p in range(parts):
        c = base + (1 if p < extra else 0)
        out.append((first, c))
        first += c
    return out


HALF = partslots()[5][0]           # the first slot of wheel05's strip
SLOTFACTOR = -UNIT
WHEELSPAN = NUMSLOTS * SLOTFACTOR  # W: the scroll offset of a whole turn
TIMER_UNITS = stage.units(TIMER_X1 - TIMER_X0, DEPTH - 1.5)

CONFIG = """\
# the program editor's move wheel: slots, the centre slot's left edge and
# the slot width in mouse pixels, the scroll per slot, the strips' seam
numslots {n}
wheelcenter {centre}
wheelwidth {pitch}
slotfactor {sf:.6f}
crack0lo 0
crack5lo {w:.6f}
crack0hi {mw:.6f}
crack5hi {w:.6f}
# its timeline: the mouse x of 0 and 3600 frames, the length bar's scale
# and the marker's offset over that span
leftneedle {x0}
rightneedle {x1}
needlesclxst 0.01
needlesclxend {len:.6f}
needletransxst 0
needletransxend 0
needlesclx2st 1
needlesclx2end 1
needletransx2st 0
needletransx2end {len:.6f}
""".format(n=NUMSLOTS, centre=320 - PITCH_PX // 2, pitch=PITCH_PX, sf=SLOTFACTOR, w=WHEELSPAN, mw=-WHEELSPAN,
           x0=TIMER_X0, x1=TIMER_X1, len=TIMER_UNITS)

# The categories: button, face label, colours of the slot pictures.
CATEGORY_STYLES = ["ice", "mint", "gold", "pink", "lilac", "violet", "ice", "gold", "pink"]
CATEGORY_LABELS = ["Opening", "Steps", "Edges", "Toe Picks", "Splits", "Spins", "Spirals", "Combos", "Endings"]

NAMES = {
    "opening": "Opening", "glide": "Glide", "edge_l": "Edge Left", "edge_r": "Edge Right",
    "xover_l": "Cross Left", "xover_r": "Cross Right", "bxover_l": "Back Cross L", "bxover_r": "Back Cross R",
    "swizzle": "Swizzles", "three_l": "Three Left", "three_r": "Three Right", "mohawk": "Mohawk",
    "steps": "Footwork", "twizzle": "Twizzles", "chasse": "Chasse", "eagle": "Spread Eagle",
    "inabauer": "Ina Bauer", "salchow": "Salchow", "loop": "Loop", "axel": "Axel", "waltz": "Waltz Jump",
    "dsalchow": "Double Sal", "toeloop": "Toe Loop", "flip": "Flip", "lutz": "Lutz", "dtoeloop": "Double Toe",
    "bunny": "Bunny Hop", "split": "Split Jump", "stag": "Stag Jump", "straddle": "Straddle",
    "scratch": "Scratch Spin", "sitspin": "Sit Spin", "camel": "Camel Spin", "layback": "Layback",
    "flysit": "Flying Sit", "spiral_r": "Spiral Right", "spiral_l": "Spiral Left", "catchfoot": "Catch Foot",
    "spiralturn": "Spiral Turn", "toetoe": "Toe Toe", "waltztoe": "Waltz Toe", "spincombo": "Spin Combo",
    "bunnyhops": "Bunny Hops", "bow": "Bow", "tada": "Ta-Da!", "lunge": "Lunge", "spinend": "Spin Finish",
}


# ---- the slot pictures: the skater drawn from the move

LEOTARD, SKIRT, SKIN, HAIR, BOOT, BLADE = P.VIOLET, P.PINK, (255, 222, 196), (118, 72, 44), P.WHITE, (150, 160, 180)
LIMBS = {"thigh": (LEOTARD, 11.0), "shin": (LEOTARD, 8.5), "upperarm": (SKIN, 7.0), "forearm": (SKIN, 6.0)}


def signature(m: K.move):
    """The frame that shows the move best: the highest point of a jump, else
    the key pose that turns her furthest from standing."""
    if m.air:
        heights = [m.air(f) for f in range(m.length)]
        top = max(range(m.length), key=lambda f: heights[f])
        if heights[top] > 4.0:
            return top
    best, frame = -1.0, m.poses[0][0]
    for f, p in m.poses:
        turn = sum(abs(deg) for v in p.values() for _, deg in K.turns(v))
        if turn > best:
            best, frame = turn, f
    return frame


def figurepoints(m: K.move, f: int):
    """The joints of the posed figure at frame f, turned as she faces then
    and a little towards the viewer: name -> (x, y, depth)."""
    st = K.solve(K.poseat(m.poses, f))
    t = K.follow(m)
    heading = math.radians(float(t.body[f]) + 20.0)
    c, s = math.cos(heading), math.sin(heading)
    lift = st.lift + float(t.y[f])

    def turned(p):
        x, y, z = p
        return (c * x + s * z, y + lift, -s * x + c * z)

    pts = {}
    for b in K.BONES:
        start = st.pos[b.name]
        end = start + st.world[b.name] @ np.array((0.0, 0.0, K.LENGTHS[b.name]))
        pts[b.name] = (turned(start), turned(end))
    rot = st.world["pelvis"] @ K.RESTFRAMES["pelvis"].T
    pelvis0 = np.array(K.REST[0].position, float)
    skirt = []
    for a in range(0, 360, 30):
        r = math.radians(a)
        for y, rad in ((98.0, 11.0), (78.0, 21.0)):
            q = np.array((rad * math.sin(r), y, rad * math.cos(r))) - pelvis0
            skirt.append(turned(st.pos["pelvis"] + rot @ q))
    pts["skirt"] = skirt
    for side in ("rt", "lf"):
        pts["blade_" + side] = turned(K.blade(st.world, st.pos, side))
    return pts


def drawfigure(img, pts, k, ox, oy):
    """Thick rounded limbs back to front, the skirt, the torso and the head,
    k pixels a unit, seen from in front of her (+z)."""
    d = ImageDraw.Draw(img)

    def xy(p):
        return (ox - p[0] * k, oy - p[1] * k)

    items = []
    for side in ("rt", "lf"):
        for part, (colour, width) in LIMBS.items():
            a, b = pts[part + "_" + side]
            items.append(((a[2] + b[2]) / 2, "limb", (a, b, colour, width)))
        shin = pts["shin_" + side]
        boot0 = tuple(shin[0][k] + (shin[1][k] - shin[0][k]) * 0.7 for k in range(3))
        items.append((shin[1][2] + 0.1, "limb", (boot0, shin[1], BOOT, 7.5)))
        items.append((shin[1][2] + 0.2, "blade", (shin[1], pts["blade_" + side])))
    spine = pts["spine"]
    items.append((spine[0][2], "torso", None))
    items.append((pts["head"][0][2] - 1.0, "head", None))
    for depth, kind, data in sorted(items, key=lambda i: i[0]):
        if kind == "limb":
            a, b, colour, width = data
            w = max(2, int(round(width * k)))
            d.line([xy(a), xy(b)], fill=colour, width=w)
            for p in (a, b):
                x, y = xy(p)
                r = w / 2
                d.ellipse([x - r, y - r, x + r, y + r], fill=colour)
        elif kind == "blade":
            a, b = data
            x, y = xy(b)
            d.line([(x - 10 * k, y), (x + 10 * k, y)], fill=BLADE, width=max(2, int(k * 3)))
        elif kind == "torso":
            sk = [xy(p) for p in pts["skirt"]]
            hem = sk[1::2]
            waist = sk[0::2]
            hull = _hull(hem + waist)
            d.polygon(hull, fill=SKIRT, outline=P.darker(SKIRT, 0.2))
            shoulders = [pts["upperarm_rt"][0], pts["upperarm_lf"][0]]
            hips = [pts["thigh_lf"][0], pts["thigh_rt"][0]]
            body = _hull([xy(p) for p in shoulders + hips] + [xy(pts["spine"][0])])
            d.polygon(body, fill=LEOTARD)
            a, b = pts["spine"]
            w = int(round(19 * k))
            d.line([xy(a), xy(b)], fill=LEOTARD, width=w)
            n0, n1 = pts["neck"]
            d.line([xy(n0), xy(n1)], fill=SKIN, width=max(2, int(round(6 * k))))
        elif kind == "head":
            h0, h1 = pts["head"]
            c = tuple((h0[k] + h1[k]) / 2 for k in range(3))
            x, y = xy(c)
            r = 11.0 * k
            d.ellipse([x - r, y - r, x + r, y + r], fill=SKIN)
            d.chord([x - r - 1, y - r - 2, x + r + 1, y + r * 0.6], 180, 360, fill=HAIR)
            d.ellipse([x - r * 0.45, y - r * 1.6, x + r * 0.45, y - r * 0.8], fill=HAIR)


def _hull(points):
    """The convex hull of points, in order."""
    pts = sorted(set((round(x, 2), round(y, 2)) for x, y in points))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def slotpicture(e: f_moves.entry):
    """A 64 x 64 picture of the move: drawn at twice the size, then fitted."""
    S = SLOT_PX * 2
    top, bottom, ink, edge = label.STYLES[CATEGORY_STYLES[e.category]]
    img = paint.vgradient(S, S, [(0.0, P.lighter(top, 0.2)), (1.0, bottom)])
    d = ImageDraw.Draw(img)
    d.ellipse([S * 0.16, S * 0.66, S * 0.84, S * 0.80], fill=P.mix(P.ICE, P.WHITE, 0.5))
    m = e.m
    f = signature(m)
    pts = figurepoints(m, f)
    xs = [p[0] for ab in pts.values() if isinstance(ab, tuple) and isinstance(ab[0], tuple) for p in ab]
    xs += [p[0] for p in pts["skirt"]]
    ys = [p[1] for ab in pts.values() if isinstance(ab, tuple) and isinstance(ab[0], tuple) for p in ab]
    span = max(max(xs) - min(xs), 1.0)
    height = max(max(ys), 1.0)
    k = min(0.5, (S * 0.76) / span, (S * 0.68) / height)
    cx = (max(xs) + min(xs)) / 2
    drawfigure(img, pts, k, S / 2 + cx * k, S * 0.74)
    if m.air and max(m.air(k) for k in range(m.length)) > 4.0:
        for k in range(3):   # she is in the air
            y = S * (0.3 + 0.1 * k)
            d.line([(S * 0.08, y), (S * 0.2, y)], fill=P.WHITE, width=3)
    text = NAMES[m.name]
    fnt = paint.fittext(text, S - 10, 22, 22, 10, 2)
    d.rounded_rectangle([3, S - 28, S - 4, S - 4], radius=9, fill=P.mix(bottom, P.NAVY, 0.55))
    img = paint.title(img, text, (S / 2, S - 16), fnt, P.WHITE, P.mix(bottom, P.NAVY, 0.8), stroke=2)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, S - 2, S - 2], radius=14, outline=P.WHITE, width=3)
    return paint.rgb(paint.nonblack(img.resize((SLOT_PX, SLOT_PX), Image.Resampling.LANCZOS)))


def slotname(slot):
    return "slot%02d" % slot


# ---- the wheel's objects

def wheelpart(first, count, origin):
    """Slot tiles first..first+count-1 on a band, slot k at (k - origin)
    slot widths from the part's pivot."""
    band = surface("wheelband", lumi=1.0)
    band.colortex = slab.planar("wheelband.tga", (UNIT * count, SLOT_UNITS + 2.0),
                                ((first - origin + (count - 1) / 2) * UNIT, 0.0), clamp=False)
    tiles = [surface(slotname(first + k), lumi=1.0) for k in range(count)]
    o = lwobject(surfaces=[band] + tiles)
    half = SLOT_UNITS / 2
    for k in range(count):
        cx = (first + k - origin) * UNIT
        tiles[k].colortex = slab.planar(slotname(first + k) + ".tga", (SLOT_UNITS, SLOT_UNITS), (cx, 0.0))
        a = o.addpoint((cx - half, half, 0.0))
        b = o.addpoint((cx + half, half, 0.0))
        c = o.addpoint((cx + half, -half, 0.0))
        d = o.addpoint((cx - half, -half, 0.0))
        slab.facing(o, a, b, c, 1 + k, (0, 0, -1))
        slab.facing(o, a, c, d, 1 + k, (0, 0, -1))
    x0, x1 = (first - origin - 0.5) * UNIT, (first - origin + count - 0.5) * UNIT
    y = half + 1.0
    pts = [o.addpoint(p) for p in [(x0, y, 0.4), (x1, y, 0.4), (x1, -y, 0.4), (x0, -y, 0.4)]]
    slab.facing(o, pts[0], pts[1], pts[2], 0, (0, 0, -1))
    slab.facing(o, pts[0], pts[2], pts[3], 0, (0, 0, -1))
    return o


def bandpicture():
    img = paint.vgradient(16, 64, [(0.0, (120, 70, 200)), (0.5, (70, 40, 150)), (1.0, (120, 70, 200))])
    d = ImageDraw.Draw(img)
    d.line([(0, 2), (16, 2)], fill=P.GOLD, width=2)
    d.line([(0, 61), (16, 61)], fill=P.GOLD, width=2)
    return paint.rgb(img)


def selectorobject():
    """wheelsel.lwo: a gold frame round the slot in the middle."""
    s = surface("frame", lumi=1.0, colortex=slab.planar("wheelsel.tga", (UNIT + 2, UNIT + 2)))
    o = lwobject(surfaces=[s])
    outer, inner = (UNIT + 1.0) / 2, SLOT_UNITS / 2 + 0.2
    for (x0, y0, x1, y1) in [(-outer, inner, outer, outer), (-outer, -outer, outer, -inner),
                             (-outer, -inner, -inner, inner), (inner, -inner, outer, inner)]:
        a, b = o.addpoint((x0, y1, 0.0)), o.addpoint((x1, y1, 0.0))
        c, d = o.addpoint((x1, y0, 0.0)), o.addpoint((x0, y0, 0.0))
        slab.facing(o, a, b, c, 0, (0, 0, -1))
        slab.facing(o, a, c, d, 0, (0, 0, -1))
    return o


def selectorpicture():
    img = paint.vgradient(32, 32, [(0.0, (255, 244, 190)), (0.5, P.GOLD), (1.0, (220, 140, 20))])
    return paint.rgb(img)


# ---- the timeline

def trackobject():
    w, h = stage.units(TRACK_W, DEPTH), stage.units(TRACK_H, DEPTH)
    return slab.button(slab.roundrect(w, h, stage.units(11, DEPTH)), stage.units(6, DEPTH),
                       stage.units(TRACK_BEVEL, DEPTH), "track", "timer_face.tga", "timer_rim.tga")


def trackpicture():
    """The timeline's face: the groove the bar runs in, marked every half
    minute and labelled above it. Drawn at three times its size on the
    screen, so the labels keep their shape when the texture is squeezed."""
    k = 3
    fw, fh = TRACK_W - 2 * TRACK_BEVEL, TRACK_H - 2 * TRACK_BEVEL
    img = paint.vgradient(fw * k, fh * k, [(0.0, (240, 243, 255)), (1.0, (200, 208, 242))])
    d = ImageDraw.Draw(img)
    left = TIMER_X0 - (TIMER_X0 + TIMER_X1 - fw) / 2       # frame 0 across the face
    right = left + (TIMER_X1 - TIMER_X0)
    groove = fh / 2 + TRACK_RAISE                           # the bar's row on the face
    d.rounded_rectangle([(left - 3) * k, (groove - 6) * k, (right + 3) * k, (groove + 6) * k], radius=6 * k,
                        fill=(60, 50, 120))
    f = paint.font(11 * k)
    for q in range(5):
        x = left + (right - left) * q / 4
        d.line([(x * k, (groove - 9) * k), (x * k, (groove - 6) * k)], fill=P.NAVY, width=k)
        anchor = "ls" if q == 0 else "rs" if q == 4 else "ms"
        d.text((x * k, (groove - 9.5) * k), "%d:%02d" % (q // 2, 30 * (q % 2)), font=f, fill=P.NAVY,
               anchor=anchor)
    return paint.rgb(paint.nonblack(img.resize((256, 64), Image.Resampling.LANCZOS)))


def barobject(name, image, colour):
    """A bar one unit long from its pivot to the right (the game stretches
    it), BAR_PX high."""
    s = surface(name, lumi=1.0, colortex=slab.planar(image, (1.0, stage.units(BAR_PX, DEPTH)), (0.5, 0.0)))
    o = lwobject(surfaces=[s])
    h = stage.units(BAR_PX, DEPTH) / 2
    a, b, c, d = (o.addpoint(p) for p in [(0.0, h, 0.0), (1.0, h, 0.0), (1.0, -h, 0.0), (0.0, -h, 0.0)])
    slab.facing(o, a, b, c, 0, (0, 0, -1))
    slab.facing(o, a, c, d, 0, (0, 0, -1))
    return o


def markerobject():
    """The position marker: a red needle standing over the timeline."""
    s = surface("needle", lumi=1.0, colortex=slab.planar("timer_red.tga", (2.0, 5.0)))
    o = lwobject(surfaces=[s])
    w, h = stage.units(7, DEPTH) / 2, stage.units(30, DEPTH) / 2
    top, right, bottom, left = (o.addpoint(p) for p in [(0.0, h, 0.0), (w, 0.0, 0.0), (0.0, -h, 0.0),
                                                          (-w, 0.0, 0.0)])
    slab.facing(o, top, right, bottom, 0, (0, 0, -1))
    slab.facing(o, top, bottom, left, 0, (0, 0, -1))
    return o


def barpicture(light, deep):
    return paint.rgb(paint.vgradient(16, 16, [(0.0, light), (1.0, deep)]))


# ---- the jukebox's title plate

TITLE_W, TITLE_H = 256, 32


def musicnmeobject():
    bp = 4
    w, h = stage.units(TITLE_W + 2 * bp, DEPTH), stage.units(TITLE_H + 2 * bp, DEPTH)
    o = slab.button(slab.roundrect(w, h, h * 0.3), stage.units(8, DEPTH), stage.units(bp, DEPTH), "musicnme",
                    "musicnme.tga", "musicnme_rim.tga")
    return o


def musicnmepicture():
    """The plate the game writes the tune's title into (x 3.., y 8..21)."""
    img = paint.vgradient(TITLE_W, TITLE_H, [(0.0, (214, 196, 250)), (1.0, (150, 110, 230))])
    d = ImageDraw.Draw(img)
    d.rectangle([3, 8, TITLE_W - 3, 21], fill=P.NAMEFIELD)
    for x in range(8, TITLE_W - 8, 20):
        paint.sparkle(d, x, 27, 2.5, P.WHITE)
    return paint.rgb(paint.nonblack(img))


def roundface(kind, px, style):
    """A round badge's face: an arrow left or right, or a note."""
    S = px * 4
    top, bottom, ink, edge = label.STYLES[style]
    img = paint.vgradient(S, S, [(0.0, top), (1.0, bottom)])
    d = ImageDraw.Draw(img)
    d.ellipse([6, 6, S - 7, S - 7], outline=P.mix(bottom, P.WHITE, 0.55), width=4)
    c, r = S / 2, S * 0.24
    if kind == "left":
        d.polygon([(c - r, c), (c + r * 0.7, c - r), (c + r * 0.7, c + r)], fill=ink)
    elif kind == "right":
        d.polygon([(c + r, c), (c - r * 0.7, c - r), (c - r * 0.7, c + r)], fill=ink)
    else:
        label.icon_music(d, c, c, r * 1.2, ink)
    size = label.pow2(px)
    return paint.rgb(paint.nonblack(img.resize((size, size), Image.Resampling.LANCZOS)))


def roundobject(file, px, style, kind):
    b = button(file, "", style, None, (0, 0), (px, px), "pop", 0, "shrink", 0, round_=True)
    obj, pics = e_screens.buttonobject(b, None, DEPTH)
    pics[e_screens.facename(file)] = roundface(kind, px, style)
    return obj, pics


# ---- the screen

@dataclass
class control:
    b: button
    kind: str = "label"      # "label", or a round badge: "left", "right", "note"


def controls():
    out = []
    for i, (cat, text) in enumerate(zip(f_moves.CATEGORIES, CATEGORY_LABELS)):
        out.append(control(button(cat, text, CATEGORY_STYLES[i], None, (40 + 70 * i, 126), (68, 34), "drop", 6 + i,
                                  "rise", i // 3)))
    left = [("but_add.lwo", "Add Move", "gold", "star"), ("butdelete.lwo", "Delete", "ice", "back"),
            ("butgo.lwo", "Play", "mint", "skate"), ("butstartover.lwo", "Erase All", "pink", "door"),
            ("butload.lwo", "Load", "lilac", "book"), ("butsave.lwo", "Save", "lilac", "page"),
            ("butvelm.lwo", "Favourite", "pink", "heart")]
    for i, (file, text, st, icon) in enumerate(left):
        out.append(control(button(file, text, st, icon, (60, 176 + 38 * i), (108, 34), "slideleft", 14 + 2 * i,
                                  "slideleft", i % 3)))
    right = [("butrnk1.lwo", "Stadium", "ice", "mountain"), ("butrnk2.lwo", "Training", "ice", "mountain"),
             ("butrnk3.lwo", "Mall", "ice", "mountain"), ("butrnk4.lwo", "Beach", "ice", "mountain"),
             ("butcam.lwo", "Camera", "mint", "gear")]
    for i, (file, text, st, icon) in enumerate(right):
        out.append(control(button(file, text, st, icon, (580, 176 + 38 * i), (108, 34), "slide", 14 + 2 * i,
                                  "slide", i % 3)))
    out.append(control(button("but_prg1.lwo", "Try It!", "gold", "skate", (580, 384), (112, 46), "slide", 26,
                              "slide", 3)))
    out.append(control(button("butbka.lwo", "Back", "ice", "back", (54, 450), (92, 36), "pop", 30, "shrink", 0)))
    out.append(control(button("import.lwo", "Add Music", "violet", "music", (152, 450), (100, 34), "pop", 30,
                              "shrink", 1)))
    out.append(control(button("but_msdn.lwo", "", "lilac", None, (222, 450), (30, 30), "pop", 32, "shrink", 1,
                              round_=True), "left"))
    out.append(control(button("but_msup.lwo", "", "lilac", None, (518, 450), (30, 30), "pop", 32, "shrink", 1,
                              round_=True), "right"))
    out.append(control(button("but_msok.lwo", "", "gold", None, (556, 450), (30, 30), "pop", 34, "shrink", 2,
                              round_=True), "note"))
    return out


def mastercamkeys():
    """In from high over the far end, then still at the opening view over
    the near boards; away upwards in the outro."""
    end = pose((0.0, 260.0, -1250.0), (0.0, 11.7, 0.0))
    t = TIME
    return stage.keys([(t.first, pose((-900.0, 1300.0, -3000.0), (18.0, 24.0, 0.0)), 1.0),
                       (t.first + 34, pose((-160.0, 500.0, -1700.0), (5.0, 15.0, 0.0)), 0.0),
                       (t.introend, end, 1.0), (t.introend + 1, end, 1.0),
                       (t.last, pose((0.0, 1500.0, -2300.0), (0.0, 38.0, 0.0)), 1.0)])


def at(px, py, depth=DEPTH):
    return pose(stage.world(px, py, depth))


def scene_of():
    t = TIME
    s = lws.scene(first=t.first, last=t.last)
    cam = s.null("mastercam", keys=mastercamkeys())
    parts = {}
    fonts = e_screens.lettering([c.b for c in controls() if c.kind == "label"])
    for c in controls():
        b = c.b
        keys = stage.entrance_exit(t, at(*b.at), b.intro, b.intro_delay, b.outro, b.outro_delay)
        s.object(b.file, parent=cam, keys=keys)
        if c.kind == "label":
            parts[b.file] = e_screens.buttonobject(b, fonts[b.file], DEPTH)
        else:
            parts[b.file] = roundobject(b.file, b.size[0], b.style, c.kind)

    # the wheel: wheel00 and its children, wheel05 and its children
    slots = partslots()
    wheelpics = {"wheelband.tga": bandpicture()}
    rest0 = at(320, WHEEL_Y)
    w0 = s.object("wheel00.lwo", parent=cam, keys=stage.entrance_exit(t, rest0, "drop", 2, "rise", 2))
    w5 = None
    for p, (first, count) in enumerate(slots):
        name = "wheel%02d.lwo" % p
        if p == 0:
            origin = 0
        elif p == 5:
            origin = HALF
            w5 = s.object(name, parent=w0, keys=lws.still(pos=(HALF * UNIT, 0.0, 0.0)))
            w5.keys[0].frame = t.first
        else:
            origin = first
            parent, base = (w0, 0) if p < 5 else (w5, HALF)
            it = s.object(name, parent=parent, keys=lws.still(pos=((first - base) * UNIT, 0.0, 0.0)))
            it.keys[0].frame = t.first
        parts[name] = (wheelpart(first, count, origin), wheelpics)
    sel = s.object("wheelsel.lwo", parent=cam, keys=stage.entrance_exit(t, at(320, WHEEL_Y, DEPTH - 1), "pop", 12,
                                                                        "shrink", 2))
    assert sel
    parts["wheelsel.lwo"] = (selectorobject(), {"wheelsel.tga": selectorpicture()})

    # the timeline
    rest = at((TIMER_X0 + TIMER_X1) / 2, TIMER_Y - TRACK_RAISE)
    s.object("timer.lwo", parent=cam, keys=stage.entrance_exit(t, rest, "slide", 20, "slide", 0))
    parts["timer.lwo"] = (trackobject(), {"timer_face.tga": trackpicture(), "timer_rim.tga": label.rim("lilac")})
    s.object("timer green length.lwo", parent=cam,
             keys=stage.entrance_exit(t, at(TIMER_X0, TIMER_Y, DEPTH - 1.5), "slide", 20, "slide", 0))
    parts["timer green length.lwo"] = (barobject("length", "timer_green.tga", (120, 230, 140)),
                                       {"timer_green.tga": barpicture((170, 250, 170), (40, 170, 80))})
    s.object("timer red position.lwo", parent=cam,
             keys=stage.entrance_exit(t, at(TIMER_X0, TIMER_Y, DEPTH - 2.0), "slide", 20, "slide", 0))
    parts["timer red position.lwo"] = (markerobject(), {"timer_red.tga": barpicture((255, 150, 150), (210, 30, 50))})

    # the jukebox's title
    s.object("musicnme.lwo", parent=cam, keys=stage.entrance_exit(t, at(370, 450), "pop", 28, "shrink", 1))
    parts["musicnme.lwo"] = (musicnmeobject(), {"musicnme.tga": musicnmepicture(),
                                                "musicnme_rim.tga": label.rim("violet")})
    s.camera(keys=[key(t.first)], zoom=ZOOM, parent=cam)
    return s, parts


@dataclass
class screeninfo:
    folder: str
    time: timeline


def wheelprop():
    lines = ["# the move wheel: for every slot, the wheel part carrying its picture",
             "# and the picture's surface on it"]
    for p, (first, count) in enumerate(partslots()):
        for k in range(count):
            lines.append("wheel%02d.lwo %s" % (p, slotname(first + k)))
    return "\n".join(lines) + "\n"


def generate(tree):
    moves = wheelmoves()
    s, parts = scene_of()
    pics = e_screens.write_folder(tree, FOLDER, parts)
    for slot, e in enumerate(moves):
        name = slotname(slot) + ".tga"
        pic = slotpicture(e)
        tree.write("%s/%s" % (FOLDER, name), tga.tga(pic))
        pics[name] = pic
    picture = backdrop.backdrop("winterevening", [dict(text="Create Your Program", size=24, at=(320, 15),
                                                       fill=P.WHITE, outline=(214, 110, 200), shadow=(20, 10, 60))])
    check.backdrop(FOLDER + ".tga", picture)
    tree.write("%s/%s.tga" % (FOLDER, FOLDER), tga.tga(picture))
    tree.text("%s/crroutine.lws" % FOLDER, s.text())
    check.screen(tree, screeninfo(FOLDER, TIME), s, parts, pics)
    tree.text("routine/wheelprop.txt", wheelprop())
