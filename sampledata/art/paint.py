"""Painting helpers on PIL images: gradients, glows, snowflakes, sparkles and
text with a rounded outline, a gradient fill and a soft shadow."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

from art import palette


def font(size, bold=True):
    return ImageFont.truetype(palette.FONT_BOLD if bold else palette.FONT_BOOK, size)


def rgb(img):
    """An image as an array of rows top-down, channels R, G, B."""
    return np.asarray(img.convert("RGB"), dtype=np.uint8)


def vgradient(w, h, stops):
    """A vertical gradient through (position 0..1, colour) stops."""
    t = np.linspace(0.0, 1.0, h)
    pos = [p for p, _ in stops]
    cols = np.array([c for _, c in stops], float)
    chans = [np.interp(t, pos, cols[:, k]) for k in range(3)]
    col = np.stack(chans, axis=1)[:, None, :]
    return Image.fromarray(np.repeat(col, w, axis=1).round().astype(np.uint8))


def hgradient(w, h, stops):
    return vgradient(h, w, stops).transpose(Image.Transpose.TRANSPOSE)


def glow(img, centre, radius, colour, strength=0.8):
    """Brightens the image towards a colour round a centre, fading out."""
    w, h = img.size
    y, x = np.mgrid[0:h, 0:w]
    d = np.hypot(x - centre[0], y - centre[1]) / radius
    a = (np.clip(1.0 - d, 0.0, 1.0) ** 2 * strength)[..., None]
    px = np.asarray(img, float)
    out = px * (1 - a) + np.array(colour, float) * a
    return Image.fromarray(out.round().astype(np.uint8))


def blend(img, layer, mask):
    """Lays a colour or an image over img through an L mask."""
    if isinstance(layer, tuple):
        layer = Image.new("RGB", img.size, layer)
    return Image.composite(layer, img, mask)


def softshape(size, draw, blur):
    """An L mask drawn by draw(ImageDraw) and blurred."""
    m = Image.new("L", size, 0)
    draw(ImageDraw.Draw(m))
    return m.filter(ImageFilter.GaussianBlur(blur)) if blur else m


def snowflake(d, cx, cy, r, colour, width=2):
    """A six-armed flake with two pairs of side branches on each arm."""
    for k in range(6):
        a = math.pi / 2 + k * math.pi / 3
        ex, ey = cx + r * math.cos(a), cy - r * math.sin(a)
        d.line([(cx, cy), (ex, ey)], fill=colour, width=width)
        for f, s in ((0.5, 0.32), (0.75, 0.22)):
            bx, by = cx + f * r * math.cos(a), cy - f * r * math.sin(a)
            for side in (-1, 1):
                b = a + side * math.pi / 4
                d.line([(bx, by), (bx + s * r * math.cos(b), by - s * r * math.sin(b))], fill=colour, width=width)
    d.ellipse([cx - width, cy - width, cx + width, cy + width], fill=colour)


def sparkle(d, cx, cy, r, colour):
    """A four-pointed twinkle."""
    t = r * 0.22
    d.polygon([(cx, cy - r), (cx + t, cy - t), (cx + r, cy), (cx + t, cy + t),
               (cx, cy + r), (cx - t, cy + t), (cx - r, cy), (cx - t, cy - t)], fill=colour)


def star(d, cx, cy, r, colour, outline=None, turn=0.0, inner=0.45, width=2):
    pts = []
    for k in range(10):
        rr = r if k % 2 == 0 else r * inner
        a = -math.pi / 2 + turn + k * math.pi / 5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    d.polygon(pts, fill=colour)
    if outline is not None:
        d.line(pts + [pts[0]], fill=outline, width=width, joint="curve")


def heart(d, cx, cy, r, colour):
    d.ellipse([cx - r, cy - r * 0.8, cx, cy + r * 0.2], fill=colour)
    d.ellipse([cx, cy - r * 0.8, cx + r, cy + r * 0.2], fill=colour)
    d.polygon([(cx - r * 0.97, cy - r * 0.15), (cx + r * 0.97, cy - r * 0.15), (cx, cy + r)], fill=colour)


def textmask(size, text, fnt, centre, stroke=0, spacing=4):
    """An L mask of text centred on a point, thickened by a round stroke."""
    m = Image.new("L", size, 0)
    ImageDraw.Draw(m).multiline_text(centre, text, font=fnt, fill=255, anchor="mm", align="center",
                                     stroke_width=stroke, stroke_fill=255, spacing=spacing)
    return m


def fittext(text, width, height, largest, smallest=8, stroke=0, bold=True):
    """The largest font size at which the text fits the box."""
    probe = ImageDraw.Draw(Image.new("L", (1, 1)))
    for size in range(largest, smallest - 1, -1):
        f = font(size, bold)
        x0, y0, x1, y1 = probe.multiline_textbbox((0, 0), text, font=f, stroke_width=stroke, spacing=size // 8)
        if x1 - x0 <= width and y1 - y0 <= height:
            return f
    return font(smallest, bold)


def title(img, text, centre, fnt, fill, outline, shadow=None, stroke=None, shadowoffset=(4, 5)):
    """Large rounded lettering: a gradient fill (a colour or a (top, bottom)
    pair), a thick round outline and an optional soft drop shadow."""
    size = img.size
    stroke = stroke if stroke is not None else max(2, fnt.size // 9)
    spacing = fnt.size // 8
    if shadow is not None:
        sx, sy = shadowoffset
        m = textmask(size, text, fnt, (centre[0] + sx, centre[1] + sy), stroke, spacing)
        img = blend(img, shadow, m.filter(ImageFilter.GaussianBlur(3)).point(lambda v: v * 3 // 4))
    img = blend(img, outline, textmask(size, text, fnt, centre, stroke, spacing))
    inner = textmask(size, text, fnt, centre, 0, spacing)
    if isinstance(fill, tuple) and isinstance(fill[0], tuple):
        box = inner.getbbox() or (0, 0, size[0], size[1])
        grad = Image.new("RGB", size, fill[1])
        grad.paste(vgradient(box[2] - box[0], box[3] - box[1], [(0.0, fill[0]), (1.0, fill[1])]), box[:2])
        return blend(img, grad, inner)
    return blend(img, fill, inner)


def nonblack(img):
    """Lifts pure black pixels, which the game's textures treat as holes."""
    px = np.array(img.convert("RGB"), dtype=np.uint8)
    black = (px == 0).all(axis=2)
    px[black] = (0, 8, 0)
    return Image.fromarray(px)
