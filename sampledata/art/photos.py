"""The scrapbook's pictures: two painted photos of the skater for the seed
pages (one on the create-skater turntable, one gliding on the rink), the
paper, cover and page-edge textures of the book, and the icons of its page
buttons."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from art import paint, palette as P

SKIN = (246, 208, 182)
HAIR = (132, 80, 44)


def _limb(d, a, b, width, colour):
    d.line([a, b], fill=colour, width=int(width))
    r = width / 2
    for x, y in (a, b):
        d.ellipse([x - r, y - r, x + r, y + r], fill=colour)


def _boot(d, ankle, heel, toe, size, colour=P.WHITE, blade=(150, 160, 190)):
    """A skating boot from the ankle down to its sole (heel to toe), with
    the blade along the sole on the side away from the ankle."""
    (ax, ay), (hx, hy), (tx, ty) = ankle, heel, toe
    d.polygon([(hx, hy), (tx, ty), (tx + (ax - tx) * 0.5, ty + (ay - ty) * 0.5), (ax, ay)], fill=colour,
              outline=(200, 206, 226))
    dx, dy = tx - hx, ty - hy
    l = math.hypot(dx, dy) or 1.0
    nx, ny = dy / l, -dx / l
    if nx * (ax - hx) + ny * (ay - hy) > 0:
        nx, ny = -nx, -ny
    off = size * 0.1
    d.line([(hx + nx * off - dx * 0.05, hy + ny * off - dy * 0.05), (tx + nx * off + dx * 0.1, ty + ny * off + dy * 0.1)],
           fill=blade, width=max(2, int(size * 0.07)))


def skater(d, x, y, s, pose, leotard=P.PINK, skirt=P.LILAC):
    """A girl skater of height s whose feet are at (x, y): "glide" leans
    forward on one leg with the other stretched back and the arms spread;
    "tada" stands with both arms raised."""
    hip = (x, y - s * 0.47)
    neck = (x, y - s * 0.80)
    head = (x, y - s * 0.89)
    lw = s * 0.055
    if pose == "glide":
        hip = (x - s * 0.03, y - s * 0.45)
        neck = (x + s * 0.08, y - s * 0.76)
        head = (x + s * 0.13, y - s * 0.85)
        legs = [((hip[0], hip[1]), (x - s * 0.01, y - s * 0.25), (x, y - s * 0.11)),
                ((hip[0], hip[1]), (x - s * 0.25, y - s * 0.36), (x - s * 0.42, y - s * 0.41))]
        arms = [((neck[0], neck[1] + s * 0.03), (x + s * 0.26, y - s * 0.78), (x + s * 0.44, y - s * 0.86)),
                ((neck[0], neck[1] + s * 0.03), (x - s * 0.14, y - s * 0.70), (x - s * 0.32, y - s * 0.74))]
        feet = [((x, y - s * 0.11), (x - s * 0.04, y - s * 0.02), (x + s * 0.11, y - s * 0.02)),
                ((x - s * 0.42, y - s * 0.41), (x - s * 0.44, y - s * 0.33), (x - s * 0.57, y - s * 0.40))]
    else:
        legs = [((x - s * 0.04, hip[1]), (x - s * 0.07, y - s * 0.25), (x - s * 0.08, y - s * 0.11)),
                ((x + s * 0.04, hip[1]), (x + s * 0.07, y - s * 0.25), (x + s * 0.08, y - s * 0.11))]
        arms = [((x - s * 0.07, neck[1] + s * 0.03), (x - s * 0.20, y - s * 0.92), (x - s * 0.26, y - s * 1.06)),
                ((x + s * 0.07, neck[1] + s * 0.03), (x + s * 0.20, y - s * 0.92), (x + s * 0.26, y - s * 1.06))]
        feet = [((x - s * 0.08, y - s * 0.11), (x - s * 0.11, y - s * 0.02), (x - s * 0.01, y - s * 0.02)),
                ((x + s * 0.08, y - s * 0.11), (x + s * 0.05, y - s * 0.02), (x + s * 0.15, y - s * 0.02))]
    for a, b, c in legs:
        _limb(d, a, b, lw * 1.25, P.mix(SKIN, (230, 190, 210), 0.4))
        _limb(d, b, c, lw * 1.05, P.mix(SKIN, (230, 190, 210), 0.4))
    for ankle, heel, toe in feet:
        _boot(d, ankle, heel, toe, s * 0.2)
    # the body: leotard, then the skirt flaring from the hips
    bx = neck[0] - hip[0]
    d.polygon([(neck[0] - s * 0.085, neck[1]), (neck[0] + s * 0.085, neck[1]), (hip[0] + s * 0.075, hip[1]),
               (hip[0] - s * 0.075, hip[1])], fill=leotard)
    d.polygon([(hip[0] - s * 0.08 + bx * 0.15, hip[1] - s * 0.05), (hip[0] + s * 0.08 + bx * 0.15, hip[1] - s * 0.05),
               (hip[0] + s * 0.19, hip[1] + s * 0.10), (hip[0] - s * 0.19, hip[1] + s * 0.10)], fill=skirt)
    for k in range(5):
        sx = hip[0] - s * 0.15 + k * s * 0.075
        paint.sparkle(d, sx, hip[1] + s * 0.06, s * 0.018, P.WHITE)
    for a, b, c in arms:
        _limb(d, a, b, lw, leotard)
        _limb(d, b, c, lw * 0.9, SKIN)
    # the head with its bun
    r = s * 0.075
    hx, hy = head
    d.ellipse([hx - r * 0.55, hy - r * 1.75, hx + r * 0.55, hy - r * 0.65], fill=HAIR)
    d.ellipse([hx - r, hy - r, hx + r, hy + r], fill=SKIN)
    d.chord([hx - r * 1.02, hy - r * 1.05, hx + r * 1.02, hy + r * 0.3], 180, 360, fill=HAIR)
    for ex in (-0.38, 0.38):
        d.ellipse([hx + r * ex - r * 0.1, hy + r * 0.05, hx + r * ex + r * 0.1, hy + r * 0.3], fill=P.NAVY)
    d.arc([hx - r * 0.4, hy + r * 0.2, hx + r * 0.4, hy + r * 0.7], 20, 160, fill=(200, 70, 110), width=max(1, int(r / 5)))


def costume_photo(w=264, h=294):
    """The costume snapshot: the skater on the turntable, frost behind."""
    img = paint.vgradient(w, h, [(0.0, (184, 220, 252)), (0.6, (226, 236, 255)), (1.0, (222, 200, 250))])
    img = paint.glow(img, (w // 2, h // 2), int(h * 0.6), P.WHITE, 0.5)
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(41)
    for _ in range(8):
        paint.snowflake(d, rng.uniform(0, w), rng.uniform(0, h * 0.6), rng.uniform(8, 18), (250, 252, 255))
    d.ellipse([w * 0.14, h * 0.82, w * 0.86, h * 0.96], fill=(150, 110, 210), outline=P.WHITE, width=3)
    d.ellipse([w * 0.18, h * 0.80, w * 0.82, h * 0.92], fill=(206, 180, 246))
    skater(d, w * 0.5, h * 0.87, h * 0.66, "tada", leotard=(236, 84, 150), skirt=(150, 92, 222))
    for _ in range(14):
        paint.sparkle(d, rng.uniform(0, w), rng.uniform(0, h * 0.7), rng.uniform(2.5, 5), P.WHITE)
    return paint.rgb(img)


def skate_photo(w=360, h=305):
    """The skating snapshot: gliding across the ice under the lights."""
    img = paint.vgradient(w, h, [(0.0, (40, 34, 96)), (0.34, (90, 60, 150)), (0.42, (120, 80, 170)), (1.0, (90, 70, 150))])
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(43)
    # the crowd in the stands
    for row in range(6):
        y = h * 0.08 + row * h * 0.045
        for k in range(40):
            x = (k + (row % 2) * 0.5) * w / 38
            c = [P.PINK, P.GOLD, P.SKY, P.MINT, P.WHITE, P.LILAC][int(rng.integers(0, 6))]
            d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=P.mix(c, (60, 50, 110), 0.35))
    # the boards and the ice
    d.rectangle([0, h * 0.38, w, h * 0.46], fill=(250, 120, 186))
    for x in range(0, w, 48):
        d.rectangle([x + 6, h * 0.395, x + 38, h * 0.445], fill=(255, 214, 240))
    ice = paint.vgradient(w, int(h * 0.54) + 1, [(0.0, (200, 226, 250)), (1.0, (242, 248, 255))])
    img.paste(ice, (0, int(h * 0.46)))
    img = paint.glow(img, (int(w * 0.5), int(h * 0.7)), int(w * 0.45), P.WHITE, 0.6)
    for lx in (0.2, 0.5, 0.8):
        img = paint.glow(img, (int(w * lx), int(h * 0.02)), int(h * 0.22), (255, 250, 220), 0.7)
    d = ImageDraw.Draw(img)
    # her reflection, then her, and the curl of the glide in the ice
    d.arc([w * 0.05, h * 0.84, w * 0.62, h * 1.02], 190, 330, fill=(170, 200, 240), width=3)
    skater(d, w * 0.56, h * 0.9, h * 0.56, "glide", leotard=(236, 84, 150), skirt=(150, 92, 222))
    for _ in range(10):
        paint.sparkle(d, rng.uniform(0, w), rng.uniform(h * 0.5, h), rng.uniform(2, 4), P.WHITE)
    return paint.rgb(img)


def empty_photo(k):
    """The texture a page shows before it has a photo: pale paper with a
    faint snowflake."""
    img = paint.vgradient(256, 256, [(0.0, (250, 250, 255)), (1.0, (238, 240, 252))])
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([10, 10, 245, 245], radius=18, outline=(214, 220, 244), width=4)
    paint.snowflake(d, 128, 128, 52 + 4 * k, (220, 226, 248), width=5)
    return paint.rgb(img)


def paper(photo_box, size=128, tint=P.CREAM):
    """A page of the book: cream paper with gold photo corners round the
    photo's place (a box of 0..1 fractions) and a few stars."""
    img = paint.vgradient(size, size, [(0.0, P.lighter(tint, 0.55)), (1.0, P.lighter(tint, 0.2))])
    d = ImageDraw.Draw(img)
    x0, y0, x1, y1 = (v * size for v in photo_box)
    c = size * 0.07
    for (cx, cy, dx, dy) in ((x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)):
        d.polygon([(cx - dx * 2, cy - dy * 2), (cx + dx * c, cy - dy * 2), (cx - dx * 2, cy + dy * c)], fill=P.GOLD)
    rng = np.random.default_rng(47)
    for _ in range(5):
        paint.star(d, rng.uniform(size * 0.1, size * 0.9), rng.uniform(y1 + 4, size - 6), size * 0.035,
                   [P.PINK, P.SKY, P.VIOLET][int(rng.integers(0, 3))])
    return paint.rgb(img)


