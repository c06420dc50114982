"""The first screens: home (home/home.lws), activities (main/main.lws) and
options (options/options.lws), and the skater that the menus show.

Each screen folder holds its scene, its backdrop <folder>.tga, its button
objects with their pictures, and the menu's texture movie on glamseq.lwo.
The skater bodies routine/skater2.lwo .. skater5.lwo, routine/skirt.lwo
and their pictures (routine/drnfce3.tga the default face) are loaded from
routine/ through config/lwo_overrides.txt.

The layouts are tables in screen pixels (640 x 480); art.stage turns them
into scene positions.
"""
from dataclasses import dataclass
from typing import List, Optional, Tuple

import numpy as np
from PIL import ImageDraw

from art import backdrop, check, figure, label, paint, palette as P, rig, slab, stage
from art.stage import pose, timeline
from content import b_pictures
from formats import lwo, lws, texmovie, tga, zed

DEPTH = 600.0        # the buttons' distance from the camera
SKATER_DEPTH = 560.0


@dataclass
class button:
    file: str
    text: str
    style: str
    icon: Optional[str]
    at: Tuple[int, int]          # centre, pixels
    size: Tuple[int, int]        # width, height, pixels
    intro: str
    intro_delay: int
    outro: str
    outro_delay: int
    round_: bool = False


@dataclass
class screen:
    folder: str
    scene: str
    time: timeline
    theme: str
    titles: list
    buttons: List[button]
    movie: Tuple[int, int, int, int]             # the movie panel: centre and size, pixels
    skater: Optional[stage.skatermoves] = None
    nameplate: Optional[Tuple[int, int]] = None  # the name plate's centre (options)


def exitbadge(intro_delay, outro):
    return button("butexit.lwo", "Exit", "violet", "door", (590, 436), (76, 76), "pop", intro_delay, outro, 0,
                  round_=True)


def backbutton(at, intro, intro_delay, outro):
    return button("butbka.lwo", "Back", "ice", "back", at, (134, 52), intro, intro_delay, outro, 0)


def title(text, fill, outline, shadow, at=(320, 48), size=62):
    return dict(text=text, size=size, at=at, fill=fill, outline=outline, shadow=shadow)


# ---- the skater's moves on the two menus

ARMS_OUT = {"upperarm_rt": (rig.FRONT, 40.0), "forearm_rt": (rig.FRONT, 8.0)}
ARMS_IN = {"upperarm_rt": (rig.FRONT, -22.0), "forearm_rt": (rig.FRONT, -30.0)}
TA_DA = {"upperarm_rt": (rig.FRONT, 62.0), "forearm_rt": (rig.FRONT, 22.0), "head": (rig.FRONT, 7.0)}
WAVE_UP = {"upperarm_rt": (rig.FRONT, 70.0), "forearm_rt": (rig.FRONT, 55.0), "head": (rig.FRONT, -6.0)}
WAVE_OVER = {"upperarm_rt": (rig.FRONT, 70.0), "forearm_rt": (rig.FRONT, 25.0), "head": (rig.FRONT, -6.0)}


def one(right, left=None):
    """A pose of the right arm (and the head), with the right-arm part of
    another pose mirrored onto the left arm."""
    out = dict(right)
    out.update(rig.mirror({k: v for k, v in (left or {}).items() if k.endswith("_rt")}))
    return out


def both(p):
    """A pose done with both arms."""
    return one(p, p)


def feet(px, py):
    return stage.world(px, py, SKATER_DEPTH)


def home_skater(t):
    """She glides in from the left with her arms out, spins faster and
    faster, and stops facing us with a ta-da; then spins away to the right."""
    spot = feet(172, 458)
    far_left = feet(-170, 470)
    far_right = feet(820, 470)
    s, e = t.first, t.introend
    return stage.skatermoves(
        path=[(s, far_left), (s + 30, feet(120, 462)), (e - 8, spot), (e, spot), (e + 1, spot), (e + 8, spot),
              (t.last, far_right)],
        heading=[(s, 90.0), (s + 28, 90.0), (s + 42, 330.0), (e - 2, 525.0), (e, 540.0), (e + 1, 540.0),
                 (e + 10, 700.0), (t.last, 900.0)],
        poses=[(s, both(ARMS_OUT)), (s + 26, both(ARMS_OUT)), (s + 34, both(ARMS_IN)), (e - 9, both(ARMS_IN)),
               (e, both(TA_DA)), (e + 1, both(TA_DA)), (e + 8, both(ARMS_IN)), (t.last, both(ARMS_OUT))])


