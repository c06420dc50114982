"""Kiss-and-cry (kissncry/kissncry.lws): the skater on a padded bench with
her flowers, waiting for her marks; the scoreboard with her name plate
(kncname.lwo), the eight judges' cards (judge1.lwo .. judge8.lwo) and the
total (ovrallscr.lwo); the snapshot button and the three ways back, of
which the game shows one.

The game writes into the cards' textures: a judge's mark in three
characters from x 1 and the total in four from x 10, glyphs of
helperobj/num24.tsp from y 2 on a white card, and the name in
helperobj/twelve24.tsp glyphs from x 0, y 10. Each card's face shows the
part of its texture where the number lands.

When the player has her own face, the game takes the bench's skater out
and seats her (altskatr.lws, under withvelmnull) beside the star
(altvelm.lws, under velmwithyounull).
"""
import numpy as np
from PIL import Image, ImageDraw

from art import check, label, paint, palette as P, rivals, shapes, slab, stage
from art.rivals import CHEER, CLAP_OPEN, CLAP_SHUT, CLASPED, HEAD_LEFT, LAP, WAVE_LOW, seated
from art.skating import merge, mirror
from art.stage import pose, timeline
from content import b_pictures, e_screens as E
from formats import lwo, lws, tga
from formats.lwo import lwobject, surface

FOLDER = "kissncry"
TIME = timeline(845, 1235, 1266)

# The game reveals a judge 2.3 s after the screen opens and every 1.3 s
# after; the total comes with the eighth.
REVEALS = [TIME.first + 69 + 39 * k for k in range(8)]

BOARD_DEPTH = 640.0
CARD_DEPTH = 626.0
BENCH_DEPTH = 520.0
FLOOR_PX = 446               # where the bench stands, in pixels

# The scoreboard, its name plate, the cards and the total (centre and size, pixels).
BOARD = ((452, 212), (344, 292))
PLATE = ((452, 104), (300, 38))
CARD_X = [332, 412, 492, 572]
CARD_Y = [168, 242]
TOTAL = ((492, 316), (112, 58))

# Where the game draws (texels), and the texture sizes.
JUDGE_TEX, TOTAL_TEX, NAME_TEX = (64, 32), (64, 32), (256, 32)
JUDGE_X, TOTAL_X, DIGIT_Y, NAME_Y = 1, 10, 2, 10

BUTTONS = [
    E.button("butbook.lwo", "Snapshot", "gold", "book", (360, 446), (138, 48), "pop", 250, "shrink", 0),
    E.button("butbka.lwo", "Back", "ice", "back", (544, 446), (150, 52), "pop", 256, "shrink", 0),
    E.button("butbka2.lwo", "Awards!", "gold", "trophy", (544, 446), (150, 52), "pop", 256, "shrink", 0),
    E.button("butbka3.lwo", "My Program", "ice", "music", (544, 446), (150, 52), "pop", 256, "shrink", 0),
]

NEEDS = ["butbook.lwo", "butbka.lwo", "butbka2.lwo", "butbka3.lwo", "kncname.lwo", "ovrallscr.lwo", "skater2.lwo",
         "skirt.lwo", "bodheadingnull", "withvelmnull", "velmwithyounull"] + \
        ["judge%d.lwo" % n for n in range(1, 9)]

# The seats on the bench: alone, and beside the star (pixels).
ALONE_PX, PAIR_PX, STAR_PX, FLOWERS_PX = 150, 112, 202, 268


def floor():
    return stage.world(0, FLOOR_PX, BENCH_DEPTH)[1]


def seat(px):
    """The floor point below a seat on the bench."""
    x, _, z = stage.world(px, FLOOR_PX, BENCH_DEPTH)
    return (x, floor(), z)


# ---- the digits' room

def digitwidths():
    colour, _ = b_pictures.digitsets()
    return [g.shape[1] for g in colour]


