"""The licence screen's two pictures and the three movies: the intro (a
skater gliding across an evening rink under the title), the credits
(scrolling names) and the victory movie (a podium under fireworks).

intro/intro.mpg     640 x 480, system stream, 270 frames: ends before its limit
credits/credits.mpg 320 x 240, elementary stream, 2160 frames: crosses 2100
win/win.mpg         320 x 240, system stream, 260 frames: crosses 245

At the movies' 15 frames a second each lasts about as long as its soundtrack
(.kbt, written with the sound bank)."""
import math

import numpy as np
from PIL import Image, ImageDraw

from art import backdrop, paint, palette as P
from formats import mpeg, tga

INTRO_FRAMES = 270
CREDITS_FRAMES = 2160
WIN_FRAMES = 260

SKIN = (250, 212, 186)
HAIR = (150, 86, 48)
SILVER = (214, 224, 238)


# ---- the skater, drawn flat

def skater(d, x, y, s, facing=1, leg=1.0, arms=0.0, dress=P.PINK, skirt=P.ROSE):
    """A skater standing on her blade at (x, y), about 100 s pixels tall.
    leg lifts the free leg behind (0 down, 1 level), arms raises the arms
    (0 out to the sides, 1 above the head); facing is 1 right, -1 left."""
    def at(px, py):
        return (x + px * s * facing, y + py * s)

    w = max(1, int(round(3 * s)))
    hip = at(0, -48)
    # free leg, behind
    knee = at(-18 - 12 * leg, -42 + 14 * leg)
    foot = at(-34 - 10 * leg, -30 + 24 * leg)
    d.line([hip, knee, foot], fill=P.lighter(dress, 0.2), width=w + 1, joint="curve")
    d.line([foot, at(-44 - 10 * leg, -30 + 26 * leg)], fill=SILVER, width=max(1, w - 1))
    # support leg, boot and blade
    d.line([hip, at(1, -26), at(0, -6)], fill=P.lighter(dress, 0.2), width=w + 1, joint="curve")
    d.rounded_rectangle([x - 4 * s, y - 10 * s, x + 4 * s, y - 2 * s], radius=2 * s, fill=P.WHITE)
    d.line([at(-12, 0), at(13, 0)], fill=SILVER, width=max(1, w - 1))
    # skirt and body
    d.polygon([at(-8, -54), at(8, -54), at(20, -38), at(-22, -38)], fill=skirt)
    d.polygon([at(-7, -50), at(7, -50), at(10, -78), at(-9, -78)], fill=dress)
    # arms: out to the sides, or raised in a curve above the head
    for side in (1, -1):
        sh = at(9 * side, -76)
        lift = arms * 40
        elbow = at(24 * side, -76 - lift * 0.6)
        hand = at(38 * side - 22 * side * arms, -72 - lift * 1.2)
        d.line([sh, elbow, hand], fill=SKIN, width=w, joint="curve")
    # head and hair bun
    hx, hy = at(0, -88)
    r = 8 * s
    d.ellipse([hx - r, hy - r, hx + r, hy + r], fill=SKIN)
    d.chord([hx - r, hy - r - 1, hx + r, hy + r], 180, 360, fill=HAIR)
    bx, by = at(-7, -94)
    d.ellipse([bx - 5 * s, by - 5 * s, bx + 5 * s, by + 5 * s], fill=HAIR)


def mix(a, b, t):
    """Image b laid over a with opacity t (arrays)."""
    if t <= 0:
        return a.copy()
    if t >= 1:
        return b.copy()
    return (a.astype(np.float32) * (1 - t) + b.astype(np.float32) * t).round().astype(np.uint8)


