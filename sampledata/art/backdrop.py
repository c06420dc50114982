"""Screen backdrops (640 x 480): a winter day, a winter evening with the
northern lights, and a frosty gradient, each with the screen's title."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from art import paint, palette as P

W, H = 640, 480


def _rng(seed):
    return np.random.default_rng(seed)


def _snowfall(img, seed, count, colour, rmin, rmax, skip=None):
    d = ImageDraw.Draw(img)
    rng = _rng(seed)
    for _ in range(count):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(rmin, rmax)
        if skip and skip(x, y):
            continue
        if r > 5:
            paint.snowflake(d, x, y, r, colour, width=2 if r > 9 else 1)
        else:
            d.ellipse([x - r / 2, y - r / 2, x + r / 2, y + r / 2], fill=colour)
    return img


def _hills(img, base, amp, waves, phase, colour, shade, blur=0):
    """A rolling snow bank from y = base, lit from above."""
    xs = np.arange(0, W + 1, 4)
    ys = base - amp * sum(np.sin(xs / W * np.pi * f + phase * (k + 1)) / (k + 1) for k, f in enumerate(waves))
    pts = [(0, H)] + list(zip(xs.tolist(), ys.tolist())) + [(W, H)]
    mask = paint.softshape(img.size, lambda d: d.polygon(pts, fill=255), blur)
    top = float(ys.min())
    layer = paint.vgradient(W, H, [(0.0, colour), (max(0.01, top / H), colour), (1.0, shade)])
    return paint.blend(img, layer, mask)


def _mountains(img, seed, base, colour, snow):
    rng = _rng(seed)
    d = ImageDraw.Draw(img)
    x = -60.0
    while x < W + 60:
        w = rng.uniform(120, 200)
        h = rng.uniform(60, 110)
        peak = (x + w / 2, base - h)
        d.polygon([(x, base), peak, (x + w, base)], fill=colour)
        cap = 0.32
        d.polygon([(peak[0] - w / 2 * cap, peak[1] + h * cap), peak, (peak[0] + w / 2 * cap, peak[1] + h * cap),
                   (peak[0] + w * 0.06, peak[1] + h * cap * 0.75), (peak[0] - w * 0.04, peak[1] + h * cap * 1.05)],
                  fill=snow)
        x += w * rng.uniform(0.45, 0.7)
    return img


def _pine(d, x, y, h, colour, snow):
    """A little fir tree standing on (x, y)."""
    d.rectangle([x - h * 0.05, y - h * 0.18, x + h * 0.05, y], fill=P.darker(colour, 0.4))
    for k in range(3):
        top = y - h + k * h * 0.25
        half = h * (0.2 + 0.1 * k)
        low = top + h * 0.42
        d.polygon([(x, top), (x - half, low), (x + half, low)], fill=colour)
        d.polygon([(x, top), (x - half * 0.45, top + h * 0.16), (x + half * 0.5, top + h * 0.14)], fill=snow)


def _pond(img, box, colour, rim):
    """A frozen pond seen from the side: an ellipse of ice with streaks."""
    d = ImageDraw.Draw(img)
    x0, y0, x1, y1 = box
    d.ellipse([x0 - 6, y0 - 4, x1 + 6, y1 + 5], fill=rim)
    ice = paint.vgradient(x1 - x0, y1 - y0, [(0.0, P.lighter(colour, 0.5)), (0.5, colour),
                                             (1.0, P.lighter(colour, 0.3))])
    mask = paint.softshape((x1 - x0, y1 - y0), lambda m: m.ellipse([0, 0, x1 - x0 - 1, y1 - y0 - 1], fill=255), 0)
    img.paste(ice, (x0, y0), mask)
    streak = paint.softshape(img.size, lambda m: [m.line([(x0 + (x1 - x0) * a, y0 + (y1 - y0) * b),
                                                          (x0 + (x1 - x0) * (a + 0.25), y0 + (y1 - y0) * (b - 0.08))],
                                                         fill=200, width=3)
                                                  for a, b in ((0.2, 0.35), (0.45, 0.55), (0.6, 0.3), (0.3, 0.75))], 1.5)
    return paint.blend(img, P.WHITE, streak)


def _titles(img, spec):
    for t in spec:
        f = paint.font(t["size"])
        img = paint.title(img, t["text"], t["at"], f, t["fill"], t["outline"], t.get("shadow"), t.get("stroke"))
    return img


def winterday(titles, seed=11):
    """Sky, mountains, snowy hills with firs, a frozen pond and snowfall."""
    img = paint.vgradient(W, H, [(0.0, (150, 170, 240)), (0.35, (190, 220, 250)), (0.55, P.SNOW), (1.0, P.WHITE)])
    img = paint.glow(img, (560, 70), 220, P.CREAM, 0.7)
    img = paint.glow(img, (90, 200), 260, P.ROSE, 0.35)
    img = _mountains(img, seed, 268, (176, 176, 228), P.WHITE)
    img = _hills(img, 300, 22, (1.3, 3.1), 0.4, (236, 244, 255), (198, 214, 246), 1)
    d = ImageDraw.Draw(img)
    rng = _rng(seed + 1)
    for x in list(range(14, 640, 46)):
        x += int(rng.integers(-10, 10))
        _pine(d, x, 306 + int(rng.integers(0, 12)), int(rng.integers(34, 56)), (70, 130, 150), P.WHITE)
    img = _hills(img, 352, 18, (0.9, 2.4), 1.3, P.WHITE, (200, 220, 248), 1)
    img = _pond(img, (20, 372, 370, 470), (170, 214, 246), (235, 243, 255))
    img = _snowfall(img, seed + 2, 90, P.WHITE, 2, 14)
    img = _titles(img, titles)
    return paint.nonblack(img)


def winterevening(titles, seed=23):
    """A deep violet sky with stars, the northern lights and a moon over
    pale snow hills."""
    img = paint.vgradient(W, H, [(0.0, P.NIGHT), (0.45, (70, 50, 140)), (0.72, (190, 110, 190)), (1.0, (250, 180, 210))])
    d = ImageDraw.Draw(img)
    rng = _rng(seed)
    for _ in range(120):
        x, y, r = rng.uniform(0, W), rng.uniform(0, 300), rng.uniform(0.6, 1.8)
        d.ellipse([x - r, y - r, x + r, y + r], fill=(255, 255, 240))
    for _ in range(10):
        paint.sparkle(d, rng.uniform(0, W), rng.uniform(0, 260), rng.uniform(4, 8), P.CREAM)
    # northern lights: soft ribbons in mint and pink
    for k, (col, y0) in enumerate(((P.MINT, 150), (P.ROSE, 200), ((160, 250, 230), 120))):
        pts = [(x, y0 + 40 * math.sin(x / 90.0 + k * 1.7) + 18 * math.sin(x / 37.0 + k)) for x in range(-20, W + 40, 10)]
        band = paint.softshape(img.size, lambda m: m.line(pts, fill=150, width=26), 12)
        img = paint.blend(img, col, band)
    img = paint.glow(img, (556, 90), 80, (255, 240, 220), 0.5)
    moon = paint.softshape(img.size, lambda m: (m.ellipse([532, 64, 584, 116], fill=255),
                                                m.ellipse([548, 56, 604, 112], fill=0)), 0.8)
    img = paint.blend(img, (255, 250, 228), moon)
    img = _hills(img, 340, 26, (1.1, 2.6), 0.9, (220, 214, 250), (160, 150, 220), 1)
    d = ImageDraw.Draw(img)
    for x in range(10, 640, 60):
        x += int(rng.integers(-12, 12))
        _pine(d, x, 352 + int(rng.integers(0, 10)), int(rng.integers(40, 62)), (60, 60, 130), (236, 232, 255))
    img = _hills(img, 392, 14, (0.8, 2.0), 2.1, (244, 240, 255), (200, 190, 240), 1)
    img = _snowfall(img, seed + 3, 50, (250, 248, 255), 2, 10, skip=lambda x, y: y < 120)
    img = _titles(img, titles)
    return paint.nonblack(img)


def frost(titles, seed=37):
    """A soft ice-blue to lilac gradient with large faint snowflakes."""
    img = paint.vgradient(W, H, [(0.0, (184, 220, 252)), (0.55, (226, 236, 255)), (1.0, (222, 200, 250))])
    img = paint.glow(img, (320, 260), 360, P.WHITE, 0.55)
    layer = Image.new("RGB", img.size, P.WHITE)
    mask = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(mask)
    rng = _rng(seed)
    for _ in range(16):
        paint.snowflake(d, rng.uniform(0, W), rng.uniform(0, H), rng.uniform(20, 56), 110, width=4)
    img = paint.blend(img, layer, mask.filter(ImageFilter.GaussianBlur(1)))
    d = ImageDraw.Draw(img)
    for _ in range(26):
        paint.sparkle(d, rng.uniform(0, W), rng.uniform(0, H), rng.uniform(3, 7), P.WHITE)
    # a band of ice along the bottom
    img = _hills(img, 440, 8, (1.0, 3.0), 0.5, (246, 250, 255), (204, 222, 250), 1)
    img = _titles(img, titles)
    return paint.nonblack(img)


PAINTERS = {"winterday": winterday, "winterevening": winterevening, "frost": frost}


def backdrop(theme, titles):
    """The backdrop as an array of rows top-down, channels R, G, B."""
    return paint.rgb(PAINTERS[theme](titles))