def numberwidth(chars):
    """The widest a number of that many characters is drawn ("d.d" or "dd.d")."""
    w = digitwidths()
    return max(w[:10]) * (chars - 1) + w[10]


def window(start, chars, texw):
    """The part of a texture a card shows: from a little left of the
    number's start to a little past its widest end, as (u0, u1)."""
    u0 = (start - 3) / texw
    u1 = min(1.0, (start + numberwidth(chars) + 3) / texw)
    return u0, u1


# ---- pictures

def blank_card(size, start, chars, mark, fontsize):
    """A card before its number: white, a lilac mark where the number will
    be."""
    img = Image.new("RGB", size, P.WHITE)
    middle = start + numberwidth(chars) / 2
    ImageDraw.Draw(img).text((middle, 16), mark, font=paint.font(fontsize), fill=P.LILAC, anchor="mm")
    return paint.rgb(paint.nonblack(img))


def card_picture():
    return blank_card(JUDGE_TEX, JUDGE_X, 3, "?", 20)


def total_picture():
    return blank_card(TOTAL_TEX, TOTAL_X, 4, "? ?", 18)


def plate_picture():
    """The name plate: light, so that the navy letters read; a heart at its
    right end, where a name seldom reaches."""
    w, h = NAME_TEX
    img = paint.vgradient(w, h, [(0.0, P.WHITE), (1.0, P.ROSE)])
    d = ImageDraw.Draw(img)
    paint.heart(d, w - 14, 15, 8, P.PINK)
    paint.sparkle(d, w - 30, 9, 3, P.GOLD)
    return paint.rgb(paint.nonblack(img))


def board_picture():
    """The scoreboard: deep violet with a gold edge, the judges' numbers
    under their cards and "Total" beside the total, drawn where the cards
    stand on it."""
    (cx, cy), (bw, bh) = BOARD
    S = 2
    img = paint.vgradient(bw * S, bh * S, [(0.0, (84, 50, 168)), (1.0, (40, 28, 104))])
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([8, 8, bw * S - 9, bh * S - 9], radius=30, outline=P.GOLD, width=6)
    rng = np.random.default_rng(31)
    for _ in range(40):
        paint.sparkle(d, rng.uniform(20, bw * S - 20), rng.uniform(20, bh * S - 20), rng.uniform(2, 4),
                      P.mix(P.LILAC, P.WHITE, 0.5))

    def at(px, py):
        return ((px - (cx - bw / 2)) * S, (py - (cy - bh / 2)) * S)

    f = paint.font(11 * S)
    for row, y in enumerate(CARD_Y):
        for col, x in enumerate(CARD_X):
            n = row * 4 + col + 1
            d.text(at(x, y + 33), "Judge %d" % n, font=f, fill=P.CREAM, anchor="mm")
    (tx, ty), (tw, _) = TOTAL
    img = paint.title(img, "Total", at(tx - tw / 2 - 62, ty), paint.font(20 * S), P.GOLD, P.NAVY, stroke=3)
    d = ImageDraw.Draw(img)
    paint.star(d, *at(tx + tw / 2 + 36, ty), 16 * S, P.GOLD, outline=P.WHITE, width=3)
    img = img.resize((256, 256), Image.Resampling.LANCZOS)
    return paint.rgb(paint.nonblack(img))


