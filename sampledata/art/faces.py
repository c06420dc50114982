"""Drawn face pictures for "Load A Face": friendly cartoon faces that fill
their picture, so that the crop handles have something to frame."""
from dataclasses import dataclass

import numpy as np
from PIL import ImageDraw

from art import paint, palette as P


@dataclass
class look:
    skin: tuple
    hair: tuple
    eyes: tuple
    size: tuple          # picture width, height
    style: str           # "bob", "curls" or "bangs"
    freckles: bool = False
    background: tuple = (200, 228, 250)


LOOKS = {
    "mia.jpg": look((244, 204, 176), (124, 74, 40), (70, 130, 200), (240, 240), "bob"),
    "ruby.jpg": look((252, 220, 200), (204, 92, 40), (70, 150, 90), (220, 260), "curls", freckles=True,
                     background=(250, 214, 232)),
    "zoe.tga": look((170, 112, 80), (40, 28, 30), (90, 60, 40), (256, 256), "bangs", background=(214, 236, 210)),
}


def face(lk: look):
    W, H = lk.size
    img = paint.vgradient(W, H, [(0.0, P.lighter(lk.background, 0.3)), (1.0, lk.background)])
    d = ImageDraw.Draw(img)
    cx, cy = W / 2, H * 0.54
    rx, ry = W * 0.36, H * 0.40
    hair = lk.hair
    # hair behind the head
    if lk.style == "curls":
        rng = np.random.default_rng(5)
        for _ in range(60):
            a = rng.uniform(0, 2 * np.pi)
            r = rng.uniform(0.9, 1.18)
            x, y = cx + rx * r * np.cos(a), cy - ry * 0.1 + ry * r * np.sin(a)
            s = rng.uniform(W * 0.06, W * 0.1)
            d.ellipse([x - s, y - s, x + s, y + s], fill=P.mix(hair, P.WHITE, rng.uniform(0, 0.15)))
    else:
        d.ellipse([cx - rx * 1.15, cy - ry * 1.12, cx + rx * 1.15, cy + ry * (1.05 if lk.style == "bob" else 0.6)],
                  fill=hair)
    # ears and face
    for sx in (-1, 1):
        d.ellipse([cx + sx * rx - W * 0.05, cy - H * 0.03, cx + sx * rx + W * 0.05, cy + H * 0.1], fill=lk.skin)
    d.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=lk.skin)
    img = paint.glow(img, (int(cx), int(cy - ry * 0.2)), int(rx * 1.2), P.lighter(lk.skin, 0.3), 0.5)
    d = ImageDraw.Draw(img)
    # the fringe
    if lk.style == "bangs":
        d.chord([cx - rx * 1.05, cy - ry * 1.15, cx + rx * 1.05, cy - ry * 0.05], 180, 360, fill=hair)
    elif lk.style == "bob":
        d.pieslice([cx - rx * 1.05, cy - ry * 1.1, cx + rx * 1.05, cy + ry * 0.2], 180, 300, fill=hair)
        d.pieslice([cx - rx * 1.05, cy - ry * 1.1, cx + rx * 1.05, cy + ry * 0.2], 250, 360, fill=hair)
    else:
        for k in range(6):
            x = cx - rx * 0.8 + k * rx * 0.32
            d.ellipse([x - W * 0.08, cy - ry * 1.05, x + W * 0.08, cy - ry * 0.62], fill=hair)
    # eyes, brows, cheeks, nose and smile
    ey = cy + ry * 0.05
    for sx in (-1, 1):
        ex = cx + sx * rx * 0.42
        r = W * 0.075
        d.ellipse([ex - r, ey - r * 1.1, ex + r, ey + r * 1.1], fill=P.WHITE, outline=P.darker(hair, 0.3), width=2)
        d.ellipse([ex - r * 0.62, ey - r * 0.7, ex + r * 0.62, ey + r * 0.8], fill=lk.eyes)
        d.ellipse([ex - r * 0.32, ey - r * 0.3, ex + r * 0.32, ey + r * 0.45], fill=P.NAVY)
        d.ellipse([ex - r * 0.1, ey - r * 0.5, ex + r * 0.3, ey - r * 0.1], fill=P.WHITE)
        d.arc([ex - r * 1.1, ey - r * 2.4, ex + r * 1.1, ey - r * 0.9], 200, 340, fill=P.darker(hair, 0.2), width=3)
    cheeks = paint.softshape((W, H), lambda m: [m.ellipse([cx + sx * rx * 0.55 - W * 0.07, ey + H * 0.08,
                                                           cx + sx * rx * 0.55 + W * 0.07, ey + H * 0.15], fill=140)
                                                for sx in (-1, 1)], 4)
    img = paint.blend(img, (255, 130, 160), cheeks)
    d = ImageDraw.Draw(img)
    if lk.freckles:
        rng = np.random.default_rng(8)
        for _ in range(14):
            x = cx + rng.uniform(-rx * 0.6, rx * 0.6)
            y = ey + H * rng.uniform(0.06, 0.12)
            d.ellipse([x - 1.5, y - 1.5, x + 1.5, y + 1.5], fill=P.darker(lk.skin, 0.25))
    d.arc([cx - W * 0.03, ey + H * 0.05, cx + W * 0.03, ey + H * 0.12], 20, 160, fill=P.darker(lk.skin, 0.25), width=2)
    d.chord([cx - rx * 0.35, ey + ry * 0.38, cx + rx * 0.35, ey + ry * 0.68], 0, 180, fill=(200, 60, 90),
            outline=(150, 40, 70), width=2)
    d.chord([cx - rx * 0.2, ey + ry * 0.5, cx + rx * 0.2, ey + ry * 0.66], 20, 160, fill=(255, 140, 150))
    return paint.rgb(img)
