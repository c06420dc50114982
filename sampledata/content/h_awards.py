"""The awards (awards/awards.lws): a podium of three steps under the
spotlights, with the nulls skaternull (first, the middle step),
skater2null (second) and skater3null (third) on their tops, and the
player's skater, whose bodheadingnull the game moves onto her step. Two of
the six rival scenes awalts1.lws .. awalts6.lws are linked under the other
steps: each a rival skater in colours of her own celebrating, standing at
the origin of her scene.
"""
import numpy as np
from PIL import ImageDraw

from art import check, paint, palette as P, rivals, shapes, slab, stage
from art.poses import ARMS_OUT, ARMS_UP, TADA, WAVE
from art.stage import pose, timeline
from content import e_screens as E
from formats import lwo, lws, tga
from formats.lwo import lwobject, surface

FOLDER = "awards"
TIME = timeline(1052, 1202, 1232)
DEPTH = 760.0
FLOOR_PX = 416

STEP_W, STEP_D = 120.0, 80.0
STEPS = [  # (null, x, height, picture, colour)
    ("skaternull", 0.0, 66.0, "step1.tga", P.GOLD),
    ("skater2null", -124.0, 44.0, "step2.tga", (214, 222, 236)),
    ("skater3null", 124.0, 28.0, "step3.tga", (236, 170, 120)),
]

BUTTONS = [
    E.button("butbook.lwo", "Snapshot", "gold", "book", (86, 448), (132, 44), "pop", 120, "shrink", 0),
    E.button("butbka.lwo", "Continue", "mint", "star", (552, 448), (140, 48), "pop", 126, "shrink", 0),
]

NEEDS = ["butbook.lwo", "butbka.lwo", "skaternull", "skater2null", "skater3null", "bodheadingnull", "skater2.lwo",
         "skirt.lwo"]


def floor():
    return stage.world(320, FLOOR_PX, DEPTH)[1]


def step_picture(number, colour):
    """A step's front: its colour with a white rim and its number."""
    img = paint.vgradient(128, 64, [(0.0, P.lighter(colour, 0.3)), (1.0, P.darker(colour, 0.15))])
    d = ImageDraw.Draw(img)
    d.rectangle([2, 2, 125, 61], outline=P.WHITE, width=3)
    img = paint.title(img, str(number), (64, 33), paint.font(40), P.WHITE, P.darker(colour, 0.45), stroke=3)
    d = ImageDraw.Draw(img)
    for x in (24, 104):
        paint.star(d, x, 32, 7, P.WHITE)
    return paint.rgb(paint.nonblack(img))


def podium_object():
    """The three steps side by side, their fronts facing the camera; the
    origin on the floor under the middle step."""
    o = lwobject(surfaces=[surface("step%d" % (k + 1), flags=lwo.SMOOTHING, smoothangle=0.5)
                           for k in range(len(STEPS))])
    pics = {}
    for k, (_, x, h, picture, colour) in enumerate(STEPS):
        shapes.box(o, (x - STEP_W / 2, 0.0, -STEP_D / 2), (x + STEP_W / 2, h, STEP_D / 2), k)
        o.surfaces[k].colortex = slab.planar(picture, (STEP_W, h), (x, h / 2))
        pics[picture] = step_picture(k + 1, colour)
    return o, pics


def backdrop_picture():
    """An arena at night: violet to navy, three spotlights from above, the
    crowd's lights, bunting and confetti, and the title."""
    W, H = 640, 480
    img = paint.vgradient(W, H, [(0.0, (40, 30, 110)), (0.55, (90, 60, 170)), (0.56, (140, 120, 210)),
                                 (1.0, (210, 200, 246))])
    for cx, strength in ((320, 0.75), (190, 0.45), (450, 0.45)):
        img = paint.glow(img, (cx, 330), 220, (255, 246, 220), strength)
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(61)
    for _ in range(160):
        x, y = rng.uniform(0, W), rng.uniform(96, 260)
        r = rng.uniform(1.0, 2.2)
        d.ellipse([x - r, y - r, x + r, y + r], fill=P.mix(P.WHITE, P.GOLD, rng.uniform(0, 1)))
    # bunting
    for row, y0 in enumerate((92, 110)):
        for k, x in enumerate(range(-20 + 18 * row, W + 20, 36)):
            d.polygon([(x, y0), (x + 30, y0), (x + 15, y0 + 20)], fill=[P.PINK, P.GOLD, P.SKY, P.MINT][(k + row) % 4])
        d.line([(0, y0), (W, y0)], fill=P.WHITE, width=2)
    for _ in range(90):
        x, y = rng.uniform(0, W), rng.uniform(120, 470)
        w, h = rng.uniform(3, 7), rng.uniform(2, 4)
        c = [P.PINK, P.GOLD, P.SKY, P.MINT, P.WHITE, P.LILAC][int(rng.integers(0, 6))]
        a = rng.uniform(0, np.pi)
        pts = [(x + np.cos(a + t) * w - np.sin(a + t) * h, y + np.sin(a + t) * w + np.cos(a + t) * h)
               for t in (0.0, np.pi / 2, np.pi, 3 * np.pi / 2)]
        d.polygon(pts, fill=c)
    img = paint.title(img, "Awards", (320, 50), paint.font(58), ((255, 246, 200), (255, 190, 60)), (120, 60, 20),
                      shadow=(20, 10, 50))
    return paint.rgb(img)


