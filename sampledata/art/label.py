"""Button pictures: the label face of a button (a glossy gradient, an icon
and the label text) and the rim gradient of its bevel and sides."""
import math

from PIL import Image, ImageDraw

from art import paint, palette as P

# colour schemes: top, bottom, text, text outline
STYLES = {
    "gold": ((255, 236, 150), (255, 184, 40), P.NAVY, (255, 250, 225)),
    "pink": ((255, 214, 236), (255, 120, 186), P.NAVY, (255, 240, 248)),
    "ice": ((246, 252, 255), (150, 206, 248), P.NAVY, P.WHITE),
    "mint": ((226, 255, 246), (110, 214, 192), P.NAVY, P.WHITE),
    "lilac": ((244, 236, 255), (190, 160, 246), P.NAVY, P.WHITE),
    "violet": ((184, 136, 246), (104, 56, 190), P.WHITE, (60, 24, 120)),
    "navy": ((90, 110, 200), (34, 44, 120), P.WHITE, (14, 18, 60)),
}

SUPER = 2  # labels are drawn at twice their size on the screen, then fitted


def pow2(n, most=256):
    p = 8
    while p < n and p < most:
        p *= 2
    return p


def texsize(wpx, hpx):
    """The texture size of a face shown wpx x hpx pixels on the screen."""
    return pow2(wpx), pow2(hpx, 128)


# ---- icons, drawn in a box of radius r round (x, y)

def icon_skate(d, x, y, r, ink):
    boot = [(x - r * 0.55, y - r * 0.8), (x - r * 0.05, y - r * 0.8), (x, y - r * 0.1), (x + r * 0.7, y + r * 0.05),
            (x + r * 0.75, y + r * 0.4), (x - r * 0.6, y + r * 0.4)]
    d.polygon(boot, fill=P.WHITE, outline=ink)
    d.line(boot + [boot[0]], fill=ink, width=max(2, int(r / 7)), joint="curve")
    for k in range(3):
        d.line([(x - r * 0.45, y - r * (0.55 - 0.2 * k)), (x - r * 0.1, y - r * (0.55 - 0.2 * k))], fill=P.PINK,
               width=max(2, int(r / 9)))
    d.line([(x - r * 0.75, y + r * 0.68), (x + r * 0.85, y + r * 0.68)], fill=ink, width=max(2, int(r / 6)))
    d.arc([x + r * 0.6, y + r * 0.38, x + r * 1.05, y + r * 0.72], 270, 90, fill=ink, width=max(2, int(r / 6)))
    for sx in (-0.45, 0.45):
        d.line([(x + r * sx, y + r * 0.4), (x + r * sx, y + r * 0.68)], fill=ink, width=max(2, int(r / 8)))


def icon_star(d, x, y, r, ink):
    paint.star(d, x, y, r * 0.95, P.GOLD, outline=ink, width=max(2, int(r / 8)))


def icon_gear(d, x, y, r, ink):
    pts = []
    for k in range(16):
        rr = r * (0.95 if k % 2 == 0 else 0.72)
        for e in (-0.12, 0.12):
            a = (k + e * 2) * math.pi / 8
            pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    d.polygon(pts, fill=P.LILAC, outline=ink)
    d.ellipse([x - r * 0.32, y - r * 0.32, x + r * 0.32, y + r * 0.32], fill=P.WHITE, outline=ink, width=max(2, int(r / 8)))


def icon_door(d, x, y, r, ink):
    d.rounded_rectangle([x - r * 0.55, y - r * 0.85, x + r * 0.45, y + r * 0.85], radius=r * 0.2, fill=(250, 200, 120),
                        outline=ink, width=max(2, int(r / 8)))
    d.ellipse([x + r * 0.15, y - r * 0.05, x + r * 0.33, y + r * 0.13], fill=ink)


def icon_back(d, x, y, r, ink):
    w = max(3, int(r / 3.5))
    d.line([(x + r * 0.75, y), (x - r * 0.55, y)], fill=ink, width=w)
    d.line([(x - r * 0.75, y), (x - r * 0.1, y - r * 0.6)], fill=ink, width=w, joint="curve")
    d.line([(x - r * 0.75, y), (x - r * 0.1, y + r * 0.6)], fill=ink, width=w, joint="curve")
    d.ellipse([x - r * 0.75 - w / 2, y - w / 2, x - r * 0.75 + w / 2, y + w / 2], fill=ink)


