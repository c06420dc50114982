"""The four round screens that open a competition round: regionals
(regionals/reg.lws), sectionals (sectionals/sec.lws), nationals
(nationals/nat.lws) and worlds (worlds/wrld.lws).

Each folder holds its scene, its backdrop <folder>.tga with the round's
title, the menu texture movie on glamseq.lwo, the Back and Compete buttons
(butbka.lwo, butcomp.lwo) and the scoreboard: three name plates
(butnambr.lwo, butnambr2.lwo, butnambr3.lwo with the textures compnme1..3)
and three score plates (butscrbr.lwo .. butscrbr3.lwo, compscr1..3). The
game writes the rivals' names into a name texture from x 30, y 24, and
their totals into a score texture from x 7, y 24, so both keep a dark band
there; the places are painted at the left of the name plates. The skater
glides in as on the activities screen.
"""
import math

import numpy as np
from PIL import ImageDraw

from art import backdrop, check, label, paint, palette as P, slab, stage
from art.stage import pose, timeline
from content import e_screens
from content.e_screens import DEPTH, backbutton, button
from formats import lwo, lws, tga

# The round screens' intro ends at frame 1045.
TIME = timeline(990, 1045, 1075)

NAME_TEX = (256, 64)
SCORE_TEX = (64, 64)
BAND = (20, 50)          # rows of the dark band the game writes into
# The plates' faces show these rows of their textures, so that a texel is
# at least a pixel high and no row of the lettering is skipped.
SHOWN = (12, 52)
NAME_PX, SCORE_PX = (300, 58), (84, 58)
ROWS_Y = (168, 228, 288)
NAME_X, SCORE_X = 392, 592
PLACES = [("1", P.GOLD), ("2", (214, 220, 232)), ("3", (226, 150, 90))]


def titles(text, fill, outline, shadow, size=58):
    return [dict(text=text, size=size, at=(320, 50), fill=fill, outline=outline, shadow=shadow)]


def bunting(img, y, colours, seed):
    d = ImageDraw.Draw(img)
    pts = [(x, y + 16 * math.sin(x / 640 * math.pi)) for x in range(0, 641, 8)]
    d.line(pts, fill=P.NAVY, width=2)
    for k, x in enumerate(range(10, 640, 32)):
        yy = y + 16 * math.sin(x / 640 * math.pi)
        d.polygon([(x, yy), (x + 24, yy), (x + 12, yy + 24)], fill=colours[k % len(colours)])
    return img


def scoreboard_frame(img, dark):
    """A soft panel behind the scoreboard, with its heading."""
    d = ImageDraw.Draw(img, "RGBA")
    x0, x1 = NAME_X - NAME_PX[0] // 2 - 16, SCORE_X + SCORE_PX[0] // 2 + 4
    y0, y1 = ROWS_Y[0] - 66, ROWS_Y[-1] + 40
    d.rounded_rectangle([x0, y0, x1, y1], radius=18, fill=dark + (150,), outline=(255, 255, 255, 220), width=3)
    return paint.title(img.convert("RGB"), "Today's Skaters", ((x0 + x1) / 2, y0 + 24), paint.font(24), P.WHITE,
                       P.NAVY, stroke=3)


def fireworks(img, seed):
    rng = np.random.default_rng(seed)
    d = ImageDraw.Draw(img)
    for _ in range(6):
        cx, cy, r = rng.uniform(40, 600), rng.uniform(90, 220), rng.uniform(24, 44)
        col = [P.PINK, P.GOLD, P.MINT, P.SKY, P.WHITE][int(rng.integers(5))]
        for k in range(16):
            a = 2 * math.pi * k / 16
            d.line([(cx + 0.3 * r * math.cos(a), cy + 0.3 * r * math.sin(a)), (cx + r * math.cos(a), cy + r * math.sin(a))],
                   fill=col, width=2)
        d.ellipse([cx - 3, cy - 3, cx + 3, cy + 3], fill=P.WHITE)
    return img