def backdrop_picture():
    """A cosy booth: a rosy wall with hearts, a garland of flowers along the
    top, a soft carpet, and the title on a heart-shaped sign."""
    W, H = 640, 480
    img = paint.vgradient(W, H, [(0.0, (255, 214, 232)), (0.62, (246, 186, 222)), (0.63, (214, 150, 206)),
                                 (1.0, (178, 120, 196))])
    img = paint.glow(img, (150, 300), 260, (255, 240, 246), 0.55)
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(47)
    for _ in range(34):
        x, y = rng.uniform(0, W), rng.uniform(90, 290)
        paint.heart(d, x, y, rng.uniform(5, 11), P.mix((255, 160, 200), P.WHITE, rng.uniform(0.1, 0.5)))
    # the garland
    for k, x in enumerate(range(-10, W + 20, 26)):
        y = 10 + 8 * np.sin(x / 40.0)
        d.ellipse([x - 9, y - 9, x + 9, y + 9], fill=[P.PINK, P.GOLD, P.WHITE, P.LILAC][k % 4])
        d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=P.GOLD if k % 4 != 1 else P.WHITE)
    # carpet stripes
    for x in range(-200, W + 200, 48):
        d.polygon([(x, 298), (x + 18, 298), (x + 18 + (x - 320) * 0.9, H), ((x - 320) * 0.9 + x, H)],
                  fill=(198, 138, 204))
    # the sign
    paint.heart(d, 160, 66, 120, (255, 120, 180))
    paint.heart(d, 160, 66, 108, (255, 160, 204))
    img = paint.title(img, "Kiss & Cry", (160, 58), paint.font(40), ((255, 255, 255), (255, 232, 246)),
                      (170, 40, 120), shadow=(120, 30, 90))
    return paint.rgb(img)


# ---- objects

def windowed_slab(size_px, depth_px, facename, image, rimimage, u=(0.0, 1.0), radius=0.22):
    """A slab whose face shows columns u0..u1 of its picture (clamped
    beyond the picture's edges)."""
    w, h = stage.units(size_px[0], CARD_DEPTH), stage.units(size_px[1], CARD_DEPTH)
    bevel = stage.units(max(4, int(size_px[1] * 0.09)), CARD_DEPTH)
    face = surface(facename, lumi=1.0)
    rim = surface("rim", flags=lwo.SMOOTHING, smoothangle=1.05)
    obj, fsize, fcentre = slab.slab(slab.roundrect(w, h, h * radius), stage.units(depth_px, CARD_DEPTH), bevel, face,
                                    rim)
    u0, u1 = u
    sx = fsize[0] / (u1 - u0)
    x0 = fcentre[0] - fsize[0] / 2
    cx = x0 - (u0 - 0.5) * sx
    face.colortex = lwo.texture(lwo.PLANAR, lwo.AXIS_Z, size=(sx, fsize[1], 1.0), center=(cx, fcentre[1], 0.0),
                                image=image, wrap=(lwo.WRAP_CLAMP, lwo.WRAP_CLAMP))
    rim.colortex = slab.planar(rimimage, (w, h))
    return obj


def card_object(n):
    u0, u1 = window(JUDGE_X, 3, JUDGE_TEX[0])
    w = round(50 * (u1 - u0) * JUDGE_TEX[0] / JUDGE_TEX[1])
    return windowed_slab((w, 50), 10, "judge%d" % n, "judge%d.tga" % n, "card_rim.tga", (u0, u1)), w


def total_object():
    u0, u1 = window(TOTAL_X, 4, TOTAL_TEX[0])
    h = TOTAL[1][1]
    w = round(h * (u1 - u0) * TOTAL_TEX[0] / TOTAL_TEX[1])
    return windowed_slab((w, h), 12, "ovrallscr", "ovrallscr.tga", "total_rim.tga", (u0, u1)), w


def plate_object():
    (_, _), (w, h) = PLATE
    return windowed_slab((w, h), 10, "kncname", "kncname.tga", "plate_rim.tga", (-0.03, 1.0), radius=0.4)


def board_object():
    (_, _), (w, h) = BOARD
    uw, uh = stage.units(w, BOARD_DEPTH), stage.units(h, BOARD_DEPTH)
    return slab.button(slab.roundrect(uw, uh, uh * 0.08), stage.units(14, BOARD_DEPTH), stage.units(6, BOARD_DEPTH),
                       "scoreboard", "scoreboard.tga", "board_rim.tga")


