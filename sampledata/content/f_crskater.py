"""The create-skater screen (crskater/crskater.lws): the skater on a
turntable, the costume part buttons, the face board movemain.lwo with its
nine crop handles, the crop preview with the eyedropper's colour buttons,
the rotate arrows, and the load, save and snapshot buttons. Also the
costume picture lists and pictures (costume/), costume/default.cos, and the
drawn faces of "Load A Face" (faces/).

The screen lowers its scene by 14.5 units, its camera with it, so the
picture does not move. The camera stands high enough for her feet to be on
the scene's ground (y 0), where the bones lay their shadows.
"""
import io
import math
import struct

from PIL import Image, ImageDraw

from art import backdrop, check, costume, faces, figure, label, paint, palette as P, slab, stage
from art.stage import pose, timeline
from content import e_screens as E
from formats import lwo, lws, pcx, tga
from formats.lwo import lwobject, surface

FOLDER = "crskater"
TIME = timeline(340, 388, 420)
DEPTH = E.DEPTH
HANDLE_DEPTH = 588.0

SPOT = (118, 446)  # her feet, in pixels
LIFT = (SPOT[1] - 240.0) * E.SKATER_DEPTH / stage.F


def shown(px, py, z):
    """The scene position that shows at pixel (px, py) to the raised camera."""
    x, y, zz = stage.world(px, py, z)
    return (x, y + LIFT, zz)


# the face board and the crop preview (centre and size in pixels)
BOARD = (520, 152, 150)
PREVIEW = (520, 290, 64)


# ---- the configuration the screen reads