def main_skater(t):
    """She glides in from the left, turns to us and waves; then glides off
    to the left."""
    spot = feet(106, 458)
    far_left = feet(-190, 466)
    s, e = t.first, t.introend
    wave = []
    for k, f in enumerate(range(s + 26, e - 4, 6)):
        wave.append((f, one(WAVE_UP if k % 2 == 0 else WAVE_OVER, ARMS_OUT)))
    return stage.skatermoves(
        path=[(s, far_left), (s + 24, feet(92, 460)), (s + 32, spot), (e, spot), (e + 1, spot), (t.last, far_left)],
        heading=[(s, 90.0), (s + 18, 110.0), (s + 30, 180.0), (e, 180.0), (e + 1, 180.0), (e + 8, 250.0),
                 (t.last, 270.0)],
        poses=[(s, both(ARMS_OUT)), (s + 20, both(ARMS_OUT))] + wave +
              [(e, one(WAVE_UP, ARMS_OUT)), (e + 1, one(WAVE_UP, ARMS_OUT)), (e + 8, both(ARMS_OUT)),
               (t.last, both(ARMS_OUT))])


# ---- the three screens

HOME_TIME = timeline(45, 99, 128)
MAIN_TIME = timeline(180, 232, 262)
OPTIONS_TIME = timeline(100, 149, 178)

SCREENS = [
    screen("home", "home.lws", HOME_TIME, "winterday",
           [title("Dorn Skating", ((255, 150, 205), (160, 84, 226)), P.WHITE, (90, 70, 170), size=66)],
           [button("butjuskt.lwo", "Let's Skate!", "gold", "skate", (472, 178), (246, 78), "drop", 8, "slide", 0),
            button("butactvy.lwo", "Activities", "pink", "star", (472, 266), (226, 66), "drop", 14, "slide", 3),
            button("butoptns.lwo", "Settings", "lilac", "gear", (472, 346), (226, 66), "drop", 20, "slide", 6),
            exitbadge(30, "shrink")],
           (170, 140, 178, 92), skater=home_skater(HOME_TIME)),
    screen("main", "main.lws", MAIN_TIME, "winterevening",
           [title("Activities", P.WHITE, (214, 110, 200), (20, 10, 60))],
           [button("butcsktr.lwo", "Create\nSkater", "pink", "dress", (316, 166), (200, 86), "spin", 4, "spin", 0),
            button("butroutn.lwo", "My\nProgram", "ice", "music", (524, 166), (200, 86), "spin", 9, "spin", 2),
            button("butscpbk.lwo", "Scrap-\nbook", "gold", "book", (316, 268), (200, 86), "spin", 14, "spin", 4),
            button("buttourn.lwo", "Compete!", "violet", "trophy", (524, 268), (200, 86), "spin", 19, "spin", 6),
            backbutton((300, 440), "pop", 26, "shrink"),
            exitbadge(30, "shrink")],
           (440, 368, 150, 78), skater=main_skater(MAIN_TIME)),
    screen("options", "options.lws", OPTIONS_TIME, "frost",
           [title("Options", ((128, 80, 220), (64, 40, 150)), P.WHITE, (140, 150, 215))],
           [button("but_lodl.lwo", "Detail: Low", "mint", "mountain", (200, 250), (216, 68), "slide", 8, "slideleft", 2),
            button("but_lodm.lwo", "Detail: Mid", "mint", "mountain", (200, 250), (216, 68), "slide", 8,
                   "slideleft", 2),
            button("but_lodh.lwo", "Detail: High", "mint", "mountain", (200, 250), (216, 68), "slide", 8,
                   "slideleft", 2),
            button("butkidmf.lwo", "Print: Tall", "ice", "page", (440, 250), (216, 68), "slide", 12, "slideleft", 4),
            button("butkidmn.lwo", "Print: Wide", "ice", "wide", (440, 250), (216, 68), "slide", 12, "slideleft", 4),
            button("but_cred.lwo", "Who Made This?", "pink", "heart", (320, 336), (262, 62), "slide", 16,
                   "slideleft", 6),
            backbutton((96, 440), "pop", 24, "shrink"),
            exitbadge(26, "shrink")],
           (320, 424, 136, 70), nameplate=(320, 152)),
]

