"""The ripple test screen (state 14): its water picture.

The screen builds its water from helperobj/maptest.tga, which repeats on
every cell of its 75 x 75 grid and, with the environment map on, is mapped
from the normals; the scene loader's null, camera and light markers wear the
same picture. A cell is only a few screen pixels wide, so the picture is a
smooth, seamless tile (one period of soft swell each way, with a faint
glint) that shows no moire however small it is drawn.
"""
import numpy as np

from art import palette as P
from formats import tga

SIZE = 64


def maptest():
    y, x = np.mgrid[0:SIZE, 0:SIZE] / SIZE
    swell = (np.sin(2 * np.pi * x) + np.sin(2 * np.pi * (y + 0.25))) / 4 + 0.5
    glint = np.exp(-((np.cos(2 * np.pi * (x + y)) - 1) ** 2) * 6) * 0.25
    t = np.clip(swell * 0.75 + glint, 0, 1)[..., None]
    deep = np.array(P.mix(P.BLUE, P.SKY, 0.5), float)
    light = np.array(P.ICE, float)
    img = deep + (light - deep) * t
    return np.round(img).astype(np.uint8)


def generate(tree):
    tree.write("helperobj/maptest.tga", tga.tga(maptest()))
