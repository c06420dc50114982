"""Checks of the screens' data as it is written, failing loudly: what the
game's loaders would stop on, and what would make a screen unusable."""
import math

import numpy as np

from formats import texmovie

# What each screen's code looks up in its scene (missing ones are fatal
# there), beside the buttons it binds.
NEEDS = {
    "home": ["butexit.lwo", "butoptns.lwo", "butactvy.lwo", "butjuskt.lwo", "glamseq.lwo", "skater2.lwo",
             "skirt.lwo", "loconull"],
    "main": ["butcsktr.lwo", "butroutn.lwo", "butscpbk.lwo", "buttourn.lwo", "butbka.lwo", "glamseq.lwo",
             "skater2.lwo", "skirt.lwo", "loconull"],
    "options": ["butbka.lwo", "but_cred.lwo", "butkidmf.lwo", "butkidmn.lwo", "but_lodl.lwo", "but_lodm.lwo",
                "but_lodh.lwo", "butnambr.lwo", "glamseq.lwo"],
    "crroutine": ["butvelm.lwo", "wheel00.lwo", "wheel05.lwo", "mastercam", "timer green length.lwo",
                  "timer red position.lwo", "butsave.lwo", "musicnme.lwo"],
}
INTRO_END = {"home": 99, "main": 232, "options": 149, "crroutine": 626}

# The surfaces the costume code writes into (object, surface).
COSTUME_SURFACES = ["torso frnt", "body", "SKATE", "SKATERT", "SKATELT", "SKATETOPRT", "SKATETOPLfT", "SKATETOE",
                    "SKATEBOTTOM", "head", "armrt", "armlft", "leglft", "legrt", "hairtie", "side"]
HEAD_VERTICES = 100
SEQUENCE = " (sequence)"


class datafault(Exception):
    pass


def require(ok, text, *args):
    if not ok:
        raise datafault(text % args)


def pow2(n):
    return n >= 1 and n & (n - 1) == 0


def picture(name, pic):
    h, w = pic.shape[:2]
    require(pow2(w) and pow2(h) and w <= 256 and h <= 256, "%s: %dx%d is not a texture size", name, w, h)


def triangles(name, obj):
    n = len(obj.points)
    pts = np.array(obj.points, float)
    for a, b, c, s in obj.triangles:
        require(0 <= min(a, b, c) and max(a, b, c) < n and 0 <= s < len(obj.surfaces), "%s: bad triangle", name)
        area = np.linalg.norm(np.cross(pts[b] - pts[a], pts[c] - pts[b]))
        require(area > 1e-6, "%s: a triangle without area (%d %d %d)", name, a, b, c)
    used = {s for _, _, _, s in obj.triangles}
    for i, s in enumerate(obj.surfaces):
        require(i in used, "%s: surface %r has no triangles", name, s.name)
        require(len(s.name) <= 15, "%s: surface name %r is longer than the game keeps", name, s.name)


def sequence_frames(tree, folder, image):
    """The frame files and movie files a sequence texture needs."""
    base = image[:-len(SEQUENCE)]
    stem = base[:-4].rstrip("0123456789")
    digits = len(base[:-4]) - len(stem)
    require(digits > 0, "%s: a sequence needs digits", image)
    first = "%s/%s%0*d" % (folder, stem, digits, 1)
    require(tree.path(first + ".tga").exists() or tree.path(first + ".zed").exists(),
            "%s: no first frame %s", image, first)
    for ext in texmovie.FORMATS:
        require(tree.path("%s/%s%s" % (folder, stem, ext)).exists(), "%s: no movie file %s%s", image, stem, ext)


def surfaces(tree, folder, name, obj, pics):
    for s in obj.surfaces:
        require(s.colortex is not None and s.colortex.image not in ("", "(none)"),
                "%s: surface %r has no picture (it would show noise)", name, s.name)
        image = s.colortex.image
        if image.endswith(SEQUENCE):
            sequence_frames(tree, folder, image)
        else:
            require(image in pics or tree.path("%s/%s" % (folder, image)).exists(),
                    "%s: surface %r: no picture %s/%s", name, s.name, folder, image)


def overrides(tree):
    """Object file -> folder, as config/lwo_overrides.txt lists them."""
    words = []
    for line in tree.path("config/lwo_overrides.txt").read_text("latin-1").splitlines():
        for w in line.split():
            if w.startswith("#"):
                break
            words.append(w)
    return {words[i].lower(): words[i + 1] for i in range(0, len(words) - 1, 2)}


def backdrop(name, pic):
    require(pic.shape == (480, 640, 3), "%s: a backdrop is 640 x 480", name)


