"""The disc autorun's files, beside the installer's scripts on the disc:
autodata/ with the backdrop, its palette, the fourteen button sprite sets,
the fonts, the progress segment and digits and the looping tune, and the
help file in qzhelp/. Each folder keeps its own manifest, so the disc's
other files (content/z_disc) are left alone."""
from PIL import Image

from art import autorun as A, paint, palette as P
from content import f_sound
from formats import tga, tsp, wav
from formats.tree import datatree

# (sprite set, x, y, width, height, label, style, icon), at the places the
# autorun draws them.
BUTTONS = [
    ("install.tsp", 288, 224, 200, 44, "Install", "gold", "star"),
    ("play.tsp", 320, 224, 200, 44, "Play", "gold", "skate"),
    ("readme.tsp", 288, 320, 200, 44, "Read Me", "ice", "page"),
    ("exit.tsp", 512, 416, 112, 44, "Exit", "violet", "door"),
    ("next.tsp", 469, 375, 110, 40, "Next", "mint", None),
    ("back.tsp", 154, 379, 110, 40, "Back", "lilac", "back"),
    ("register.tsp", 320, 368, 200, 44, "Register", "pink", "pencil"),
    ("qzhot.tsp", 288, 416, 200, 44, "Hot-line", "ice", "heart"),
    ("support.tsp", 320, 272, 200, 44, "Help", "lilac", "book"),
    ("setup.tsp", 352, 175, 200, 44, "Setup", "mint", "gear"),
    ("unin.tsp", 0, 401, 150, 44, "Uninstall", "navy", None),
]
MOVIE = (59, 137, 180, 180, 16)
PATH = (154, 301, 370, 72)
WARNING = (302, 199, 220, 22)
FONT_HEIGHT = 19

HELP = """\
DORN SKATING HELP
=================

The disc's start window
  Install    copies the game to a folder you choose
  Play       starts the game once it is installed
  Read Me    shows what is new
  Setup      chooses the screen and the sound
  Uninstall  removes the game again

In the game
  Point with the mouse and click the buttons. Dress your skater, choose
  the moves on the move wheel, pick a tune and skate! Click when the power
  meter is full to land each move.
"""

# A gentle music-box waltz in G over four bars, played again and again.
TUNE = [(67, 1), (71, 1), (74, 2), (72, 1), (71, 1), (69, 2),
        (71, 1), (74, 1), (79, 2), (78, 1), (76, 1), (74, 2)]
CHORDS = [[55, 59, 62], [52, 55, 59], [48, 52, 55], [50, 54, 57]]


def _palette(img):
    q = img.quantize(256, method=Image.Quantize.MEDIANCUT)
    pal = q.getpalette()[:768]
    return bytes(pal + [0] * (768 - len(pal)))


def generate(tree):
    disc = tree.root.parent / "disc"
    auto = datatree(disc / "autodata")
    back = A.backdrop()
    auto.write("backdrop.tga", tga.tga(paint.rgb(back)))
    auto.write("pal2.act", _palette(back))
    for name, x, y, w, h, text, style, icon in BUTTONS:
        frames = [A.button(back, x, y, w, h, text, style, icon, lit) for lit in (False, True)]
        auto.write(name, tsp.tsp(frames))
    auto.write("movie.tsp", tsp.tsp(A.skater(back, *MOVIE)))
    auto.write("path.tsp", tsp.tsp([A.panel(back, *PATH, copying) for copying in (False, True)]))
    auto.write("warn.tsp", tsp.tsp([A.notice(back, *WARNING, "Needs 100 MB of free space", (96, 70, 190)),
                                    A.notice(back, *WARNING, "Not enough free space here!", (220, 50, 110))]))
    auto.write("font.tsp", tsp.tsp(A.font(16, P.NAVY, P.WHITE, FONT_HEIGHT)))
    auto.write("font2.tsp", tsp.tsp(A.font(16, P.WHITE, P.NAVY, FONT_HEIGHT)))
    auto.write("line.tsp", tsp.tsp([A.segment()]))
    auto.write("num.tsp", tsp.tsp(A.digits()))
    melody = f_sound.phrase(0, TUNE)
    auto.write("winter22.wav", wav.wav(f_sound.render(22050, 104, melody, CHORDS, 4), 22050))
    auto.finish()
    help_ = datatree(disc / "qzhelp")
    help_.text("qzhelp.hlp", HELP)
    help_.finish()