MOVIE_IMAGE = "glam001.tga (sequence)"


def rimname(file):
    return file[:-4] + "_rim.tga"


def facename(file):
    return file[:-4] + "_face.tga"


def bevel_px(h):
    return max(5, int(h * 0.09))


def facesize(b: button):
    bp = bevel_px(b.size[1])
    return b.size[0] - 2 * bp, b.size[1] - 2 * bp


def lettering(buttons):
    """One font size for buttons of one size on a screen, the largest at
    which all their labels fit."""
    sizes = {}
    for b in buttons:
        fit = label.textsize(b.text, *facesize(b), b.icon, b.round_)
        sizes[b.size] = min(sizes.get(b.size, fit), fit)
    return {b.file: sizes[b.size] for b in buttons}


def buttonobject(b: button, fontsize, depth=DEPTH):
    """The slab of a button and its two pictures, sized for its distance
    from the camera."""
    bp = bevel_px(b.size[1])
    w, h = stage.units(b.size[0], depth), stage.units(b.size[1], depth)
    shape = slab.circle(w / 2) if b.round_ else slab.roundrect(w, h, h * 0.42)
    obj = slab.button(shape, stage.units(16, depth), stage.units(bp, depth), "label", facename(b.file),
                      rimname(b.file))
    face = label.face(b.text, *facesize(b), b.style, b.icon, b.round_, fontsize)
    return obj, {facename(b.file): face, rimname(b.file): label.rim(b.style)}


def movieobject(size):
    """glamseq.lwo: a gold-framed window showing the menu's texture movie."""
    w, h = stage.units(size[0], DEPTH), stage.units(size[1], DEPTH)
    bp = bevel_px(size[1])
    obj = slab.button(slab.roundrect(w, h, h * 0.2), stage.units(14, DEPTH), stage.units(bp, DEPTH), "movie",
                      MOVIE_IMAGE, "glam_rim.tga")
    return obj, {"glam_rim.tga": label.rim("gold")}


NAME_W, NAME_H = 256, 64
NAMEPLATE_PX = (336, 96)


def namepicture():
    """The name plate: a label over the dark field that the game writes the
    name into (x 28..243, y 24..37 filled, letters from y 25 down to 44)."""
    top, bottom = (246, 238, 255), (196, 170, 248)
    img = paint.vgradient(NAME_W, NAME_H, [(0.0, top), (1.0, bottom)])
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, NAME_W - 2, NAME_H - 2], radius=14, outline=P.WHITE, width=2)
    f = paint.font(13)
    d.text((22, 10), "Your name:", font=f, fill=P.NAVY, anchor="lm")
    label.icon_pencil(d, 236, 10, 8, P.NAVY)
    d.rounded_rectangle([18, 19, 249, 49], radius=7, fill=P.NAMEFIELD, outline=P.GOLD, width=2)
    d.rectangle([24, 22, 245, 46], fill=P.NAMEFIELD)
    for k, x in enumerate(range(30, 240, 26)):
        paint.sparkle(d, x + (k % 2) * 6, 56, 3.5 if k % 2 else 2.5, P.WHITE if k % 3 else P.GOLD)
    return paint.rgb(paint.nonblack(img))


