"""Skaters other than the player: the rivals on the podium and the star who
sits with the player in kiss-and-cry. Each is the player's jointed figure
in colours of her own, her objects and pictures named with her own prefix,
so that she never shares a texture with the player's costume.

A seated figure: her thighs swing forward and her shins hang down, so her
boots' soles come to SEATED_SOLE above the figure's origin and the seat
under her thighs to SEATED_SEAT.
"""
import contextlib
import math
from dataclasses import dataclass

import numpy as np

from art import figure, skating, stage
from art.poses import ARMS_OUT, ARMS_SOFT, ARMS_UP, BOW, TADA, WAVE, both
from art.skating import FRONT, SIDE, UP, merge, mirror
from formats import lws


@dataclass
class look:
    leotard: tuple
    hair: tuple
    skin: tuple
    tights: tuple


# The six rivals of the awards, then the star.
LOOKS = [
    look((255, 120, 150), (60, 40, 34), (236, 190, 160), (240, 196, 172)),
    look((64, 182, 160), (232, 196, 120), (252, 220, 200), (246, 210, 190)),
    look((70, 120, 220), (30, 26, 28), (176, 120, 88), (180, 126, 96)),
    look((255, 170, 60), (150, 60, 40), (250, 214, 190), (244, 206, 186)),
    look((120, 200, 90), (90, 56, 30), (212, 160, 124), (214, 166, 132)),
    look((200, 70, 170), (250, 228, 160), (254, 226, 210), (248, 216, 200)),
]
STAR = look((30, 40, 110), (40, 24, 20), (240, 198, 170), (232, 190, 166))

BUILDS = [figure.BODIES[k % len(figure.BODIES)] for k in range(len(LOOKS))]
STAR_BUILD = figure.BODIES[1]  # the tall one


@contextlib.contextmanager
def colours(lk: look):
    """The figure's pictures painted in a look's colours."""
    saved = (figure.LEOTARD, figure.HAIR, figure.SKIN, figure.TIGHTS)
    figure.LEOTARD, figure.HAIR, figure.SKIN, figure.TIGHTS = lk.leotard, lk.hair, lk.skin, lk.tights
    try:
        yield
    finally:
        figure.LEOTARD, figure.HAIR, figure.SKIN, figure.TIGHTS = saved


def skater(prefix, lk: look, build):
    """Her body, skirt and pictures: (body file, body), (skirt file, skirt),
    {picture file: picture}; the files are named <prefix>.lwo,
    <prefix>skirt.lwo and <prefix>_<picture>."""
    with colours(lk):
        pics = figure.pictures()
    body, skirt = figure.skater(build), figure.skirt()
    for o in (body, skirt):
        for s in o.surfaces:
            s.colortex.image = "%s_%s" % (prefix, s.colortex.image)
    return (prefix + ".lwo", body), (prefix + "skirt.lwo", skirt), {"%s_%s" % (prefix, k): v for k, v in pics.items()}


# ---- poses

HEAD_LEFT = {"head": (UP, -22.0)}      # she looks to her left
SEATED = both({"thigh_rt": (SIDE, -90.0), "shin_rt": (SIDE, 90.0)})
LAP = both({"upperarm_rt": [(FRONT, -30.0), (SIDE, -24.0)], "forearm_rt": [(SIDE, -62.0), (FRONT, -10.0)]})
CLASPED = both({"upperarm_rt": [(FRONT, -28.0), (SIDE, -40.0)], "forearm_rt": [(SIDE, -80.0), (FRONT, -34.0)]})
CHEER = merge(ARMS_UP, {"head": (SIDE, -10.0)})
WAVE_LOW = merge({"upperarm_rt": (FRONT, 120.0), "forearm_rt": (FRONT, 40.0), "head": (FRONT, 6.0)},
                 mirror({"upperarm_rt": [(FRONT, -30.0), (SIDE, -24.0)],
                         "forearm_rt": [(SIDE, -62.0), (FRONT, -10.0)]}))
CLAP_OPEN = both({"upperarm_rt": [(FRONT, -22.0), (SIDE, -58.0)], "forearm_rt": [(SIDE, -30.0), (FRONT, -12.0)]})
CLAP_SHUT = both({"upperarm_rt": [(FRONT, -26.0), (SIDE, -60.0)], "forearm_rt": [(SIDE, -30.0), (FRONT, -40.0)]})
HIPS = both({"upperarm_rt": (FRONT, 38.0), "forearm_rt": (FRONT, -95.0)})
BLOW_KISS = merge({"upperarm_rt": [(SIDE, -70.0), (FRONT, 10.0)], "forearm_rt": (FRONT, -70.0), "head": (SIDE, 6.0)},
                  mirror(ARMS_SOFT))

SEATED_SOLE = 41.0   # the boots' soles above the origin when she sits
SEATED_SEAT = 88.0   # the underside of her thighs


def seated(p):
    return merge(SEATED, p)


def single(p):
    """A pose with each bone's list of turns made one turn about one axis,
    as the menus' poser takes them."""
    out = {}
    for name, m in skating.deltas(p).items():
        if name not in p:
            continue
        c = max(-1.0, min(1.0, (np.trace(m) - 1.0) / 2.0))
        angle = math.degrees(math.acos(c))
        if angle < 1e-6:
            continue
        axis = np.array([m[2, 1] - m[1, 2], m[0, 2] - m[2, 0], m[1, 0] - m[0, 1]])
        if np.linalg.norm(axis) < 1e-9:
            # a half turn: the axis is the column of m + 1 that is longest
            cols = m + np.eye(3)
            axis = cols[:, int(np.argmax(np.linalg.norm(cols, axis=0)))]
        out[name] = (tuple(axis / np.linalg.norm(axis)), angle)
    return out


def figure_at(s: lws.scene, moves: stage.skatermoves, body_file, skirt_file, names=None):
    """A skater in a scene, her nulls renamed (loconull, bodheadingnull by
    default); returns the locomotion null, the heading null and the body.
    Her poses may give a bone several turns."""
    moves = stage.skatermoves(moves.path, moves.heading, [(f, single(p)) for f, p in moves.poses])
    loco, heading, body = stage.skater(s, moves, body_file, skirt_file)
    if names:
        loco.name, heading.name = names
    return loco, heading, body


# The podium's celebrations: (frame offset, pose), all standing.
CELEBRATIONS = [
    [(0, ARMS_OUT), (30, WAVE), (42, ARMS_OUT), (54, WAVE), (66, ARMS_OUT)],
    [(0, ARMS_SOFT), (20, CLAP_OPEN), (26, CLAP_SHUT), (32, CLAP_OPEN), (38, CLAP_SHUT), (44, CLAP_OPEN),
     (50, CLAP_SHUT), (66, ARMS_SOFT)],
    [(0, ARMS_OUT), (24, BOW), (48, BOW), (66, TADA)],
    [(0, HIPS), (30, HIPS), (44, BLOW_KISS), (66, ARMS_OUT)],
    [(0, ARMS_SOFT), (26, ARMS_UP), (40, ARMS_UP), (66, ARMS_OUT)],
    [(0, TADA), (34, WAVE), (50, TADA), (66, TADA)],
]
