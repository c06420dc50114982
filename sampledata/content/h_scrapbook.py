"""The scrapbook viewer (vscrapbook/vscrapbook.lws): the book lying open,
tilted towards the camera, with its turning leaf scpbkp1.lwo (the photo
surfaces "scpbk page1" on its front and "scpbk page2" on its back), the
left page scpbkp2.lwo ("scpbk page4") and the page under the leaf
scpbkp3.lwo ("scpbk page5"); below each page its Print, Email, Delete and
Magnify badges. Also the book itself, scrapbook/book1.scr, with two seed
pages.

The book's items are children of booknull, which tilts them: in the book's
own frame the pages lie in the x-z plane facing +y, the spine along z at
x = 0, page tops towards +z. The leaf turns about its z axis (its bank),
which the game drives from 3 to 177 degrees.
"""
from art import backdrop, check, palette as P, photos, slab, stage
from art.stage import pose, timeline
from content import e_screens as E
from content import f_crskater as C
from formats import lwo, lws, tga
from formats.lwo import lwobject, surface

FOLDER = "vscrapbook"
TIME = timeline(846, 888, 918)

BOOK_DEPTH = 200.0
SPINE = (320, 226)              # where the middle of the spine shows, pixels
TILT = -65.0                    # the book's pitch: its pages lean back 25 degrees
PAGE_PX = (232, 290)            # one page, pixels at the book's depth
PAGE_W = stage.units(PAGE_PX[0], BOOK_DEPTH)
PAGE_H = stage.units(PAGE_PX[1], BOOK_DEPTH)
PHOTO_BOX = (0.07, 0.06, 0.93, 0.74)   # the photo's place on a page (fractions, top down)
MARGIN = stage.units(10, BOOK_DEPTH)    # cover beyond the pages
STACK = 2.2                             # the pages' stack: its top lies this far below the pages
COVER = 1.2

PAGES = {
    # object: (side, [(surface, height, facing up, picture)])
    "scpbkp2.lwo": (-1, [("scpbk page4", 0.0, True, "scpbkpg4.tga")]),
    "scpbkp1.lwo": (1, [("scpbk page1", 0.5, True, "scpbkpg1.tga"), ("scpbk page2", -0.5, False, "scpbkpg2.tga")]),
    "scpbkp3.lwo": (1, [("scpbk page5", -1.0, True, "scpbkpg5.tga")]),
}

BADGE = 44
BADGES = [
    # file, icon, style, centre
    ("butprnt.lwo", photos.icon_printer, "ice", (96, 440)),
    ("butemail.lwo", photos.icon_envelope, "pink", (148, 440)),
    ("butcut.lwo", photos.icon_scissors, "lilac", (200, 440)),
    ("butzoom.lwo", photos.icon_magnifier, "gold", (252, 440)),
    ("butprntr.lwo", photos.icon_printer, "ice", (348, 440)),
    ("butemailr.lwo", photos.icon_envelope, "pink", (400, 440)),
    ("butcutr.lwo", photos.icon_scissors, "lilac", (452, 440)),
    ("butzoomr.lwo", photos.icon_magnifier, "gold", (504, 440)),
]
BACK = E.button("butbka.lwo", "Back", "mint", "back", (590, 440), (84, 44), "drop", 16, "rise", 2)

NEEDS = ["scpbkp1.lwo", "scpbkp2.lwo", "scpbkp3.lwo", "butbka.lwo"] + [b[0] for b in BADGES]

SEED_PAGES = ["cos00001.jpg", "ska00001.jpg"]


# ---- the book's objects, in the book's frame

def _grid(side):
    """The x and z lines that cut a page into its photo and the paper round
    it: x from the spine outwards, z from the top down."""
    fx0, fy0, fx1, fy1 = PHOTO_BOX
    if side > 0:
        xs = [0.0, fx0 * PAGE_W, fx1 * PAGE_W, PAGE_W]
    else:
        xs = [-PAGE_W, -PAGE_W + fx0 * PAGE_W, -PAGE_W + fx1 * PAGE_W, 0.0]
    zs = [PAGE_H / 2, PAGE_H / 2 - fy0 * PAGE_H, PAGE_H / 2 - fy1 * PAGE_H, -PAGE_H / 2]
    return xs, zs


def _face(o, side, y, up, photo_s, paper_s):
    xs, zs = _grid(side)
    idx = [[o.addpoint((x, y, z)) for x in xs] for z in zs]
    towards = (0.0, 1.0 if up else -1.0, 0.0)
    for r in range(3):
        for c in range(3):
            s = photo_s if (r, c) == (1, 1) else paper_s
            a, b, cc, d = idx[r][c], idx[r][c + 1], idx[r + 1][c + 1], idx[r + 1][c]
            slab.facing(o, a, b, cc, s, towards)
            slab.facing(o, a, cc, d, s, towards)


def _map(image, side, box, flip):
    """A planar map along y over a box (x0, z0, x1, z1) of the page; flip
    turns it for the back of the leaf, which is seen after the turn."""
    x0, z0, x1, z1 = box
    w = x1 - x0
    return lwo.texture(lwo.PLANAR, lwo.AXIS_Y, size=(-w if flip else w, 1.0, abs(z0 - z1)),
                       center=((x0 + x1) / 2, 0.0, (z0 + z1) / 2), image=image,
                       wrap=(lwo.WRAP_CLAMP, lwo.WRAP_CLAMP))