def cover(size=128):
    """The book's violet cover with a stitched gold border."""
    img = paint.vgradient(size, size, [(0.0, (150, 92, 222)), (1.0, (104, 60, 176))])
    d = ImageDraw.Draw(img)
    for k in range(0, size, 8):
        for (a, b) in (((k, 5), (k + 4, 5)), ((k, size - 6), (k + 4, size - 6)),
                       ((5, k), (5, k + 4)), ((size - 6, k), (size - 6, k + 4))):
            d.line([a, b], fill=P.GOLD, width=2)
    return paint.rgb(img.filter(ImageFilter.SMOOTH))


def edges(size=64):
    """The stack of pages seen from the side: thin cream stripes."""
    img = Image.new("RGB", (size, size), P.CREAM)
    d = ImageDraw.Draw(img)
    for y in range(0, size, 4):
        d.line([(0, y), (size, y)], fill=(226, 210, 170), width=1)
    return paint.rgb(img)


# ---- icons of the page buttons, drawn at (x, y) with radius r

def icon_printer(d, x, y, r, ink):
    d.rectangle([x - r * 0.45, y - r * 0.8, x + r * 0.45, y - r * 0.25], fill=P.WHITE, outline=ink, width=2)
    d.rounded_rectangle([x - r * 0.8, y - r * 0.3, x + r * 0.8, y + r * 0.35], radius=r * 0.15, fill=ink)
    d.rectangle([x - r * 0.45, y + r * 0.1, x + r * 0.45, y + r * 0.8], fill=P.WHITE, outline=ink, width=2)
    for k in (0.3, 0.55):
        d.line([(x - r * 0.3, y + r * k), (x + r * 0.3, y + r * k)], fill=ink, width=2)