def regionals_backdrop():
    img = backdrop.winterday([])
    img = bunting(img, 92, [P.PINK, P.SKY, P.GOLD, P.MINT], 1)
    img = scoreboard_frame(img, (40, 80, 160))
    return paint.title(img, "Regionals", (320, 46), paint.font(58), ((255, 150, 205), (160, 84, 226)), P.WHITE,
                       (90, 70, 170))


def sectionals_backdrop():
    img = backdrop.winterevening([])
    img = bunting(img, 96, [P.GOLD, P.WHITE, P.PINK], 2)
    img = scoreboard_frame(img, (50, 30, 110))
    return paint.title(img, "Sectionals", (320, 46), paint.font(58), P.WHITE, (214, 110, 200), (20, 10, 60))


def nationals_backdrop():
    img = backdrop.frost([])
    d = ImageDraw.Draw(img)
    for k, x in enumerate(range(40, 640, 80)):
        paint.star(d, x, 104 + 8 * (k % 2), 12, [P.GOLD, P.PINK, P.SKY][k % 3], outline=P.WHITE)
    img = scoreboard_frame(img, (60, 50, 150))
    return paint.title(img, "Nationals", (320, 46), paint.font(58), ((128, 80, 220), (64, 40, 150)), P.WHITE,
                       (140, 150, 215))


def worlds_backdrop():
    img = backdrop.winterevening([], seed=29)
    img = fireworks(img, 3)
    img = scoreboard_frame(img, (30, 20, 80))
    return paint.title(img, "World Championship", (300, 46), paint.font(46), (P.GOLD, (255, 140, 60)), P.WHITE,
                       (20, 10, 60))


ROUNDS = [
    ("regionals", "reg.lws", regionals_backdrop, "Compete!", "gold"),
    ("sectionals", "sec.lws", sectionals_backdrop, "Qualify!", "pink"),
    ("nationals", "nat.lws", nationals_backdrop, "Go For Gold!", "violet"),
    ("worlds", "wrld.lws", worlds_backdrop, "World Final!", "gold"),
]


def nameplate(place, colour):
    """A name plate's texture: the place in a medal at the left, the dark
    band the name goes into."""
    w, h = NAME_TEX
    img = paint.vgradient(w, h, [(0.0, (246, 240, 255)), (1.0, (200, 186, 246))])
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([2, SHOWN[0] + 1, w - 3, SHOWN[1] - 2], radius=10, outline=P.WHITE, width=2)
    d.rectangle([28, BAND[0], w - 8, BAND[1]], fill=P.NAMEFIELD)
    d.ellipse([2, 20, 26, 44], fill=colour, outline=P.WHITE, width=2)
    d.text((14, 33), place, font=paint.font(16), fill=P.NAVY, anchor="mm")
    return paint.rgb(paint.nonblack(img))


def scoreplate():
    w, h = SCORE_TEX
    img = paint.vgradient(w, h, [(0.0, (255, 246, 200)), (1.0, (255, 198, 58))])
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, SHOWN[0] + 1, w - 2, SHOWN[1] - 2], radius=8, outline=P.WHITE, width=2)
    d.rectangle([4, BAND[0], w - 5, BAND[1]], fill=P.NAMEFIELD)
    return paint.rgb(paint.nonblack(img))


def plate(px, surfname, image, rimimage, texrows):
    w, h = stage.units(px[0], DEPTH), stage.units(px[1], DEPTH)
    obj = slab.button(slab.roundrect(w, h, h * 0.3), stage.units(14, DEPTH), stage.units(5, DEPTH), surfname,
                      image, rimimage)
    # Stretch the face's map upright so that the face spans the SHOWN rows.
    tex = obj.surfaces[obj.surf(surfname)].colortex
    stretch = texrows / (SHOWN[1] - SHOWN[0])
    tex.size = (tex.size[0], tex.size[1] * stretch, tex.size[2])
    return obj