def nameplateobject():
    bp = bevel_px(NAMEPLATE_PX[1])
    w, h = stage.units(NAMEPLATE_PX[0], DEPTH), stage.units(NAMEPLATE_PX[1], DEPTH)
    obj = slab.button(slab.roundrect(w, h, h * 0.3), stage.units(16, DEPTH), stage.units(bp, DEPTH),
                      "surf_entername", "entername.tga", "butnambr_rim.tga")
    return obj, {"entername.tga": namepicture(), "butnambr_rim.tga": label.rim("lilac")}


def glam_frames():
    return [b_pictures.glamframe(k) for k in range(b_pictures.MOVIE_FRAMES)]


def write_movie(tree, folder, frames):
    """The movie's frames (as .zed pictures) and its four prebuilt files,
    unless the pictures' module has written them into that folder."""
    if "%s/glam.555" % folder in tree.written:
        return
    for k, f in enumerate(frames, 1):
        tree.write("%s/glam%03d.zed" % (folder, k), zed.zedpicture(f))
    for ext in texmovie.FORMATS:
        tree.write("%s/glam%s" % (folder, ext), texmovie.movie(frames, ext))


def scene_of(sc: screen):
    """The screen's scene and the objects it loads (file name -> object,
    pictures)."""
    t = sc.time
    s = lws.scene(first=t.first, last=t.last)
    parts = {}
    if sc.skater is not None:
        stage.skater(s, sc.skater)
    fonts = lettering(sc.buttons)
    for b in sc.buttons:
        rest = pose(stage.world(b.at[0], b.at[1], DEPTH))
        s.object(b.file, keys=stage.entrance_exit(t, rest, b.intro, b.intro_delay, b.outro, b.outro_delay))
        parts[b.file] = buttonobject(b, fonts[b.file])
    if sc.nameplate is not None:
        rest = pose(stage.world(sc.nameplate[0], sc.nameplate[1], DEPTH))
        s.object("butnambr.lwo", keys=stage.entrance_exit(t, rest, "drop", 2, "rise", 0))
        parts["butnambr.lwo"] = nameplateobject()
    mx, my, mw, mh = sc.movie
    rest = pose(stage.world(mx, my, DEPTH + 20))
    s.object("glamseq.lwo", keys=stage.entrance_exit(t, rest, "pop", 4, "shrink", 0))
    parts["glamseq.lwo"] = movieobject((mw, mh))
    stage.camera_and_lights(s)
    return s, parts


def write_folder(tree, folder, parts):
    """A screen's objects and their pictures, a picture shared by several
    objects written once; the pictures by name."""
    pics = {}
    for file, (obj, ps) in parts.items():
        tree.write("%s/%s" % (folder, file), lwo.lwob(obj))
        for name, pic in ps.items():
            if name in pics:
                check.require(np.array_equal(pics[name], pic), "%s/%s: two pictures of one name", folder, name)
                continue
            tree.write("%s/%s" % (folder, name), tga.tga(pic))
            pics[name] = pic
    return pics


def write_screen(tree, sc: screen):
    s, parts = scene_of(sc)
    written = write_folder(tree, sc.folder, parts)
    picture = backdrop.backdrop(sc.theme, sc.titles)
    check.backdrop(sc.folder + ".tga", picture)
    tree.write("%s/%s.tga" % (sc.folder, sc.folder), tga.tga(picture))
    tree.text("%s/%s" % (sc.folder, sc.scene), s.text())
    return s, parts, written


def write_skater(tree):
    bodies = [figure.skater(b) for b in figure.BODIES]
    for k, o in enumerate(bodies, 2):
        tree.write("routine/skater%d.lwo" % k, lwo.lwob(o))
    skirt = figure.skirt()
    tree.write("routine/skirt.lwo", lwo.lwob(skirt))
    pics = figure.pictures()
    for name, pic in pics.items():
        tree.write("routine/" + name, tga.tga(pic))
    return bodies, skirt, pics


def generate(tree):
    bodies, skirt, skaterpics = write_skater(tree)
    frames = glam_frames()
    for sc in SCREENS:
        write_movie(tree, sc.folder, frames)
        s, parts, pics = write_screen(tree, sc)
        check.screen(tree, sc, s, parts, pics)
    check.skater(bodies, skirt, skaterpics)