def flat(colour, w=16, h=16):
    return paint.rgb(paint.nonblack(paint.vgradient(w, h, [(0.0, P.lighter(colour, 0.25)),
                                                           (1.0, P.darker(colour, 0.2))])))


def bench_object(width):
    """A padded pink bench with a violet back and gold legs, its seat top at
    the seated skater's thighs; the origin on the floor at its middle."""
    seat_top = rivals.SEATED_SEAT - rivals.SEATED_SOLE
    o = lwobject(surfaces=[surface("cushion", flags=lwo.SMOOTHING, smoothangle=0.7),
                           surface("benchback", flags=lwo.SMOOTHING, smoothangle=0.7),
                           surface("benchlegs", flags=lwo.SMOOTHING, smoothangle=1.2)])
    half = width / 2
    shapes.box(o, (-half, seat_top - 12, -40), (half, seat_top, 14), 0)
    shapes.box(o, (-half, seat_top, 14), (half, seat_top + 62, 24), 1)
    for x in (-half + 8, half - 8):
        for z in (-34, 16):
            shapes.tube(o, (x, 0.0, z), (x, seat_top - 12, z), 3.0, 3.0, 8, 1, 2)
    o.surfaces[0].colortex = slab.planar("cushion.tga", (width, 14.0), (0.0, seat_top - 6))
    o.surfaces[1].colortex = slab.planar("benchback.tga", (width, 62.0), (0.0, seat_top + 31))
    o.surfaces[2].colortex = slab.planar("benchlegs.tga", (width, seat_top))
    return o, {"cushion.tga": cushion_picture(), "benchback.tga": benchback_picture(),
               "benchlegs.tga": flat(P.GOLD)}


def cushion_picture():
    img = paint.vgradient(64, 16, [(0.0, (255, 190, 222)), (1.0, (236, 110, 170))])
    d = ImageDraw.Draw(img)
    for x in range(4, 64, 12):
        d.ellipse([x - 1, 6, x + 1, 8], fill=P.WHITE)
    return paint.rgb(paint.nonblack(img))


def benchback_picture():
    img = paint.vgradient(128, 64, [(0.0, (170, 120, 236)), (1.0, (110, 70, 190))])
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([3, 3, 124, 60], radius=10, outline=P.GOLD, width=3)
    for x in (24, 64, 104):
        paint.heart(d, x, 30, 11, P.PINK)
    return paint.rgb(paint.nonblack(img))


BLOOMS = [(255, 120, 186), (255, 206, 80), (206, 150, 246), (255, 160, 120), (250, 250, 255)]


def flowers_object():
    """A bouquet in lilac paper: five blooms of their own colours with gold
    middles on green stems."""
    o = lwobject(surfaces=[surface("paper", flags=lwo.SMOOTHING | lwo.DOUBLESIDED, smoothangle=0.9),
                           surface("stems", flags=lwo.SMOOTHING, smoothangle=1.0),
                           surface("middles", flags=lwo.SMOOTHING, smoothangle=1.2, lumi=0.3)] +
                 [surface("bloom%d" % k, flags=lwo.SMOOTHING, smoothangle=1.2, lumi=0.3) for k in range(len(BLOOMS))])
    shapes.loft(o, [(0.0, 2.5, 2.5, 0.0), (16.0, 8.0, 7.0, 0.0), (32.0, 14.0, 11.0, 0.0)], 12, 0, top=False,
                bottom=True)
    heads = [(-8.0, 40.0, 0.0), (8.0, 41.0, 1.0), (0.0, 48.0, -2.0), (-4.0, 36.0, -8.0), (6.0, 35.0, -7.0)]
    pics = {"paper.tga": flat(P.LILAC, 32, 32), "stems.tga": flat((90, 180, 90)), "middles.tga": flat(P.GOLD)}
    for k, (x, y, z) in enumerate(heads):
        shapes.tube(o, (0.0, 4.0, 0.0), (x, y - 4.0, z), 1.0, 1.0, 6, 1, 1)
        shapes.ellipsoid(o, (x, y, z), (7.5, 6.0, 7.5), 6, 10, 3 + k)
        shapes.ellipsoid(o, (x, y + 1.0, z - 6.0), (2.6, 2.6, 2.0), 4, 6, 2)
        o.surfaces[3 + k].colortex = slab.planar("bloom%d.tga" % k, (16.0, 12.0), (x, y))
        pics["bloom%d.tga" % k] = flat(BLOOMS[k])
    o.surfaces[0].colortex = slab.planar("paper.tga", (30.0, 32.0), (0.0, 16.0))
    o.surfaces[1].colortex = slab.planar("stems.tga", (20.0, 44.0), (0.0, 22.0))
    o.surfaces[2].colortex = slab.planar("middles.tga", (24.0, 20.0), (0.0, 40.0))
    return o, pics


