"""What start-up reads: the configuration folder."""

# Every game state's depth scale: scene depths from about 100 units out;
# the competition skate's meter hangs 30 units in front of its camera.
STATE_COUNT = 18
ZBSCALE = 0.01
ZBSCALE_OF = {9: 0.04}

CONFIG = """\
# Velmiria Dorn: the game's own settings (name value pairs).
# config2.txt (written by the configuration program) and config3.txt
# are read after this file and override it.

# speed: the frame limiter and the speed class
fpswanted 30
compspeed 3
autospeed 1

# graphic detail, the menu tune
thelod 3
tune 10

# the first screen after home: 12 the licence pictures, then the intro movie
state 12

# depth scale of each game state's scene
{zbscale}

# the four skater bodies and their skirts at their modelled size
{bodies}

# the create-skater screen: default colours, the eyedropper's area and the crop handles
{crskater}

# the competition: the moves come in ten varieties
numvarieties 10
# the skating cameras keep far enough from the skater to show her whole
bellwidth 900

{editor}
# rendering
uselighting 1
usealphacutoff 1
alphacutoff 9
"""

# The configuration program's file: its rows in its order, "%s %d".
# A newcomer starts in a window; full screen is usegdi 0.
CONFIG2_ROWS = [
    ("usegdi", 1),
    ("domusic", 1),
    ("dosound", 1),
    ("enabledebprint", 1),
    ("disabletrans", 0),
    ("usesysmembuffer", 1),
    ("1bitalpha", 1),
    ("doshadows", 1),
    ("xres", 640),
    ("yres", 480),
    ("selected", 0),
]

CONFIG3 = """\
# Local overrides, read last. Lines like:
#   state 7
#   'pitch height' 12.5
"""

LWO_OVERRIDES = """\
# object file, then the folder it is loaded from
skater2.lwo routine
skater3.lwo routine
skater4.lwo routine
skater5.lwo routine
skirt.lwo routine
"""

LOD = """\
# tree name, then its detail level: hidden when the detail setting is lower
crowd.lwo 2
banners.lwo 2
fountainspray.lwo 1
"""

OPTIONS = "SKATER\n3\n0\n"


def _zbscale_lines():
    return "\n".join("zbscale[%d] %g" % (i, ZBSCALE_OF.get(i, ZBSCALE)) for i in range(STATE_COUNT))


def _body_lines():
    lines = []
    for kind in ("skirtscale", "bodyscale"):
        for body in range(4):
            lines.append(" ".join("%s%d%s 1.0" % (kind, body, axis) for axis in "xyz"))
    return "\n".join(lines)


def generate(tree):
    tree.text("config/setup.txt", "Zeb Games\nDorn Skating\nVersion1\n")
    from content import f_crskater, h_crroutine
    tree.text("config/config.txt", CONFIG.format(zbscale=_zbscale_lines(), bodies=_body_lines(),
                                                  crskater=f_crskater.config_lines(), editor=h_crroutine.CONFIG))
    tree.text("config/config2.txt", "".join("%s %d\n" % row for row in CONFIG2_ROWS))
    tree.text("config/config3.txt", CONFIG3)
    tree.text("config/options.txt", OPTIONS)
    tree.text("config/lod.txt", LOD)
    tree.text("config/lwo_overrides.txt", LWO_OVERRIDES)