def icon_dress(d, x, y, r, ink):
    d.ellipse([x - r * 0.22, y - r * 0.95, x + r * 0.22, y - r * 0.5], fill=(255, 214, 180), outline=ink, width=2)
    d.polygon([(x - r * 0.25, y - r * 0.48), (x + r * 0.25, y - r * 0.48), (x + r * 0.2, y - r * 0.05),
               (x + r * 0.75, y + r * 0.6), (x - r * 0.75, y + r * 0.6), (x - r * 0.2, y - r * 0.05)],
              fill=P.PINK, outline=ink)
    for sx in (-0.22, 0.22):
        d.line([(x + r * sx, y + r * 0.6), (x + r * sx, y + r * 0.95)], fill=ink, width=max(2, int(r / 8)))


def icon_music(d, x, y, r, ink):
    w = max(2, int(r / 7))
    d.line([(x - r * 0.3, y + r * 0.55), (x - r * 0.3, y - r * 0.7), (x + r * 0.6, y - r * 0.9), (x + r * 0.6, y + r * 0.35)],
           fill=ink, width=w, joint="curve")
    d.line([(x - r * 0.3, y - r * 0.45), (x + r * 0.6, y - r * 0.65)], fill=ink, width=w)
    for cx, cy in ((x - r * 0.5, y + r * 0.6), (x + r * 0.4, y + r * 0.4)):
        d.ellipse([cx - r * 0.27, cy - r * 0.2, cx + r * 0.27, cy + r * 0.2], fill=P.VIOLET, outline=ink)


def icon_book(d, x, y, r, ink):
    w = max(2, int(r / 8))
    d.polygon([(x, y - r * 0.6), (x - r * 0.9, y - r * 0.8), (x - r * 0.9, y + r * 0.6), (x, y + r * 0.8)],
              fill=P.WHITE, outline=ink)
    d.polygon([(x, y - r * 0.6), (x + r * 0.9, y - r * 0.8), (x + r * 0.9, y + r * 0.6), (x, y + r * 0.8)],
              fill=(255, 235, 245), outline=ink)
    d.line([(x, y - r * 0.6), (x, y + r * 0.8)], fill=ink, width=w)
    paint.heart(d, x + r * 0.45, y - r * 0.05, r * 0.25, P.PINK)
    d.rectangle([x - r * 0.7, y - r * 0.4, x - r * 0.2, y + r * 0.15], fill=P.SKY, outline=ink)


def icon_trophy(d, x, y, r, ink):
    w = max(2, int(r / 8))
    d.pieslice([x - r * 0.6, y - r * 1.2, x + r * 0.6, y + r * 0.2], 0, 180, fill=P.GOLD, outline=ink, width=w)
    d.rectangle([x - r * 0.6, y - r * 0.9, x + r * 0.6, y - r * 0.5], fill=P.GOLD)
    d.line([(x - r * 0.6, y - r * 0.9), (x + r * 0.6, y - r * 0.9)], fill=ink, width=w)
    for s in (-1, 1):
        d.arc([x + s * r * 0.45 - r * 0.35, y - r * 0.85, x + s * r * 0.45 + r * 0.35, y - r * 0.2],
              270 if s > 0 else 90, 90 if s > 0 else 270, fill=ink, width=w)
    d.rectangle([x - r * 0.1, y + r * 0.2, x + r * 0.1, y + r * 0.55], fill=P.GOLD, outline=ink)
    d.rounded_rectangle([x - r * 0.45, y + r * 0.55, x + r * 0.45, y + r * 0.85], radius=r * 0.1, fill=P.GOLD,
                        outline=ink, width=w)


def icon_page(d, x, y, r, ink, wide=False):
    pw, ph = (0.9, 0.62) if wide else (0.62, 0.9)
    w = max(2, int(r / 8))
    d.rectangle([x - r * pw, y - r * ph, x + r * pw, y + r * ph], fill=P.WHITE, outline=ink, width=w)
    d.ellipse([x - r * pw * 0.5, y - r * ph * 0.7, x + r * pw * 0.5, y + r * ph * 0.1], fill=P.SKY)
    d.rectangle([x - r * pw * 0.7, y + r * ph * 0.3, x + r * pw * 0.7, y + r * ph * 0.45], fill=P.PINK)
    d.rectangle([x - r * pw * 0.7, y + r * ph * 0.6, x + r * pw * 0.3, y + r * ph * 0.72], fill=P.LILAC)


def icon_wide(d, x, y, r, ink):
    icon_page(d, x, y, r, ink, wide=True)


def icon_mountain(d, x, y, r, ink, bars=1):
    w = max(2, int(r / 8))
    d.rounded_rectangle([x - r * 0.9, y - r * 0.7, x + r * 0.9, y + r * 0.7], radius=r * 0.15, fill=P.SKY, outline=ink,
                        width=w)
    d.polygon([(x - r * 0.75, y + r * 0.55), (x - r * 0.2, y - r * 0.35), (x + r * 0.15, y + r * 0.1),
               (x + r * 0.4, y - r * 0.15), (x + r * 0.75, y + r * 0.55)], fill=P.WHITE, outline=ink)
    d.ellipse([x + r * 0.35, y - r * 0.6, x + r * 0.65, y - r * 0.3], fill=P.GOLD)