# ---- the skaters' moves

def seated_moves(spot, poses):
    x, y, z = spot
    at = (x, y - rivals.SEATED_SOLE, z)
    return stage.skatermoves(path=[(TIME.first, at), (TIME.last, at)],
                             heading=[(TIME.first, 180.0), (TIME.last, 180.0)],
                             poses=[(f, seated(p)) for f, p in poses])


def player_poses():
    """She waves, waits with her hands clasped looking at the board, and
    cheers when the total comes up."""
    s, e, total = TIME.first, TIME.introend, REVEALS[-1]
    wait = merge(CLASPED, HEAD_LEFT)
    return [(s, LAP), (s + 16, WAVE_LOW), (s + 30, LAP), (s + 44, WAVE_LOW), (s + 58, LAP), (REVEALS[0] - 10, wait),
            (total - 2, wait), (total + 8, CHEER), (e, CHEER), (e + 1, CHEER), (e + 14, WAVE_LOW), (TIME.last, LAP)]


def star_poses():
    """The star waves to the crowd and claps for every mark."""
    s, e = TIME.first, TIME.introend
    wave = mirror(WAVE_LOW)
    out = [(s, LAP), (s + 20, wave), (s + 40, LAP)]
    for r in REVEALS:
        out += [(r - 4, CLAP_OPEN), (r + 2, CLAP_SHUT), (r + 8, CLAP_OPEN), (r + 14, LAP)]
    out += [(e, CHEER), (e + 1, CHEER), (e + 16, wave), (TIME.last, LAP)]
    return out


def pair_scene(moves, body, skirt, names):
    """One of the pair as a scene of its own, standing at the origin of the
    null it is linked under."""
    s = lws.scene(first=TIME.first, last=TIME.last)
    rivals.figure_at(s, moves, body, skirt, names)
    s.ambient(*AMBIENT)
    return s


AMBIENT = ((235, 240, 255), 0.5)


