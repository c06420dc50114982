"""The test scene in testscene/: a turning null carrying a two-bone arm and
a hidden object, a light and a camera aimed at the null.

The screens' and moves' scenes come from their own content modules, written
with formats.lws; this one exercises the scene loader on a file written by
an independent writer.
"""
import numpy as np

from formats import lwo, lws, tga
from formats.lwo import lwobject, surface, texture
from formats.lws import key

FOLDER = "testscene/"


def armpicture():
    """Pink and violet bands with a gold stripe down the middle."""
    y, x = np.mgrid[0:64, 0:64]
    img = np.where(((y // 8) % 2 == 0)[..., None], np.array((255, 150, 200), np.uint8),
                   np.array((150, 110, 230), np.uint8))
    img[:, 28:36] = (255, 215, 90)
    return img


def armobject():
    """Two slabs along +z, 40 units each: the upper arm and the forearm."""
    o = lwobject(surfaces=[
        surface("arm", color=(255, 180, 220), flags=lwo.SMOOTHING, smoothangle=0.8,
                colortex=texture(lwo.PLANAR, lwo.AXIS_X, size=(1.0, 12.0, 80.0), center=(0.0, 0.0, 40.0),
                                 image="arm.tga")),
    ])
    lwo.box(o, (-6.0, -6.0, 0.0), (6.0, 6.0, 40.0), 0)
    lwo.box(o, (-5.0, -5.0, 40.0), (5.0, 5.0, 80.0), 0)
    return o


def glowobject():
    o = lwobject(surfaces=[surface("glow", color=(255, 240, 150), lumi=1.0)])
    lwo.box(o, (-2.0, -2.0, -2.0), (2.0, 2.0, 2.0), 0)
    return o


def testscene():
    s = lws.scene(last=60)
    pivot = s.null("pivot", keys=[key(0, linear=1), key(60, rot=(360.0, 0.0, 0.0), linear=1)],
                   endbehavior=lws.REPEAT)
    arm = s.object("C:\\NewTek\\Objects\\testscene\\arm.lwo", parent=pivot,
                   keys=lws.still(pos=(0.0, 20.0, 0.0)))
    upper = s.bone(arm, "upperarm", length=40.0)
    s.bone(arm, "C:\\NewTek\\Bones\\forearm.bone", restpos=(0.0, 0.0, 40.0), length=40.0, parent=upper,
           keys=[key(0, pos=(0.0, 0.0, 40.0)), key(30, pos=(0.0, 0.0, 40.0), rot=(0.0, 45.0, 0.0)),
                 key(60, pos=(0.0, 0.0, 40.0))])
    s.object("Objects\\testscene\\glow.lwo", parent=pivot, hidden=True, keys=lws.still(pos=(0.0, 60.0, 0.0)))
    s.ambient((200, 220, 255), 0.3)
    s.light("sun", color=(255, 250, 240), intensity=1.0, keys=lws.still(rot=(30.0, 40.0, 0.0)))
    s.camera(keys=lws.still(pos=(0.0, 40.0, -250.0)), zoom=3.2, target=pivot)
    return s


def generate(tree):
    tree.write(FOLDER + "arm.tga", tga.tga(armpicture()))
    tree.write(FOLDER + "arm.lwo", lwo.lwob(armobject()))
    tree.write(FOLDER + "glow.lwo", lwo.lwob(glowobject()))
    tree.text(FOLDER + "testscene.lws", testscene().text())
