"""Pictures, sprite sets and the texture movie: the cursor sprites, the
glyph sets of the menu and competition screens (DejaVu Sans Bold), the
menu's texture sequence with its prebuilt movie files, and a folder of test
pictures for the picture readers.

Sprites and movie frames are keyed on black: pure black is transparent, so
everything meant to show avoids it.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from formats import pcx, texmovie, tga, tsp, zed

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

ICE = (226, 242, 255)
WHITE = (250, 252, 255)
NAVY = (24, 34, 84)
PINK = (255, 120, 190)
VIOLET = (150, 90, 220)
GOLD = (255, 200, 60)
SKY = (120, 190, 245)


def rgb(img: Image.Image) -> np.ndarray:
    return np.asarray(img.convert("RGB"), dtype=np.uint8)


# ---- cursor sprites: drawn centred on the mouse, so each hot spot is the
# middle of its 32 x 32 sprite.

SIZE = 32
C = SIZE // 2


def arrow():
    img = Image.new("RGB", (SIZE, SIZE), (0, 0, 0))
    d = ImageDraw.Draw(img)
    pts = [(C, C), (C, C + 14), (C + 4, C + 10), (C + 7, C + 15), (C + 9, C + 14), (C + 6, C + 9), (C + 11, C + 9)]
    d.polygon(pts, fill=WHITE, outline=NAVY)
    d.point([(C, C), (C + 1, C + 2)], fill=PINK)
    return rgb(img)


def eyedropper(bulb):
    img = Image.new("RGB", (SIZE, SIZE), (0, 0, 0))
    d = ImageDraw.Draw(img)
    # the tip at the centre, the glass running up and to the right
    d.line([(C, C), (C + 9, C - 9)], fill=NAVY, width=5)
    d.line([(C + 1, C - 1), (C + 9, C - 9)], fill=ICE, width=3)
    d.ellipse([C + 8, C - 15, C + 15, C - 8], fill=bulb, outline=NAVY)
    d.point([(C, C)], fill=bulb)
    return rgb(img)


def snowflake(turn):
    img = Image.new("RGB", (SIZE, SIZE), (0, 0, 0))
    d = ImageDraw.Draw(img)
    for k in range(6):
        a = turn + k * math.pi / 3
        x, y = C + 12 * math.cos(a), C + 12 * math.sin(a)
        d.line([(C, C), (x, y)], fill=SKY if k % 2 else VIOLET, width=3)
        d.ellipse([x - 2, y - 2, x + 2, y + 2], fill=PINK)
    d.ellipse([C - 3, C - 3, C + 3, C + 3], fill=WHITE)
    return rgb(img)


def star():
    img = Image.new("RGB", (SIZE, SIZE), (0, 0, 0))
    d = ImageDraw.Draw(img)
    pts = []
    for k in range(10):
        r = 13 if k % 2 == 0 else 6
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((C + r * math.cos(a), C + r * math.sin(a)))
    d.polygon(pts, fill=GOLD, outline=NAVY)
    return rgb(img)


def cursors():
    frames = [snowflake(k * math.pi / 24) for k in range(8)]  # 0-7: the waiting snowflake
    frames.append(star())                                     # 8
    frames.append(arrow())                                    # 9: the default pointer
    frames.append(eyedropper(PINK))                           # 10: skin
    frames.append(eyedropper((140, 80, 40)))                  # 11: hair
    return frames


# ---- glyph sets: 24 rows each, keyed on black

def glyph(ch, font, colour, edge, width=None, baseline=18, height=24):
    w = width if width is not None else max(1, int(round(font.getlength(ch))) + 1)
    mask = Image.new("L", (w, height), 0)
    ImageDraw.Draw(mask).text((0, baseline), ch, font=font, fill=255, anchor="ls")
    a = np.asarray(mask, dtype=np.uint16)[..., None]
    col = np.array(colour, np.uint16)
    rim = np.array(edge, np.uint16)
    out = (col * a + rim * (255 - a)) // 255
    out[a[..., 0] < 64] = 0
    return out.astype(np.uint8)


def charset(size, colour, edge, baseline):
    """Glyphs for character codes 0..127; code 127, the last, is a blank."""
    font = ImageFont.truetype(FONT, size)
    blank = max(3, size // 3)
    out = []
    for code in range(128):
        if 33 <= code <= 126:
            out.append(glyph(chr(code), font, colour, edge, baseline=baseline))
        else:
            out.append(np.zeros((24, blank if code in (32, 127) else 1, 3), np.uint8))
    return out


# The options screen's name plate: its band is NAMEBAND and its glyphs are
# drawn from the band's second row, NAMEROWS rows of them inside the band.
NAMEBAND = (29, 12, 77)
NAMEROWS = 13


def namecharset():
    """ten24.tsp: capitals that sit inside the name band; glyph 0 is a blank
    in the band's colour (it erases the caret and spaces the letters) and
    glyph 1 the caret bar."""
    out = charset(14, WHITE, NAVY, NAMEROWS - 1)
    for g in out:
        g[NAMEROWS:] = 0
        # Each stroke a row thicker upwards, so that the letters keep their
        # bars where a scoreboard shows them at two thirds of their size.
        lit = g.any(axis=2)
        grow = ~lit[:-1] & lit[1:]
        g[:-1][grow] = g[1:][grow]
    blank = np.zeros((24, 5, 3), np.uint8)
    blank[:NAMEROWS] = NAMEBAND
    caret = blank.copy()
    caret[1:NAMEROWS, 1:3] = WHITE
    out[0], out[1] = blank, caret
    return out


def digitsets():
    """num24.tsp colours and num24a.tsp alpha of "0".."9" and "."."""
    font = ImageFont.truetype(FONT, 20)
    colour, alpha = [], []
    for ch in "0123456789.":
        w = max(1, int(round(font.getlength(ch))) + 1)
        mask = Image.new("L", (w, 24), 0)
        ImageDraw.Draw(mask).text((0, 21), ch, font=font, fill=255, anchor="ls")
        a = np.asarray(mask, dtype=np.uint8)
        t = np.linspace(0.0, 1.0, 24)[:, None, None]
        grad = ((1 - t) * np.array(VIOLET, float) + t * np.array(PINK, float)).round().astype(np.uint8)
        col = np.repeat(grad, w, axis=1)
        col[a == 0] = 0
        colour.append(col)
        alpha.append(np.repeat(a[..., None], 3, axis=2))
    return colour, alpha


# ---- the menu's texture movie: "glam001.tga (sequence)", frames kept as
# .zed pictures, with the four movie files prebuilt beside them, in each
# folder whose scene holds glamseq.lwo.

MOVIE_FOLDERS = ("home", "main", "options")

MOVIE_W, MOVIE_H, MOVIE_FRAMES = 128, 64, 12


def glamframe(k):
    t = np.linspace(0.0, 1.0, MOVIE_W)[None, :, None]
    bg = ((1 - t) * np.array(SKY, float) + t * np.array(VIOLET, float)).round().astype(np.uint8)
    img = Image.fromarray(np.repeat(bg, MOVIE_H, axis=0))
    d = ImageDraw.Draw(img)
    phase = 2 * math.pi * k / MOVIE_FRAMES
    cx, cy = MOVIE_W / 2, MOVIE_H / 2
    pts = []
    for j in range(10):
        r = 24 if j % 2 == 0 else 10
        a = phase / 5 + j * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=GOLD, outline=WHITE)
    rng = np.random.default_rng(7)
    for s in range(14):
        x, y = rng.uniform(6, MOVIE_W - 6), rng.uniform(6, MOVIE_H - 6)
        r = 1.5 + 2.5 * (0.5 + 0.5 * math.sin(phase + s))
        d.ellipse([x - r, y - r, x + r, y + r], fill=WHITE if s % 3 else PINK)
    return rgb(img)


# ---- test pictures for the readers (testpic/)

def testpicture(w, h, seed):
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:h, 0:w]
    img = np.zeros((h, w, 3), np.uint8)
    img[..., 0] = (x * 255 // max(1, w - 1)).astype(np.uint8)
    img[..., 1] = (y * 255 // max(1, h - 1)).astype(np.uint8)
    img[..., 2] = rng.integers(0, 256, (h, w), dtype=np.uint8)
    img[0, 0] = (255, 0, 0)  # marks the top-left corner
    return img


def palette():
    i = np.arange(256)
    return np.stack([i, (i * 7) % 256, 255 - i], axis=1).astype(np.uint8)


def generate(tree):
    tree.write("helperobj/cursor.tsp", tsp.tsp(cursors()))
    tree.write("helperobj/ten24.tsp", tsp.tsp(namecharset()))
    tree.write("helperobj/twelve24.tsp", tsp.tsp(charset(18, NAVY, SKY, 19)))
    colour, alpha = digitsets()
    tree.write("helperobj/num24.tsp", tsp.tsp(colour))
    tree.write("helperobj/num24a.tsp", tsp.tsp(alpha))

    frames = [glamframe(k) for k in range(MOVIE_FRAMES)]
    pictures = [zed.zedpicture(f) for f in frames]
    movies = {ext: texmovie.movie(frames, ext) for ext in texmovie.FORMATS}
    for folder in MOVIE_FOLDERS:
        for k, data in enumerate(pictures, 1):
            tree.write("%s/glam%03d.zed" % (folder, k), data)
        for ext, data in movies.items():
            tree.write("%s/glam%s" % (folder, ext), data)

    pic = testpicture(37, 23, 1)
    alpha = np.random.default_rng(2).integers(0, 256, (23, 37, 1), dtype=np.uint8)
    tree.write("testpic/top24.tga", tga.tga(pic, "top"))
    tree.write("testpic/bottom24.tga", tga.tga(pic, "bottom"))
    tree.write("testpic/top32.tga", tga.tga(np.concatenate([pic, alpha], axis=2), "top"))
    tree.write("testpic/bottom32.tga", tga.tga(np.concatenate([pic, alpha], axis=2), "bottom"))
    idx = (np.add.outer(np.arange(23), np.arange(37) * 3) % 256).astype(np.uint8)
    idx[5, 3:20] = 200  # a long run
    tree.write("testpic/pal.pcx", pcx.pcx(idx, palette()))
    tree.write("testpic/palgap.pcx", pcx.pcx(idx, palette(), pad_palette=40))
    tree.write("testpic/zedonly.zed", zed.zedpicture(pic))
    import io
    photo = io.BytesIO()
    Image.fromarray(testpicture(64, 48, 3)).save(photo, "JPEG", quality=90)
    tree.write("testpic/photo.jpg", photo.getvalue())
    grey = io.BytesIO()
    Image.fromarray(testpicture(16, 16, 4)[..., 0]).save(grey, "JPEG", quality=90)
    tree.write("testpic/grey.jpg", grey.getvalue())