def scene_of():
    s = lws.scene(first=TIME.first, last=TIME.last)
    parts = {}
    # the skater alone on the bench
    rivals.figure_at(s, seated_moves(seat(ALONE_PX), player_poses()), "skater2.lwo", "skirt.lwo")
    s.null("withvelmnull", keys=lws.still(pos=seat(PAIR_PX)))
    s.null("velmwithyounull", keys=lws.still(pos=seat(STAR_PX)))
    bx, _, bz = seat(160)
    width = stage.units(262, BENCH_DEPTH)
    s.object("bench.lwo", keys=[lws.key(TIME.first, (bx, floor(), bz))])
    parts["bench.lwo"] = bench_object(width)
    fx, fy, fz = seat(FLOWERS_PX)
    s.object("flowers.lwo", keys=[lws.key(TIME.first, (fx, fy + rivals.SEATED_SEAT - rivals.SEATED_SOLE, fz - 12),
                                          (20.0, 0.0, -8.0))])
    parts["flowers.lwo"] = flowers_object()

    def place(file, obj_pics, centre, depth, intro, delay, outro="shrink", odelay=0):
        rest = pose(stage.world(centre[0], centre[1], depth))
        s.object(file, keys=stage.entrance_exit(TIME, rest, intro, delay, outro, odelay))
        parts[file] = obj_pics

    rimpics = {"card_rim.tga": label.rim("ice"), "total_rim.tga": label.rim("gold"),
               "plate_rim.tga": label.rim("pink"), "board_rim.tga": label.rim("gold")}
    place("scoreboard.lwo", (board_object(), {"scoreboard.tga": board_picture(),
                                              "board_rim.tga": rimpics["board_rim.tga"]}),
          BOARD[0], BOARD_DEPTH, "drop", 4, "rise")
    place("kncname.lwo", (plate_object(), {"kncname.tga": plate_picture(), "plate_rim.tga": rimpics["plate_rim.tga"]}),
          PLATE[0], CARD_DEPTH, "drop", 8, "rise")
    for n in range(1, 9):
        obj, _ = card_object(n)
        x, y = CARD_X[(n - 1) % 4], CARD_Y[(n - 1) // 4]
        place("judge%d.lwo" % n, (obj, {"judge%d.tga" % n: card_picture(), "card_rim.tga": rimpics["card_rim.tga"]}),
              (x, y), CARD_DEPTH, "pop", 12 + 3 * n, "shrink")
    obj, _ = total_object()
    place("ovrallscr.lwo", (obj, {"ovrallscr.tga": total_picture(), "total_rim.tga": rimpics["total_rim.tga"]}),
          TOTAL[0], CARD_DEPTH, "pop", 40, "shrink")
    fonts = E.lettering(BUTTONS)
    for b in BUTTONS:
        place(b.file, E.buttonobject(b, fonts[b.file]), b.at, E.DEPTH, b.intro, b.intro_delay, b.outro,
              b.outro_delay)
    stage.camera_and_lights(s)
    return s, parts


def generate(tree):
    s, parts = scene_of()
    (starfile, star), (skirtfile, skirt), starpics = rivals.skater("star", rivals.STAR, rivals.STAR_BUILD)
    pics = E.write_folder(tree, FOLDER, parts)
    for file, obj in ((starfile, star), (skirtfile, skirt)):
        tree.write("%s/%s" % (FOLDER, file), lwo.lwob(obj))
    for name, pic in starpics.items():
        tree.write("%s/%s" % (FOLDER, name), tga.tga(pic))
    picture = backdrop_picture()
    check.backdrop(FOLDER + ".tga", picture)
    tree.write("%s/%s.tga" % (FOLDER, FOLDER), tga.tga(picture))
    tree.text("%s/kissncry.lws" % FOLDER, s.text())

    you = pair_scene(seated_moves((0.0, 0.0, 0.0), player_poses()), "skater2.lwo", "skirt.lwo", None)
    velm = pair_scene(seated_moves((0.0, 0.0, 0.0), star_poses()), starfile, skirtfile,
                      ("starnull", "starheadingnull"))
    tree.text("%s/altskatr.lws" % FOLDER, you.text())
    tree.text("%s/altvelm.lws" % FOLDER, velm.text())

    check.NEEDS[FOLDER] = NEEDS
    check.INTRO_END[FOLDER] = TIME.introend
    sc = E.screen(FOLDER, "kissncry.lws", TIME, "", [], [], (0, 0, 0, 0))
    check.screen(tree, sc, s, parts, pics)
    check.triangles(starfile, star)
    check.triangles(skirtfile, skirt)
    for name, pic in starpics.items():
        check.picture(name, pic)
    check.require(numberwidth(3) + JUDGE_X <= JUDGE_TEX[0] and numberwidth(4) + TOTAL_X <= TOTAL_TEX[0],
                  "kissncry: a number is wider than its card")
