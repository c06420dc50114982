"""The sample data's colours and fonts."""

FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_BOOK = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

WHITE = (252, 253, 255)
SNOW = (240, 247, 255)
ICE = (214, 236, 252)
SKY = (132, 196, 246)
BLUE = (70, 140, 225)
NAVY = (30, 38, 96)
NIGHT = (22, 26, 70)
PINK = (255, 122, 186)
ROSE = (255, 190, 220)
VIOLET = (150, 92, 222)
LILAC = (206, 180, 246)
GOLD = (255, 198, 58)
CREAM = (255, 240, 196)
MINT = (150, 232, 214)

# The options screen's name field: the colour the game fills it with.
NAMEFIELD = (29, 12, 77)


def mix(a, b, t):
    """The colour a fraction t of the way from a to b."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def lighter(c, t=0.35):
    return mix(c, (255, 255, 255), t)


def darker(c, t=0.35):
    return mix(c, (0, 0, 0), t)
