"""The disc autorun's pictures: its backdrop, the sprite buttons (each cut
from the backdrop where it stands, since the autorun draws them unkeyed),
the install-path panel, the free-space notice, the spinning skater of the
movie row, and the sprite fonts and digits it draws keyed on black."""
import math

import numpy as np
from PIL import Image, ImageDraw

from art import backdrop as B, label, paint, palette as P

W, H = 640, 480
BLACK = (0, 0, 0)


def backdrop():
    """A winter evening with the title and a frosty card behind the button
    column, as an image."""
    titles = [dict(text="Dorn Skating", size=60, at=(320, 52), fill=((255, 150, 205), (160, 84, 226)),
                   outline=P.WHITE, shadow=(40, 30, 110))]
    img = Image.fromarray(B.backdrop("winterevening", titles))
    d = ImageDraw.Draw(img)
    d.text((320, 102), "Figure skating for everyone", font=paint.font(20), fill=P.CREAM, anchor="mm",
           stroke_width=2, stroke_fill=(60, 40, 130))
    # the card behind the buttons and the stage of the spinning skater
    card = paint.softshape(img.size, lambda m: m.rounded_rectangle([272, 160, 566, 470], 26, fill=120), 6)
    img = paint.blend(img, (236, 232, 255), card)
    stage = paint.softshape(img.size, lambda m: m.ellipse([44, 126, 254, 330], fill=110), 8)
    img = paint.blend(img, (250, 246, 255), stage)
    return paint.nonblack(img)


def crop(img, x, y, w, h):
    return img.crop((x, y, x + w, y + h))


def _rounded(w, h, r):
    return paint.softshape((w, h), lambda m: m.rounded_rectangle([0, 0, w - 1, h - 1], r, fill=255), 0)