def config_lines():
    """Name value lines for config.txt: the default skin and hair colours,
    the crop preview's rectangle on the screen (the eyedropper's area), and
    how crop units, handle offsets and the mouse map onto each other; and
    the rectangle of the costume snapshot."""
    bx, by, bs = BOARD
    units = stage.units(bs, HANDLE_DEPTH)
    ratio = 128.0 / units
    px, py, ps = PREVIEW
    return "\n".join([
        "skinred 246", "skingreen 208", "skinblue 182",
        "hairred 132", "hairgreen 80", "hairblue 44",
        "cropdx0 %d" % (px - ps // 2), "cropdx1 %d" % (px + ps // 2 - 1),
        "cropdy0 %d" % (py - ps // 2), "cropdy1 %d" % (py + ps // 2 - 1),
        "cropratx %.6f" % ratio, "cropraty %.6f" % -ratio,
        "movebutcentx %.3f" % bx, "movebutcenty %.3f" % by,
        "movebutratx %.6f" % (HANDLE_DEPTH / stage.F), "movebutraty %.6f" % (-HANDLE_DEPTH / stage.F),
        # the costume snapshot frames her on the turntable
        "snapcosx0 8", "snapcosy0 186", "snapcosx1 231", "snapcosy1 473",
    ])


# ---- objects

def frame(w, h, border, depth, picture):
    """A flat picture frame facing the camera: a ring between two rounded
    rectangles, with a little depth."""
    outer = slab.roundrect(w + 2 * border, h + 2 * border, border * 1.6)
    inner = slab.roundrect(w, h, border * 0.6)
    s = surface("frame", flags=lwo.SMOOTHING, smoothangle=math.radians(50), lumi=0.4)
    o = lwobject(surfaces=[s])
    n = len(outer)
    zf, zb = -depth / 2, depth / 2
    of = [o.addpoint((x, y, zf)) for x, y in outer]
    inf = [o.addpoint((x, y, zf)) for x, y in inner]
    ob = [o.addpoint((x, y, zb)) for x, y in outer]
    for i in range(n):
        j = (i + 1) % n
        slab.facing(o, of[i], of[j], inf[j], 0, (0, 0, -1))
        slab.facing(o, of[i], inf[j], inf[i], 0, (0, 0, -1))
        ox, oy = outer[i]
        slab.facing(o, of[i], of[j], ob[j], 0, (ox, oy, 0))
        slab.facing(o, of[i], ob[j], ob[i], 0, (ox, oy, 0))
    x0, y0, x1, y1 = slab.bbox(outer)
    s.colortex = slab.planar(picture, (x1 - x0, y1 - y0))
    return o


def framepicture(colour):
    img = paint.vgradient(64, 64, [(0.0, P.lighter(colour, 0.45)), (0.5, colour), (1.0, P.darker(colour, 0.25))])
    d = ImageDraw.Draw(img)
    for k in range(0, 64, 16):
        paint.sparkle(d, k + 8, 6, 2.5, P.WHITE)
        paint.sparkle(d, k + 8, 58, 2.5, P.WHITE)
    return paint.rgb(paint.nonblack(img))


def badge(px, z, name, drawicon, style="ice"):
    """A round badge with an icon face."""
    r = stage.units(px / 2, z)
    obj = slab.button(slab.circle(r, 20), stage.units(6, z), stage.units(max(2, px * 0.1), z), "label",
                      name + "_face.tga", name + "_rim.tga")
    top, bottom, ink, _ = label.STYLES[style]
    img = paint.vgradient(64, 64, [(0.0, top), (1.0, bottom)])
    d = ImageDraw.Draw(img)
    d.ellipse([3, 3, 60, 60], outline=P.WHITE, width=3)
    drawicon(d, 32, 32, 22, ink)
    return obj, {name + "_face.tga": paint.rgb(paint.nonblack(img)), name + "_rim.tga": label.rim(style)}


def arrowicon(dx, dy):
    def draw(d, x, y, r, ink):
        if dx == 0 and dy == 0:
            for ax, ay in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                _arrow(d, x, y, r * 0.9, ax, ay, ink)
            return
        l = math.hypot(dx, dy)
        _arrow(d, x - dx / l * r * 0.4, y - dy / l * r * 0.4, r * 1.1, dx / l, dy / l, ink)
    return draw


def _arrow(d, x, y, r, ax, ay, ink):
    tip = (x + ax * r, y + ay * r)
    w = max(3, int(r / 4))
    d.line([(x, y), tip], fill=ink, width=w)
    side = (-ay, ax)
    back = (tip[0] - ax * r * 0.5, tip[1] - ay * r * 0.5)
    d.polygon([tip, (back[0] + side[0] * r * 0.4, back[1] + side[1] * r * 0.4),
               (back[0] - side[0] * r * 0.4, back[1] - side[1] * r * 0.4)], fill=ink)


def roticon(direction):
    def draw(d, x, y, r, ink):
        w = max(3, int(r / 4))
        d.arc([x - r * 0.75, y - r * 0.75, x + r * 0.75, y + r * 0.75], 200, 340, fill=ink, width=w)
        a = math.radians(200 if direction < 0 else 340)
        tx, ty = x + r * 0.75 * math.cos(a), y + r * 0.75 * math.sin(a)
        d.polygon([(tx - r * 0.38, ty - r * 0.05), (tx + r * 0.38, ty - r * 0.05), (tx, ty + r * 0.5)], fill=ink)
    return draw


def droppericon(d, x, y, r, ink):
    d.line([(x - r * 0.6, y + r * 0.6), (x + r * 0.25, y - r * 0.25)], fill=ink, width=max(3, int(r / 3)))
    d.ellipse([x + r * 0.05, y - r * 0.85, x + r * 0.85, y - r * 0.05], fill=P.PINK, outline=ink, width=2)
    d.ellipse([x - r * 0.85, y + r * 0.55, x - r * 0.55, y + r * 0.85], fill=P.SKY)


def boardobject():
    bx, by, bs = BOARD
    w = stage.units(bs, DEPTH)
    obj = slab.button(slab.roundrect(w, w, w * 0.04), stage.units(8, DEPTH), stage.units(3, DEPTH), "movemain",
                      "movemain.tga", "movemain_rim.tga")
    img = paint.vgradient(256, 256, [(0.0, (240, 246, 255)), (1.0, (200, 220, 246))])
    d = ImageDraw.Draw(img)
    d.ellipse([60, 40, 196, 216], outline=P.LILAC, width=6)
    return obj, {"movemain.tga": paint.rgb(img), "movemain_rim.tga": label.rim("lilac")}


def previewobject():
    ps = PREVIEW[2]
    w = stage.units(ps, DEPTH)
    obj = slab.button(slab.roundrect(w, w, w * 0.02), stage.units(6, DEPTH), stage.units(1.5, DEPTH), "crop",
                      "drnfce3.tga", "movecrop_rim.tga")
    return obj, {"movecrop_rim.tga": label.rim("gold")}


def turntable():
    """A round stage under her feet, turning with her."""
    top = surface("turntable", flags=lwo.SMOOTHING, smoothangle=math.radians(40))
    o = lwobject(surfaces=[top])
    lwo.cylinder(o, 34.0, 6.0, 28, 0)
    o.points = [(x, y - 6.0, z) for x, y, z in o.points]
    top.colortex = lwo.texture(lwo.PLANAR, lwo.AXIS_Y, size=(68.0, 1.0, 68.0), center=(0.0, 0.0, 0.0),
                               image="turntable.tga", wrap=(lwo.WRAP_CLAMP, lwo.WRAP_CLAMP))
    img = Image.new("RGB", (128, 128), P.ROSE)
    d = ImageDraw.Draw(img)
    for k in range(12):
        a0, a1 = k * 30, k * 30 + 15
        d.pieslice([0, 0, 127, 127], a0, a1, fill=P.PINK)
    d.ellipse([36, 36, 92, 92], fill=P.GOLD, outline=P.WHITE, width=3)
    paint.star(d, 64, 64, 18, P.WHITE)
    return o, {"turntable.tga": paint.rgb(paint.nonblack(img))}


# ---- the screen

BUTTONS = [
    E.button("butleot.lwo", "  Leotard  ", "pink", None, (300, 104), (172, 48), "slide", 2, "slide", 0),
    E.button("butacess.lwo", "  Pattern  ", "pink", None, (300, 160), (172, 48), "slide", 5, "slide", 1),
    E.button("butskirt.lwo", "  Skirt  ", "lilac", None, (300, 216), (172, 48), "slide", 8, "slide", 2),
    E.button("butskate.lwo", "  Boots  ", "ice", None, (300, 272), (172, 48), "slide", 11, "slide", 3),
    E.button("butbody.lwo", "Body Type", "mint", None, (300, 328), (172, 48), "slide", 14, "slide", 4),
    E.button("butvelm.lwo", "Restore", "gold", "star", (300, 384), (172, 48), "slide", 17, "slide", 5),
    E.button("butskin.lwo", "Skin", "pink", None, (484, 358), (80, 38), "pop", 20, "shrink", 2),
    E.button("buthair.lwo", "Hair", "gold", None, (600, 358), (80, 38), "pop", 21, "shrink", 2),
    E.button("butloadfce.lwo", "Load Face", "violet", None, (462, 410), (112, 42), "drop", 6, "rise", 0),
    E.button("butscan.lwo", "Scan Face", "violet", None, (580, 410), (112, 42), "drop", 8, "rise", 0),
    E.button("butload.lwo", "Load Skater", "ice", None, (256, 452), (108, 42), "drop", 10, "rise", 1),
    E.button("butsave.lwo", "Save Skater", "ice", None, (370, 452), (108, 42), "drop", 12, "rise", 1),
    E.button("butbook.lwo", "Snapshot", "gold", "book", (490, 452), (120, 42), "drop", 14, "rise", 2),
    E.button("butbka.lwo", "Back", "mint", "back", (596, 452), (80, 42), "drop", 16, "rise", 2),
]
# part buttons: arrows at both ends (left click the next, right the previous)
ARROWS = {"butleot.lwo", "butacess.lwo", "butskirt.lwo", "butskate.lwo", "butbody.lwo"}

HANDLES = {"movelefttop.lwo": (-1, -1), "movetop.lwo": (0, -1), "moverighttop.lwo": (1, -1),
           "moveleft.lwo": (-1, 0), "movecenter.lwo": (0, 0), "moveright.lwo": (1, 0),
           "moveleftbottom.lwo": (-1, 1), "movebottom.lwo": (0, 1), "moverightbottom.lwo": (1, 1)}

NEEDS = ["skater2.lwo", "skirt.lwo", "bodheadingnull", "loconull"] + list(HANDLES) + [
    "moverotleft.lwo", "moverotright.lwo", "movemain.lwo", "movecrop.lwo", "facebrdr.lwo", "mvcrpbrdr.lwo",
    "butbody.lwo", "butskin.lwo", "buthair.lwo", "butvelm.lwo", "eyedrop.lwo", "eyedrop2.lwo"]


def arrowed(pic):
    """Arrow heads at both ends of a part button's face."""
    img = Image.fromarray(pic)
    d = ImageDraw.Draw(img)
    w, h = img.size
    for sx in (-1, 1):
        x = w / 2 + sx * w * 0.41
        d.polygon([(x + sx * h * 0.16, h / 2), (x - sx * h * 0.12, h * 0.28), (x - sx * h * 0.12, h * 0.72)],
                  fill=P.NAVY)
    return paint.rgb(img)


def skater_moves(t):
    spot = shown(SPOT[0], SPOT[1], E.SKATER_DEPTH)
    far = shown(-160, SPOT[1], E.SKATER_DEPTH)
    s, e = t.first, t.introend
    return stage.skatermoves(
        path=[(s, far), (s + 30, spot), (e, spot), (e + 1, spot), (t.last, far)],
        heading=[(s, 90.0), (s + 24, 150.0), (s + 34, 180.0), (e, 180.0), (e + 1, 180.0), (t.last, 270.0)],
        poses=[(s, E.both(E.ARMS_OUT)), (e, E.both(E.ARMS_OUT)), (e + 1, E.both(E.ARMS_OUT)),
               (t.last, E.both(E.ARMS_OUT))])


def place(s, parts, file, obj_pics, px, py, z, intro, delay, outro, odelay):
    rest = pose(shown(px, py, z))
    s.object(file, keys=stage.entrance_exit(TIME, rest, intro, delay, outro, odelay))
    parts[file] = obj_pics


def scene_of():
    s = lws.scene(first=TIME.first, last=TIME.last)
    parts = {}
    # the skater first: the crop preview shares the texture of her head
    _, heading, _ = stage.skater(s, skater_moves(TIME))
    s.object("turntable.lwo", parent=heading, keys=[lws.key(TIME.first)])
    parts["turntable.lwo"] = turntable()
    fonts = E.lettering(BUTTONS)
    for b in BUTTONS:
        obj, pics = E.buttonobject(b, fonts[b.file])
        if b.file in ARROWS:
            pics = {k: (arrowed(v) if k == E.facename(b.file) else v) for k, v in pics.items()}
        place(s, parts, b.file, (obj, pics), b.at[0], b.at[1], DEPTH, b.intro, b.intro_delay, b.outro,
              b.outro_delay)
    bx, by, bs = BOARD
    place(s, parts, "movemain.lwo", boardobject(), bx, by, DEPTH, "pop", 4, "shrink", 0)
    border = stage.units(7, DEPTH + 2)
    w = stage.units(bs, DEPTH + 2)
    place(s, parts, "facebrdr.lwo", (frame(w, w, border, stage.units(6, DEPTH), "facebrdr.tga"),
                                     {"facebrdr.tga": framepicture(P.GOLD)}), bx, by, DEPTH + 2, "pop", 4, "shrink", 0)
    for file, (dx, dy) in HANDLES.items():
        place(s, parts, file, badge(24, HANDLE_DEPTH, file[:-4], arrowicon(dx, dy), "lilac" if dx or dy else "gold"),
              bx, by, HANDLE_DEPTH, "pop", 10, "shrink", 0)
    px, py, ps = PREVIEW
    place(s, parts, "movecrop.lwo", previewobject(), px, py, DEPTH, "pop", 6, "shrink", 0)
    pw = stage.units(ps, DEPTH + 2)
    place(s, parts, "mvcrpbrdr.lwo", (frame(pw, pw, stage.units(6, DEPTH + 2), stage.units(5, DEPTH), "mvcrpbrdr.tga"),
                                      {"mvcrpbrdr.tga": framepicture(P.PINK)}), px, py, DEPTH + 2, "pop", 6, "shrink", 0)
    place(s, parts, "moverotleft.lwo", badge(40, DEPTH, "moverotleft", roticon(-1), "pink"), 452, py, DEPTH,
          "pop", 12, "shrink", 0)
    place(s, parts, "moverotright.lwo", badge(40, DEPTH, "moverotright", roticon(1), "pink"), 588, py, DEPTH,
          "pop", 12, "shrink", 0)
    place(s, parts, "eyedrop.lwo", badge(28, DEPTH - 4, "eyedrop", droppericon, "ice"), 434, 358, DEPTH - 4,
          "pop", 22, "shrink", 2)
    place(s, parts, "eyedrop2.lwo", badge(28, DEPTH - 4, "eyedrop2", droppericon, "ice"), 550, 358, DEPTH - 4,
          "pop", 22, "shrink", 2)
    stage.camera_and_lights(s)
    s.cam.keys = lws.still(pos=(0.0, LIFT, 0.0))
    return s, parts


def write_screen(tree):
    s, parts = scene_of()
    pics = E.write_folder(tree, FOLDER, parts)
    # the crop preview shows the head's texture; a copy here in case it loads first
    head = figure.pictures()["drnfce3.tga"]
    tree.write("%s/drnfce3.tga" % FOLDER, tga.tga(head))
    pics["drnfce3.tga"] = head
    picture = backdrop.backdrop("frost", [E.title("Create Your Skater", ((255, 150, 205), (160, 84, 226)), P.WHITE,
                                                  (90, 70, 170), at=(250, 40), size=40)])
    check.backdrop(FOLDER + ".tga", picture)
    tree.write("%s/%s.tga" % (FOLDER, FOLDER), tga.tga(picture))
    tree.text("%s/crskater.lws" % FOLDER, s.text())
    return s, parts, pics


# ---- costume lists and pictures

def jpeg(rgb, quality=92):
    out = io.BytesIO()
    Image.fromarray(rgb).save(out, "JPEG", quality=quality, optimize=False)
    return out.getvalue()


def write_costumes(tree):
    lists = {}

    def add(surface_name, file, data):
        tree.write("costume/" + file, data)
        lists.setdefault(surface_name, []).append(file)

    for k in range(len(costume.DESIGNS) * 4):
        add("torso frnt", "lfront%02d.tga" % k, tga.tga(costume.leotard_front(k)))
        kind, pic = costume.leotard_body(k)
        if kind == "jpg":
            add("body", "lbody%02d.jpg" % k, jpeg(pic))
        else:
            add("body", "lbody%02d.pcx" % k, pcx.pcx(*pic))
    for file, colour, kind in costume.SKIRTS:
        name = file.lstrip("!")
        pic = costume.skirt(colour, kind)
        tree.write("costume/" + name, jpeg(pic) if name.endswith(".jpg") else tga.tga(pic))
        lists.setdefault("skirt", []).append(file)
    for k in range(len(costume.BOOTS)):
        for side in ("SKATERT", "SKATELT"):
            file = "boot%d%s.pcx" % (k, "r" if side == "SKATERT" else "l")
            add(side, file, pcx.pcx(*costume.boot(k)))
        for surface_name, part in (("SKATETOPRT", "cuff"), ("SKATETOPLfT", "cuff"), ("SKATETOE", "toe"),
                                   ("SKATEBOTTOM", "sole"), ("SKATE", "blade")):
            file = "%s%d%s.tga" % (part, k, "l" if surface_name == "SKATETOPLfT" else "")
            add(surface_name, file, tga.tga(costume.boot_part(k, part)))
    add("armrt", "armr.pcx", pcx.pcx(*costume.arm(0)))
    add("armlft", "arml.pcx", pcx.pcx(*costume.arm(1)))
    add("legrt", "legr.pcx", pcx.pcx(*costume.leg(0)))
    add("leglft", "legl.pcx", pcx.pcx(*costume.leg(1)))
    add("side", "hair.pcx", pcx.pcx(*costume.hair_side(0)))
    add("hairtie", "hairtie.pcx", pcx.pcx(*costume.hair_tie(0)))
    # The head takes no costume picture: it shows the default face or the
    # player's own, which a picture from a list would cover.
    lists["head"] = []
    for surface_name in check.COSTUME_SURFACES + ["skirt"]:
        items = lists[surface_name]
        body = "".join("'%s'\n" % i if " " in i else "%s\n" % i for i in items)
        tree.text("costume/%s.scr" % surface_name, "# pictures of surface %s, one a choice\n%s" % (surface_name, body))
    return lists


def default_cos():
    """The first leotard, skirt and boots, body type 0, no face: 20 bytes."""
    return struct.pack("<5I", 0, 0, 0, 0, 0)


def write_faces(tree):
    for name, lk in faces.LOOKS.items():
        pic = faces.face(lk)
        tree.write("faces/" + name, jpeg(pic, 90) if name.endswith(".jpg") else tga.tga(pic))


def checks(tree, s, parts, pics, lists):
    check.NEEDS[FOLDER] = NEEDS
    check.INTRO_END[FOLDER] = TIME.introend
    sc = E.screen(FOLDER, "crskater.lws", TIME, "frost", [], [], (0, 0, 0, 0))
    check.screen(tree, sc, s, parts, pics)
    for surface_name, items in lists.items():
        if surface_name in ("torso frnt", "body"):
            check.require(len(items) % 4 == 0, "%s: leotard designs come in fours", surface_name)
    groups = [["torso frnt", "body"], ["SKATE", "SKATERT", "SKATELT", "SKATETOPRT", "SKATETOPLfT", "SKATETOE",
                                       "SKATEBOTTOM"], ["armrt", "armlft", "leglft", "legrt"], ["hairtie", "side"]]
    for g in groups:
        counts = {len(lists[n]) for n in g}
        check.require(len(counts) == 1, "costume lists of one group differ in length: %s", g)


def generate(tree):
    s, parts, pics = write_screen(tree)
    lists = write_costumes(tree)
    tree.write("costume/default.cos", default_cos())
    write_faces(tree)
    checks(tree, s, parts, pics, lists)