def page_object(side, faces):
    o = lwobject()
    pics = {}
    xs, zs = _grid(side)
    for name, y, up, image in faces:
        flip = not up
        photo = surface(name, lumi=1.0, diffuse=0.6)
        photo.colortex = _map(image, side, (xs[1], zs[1], xs[2], zs[2]), flip)
        paperimg = "scpbkppr.tga"
        paper = surface(name.replace("page", "paper"), lumi=0.55, diffuse=0.8)
        paper.colortex = _map(paperimg, side, (xs[0], zs[0], xs[3], zs[3]), flip)
        o.surfaces += [photo, paper]
        _face(o, side, y, up, len(o.surfaces) - 2, len(o.surfaces) - 1)
        pics[image] = photos.empty_photo(int(name[-1]))
        pics[paperimg] = photos.paper(PHOTO_BOX)
    return o, pics


def _sides(o, lo, hi, s):
    """A box without its top and bottom: the stack of pages seen from the side."""
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    p = [o.addpoint(v) for v in [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
                                 (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]]
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    for q, out in (((0, 1, 2, 3), (0, 0, -1)), ((4, 5, 6, 7), (0, 0, 1)), ((0, 3, 7, 4), (-1, 0, 0)),
                   ((1, 2, 6, 5), (1, 0, 0))):
        a, b, c, d = (p[i] for i in q)
        slab.facing(o, a, b, c, s, out)
        slab.facing(o, a, c, d, s, out)
    return cx, cz


def cover_object():
    """The open cover and the two stacks of pages on it."""
    cov = surface("cover", diffuse=0.9, lumi=0.25)
    edge = surface("pageedge", diffuse=0.8, lumi=0.4)
    o = lwobject(surfaces=[cov, edge])
    w, h = PAGE_W + MARGIN, PAGE_H / 2 + MARGIN
    lwo.box(o, (-w, -STACK - COVER, -h), (w, -STACK, h), 0)
    inset = stage.units(3, BOOK_DEPTH)
    for x0, x1 in ((-PAGE_W + inset, -0.4), (0.4, PAGE_W - inset)):
        _sides(o, (x0, -STACK, -PAGE_H / 2 + inset), (x1, -0.3, PAGE_H / 2 - inset), 1)
    cov.colortex = lwo.texture(lwo.PLANAR, lwo.AXIS_Y, size=(2 * w, 1.0, 2 * h), image="scpbkcov.tga",
                               wrap=(lwo.WRAP_CLAMP, lwo.WRAP_CLAMP))
    edge.colortex = lwo.texture(lwo.PLANAR, lwo.AXIS_Z, size=(2 * PAGE_W, STACK, 1.0),
                                center=(0.0, -STACK / 2, 0.0), image="scpbkedg.tga")
    return o, {"scpbkcov.tga": photos.cover(), "scpbkedg.tga": photos.edges()}


# ---- the scene

def scene_of():
    s = lws.scene(first=TIME.first, last=TIME.last)
    parts = {}
    book_rest = pose(stage.world(SPINE[0], SPINE[1], BOOK_DEPTH), rot=(0.0, TILT, 0.0))
    book = s.null("booknull", keys=stage.entrance_exit(TIME, book_rest, "drop", 0, "rise", 4))
    still = [lws.key(TIME.first)]
    s.object("scpbkcov.lwo", parent=book, keys=still)
    parts["scpbkcov.lwo"] = cover_object()
    for file, (side, faces) in PAGES.items():
        s.object(file, parent=book, keys=[lws.key(TIME.first)])
        parts[file] = page_object(side, faces)
    for k, (file, icon, style, at) in enumerate(BADGES):
        rest = pose(stage.world(at[0], at[1], E.DEPTH))
        s.object(file, keys=stage.entrance_exit(TIME, rest, "pop", 14 + 2 * (k % 4), "shrink", k % 4))
        parts[file] = C.badge(BADGE, E.DEPTH, file[:-4], icon, style)
    fonts = E.lettering([BACK])
    rest = pose(stage.world(BACK.at[0], BACK.at[1], E.DEPTH))
    s.object(BACK.file, keys=stage.entrance_exit(TIME, rest, BACK.intro, BACK.intro_delay, BACK.outro,
                                                 BACK.outro_delay))
    parts[BACK.file] = E.buttonobject(BACK, fonts[BACK.file])
    stage.camera_and_lights(s)
    return s, parts


def write_screen(tree):
    s, parts = scene_of()
    pics = E.write_folder(tree, FOLDER, parts)
    picture = backdrop.backdrop("winterevening", [E.title("My Scrapbook", P.WHITE, (214, 110, 200), (20, 10, 60),
                                                          at=(320, 36), size=44)])
    check.backdrop(FOLDER + ".tga", picture)
    tree.write("%s/%s.tga" % (FOLDER, FOLDER), tga.tga(picture))
    tree.text("%s/vscrapbook.lws" % FOLDER, s.text())
    return s, parts, pics


def write_book(tree):
    tree.write("scrapbook/cos00001.jpg", C.jpeg(photos.costume_photo(), 90))
    tree.write("scrapbook/ska00001.jpg", C.jpeg(photos.skate_photo(), 90))
    tree.text("scrapbook/book1.scr", "".join(p + "\n" for p in SEED_PAGES), crlf=False)


def generate(tree):
    s, parts, pics = write_screen(tree)
    write_book(tree)
    check.NEEDS[FOLDER] = NEEDS
    check.INTRO_END[FOLDER] = TIME.introend
    check.screen(tree, E.screen(FOLDER, "vscrapbook.lws", TIME, "winterevening", [], [], (0, 0, 0, 0)), s, parts,
                 pics)