def button(back, x, y, w, h, text, style, icon=None, lit=False):
    """One frame of a button: the backdrop under it, a soft shadow and a
    glossy pill with its label; lit adds a golden glow (the hover frame)."""
    img = crop(back, x, y, w, h)
    bw, bh = w - 8, h - 8
    shadow = paint.softshape((w, h), lambda m: m.rounded_rectangle([5, 6, 5 + bw, 6 + bh], bh // 2, fill=120), 3)
    img = paint.blend(img, (40, 30, 90), shadow)
    if lit:
        ring = paint.softshape((w, h), lambda m: m.rounded_rectangle([1, 1, w - 2, h - 3], bh // 2 + 3, fill=255), 2)
        img = paint.blend(img, P.GOLD, ring)
    face = Image.fromarray(label.face(text, bw, bh, style, icon)).resize((bw, bh), Image.Resampling.LANCZOS)
    if lit:
        face = Image.blend(face, Image.new("RGB", face.size, P.WHITE), 0.18)
    img.paste(face, (4, 3), _rounded(bw, bh, bh // 2))
    return paint.rgb(paint.nonblack(img))


def panel(back, x, y, w, h, copying):
    """The install-path panel: the prompt and a white field for the typed
    path, or, while copying, the message and the trough of the progress bar
    (from x 336 to 436 and on to the percent sign, y 337)."""
    img = crop(back, x, y, w, h)
    body = paint.softshape((w, h), lambda m: m.rounded_rectangle([2, 2, w - 3, h - 3], 16, fill=235), 1)
    img = paint.blend(img, (70, 50, 150), body)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([2, 2, w - 3, h - 3], 16, outline=P.LILAC, width=2)
    if not copying:
        d.text((20, 8), "Install the game into this folder:", font=paint.font(15), fill=P.WHITE)
        d.rounded_rectangle([28, 31, w - 12, 59], 6, fill=P.WHITE, outline=P.GOLD, width=2)
    else:
        d.text((20, 8), "Copying the game...", font=paint.font(15), fill=P.WHITE)
        d.text((20, 34), "Please wait", font=paint.font(14, False), fill=P.CREAM)
        bx = 336 - x
        d.rounded_rectangle([bx - 4, 33, bx + 100 + 62, 53], 8, fill=(236, 240, 255), outline=P.GOLD, width=2)
    return paint.rgb(paint.nonblack(img))


def notice(back, x, y, w, h, text, colour):
    img = crop(back, x, y, w, h)
    body = paint.softshape((w, h), lambda m: m.rounded_rectangle([0, 0, w - 1, h - 1], h // 2, fill=220), 1)
    img = paint.blend(img, colour, body)
    ImageDraw.Draw(img).text((w // 2, h // 2), text, font=paint.font(13), fill=P.WHITE, anchor="mm")
    return paint.rgb(paint.nonblack(img))


def skater(back, x, y, w, h, frames):
    """A little skater spinning on the ice, one frame a step of the turn."""
    out = []
    for k in range(frames):
        img = crop(back, x, y, w, h)
        d = ImageDraw.Draw(img)
        a = 2 * math.pi * k / frames
        cx, base = w // 2, h - 26
        d.ellipse([cx - 60, base - 6, cx + 60, base + 12], fill=(214, 236, 252), outline=P.WHITE, width=2)
        # the blade's trace round the spin
        for t in range(10):
            b = a - t * 0.35
            r = 40 - t * 2
            px, py = cx + r * math.cos(b), base + 3 + r * 0.12 * math.sin(b)
            d.ellipse([px - 2, py - 1, px + 2, py + 1], fill=P.WHITE)
        turn = math.cos(a)  # how much of the arms shows as the figure turns
        body = P.PINK
        d.polygon([(cx - 24, base - 40), (cx + 24, base - 40), (cx + 6, base - 76), (cx - 6, base - 76)], fill=body)
        d.line([(cx - 3, base - 40), (cx - 5, base - 4)], fill=P.NAVY, width=5)
        d.line([(cx + 3, base - 40), (cx + 5, base - 4)], fill=P.NAVY, width=5)
        d.line([(cx - 12, base - 2), (cx + 6, base - 2)], fill=(200, 200, 210), width=3)
        span = 46 * turn
        d.line([(cx - span, base - 86 - 10 * math.sin(a)), (cx, base - 72), (cx + span, base - 86 + 10 * math.sin(a))],
               fill=(255, 214, 180), width=5)
        d.rectangle([cx - 7, base - 100, cx + 7, base - 72], fill=body)
        d.ellipse([cx - 11, base - 124, cx + 11, base - 100], fill=(255, 214, 180))
        hx = cx - 8 * math.sin(a)
        d.ellipse([hx - 12, base - 128, hx + 12, base - 110], fill=(140, 80, 40))
        for s in range(3):
            b = a * 2 + s * 2.1
            paint.sparkle(d, cx + 70 * math.cos(b), base - 70 + 40 * math.sin(b), 6, P.GOLD)
        out.append(paint.rgb(paint.nonblack(img)))
    return out


def _glyph(ch, fnt, ink, paper, height, ascent):
    """A glyph on black: ink blended towards paper at its edges (so it looks
    smooth over the field it is drawn on), black where nothing is drawn."""
    probe = ImageDraw.Draw(Image.new("L", (1, 1)))
    width = max(1, int(round(probe.textlength(ch, font=fnt))))
    mask = Image.new("L", (width, height), 0)
    ImageDraw.Draw(mask).text((0, ascent), ch, font=fnt, fill=255, anchor="ls")
    m = np.asarray(mask, float)[..., None] / 255.0
    px = np.array(paper, float) * (1 - m) + np.array(ink, float) * m
    px[m[..., 0] < 0.25] = 0
    return np.clip(px.round(), 0, 255).astype(np.uint8)


def font(size, ink, paper, height, cursor=True):
    """128 glyphs indexed by character code; 28 and 29 the two cursor shapes."""
    fnt = paint.font(size)
    ascent = int(height * 0.78)
    out = []
    for code in range(128):
        if code == 28 and cursor:
            g = np.zeros((height + 1, 3, 3), np.uint8)
            g[1:, :] = P.PINK
        elif code == 29 and cursor:
            g = np.zeros((height + 1, 3, 3), np.uint8)
            g[1:, 1] = (255, 214, 236)
        elif code < 32:
            g = np.zeros((height, 1, 3), np.uint8)
        else:
            g = _glyph(chr(code), fnt, ink, paper, height, ascent)
        out.append(g)
    return out


def digits(height=13):
    """0-9 and the percent sign: white with a navy rim, 12 pixels apart."""
    fnt = paint.font(12)
    out = []
    for ch in "0123456789%":
        img = Image.new("RGB", (12, height), BLACK)
        d = ImageDraw.Draw(img)
        d.text((6, height - 2), ch, font=fnt, fill=P.WHITE, anchor="ms", stroke_width=2, stroke_fill=P.NAVY)
        px = np.asarray(img).copy()
        lum = px.max(axis=2)
        px[lum < 40] = 0
        px[(lum >= 40) & (px.min(axis=2) == 0)] = P.NAVY
        out.append(px)
    return out


def segment(height=13):
    """One pixel of the progress bar: pink at the top to gold below."""
    col = paint.vgradient(1, height, [(0.0, P.PINK), (1.0, P.GOLD)])
    return paint.rgb(col)