def screen(tree, sc, scene, parts, pics):
    folder = sc.folder
    t = sc.time
    require(t.introend == INTRO_END[folder], "%s: the intro must end at frame %d", folder, INTRO_END[folder])
    require(t.first < t.introend < t.last, "%s: the outro must follow the intro", folder)
    require(scene.cam is not None and not hasattr(scene.cam.zoom, "keys"), "%s: a camera with a constant zoom", folder)
    names = {it.name.lower() for it in scene.objects}
    for need in NEEDS[folder]:
        require(need in names, "%s: the scene lacks %s", folder, need)
    moved = overrides(tree)
    for it in scene.objects:
        if it.kind != "object":
            continue
        file = it.name.lower()
        if file in parts:
            obj, _ = parts[file]
            triangles(file, obj)
            surfaces(tree, folder, file, obj, pics)
        else:
            where = moved.get(file)
            require(where is not None and tree.path("%s/%s" % (where, file)).exists(),
                    "%s: %s is neither in the folder nor in an override folder", folder, file)
        for k in it.keys:
            require(t.first <= k.frame <= t.last, "%s: %s has a key outside the timeline", folder, file)
        require(it.keys[0].frame == t.first, "%s: %s must have a key at the first frame", folder, file)
    for name, pic in pics.items():
        picture(name, pic)
    if "butnambr.lwo" in parts:
        obj, p = parts["butnambr.lwo"]
        s = obj.surfaces[obj.surf("surf_entername")]
        tex = p[s.colortex.image]
        require(tex.shape[1] - 33 > 28 + 100, "the name texture is too narrow for a name")


def _angle2pi(a, b):
    v = math.atan2(a, b)
    return v + 6.28318530718 if v < 0 else v


def texel(p, t):
    """The texture coordinates the game gives a point for a surface's map."""
    x, y, z = (np.float32(p[i]) - np.float32(t.center[i]) for i in range(3))
    sx, sy, sz = t.size
    w0, w1 = t.wraps if t.wraps is not None else (1.0, 1.0)
    axis = "x" if t.axis & 1 else "y" if t.axis & 2 else "z"
    a, b, c = {"x": (z, -y, x), "y": (-x, z, y), "z": (-x, -y, z)}[axis]
    if t.kind == "Planar Image Map":
        return {"x": (z / sz + 0.5, 0.5 - y / sy), "y": (x / sx + 0.5, 0.5 - z / sz),
                "z": (x / sx + 0.5, 0.5 - y / sy)}[axis]
    u = _angle2pi(a, b) / (2 * math.pi) * w0
    if t.kind == "Cylindrical Image Map":
        along = {"x": x / sx, "y": y / sy, "z": z / sz}[axis]
        return u, 0.5 - along
    return u, _angle2pi(math.hypot(a, b), c) / math.pi * w1


def _fixseam(us, period):
    out = []
    for u in us:
        while u < 0:
            u += period
        while u >= period:
            u -= period
        out.append(u)
    m = min(out)
    return [u - period if u - m > period / 2 else u for u in out]


def vertices(obj, surf):
    """How many vertices the game keeps for a surface: its corners with
    their texture coordinates, coincident ones welded."""
    s = obj.surfaces[surf]
    t = s.colortex
    seen = set()
    for a, b, c, k in obj.triangles:
        if k != surf:
            continue
        corners = [obj.points[i] for i in (a, b, c)]
        uv = [texel(p, t) for p in corners]
        if t.kind != "Planar Image Map":
            period = t.wraps[0] if t.wraps is not None else 1.0
            us = _fixseam([u for u, _ in uv], period)
            uv = [(u, v) for u, (_, v) in zip(us, uv)]
        for p, (u, v) in zip(corners, uv):
            seen.add((tuple(np.float32(q) for q in p), float(np.float32(u)), float(np.float32(v))))
    return len(seen)


def skater(bodies, skirt, pics):
    first = bodies[0]
    for k, o in enumerate(bodies):
        name = "skater%d.lwo" % (k + 2)
        triangles(name, o)
        require(len(o.points) == len(first.points) and o.triangles == first.triangles,
                "%s: not the topology of skater2.lwo", name)
        require([s.name for s in o.surfaces] == [s.name for s in first.surfaces], "%s: other surfaces", name)
        for want in COSTUME_SURFACES:
            require(any(s.name == want for s in o.surfaces), "%s: no surface %r", name, want)
        for s in o.surfaces:
            require(s.colortex is not None and s.colortex.image in pics, "%s: %r has no picture", name, s.name)
        counts = [vertices(o, i) for i in range(len(o.surfaces))]
        if k == 0:
            first_counts = counts
        # the game swaps these bodies on one tree sized for skater2.lwo
        require(counts == first_counts, "%s: its surfaces keep %s vertices, skater2.lwo %s", name, counts,
                first_counts)
        head = counts[o.surf("head")]
        require(head <= HEAD_VERTICES, "%s: the head has %d vertices", name, head)
        ys = [p[1] for p in o.points]
        require(165 <= max(ys) - min(ys) <= 195, "%s: %.0f units tall", name, max(ys) - min(ys))
    triangles("skirt.lwo", skirt)
    require([s.name for s in skirt.surfaces] == ["skirt"], "skirt.lwo: one surface named skirt")
    for name, pic in pics.items():
        picture(name, pic)
    require(pics["drnfce3.tga"].shape[:2] == (64, 64), "drnfce3.tga: the face picture is 64 x 64")