def ease(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


# ---- the licence pictures

def panel(img, box, fill, outline):
    d = ImageDraw.Draw(img, "RGBA")
    d.rounded_rectangle(box, radius=26, fill=fill, outline=outline, width=4)
    return img


def lines(img, rows, centre_x, top, colour):
    d = ImageDraw.Draw(img)
    y = top
    for text, size, bold in rows:
        f = paint.font(size, bold)
        d.text((centre_x, y), text, font=f, fill=colour, anchor="ma")
        y += int(size * 1.45)
    return img


def license_picture():
    img = Image.fromarray(backdrop.backdrop("frost", [{"text": "Dorn Skating", "size": 64, "at": (320, 70),
                                                        "fill": ((255, 255, 255), P.LILAC), "outline": P.VIOLET,
                                                        "shadow": P.NAVY}]))
    img = panel(img, (60, 130, 580, 430), (255, 255, 255, 200), P.VIOLET + (255,))
    rows = [("LICENCE", 30, True), ("", 10, False),
            ("This copy of Dorn Skating may be played", 19, False),
            ("at home, at school and with friends.", 19, False),
            ("", 10, False),
            ("Its pictures, tunes and movies were all", 19, False),
            ("made by the game's own sample generator.", 19, False),
            ("", 10, False),
            ("Have fun on the ice!", 24, True)]
    img = lines(img, rows, 320, 160, P.NAVY)
    return paint.nonblack(img)


def madewith_picture():
    img = Image.fromarray(backdrop.backdrop("winterevening", [{"text": "Made with", "size": 58, "at": (320, 86),
                                                                "fill": ((255, 255, 255), P.ROSE),
                                                                "outline": P.VIOLET, "shadow": P.NIGHT}]))
    img = panel(img, (90, 150, 550, 400), (30, 26, 80, 190), P.GOLD + (255,))
    rows = [("SDL2", 30, True), ("libmpeg2", 30, True), ("FluidSynth", 30, True),
            ("libjpeg  and  GTK", 30, True), ("and lots of snow", 20, False)]
    img = lines(img, rows, 320, 178, P.CREAM)
    d = ImageDraw.Draw(img)
    for k, (sx, sy) in enumerate(((120, 180), (520, 180), (130, 370), (510, 370))):
        paint.sparkle(d, sx, sy, 12 + 3 * (k % 2), P.GOLD)
    return paint.nonblack(img)


# ---- the intro: a skater glides across an evening rink under the title

def rink(img, box):
    """An oval of ice with pink boards."""
    x0, y0, x1, y1 = box
    boards = paint.softshape(img.size, lambda m: m.ellipse([x0 - 10, y0 - 10, x1 + 10, y1 + 10], fill=255), 1)
    img = paint.blend(img, P.PINK, boards)
    ice = paint.vgradient(img.size[0], img.size[1], [(0.0, P.WHITE), (y0 / img.size[1], (236, 246, 255)),
                                                      (1.0, (170, 214, 246))])
    mask = paint.softshape(img.size, lambda m: m.ellipse(box, fill=255), 1)
    img = paint.blend(img, ice, mask)
    d = ImageDraw.Draw(img)
    d.ellipse([x0 + 60, y0 + 20, x1 - 60, y1 - 20], outline=(200, 226, 250), width=2)
    return img


def intro_frames():
    base = Image.fromarray(backdrop.backdrop("winterevening", []))
    base = rink(base, (30, 318, 610, 474))
    plain = paint.rgb(base)
    titled = paint.title(base, "Dorn Skating", (320, 110), paint.font(76), ((255, 255, 255), P.LILAC), P.VIOLET,
                         shadow=P.NIGHT)
    titled = paint.rgb(titled)
    sub = paint.title(Image.fromarray(titled), "Figure Skating", (320, 190), paint.font(36), P.GOLD, P.NAVY)
    sub = paint.rgb(sub)
    rng = np.random.default_rng(1705)
    stars = [(rng.uniform(20, 620), rng.uniform(20, 290), rng.uniform(3, 7), rng.uniform(0, 6.28)) for _ in range(18)]
    trail = []
    for k in range(INTRO_FRAMES):
        # the title fades in, then its subtitle
        px = mix(plain, titled, (k - 40) / 40.0)
        if k >= 120:
            px = mix(titled, sub, (k - 120) / 30.0)
        img = Image.fromarray(px)
        d = ImageDraw.Draw(img)
        for sx, sy, sr, ph in stars:
            r = sr * (0.6 + 0.4 * math.sin(k / 4.0 + ph))
            paint.sparkle(d, sx, sy, r, P.CREAM)
        # glide in from the left along a curve, then spin in the middle
        t = ease(k / 130.0)
        x = -40 + t * 370
        y = 440 - 30 * math.sin(t * math.pi)
        if k < 150:
            trail.append((x, y + 1))
            if len(trail) > 1:
                d.line(trail[-60:], fill=(206, 230, 252), width=2)
            skater(d, x, y, 1.25, facing=1, leg=0.4 + 0.6 * ease((k - 20) / 60.0), arms=0.15)
        else:
            spin = (k - 150) / 4.0
            facing = 1 if math.cos(spin) >= 0 else -1
            skater(d, x, y, 1.25, facing=facing, leg=0.0, arms=ease((k - 150) / 20.0))
            for j in range(6):
                a = spin * 0.7 + j * math.pi / 3
                paint.sparkle(d, x + 42 * math.cos(a), y - 62 + 16 * math.sin(a), 5, P.WHITE)
        yield paint.rgb(img)


# ---- the credits: names scrolling up over a night sky

CREDITS = [
    ("Dorn Skating", 30, True),
    ("a figure-skating game for children", 13, False),
    ("", 20, False),
    ("made by", 13, False),
    ("The Dorn Skating Project", 20, True),
    ("", 20, False),
    ("Game and screens", 15, True), ("Pia Frost", 14, False), ("Oskar Lind", 14, False),
    ("", 14, False),
    ("Engine and drawing", 15, True), ("Mira Snowden", 14, False), ("Tomas Berg", 14, False),
    ("", 14, False),
    ("Skaters and costumes", 15, True), ("Lucie Blanc", 14, False), ("Ada Winter", 14, False),
    ("", 14, False),
    ("Moves and programs", 15, True), ("Kai Nordby", 14, False), ("Elin Haga", 14, False),
    ("", 14, False),
    ("Music and sound", 15, True), ("Juno Bell", 14, False), ("Rosa Kettle", 14, False),
    ("", 14, False),
    ("Movies and pictures", 15, True), ("Iris Vale", 14, False), ("Noor Eskil", 14, False),
    ("", 14, False),
    ("Testing on thin ice", 15, True), ("Benji Sparre", 14, False), ("Wren Iceby", 14, False),
    ("", 14, False),
    ("Judges", 15, True), ("Hanna Dahl", 14, False), ("Per Solberg", 14, False), ("Greta Moss", 14, False),
    ("", 14, False),
    ("Made with", 15, True), ("SDL2  libmpeg2  FluidSynth", 14, False), ("libjpeg  GTK  Mesa", 14, False),
    ("", 30, False),
    ("Thank you for skating!", 20, True),
]


def credits_frames():
    """One tall picture, the night sky with the names on it, seen through
    a window that moves down it: the names and stars rise as the sky turns
    from night blue to violet."""
    W, H = 320, 240
    rows = sum(int(size * 1.5) for _, size, _ in CREDITS)
    tall = H + rows + H
    strip = paint.vgradient(W, tall, [(0.0, P.NIGHT), (0.6, (60, 44, 130)), (1.0, (150, 90, 170))])
    d = ImageDraw.Draw(strip)
    rng = np.random.default_rng(2112)
    for _ in range(tall // 5):
        x, y, r = rng.uniform(0, W), rng.uniform(0, tall), rng.uniform(0.5, 1.4)
        d.ellipse([x - r, y - r, x + r, y + r], fill=(255, 255, 236))
    y = H
    for text, size, bold in CREDITS:
        if text:
            d.text((W // 2, y), text, font=paint.font(size, bold), fill=P.CREAM, anchor="ma",
                   stroke_width=1, stroke_fill=P.NAVY)
        y += int(size * 1.5)
    px = paint.rgb(strip)
    travel = tall - H
    for k in range(CREDITS_FRAMES):
        top = int(round(travel * k / (CREDITS_FRAMES - 1)))
        yield np.ascontiguousarray(px[top:top + H])


# ---- the victory movie: a podium under fireworks

def podium(d, W, H):
    steps = [(-1, 2, 46, P.SKY), (0, 1, 70, P.GOLD), (1, 3, 32, P.MINT)]
    for col, place, h, c in steps:
        x0 = W // 2 + col * 70 - 34
        d.rounded_rectangle([x0, H - 20 - h, x0 + 68, H - 20], radius=6, fill=c, outline=P.WHITE, width=2)
        d.text((x0 + 34, H - 20 - h // 2), str(place), font=paint.font(22), fill=P.WHITE, anchor="mm",
               stroke_width=2, stroke_fill=P.NAVY)
    d.rectangle([0, H - 20, W, H], fill=(226, 238, 252))


def win_frames():
    W, H = 320, 240
    sky = paint.vgradient(W, H, [(0.0, (16, 18, 60)), (0.7, (70, 40, 120)), (1.0, (130, 70, 150))])
    podium(ImageDraw.Draw(sky), W, H)
    sky = paint.title(sky, "Champion!", (W // 2, 34), paint.font(34), ((255, 246, 200), P.GOLD), P.VIOLET)
    base = paint.rgb(sky)
    rng = np.random.default_rng(245)
    colours = [P.PINK, P.GOLD, P.MINT, P.LILAC, P.SKY, P.WHITE]
    bursts = []
    for b in range(18):
        start = int(b * 14 + rng.integers(0, 8))
        bursts.append((start, rng.uniform(40, W - 40), rng.uniform(50, 120), colours[b % len(colours)],
                       int(rng.integers(10, 16)), rng.uniform(0, 1)))
    for k in range(WIN_FRAMES):
        img = Image.fromarray(base)
        d = ImageDraw.Draw(img)
        for start, bx, by, c, n, turn in bursts:
            age = k - start
            if age < 0 or age > 30:
                continue
            if age < 8:  # the rocket climbs
                ry = H - 30 - (H - 30 - by) * age / 8.0
                d.ellipse([bx - 2, ry - 2, bx + 2, ry + 2], fill=P.CREAM)
                continue
            t = (age - 8) / 22.0
            r = 8 + 40 * math.sqrt(t)
            fade = P.mix(c, (40, 30, 90), t)
            for j in range(n):
                a = (j + turn) * 2 * math.pi / n
                px, py = bx + r * math.cos(a), by + r * math.sin(a) + 10 * t * t
                d.line([(bx + 0.6 * r * math.cos(a), by + 0.6 * r * math.sin(a) + 6 * t * t), (px, py)],
                       fill=fade, width=2)
                paint.sparkle(d, px, py, 3, fade)
        # the champion waves from the top step
        skater(d, W // 2, H - 20 - 70, 0.55, facing=1, leg=0.0, arms=0.6 + 0.4 * math.sin(k / 3.0),
               dress=P.VIOLET, skirt=P.LILAC)
        yield paint.rgb(img)


def generate(tree):
    tree.write("license/license.tga", tga.tga(paint.rgb(license_picture())))
    tree.write("license/test.tga", tga.tga(paint.rgb(madewith_picture())))
    tree.write("intro/intro.mpg", mpeg.encode(intro_frames(), 640, 480, system=True))
    tree.write("credits/credits.mpg", mpeg.encode(credits_frames(), 320, 240, system=False, quality=6, gop=90))
    tree.write("win/win.mpg", mpeg.encode(win_frames(), 320, 240, system=True))