def icon_heart(d, x, y, r, ink):
    paint.heart(d, x, y + r * 0.05, r * 0.95, ink)
    paint.heart(d, x, y, r * 0.8, P.PINK)


def icon_pencil(d, x, y, r, ink):
    w = max(2, int(r / 8))
    a = [(x - r * 0.8, y + r * 0.8), (x - r * 0.55, y + r * 0.2), (x + r * 0.45, y - r * 0.8), (x + r * 0.8, y - r * 0.45),
         (x - r * 0.2, y + r * 0.55)]
    d.polygon(a, fill=P.GOLD, outline=ink)
    d.polygon([(x - r * 0.8, y + r * 0.8), (x - r * 0.55, y + r * 0.2), (x - r * 0.2, y + r * 0.55)], fill=(255, 225, 190),
              outline=ink)
    d.line([(x + r * 0.3, y - r * 0.65), (x + r * 0.65, y - r * 0.3)], fill=P.PINK, width=w * 2)


ICONS = {
    "skate": icon_skate, "star": icon_star, "gear": icon_gear, "door": icon_door,
    "back": icon_back, "dress": icon_dress, "music": icon_music, "book": icon_book, "trophy": icon_trophy,
    "page": icon_page, "wide": icon_wide, "mountain": icon_mountain, "heart": icon_heart, "pencil": icon_pencil,
}


def _textbox(wpx, hpx, icon, round_):
    """Where a face's text goes (at the drawing size) and how big the icon is."""
    W, H = wpx * SUPER, hpx * SUPER
    if round_:
        return (0, int(H * 0.55), W, int(H * 0.85)), H * 0.2
    r = min(H * 0.32, W * 0.13)
    x0 = int(H * 0.52 + r * 1.2) if icon is not None else 0
    return (x0, 0, W, H), r


STROKE = 3


def textsize(text, wpx, hpx, icon=None, round_=False):
    """The largest font size (at the drawing size) at which a label fits."""
    box, _ = _textbox(wpx, hpx, icon, round_)
    bw, bh = box[2] - box[0], box[3] - box[1]
    return paint.fittext(text, int(bw * 0.86), int(bh * 0.72), int(hpx * SUPER * 0.46), 12, STROKE).size


def face(text, wpx, hpx, style, icon=None, round_=False, size=None):
    """The label picture of a button face shown wpx x hpx on the screen, as
    a texture array (power-of-two size). size caps the font size, so that
    a row of buttons can share one."""
    top, bottom, ink, edge = STYLES[style]
    W, H = wpx * SUPER, hpx * SUPER
    img = paint.vgradient(W, H, [(0.0, top), (0.55, P.mix(top, bottom, 0.6)), (1.0, bottom)])
    # a glossy highlight over the upper half
    gloss = paint.softshape((W, H), lambda m: m.ellipse([-W * 0.1, -H * 0.55, W * 1.1, H * 0.5], fill=90), 4)
    img = paint.blend(img, P.WHITE, gloss)
    d = ImageDraw.Draw(img)
    ring = P.mix(bottom, P.WHITE, 0.55)
    if round_:
        d.ellipse([6, 6, W - 7, H - 7], outline=ring, width=3)
    else:
        d.rounded_rectangle([5, 5, W - 6, H - 6], radius=min(W, H) * 0.3, outline=ring, width=3)
    box, r = _textbox(wpx, hpx, icon, round_)
    if icon is not None and not round_:
        cx = H * 0.52
        d.ellipse([cx - r * 1.12, H / 2 - r * 1.12, cx + r * 1.12, H / 2 + r * 1.12], fill=P.mix(top, P.WHITE, 0.5))
        ICONS[icon](d, cx, H / 2, r, P.NAVY)
    if icon is not None and round_:
        ICONS[icon](d, W / 2, H * 0.33, r, P.NAVY)
    if text:
        fit = textsize(text, wpx, hpx, icon, round_)
        f = paint.font(min(fit, size) if size else fit)
        centre = ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2 + 1)
        img = paint.title(img, text, centre, f, ink, edge, stroke=STROKE)
    tw, th = texsize(wpx, hpx)
    return paint.rgb(paint.nonblack(img.resize((tw, th), Image.Resampling.LANCZOS)))


def rim(style):
    """The bevel and side picture: the button's colour, light at the top and
    deep at the bottom."""
    top, bottom, _, _ = STYLES[style]
    img = paint.vgradient(16, 64, [(0.0, P.lighter(top, 0.4)), (0.5, bottom), (1.0, P.darker(bottom, 0.3))])
    return paint.rgb(paint.nonblack(img))