def icon_envelope(d, x, y, r, ink):
    d.rectangle([x - r * 0.8, y - r * 0.5, x + r * 0.8, y + r * 0.5], fill=P.WHITE, outline=ink, width=3)
    d.line([(x - r * 0.8, y - r * 0.5), (x, y + r * 0.1), (x + r * 0.8, y - r * 0.5)], fill=ink, width=3)
    paint.heart(d, x + r * 0.55, y + r * 0.55, r * 0.28, P.PINK)


def icon_scissors(d, x, y, r, ink):
    for sy in (-1, 1):
        d.line([(x - r * 0.1, y), (x + r * 0.85, y + sy * r * 0.45)], fill=ink, width=max(3, int(r / 5)))
        cx, cy = x - r * 0.45, y - sy * r * 0.35
        d.ellipse([cx - r * 0.3, cy - r * 0.3, cx + r * 0.3, cy + r * 0.3], outline=ink, width=max(3, int(r / 6)))


def icon_magnifier(d, x, y, r, ink):
    cx, cy = x - r * 0.15, y - r * 0.15
    d.line([(cx + r * 0.35, cy + r * 0.35), (x + r * 0.8, y + r * 0.8)], fill=ink, width=max(4, int(r / 3.5)))
    d.ellipse([cx - r * 0.55, cy - r * 0.55, cx + r * 0.55, cy + r * 0.55], fill=(220, 240, 255), outline=ink,
              width=max(3, int(r / 6)))
    paint.sparkle(d, cx - r * 0.18, cy - r * 0.18, r * 0.16, P.WHITE)