def scene_of(folder, compete_text, compete_style):
    t = TIME
    s = lws.scene(first=t.first, last=t.last)
    parts = {}
    stage.skater(s, e_screens.main_skater(t))
    buttons = [button("butcomp.lwo", compete_text, compete_style, "trophy", (474, 390), (276, 76), "drop", 10,
                      "slide", 0),
               backbutton((236, 440), "pop", 24, "shrink")]
    fonts = e_screens.lettering(buttons)
    for b in buttons:
        rest = pose(stage.world(b.at[0], b.at[1], DEPTH))
        s.object(b.file, keys=stage.entrance_exit(t, rest, b.intro, b.intro_delay, b.outro, b.outro_delay))
        parts[b.file] = e_screens.buttonobject(b, fonts[b.file])
    for k, y in enumerate(ROWS_Y):
        suffix = "" if k == 0 else str(k + 1)
        for file, px, tex, x, surf, pic, rim in (
                ("butnambr%s.lwo" % suffix, NAME_PX, NAME_TEX, NAME_X, "compnme%d" % (k + 1), nameplate(*PLACES[k]),
                 "lilac"),
                ("butscrbr%s.lwo" % suffix, SCORE_PX, SCORE_TEX, SCORE_X, "compscr%d" % (k + 1), scoreplate(),
                 "gold")):
            image, rimimage = surf + ".tga", file[:-4] + "_rim.tga"
            rest = pose(stage.world(x, y, DEPTH))
            s.object(file, keys=stage.entrance_exit(t, rest, "slide", 4 + 3 * k, "slide", k))
            parts[file] = (plate(px, surf, image, rimimage, tex[1]), {image: pic, rimimage: label.rim(rim)})
    mx, my, mw, mh = 150, 154, 176, 104  # above the skater's head
    rest = pose(stage.world(mx, my, DEPTH + 20))
    s.object("glamseq.lwo", keys=stage.entrance_exit(t, rest, "pop", 4, "shrink", 0))
    parts["glamseq.lwo"] = e_screens.movieobject((mw, mh))
    stage.camera_and_lights(s)
    return s, parts


def check_screen(tree, folder, s, parts, pics):
    t = TIME
    check.require(s.cam is not None, "%s: a camera", folder)
    names = {it.name.lower() for it in s.objects}
    for need in ("butbka.lwo", "butcomp.lwo", "glamseq.lwo", "loconull", "skater2.lwo", "butnambr.lwo",
                 "butnambr2.lwo", "butnambr3.lwo", "butscrbr.lwo", "butscrbr2.lwo", "butscrbr3.lwo"):
        check.require(need in names, "%s: the scene lacks %s", folder, need)
    for it in s.objects:
        if it.kind == "object" and it.name.lower() in parts:
            obj, _ = parts[it.name.lower()]
            check.triangles(it.name, obj)
            check.surfaces(tree, folder, it.name, obj, pics)
        for k in it.keys:
            check.require(t.first <= k.frame <= t.last, "%s: %s has a key outside the timeline", folder, it.name)
    for name, pic in pics.items():
        check.picture(name, pic)
    for k in range(3):
        obj, p = parts["butnambr%s.lwo" % ("" if k == 0 else k + 1)]
        tex = p[obj.surfaces[obj.surf("compnme%d" % (k + 1))].colortex.image]
        check.require(tex.shape[1] >= 30 + 8 * 14 and tex.shape[0] >= 24 + 24, "compnme%d is too small" % (k + 1))


def generate(tree):
    frames = e_screens.glam_frames()
    for folder, scenefile, paint_backdrop, text, style in ROUNDS:
        e_screens.write_movie(tree, folder, frames)
        s, parts = scene_of(folder, text, style)
        pics = {}
        for file, (obj, p) in parts.items():
            tree.write("%s/%s" % (folder, file), lwo.lwob(obj))
            for name, pic in p.items():
                tree.write("%s/%s" % (folder, name), tga.tga(pic))
                pics[name] = pic
        picture = paint.rgb(paint_backdrop())
        check.backdrop(folder + ".tga", picture)
        tree.write("%s/%s.tga" % (folder, folder), tga.tga(picture))
        tree.text("%s/%s" % (folder, scenefile), s.text())
        check_screen(tree, folder, s, parts, pics)