def standing_moves(at, celebration, first, last):
    """A skater standing at a point facing us, celebrating from the first
    frame on, slowed to fill the intro, and waving on the way out."""
    span = TIME.introend - first
    poses = [(first + round(off * span / 66), p) for off, p in celebration]
    poses = [(f, p) for f, p in poses if f < TIME.introend] + [(TIME.introend, celebration[-1][1]),
                                                               (TIME.introend + 1, celebration[-1][1]),
                                                               (last, WAVE)]
    return stage.skatermoves(path=[(first, at), (last, at)], heading=[(first, 180.0), (last, 180.0)], poses=poses)


def player_moves():
    c = [(0, ARMS_OUT), (20, ARMS_UP), (34, WAVE), (46, ARMS_UP), (58, TADA), (66, TADA)]
    return standing_moves((0.0, 0.0, 0.0), c, TIME.first, TIME.last)


def scene_of():
    s = lws.scene(first=TIME.first, last=TIME.last)
    parts = {}
    base = (0.0, floor(), DEPTH)
    s.object("podium.lwo", keys=[lws.key(TIME.first, base)])
    parts["podium.lwo"] = podium_object()
    for name, x, h, _, _ in STEPS:
        s.null(name, keys=lws.still(pos=(x, base[1] + h, DEPTH)))
    # the player, on the first step until the game moves her
    loco, _, _ = rivals.figure_at(s, player_moves(), "skater2.lwo", "skirt.lwo")
    loco.keys = [lws.key(TIME.first, (0.0, base[1] + STEPS[0][2], DEPTH))]
    fonts = E.lettering(BUTTONS)
    for b in BUTTONS:
        rest = pose(stage.world(b.at[0], b.at[1], E.DEPTH))
        s.object(b.file, keys=stage.entrance_exit(TIME, rest, b.intro, b.intro_delay, b.outro, b.outro_delay))
        parts[b.file] = E.buttonobject(b, fonts[b.file])
    stage.camera_and_lights(s)
    return s, parts


def rival_scene(k, prefix):
    s = lws.scene(first=TIME.first, last=TIME.last)
    moves = standing_moves((0.0, 0.0, 0.0), rivals.CELEBRATIONS[k], TIME.first, TIME.last)
    rivals.figure_at(s, moves, prefix + ".lwo", prefix + "skirt.lwo", ("rivalnull", "rivalheadingnull"))
    s.ambient((235, 240, 255), 0.5)
    return s


def generate(tree):
    s, parts = scene_of()
    pics = E.write_folder(tree, FOLDER, parts)
    for k, (lk, build) in enumerate(zip(rivals.LOOKS, rivals.BUILDS)):
        prefix = "rival%d" % (k + 1)
        (bodyfile, body), (skirtfile, skirt), rpics = rivals.skater(prefix, lk, build)
        tree.write("%s/%s" % (FOLDER, bodyfile), lwo.lwob(body))
        tree.write("%s/%s" % (FOLDER, skirtfile), lwo.lwob(skirt))
        for name, pic in rpics.items():
            tree.write("%s/%s" % (FOLDER, name), tga.tga(pic))
            check.picture(name, pic)
        check.triangles(bodyfile, body)
        check.triangles(skirtfile, skirt)
        tree.text("%s/awalts%d.lws" % (FOLDER, k + 1), rival_scene(k, prefix).text())
    picture = backdrop_picture()
    check.backdrop(FOLDER + ".tga", picture)
    tree.write("%s/%s.tga" % (FOLDER, FOLDER), tga.tga(picture))
    tree.text("%s/awards.lws" % FOLDER, s.text())

    check.NEEDS[FOLDER] = NEEDS
    check.INTRO_END[FOLDER] = TIME.introend
    check.screen(tree, E.screen(FOLDER, "awards.lws", TIME, "", [], [], (0, 0, 0, 0)), s, parts, pics)
