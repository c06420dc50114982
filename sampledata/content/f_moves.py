"""The moves of the program editor and the competition, in routine/: every
move a scene of the jointed skater (art.skating), the move list
lwsfiles.txt, the nine category buttons of catagories.txt and the
favourite routine seqlist.seq.

The wheel offers the moves category by category in slot order; the three
endings of the jumps in two parts (a clean landing, a stumble, a fall) are
not on the wheel. Sounds (ids of the effect bank): the editor plays a chime
of its own for each category when a move is added (151..159); on the ice
each kind of move starts with a glide, spin or take-off sound (70..94),
the endings of the jumps with a landing or a fall (100..147), and the
final poses with the crowd's cheer (67).
Varieties: 1 glides, 2 crossovers, 3 footwork, 4 edge jumps, 5 toe-pick
jumps, 6 split jumps, 7 spins, 8 spirals, 9 combinations, 10 endings.
"""
from dataclasses import dataclass
from typing import List

import numpy as np

from art import poses as P
from art import skating as K
from art.skating import ballistic, merge, mirror, move

C = K.CRUISE
FOLDER = "routine/"
RINK = (-1840.0, -892.0, 1848.0, 892.0)   # the game's rink box (rinkminx, rinkminz, rinkmaxx, rinkmaxz)
TOUCHDOWN_HEIGHT = 24.0                    # where a jump's first part hands over to its ending

CATEGORIES = ["but_opening.lwo", "but_conct.lwo", "but_edgjmp.lwo", "but_toepk.lwo", "but_split.lwo",
              "but_spins.lwo", "but_spirals.lwo", "but_comb.lwo", "but_ends.lwo"]

EDITOR_SOUND = 151   # + the category's number
SOUND_GLIDE, SOUND_CROSS, SOUND_STEPS, SOUND_SPIRAL = 70, 73, 76, 79
SOUND_SPIN = 71
SOUND_JUMP, SOUND_SPLIT, SOUND_COMBO = 72, 75, 78
SOUND_END = 67
SOUND_LAND, SOUND_STUMBLE, SOUND_FALL = 100, 101, 103


@dataclass
class entry:
    m: move
    category: int            # index into CATEGORIES; -1 not on the wheel
    skatesound: int
    difficulty: int
    variety: int
    parts: bool = False      # the first part of a jump in two parts


def cruise(n, low=None, at=None):
    """Speed at cruise, dipping to low around frame at."""
    if low is None:
        return [(0, C), (n - 1, C)]
    return [(0, C), (at, low), (n - 1, C)]


def spin(rates, n, start=0.0, turns_to=0.0):
    """Body heading keys every three frames from a spin rate profile
    (degrees a frame), rounded so that she ends facing turns_to (mod 360)."""
    r = K.profile(rates, n)
    acc = start + np.concatenate([[0.0], np.cumsum(r[1:])])
    total = acc[-1] - start
    want = round((total - (turns_to - start)) / 360.0) * 360.0 + (turns_to - start)
    if abs(total) > 1e-6:
        acc = start + (acc - start) * want / total
    keys = [(f, float(acc[f])) for f in range(0, n, 3)]
    if keys[-1][0] != n - 1:
        keys.append((n - 1, float(acc[-1])))
    return keys


def bumps(*hops):
    """Air height of small hops: (take-off frame, landing frame, height)."""
    fs = [ballistic(a, b, h) for a, b, h in hops]
    return lambda f: max(g(f) for g in fs)


# ---- glides and crossovers (the opening)

def glide():
    n = 78
    return move("glide", n, cruise(n, 7.5, 40), [(0, -0.5), (n - 1, -0.7)],
                [(0, P.ARMS_OUT), (10, merge(P.ARMS_OUT, P.PUSH_RT)), (24, merge(P.ARMS_WIDE, P.FREE_BACK_RT)),
                 (46, merge(P.ARMS_WIDE, P.FREE_BACK_RT, P.LEAN)), (60, merge(P.ARMS_OUT, P.PUSH_LF)),
                 (77, P.ARMS_OUT)])


def edge(name, sign):
    """A deep edge round a curve, leaning in, the free leg behind."""
    n = 84
    lean = {"pelvis": (K.FRONT, -11.0 * sign)}
    free = P.FREE_BACK_LF if sign > 0 else P.FREE_BACK_RT
    return move(name, n, cruise(n), [(0, 0.0), (12, 1.5 * sign), (70, 1.5 * sign), (n - 1, 0.0)],
                [(0, P.ARMS_OUT), (12, merge(P.ARMS_CHECK, lean)), (30, merge(P.ARMS_WIDE, free, lean)),
                 (62, merge(P.ARMS_WIDE, free, lean)), (83, P.ARMS_OUT)])


def crossovers(name, sign, backwards=False):
    """Crossovers round half a circle: sign -1 turns left (the right foot
    crosses over), +1 right."""
    n = 102
    lean = {"pelvis": (K.FRONT, 9.0 * -sign)}
    over, push = (P.CROSS_RT, P.PUSH_LF) if sign < 0 else (P.CROSS_LF, P.PUSH_RT)
    poses = [(0, P.ARMS_OUT)]
    for k, f in enumerate(range(8, 92, 12)):
        poses.append((f, merge(P.ARMS_CHECK if not backwards else P.ARMS_WIDE, over if k % 2 == 0 else push, lean)))
    poses.append((n - 1, P.ARMS_OUT))
    body = [(0, 0.0)]
    if backwards:
        body = [(0, 0.0), (12, 180.0), (88, 180.0), (n - 1, 360.0)]
    return move(name, n, cruise(n, 10.0, 50), [(0, 0.0), (10, 1.9 * sign), (90, 1.9 * sign), (n - 1, 0.5 * sign)],
                poses, body=body)


def swizzles():
    n = 72
    poses = [(0, P.ARMS_OUT)]
    for k, f in enumerate(range(8, 66, 9)):
        poses.append((f, merge(P.ARMS_SOFT, P.FEET_APART if k % 2 == 0 else P.TOES_IN)))
    poses.append((n - 1, P.ARMS_OUT))
    return move("swizzle", n, [(0, C), (20, 10.5), (40, 7.0), (60, 10.5), (n - 1, C)], [(0, 0.4), (n - 1, 0.4)],
                poses)


def opening():
    """The opening: arms up to the crowd, then strong strokes."""
    n = 96
    return move("opening", n, cruise(n, 6.0, 24), [(0, 0.0), (30, -0.8), (n - 1, -1.2)],
                [(0, P.ARMS_OUT), (12, P.STAR), (26, P.TADA), (40, merge(P.ARMS_CHECK, P.PUSH_RT)),
                 (54, merge(P.ARMS_WIDE, P.FREE_BACK_RT)), (68, merge(P.ARMS_CHECK, P.PUSH_LF)),
                 (82, merge(P.ARMS_WIDE, P.FREE_BACK_LF)), (95, P.ARMS_OUT)])


# ---- footwork (connecting moves)

def threeturn(name, sign):
    n = 84
    free = P.FREE_BACK_LF if sign < 0 else P.FREE_BACK_RT
    return move(name, n, cruise(n), [(0, 0.0), (10, 1.2 * sign), (74, 1.2 * sign), (n - 1, 0.0)],
                [(0, P.ARMS_OUT), (20, merge(P.ARMS_CHECK, free)), (32, merge(P.ARMS_TUCK, free)),
                 (42, merge(P.ARMS_WIDE, free)), (58, merge(P.ARMS_CHECK, free)), (70, merge(P.ARMS_WIDE, free)),
                 (83, P.ARMS_OUT)],
                body=[(0, 0.0), (28, 0.0), (36, 180.0 * -sign), (62, 180.0 * -sign), (70, 360.0 * -sign),
                      (n - 1, 360.0 * -sign)])


def mohawk():
    n = 80
    return move("mohawk", n, cruise(n), [(0, 0.0), (12, -1.3), (70, -1.3), (n - 1, 0.0)],
                [(0, P.ARMS_OUT), (18, merge(P.ARMS_WIDE, P.FREE_FRONT_RT)), (28, merge(P.ARMS_WIDE, P.SPREAD_EAGLE)),
                 (40, merge(P.ARMS_CHECK, P.FREE_BACK_LF)), (60, merge(P.ARMS_WIDE, P.FREE_BACK_RT)),
                 (79, P.ARMS_OUT)],
                body=[(0, 0.0), (22, 0.0), (30, 180.0), (56, 180.0), (64, 360.0), (n - 1, 360.0)])


def steps():
    """A step sequence on a serpentine with little hops and quick turns."""
    n = 126
    poses, turn = [(0, P.ARMS_OUT)], [(0, 0.0)]
    for k, f in enumerate(range(8, 118, 10)):
        arm = P.ARMS_CHECK if k % 2 == 0 else mirror(P.ARMS_CHECK)
        leg = [P.FREE_FRONT_RT, P.FREE_BENT_LF, P.CROSS_RT, P.FREE_BENT_RT][k % 4]
        poses.append((f, merge(arm, leg)))
    for k, f in enumerate(range(10, 120, 22)):
        turn.append((f, 3.2 if k % 2 == 0 else -1.4))
    turn.append((n - 1, 0.0))
    poses.append((n - 1, P.ARMS_OUT))
    body = [(0, 0.0), (38, 0.0), (44, 360.0), (80, 360.0), (84, 180.0), (92, 180.0), (98, 0.0), (n - 1, 0.0)]
    return move("steps", n, cruise(n, 7.0, 60), turn, poses, body=body,
                air=bumps((20, 28, 12.0), (62, 70, 12.0), (104, 112, 14.0)))


def twizzles():
    n = 92
    return move("twizzle", n, cruise(n, 7.0, 50), [(0, 0.0), (n - 1, -0.8)],
                [(0, P.ARMS_OUT), (20, merge(P.ARMS_CHECK, P.FREE_FRONT_RT)), (30, merge(P.ARMS_TUCK, P.FREE_BENT_RT)),
                 (62, merge(P.ARMS_TUCK, P.FREE_BENT_RT)), (72, merge(P.ARMS_WIDE, P.FREE_BACK_RT)), (91, P.ARMS_OUT)],
                body=[(0, 0.0), (28, 0.0), (38, 360.0), (48, 720.0), (58, 1080.0), (64, 1120.0), (72, 1080.0),
                      (n - 1, 1080.0)])


def chasse():
    n = 84
    poses = [(0, P.ARMS_OUT)]
    for k, f in enumerate(range(10, 78, 10)):
        poses.append((f, merge(P.ARMS_SOFT, P.FREE_FRONT_RT if k % 2 == 0 else mirror(P.FREE_FRONT_RT))))
    poses.append((n - 1, P.ARMS_OUT))
    return move("chasse", n, cruise(n), [(0, 0.0), (20, 1.0), (64, 1.0), (n - 1, 0.0)], poses,
                air=bumps((18, 24, 7.0), (38, 44, 7.0), (58, 64, 7.0)))


def eagle(name, pose, facing):
    n = 90
    return move(name, n, cruise(n, 8.0, 45), [(0, 0.0), (15, -2.1), (75, -2.1), (n - 1, 0.0)],
                [(0, P.ARMS_OUT), (16, pose), (72, pose), (n - 1, P.ARMS_OUT)],
                body=[(0, 0.0), (14, facing), (76, facing), (n - 1, 0.0)])


# ---- jumps

def jumppart(name, revolutions, forward=False, toe=False, curve=-0.6, flight=24):
    """The first part of a jump in two parts: the approach, the take-off,
    the rotations in the air, ending just before touching down backwards."""
    t0 = 30
    t1 = t0 + flight
    n = t1 - 2   # the last frame is three before touchdown
    peak = TOUCHDOWN_HEIGHT * flight * flight / (12.0 * (flight - 3))
    back = 0.0 if forward else 180.0
    body = [(0, 0.0), (14, 0.0)]
    if not forward:
        body += [(22, 180.0)]
    end = back + 360.0 * revolutions if not forward else 180.0 + 360.0 * revolutions
    body += [(t0, back), (t0 + 3, back + 30.0), (t1 - 6, end - 40.0), (n - 1, end)]
    reach = merge(P.TAKEOFF, P.FREE_BACK_LF if toe else P.FREE_FRONT_RT)
    return move(name, n, cruise(n), [(0, curve), (t0, curve), (n - 1, 0.0)],
                [(0, P.ARMS_OUT), (12, P.ARMS_CHECK), (22, merge(P.ARMS_WIDE, P.FREE_BACK_LF)),
                 (t0 - 2, reach), (t0 + 4, P.AIR_TUCK), (t1 - 7, P.AIR_TUCK), (n - 1, P.TOUCHDOWN)],
                body=body, air=ballistic(t0, t1, peak))


def landfrom():
    return lambda f: max(0.0, TOUCHDOWN_HEIGHT * (3 - f) / 3.0)


def land():
    n = 48
    return move("land", n, cruise(n), [(0, 0.0), (8, 1.0), (n - 1, 0.4)],
                [(0, P.TOUCHDOWN), (4, P.LANDED), (22, P.LANDED), (34, merge(P.ARMS_OUT, P.FREE_BACK_LF)),
                 (n - 1, P.ARMS_OUT)],
                body=[(0, 180.0), (22, 180.0), (32, 360.0), (n - 1, 360.0)], air=landfrom())


def stumble():
    n = 60
    return move("stumble", n, [(0, C), (12, 5.0), (36, 6.0), (n - 1, C)], [(0, 0.0), (10, 1.5), (n - 1, 0.0)],
                [(0, P.TOUCHDOWN), (4, P.LANDED), (9, P.WOBBLE), (17, P.HAND_DOWN), (27, P.WOBBLE), (38, P.LANDED),
                 (50, P.ARMS_OUT), (n - 1, P.ARMS_OUT)],
                body=[(0, 180.0), (30, 200.0), (44, 360.0), (n - 1, 360.0)], air=landfrom())


def fall():
    n = 90
    return move("fall", n, [(0, C), (10, 5.0), (36, 0.8), (46, 0.0), (58, 0.0), (72, 5.0), (n - 1, C)],
                [(0, 0.0), (12, 2.0), (40, 0.5), (n - 1, 0.0)],
                [(0, P.TOUCHDOWN), (4, P.LANDED), (8, P.WOBBLE), (15, P.SEATED), (42, P.SEATED), (54, P.KNEEL_UP),
                 (64, P.DEEPKNEES), (74, merge(P.ARMS_OUT, P.PUSH_RT)), (n - 1, P.ARMS_OUT)],
                body=[(0, 180.0), (15, 230.0), (42, 280.0), (62, 360.0), (n - 1, 360.0)], air=landfrom())


def onepartjump(name, n, t0, flight, height, airpose, turn=0.0, back=False, curve=0.5):
    """A jump that lands itself: take-off forwards, a pose at the top,
    landing forwards (or after a half turn backwards, turning forward again)."""
    t1 = t0 + flight
    top = (t0 + t1) // 2
    body = [(0, 0.0), (t0, 0.0)]
    if turn:
        body += [(t1, turn), (t1 + 16, turn), (t1 + 26, 360.0 if back else turn), (n - 1, 360.0 if back else turn)]
    landing = P.LANDED if back else merge(P.ARMS_WIDE, P.FREE_BACK_LF, {"shin_rt": (K.SIDE, 25.0)})
    return move(name, n, cruise(n), [(0, curve), (n - 1, curve)],
                [(0, P.ARMS_OUT), (t0 - 10, P.ARMS_CHECK), (t0 - 2, P.TAKEOFF), (top - 3, airpose),
                 (top + 2, airpose), (t1 + 2, landing), (t1 + 18, landing), (n - 1, P.ARMS_OUT)],
                body=body, air=ballistic(t0, t1, height))


def bunny():
    return onepartjump("bunny", 64, 26, 14, 24.0, merge(P.ARMS_UP, P.FREE_FRONT_RT))


def waltz():
    return onepartjump("waltz", 80, 28, 18, 40.0, merge(P.ARMS_TUCK, P.FREE_BENT_LF), turn=180.0, back=True)


def splitjump(name, pose, height=46.0):
    return onepartjump(name, 74, 26, 22, height, pose)


# ---- spins

def spinmove(name, n, posekeys, rates, travel=1.2, entry=P.SPIN_OPEN):
    """Glide in, slow almost to a stop while the body spins faster and
    faster, then glide out."""
    a, b = 16, n - 18
    speed = [(0, C), (a, 4.0), (a + 8, travel), (b, travel), (b + 10, 6.0), (n - 1, C)]
    turn = [(0, 0.0), (a, -2.0), (b, -2.0), (n - 1, 0.0)]
    poses = [(0, P.ARMS_OUT), (a - 6, merge(P.ARMS_CHECK, P.KNEES)), (a, entry)] + posekeys + \
            [(b + 6, merge(P.ARMS_WIDE, P.FREE_BACK_LF)), (n - 1, P.ARMS_OUT)]
    return move(name, n, speed, turn, poses, body=spin(rates, n))


def scratch():
    n = 132
    return spinmove("scratch", n, [(30, P.SPIN_OPEN), (48, P.SCRATCH), (110, P.SCRATCH)],
                    [(0, 0.0), (16, 6.0), (30, 14.0), (50, 28.0), (100, 40.0), (112, 14.0), (n - 1, 0.0)])


def sitspin():
    n = 126
    return spinmove("sitspin", n, [(30, P.SIT), (98, P.SIT), (106, P.SPIN_OPEN)],
                    [(0, 0.0), (16, 6.0), (32, 22.0), (96, 26.0), (110, 10.0), (n - 1, 0.0)])


def camelspin():
    n = 120
    return spinmove("camel", n, [(28, P.CAMEL), (92, P.CAMEL), (100, P.SPIN_OPEN)],
                    [(0, 0.0), (16, 6.0), (30, 18.0), (90, 22.0), (104, 9.0), (n - 1, 0.0)])


def laybackspin():
    n = 126
    return spinmove("layback", n, [(30, merge(P.SCRATCH, {"spine": (K.SIDE, -20.0)})), (44, P.LAYBACK),
                                   (100, P.LAYBACK)],
                    [(0, 0.0), (16, 6.0), (32, 20.0), (100, 26.0), (110, 10.0), (n - 1, 0.0)])


def flyingsit():
    """A jump straight into a sit spin."""
    n = 120
    m = spinmove("flysit", n, [(24, merge(P.ARMS_WIDE, {"thigh_rt": (K.SIDE, -80.0)})), (32, P.SIT), (96, P.SIT),
                               (104, P.SPIN_OPEN)],
                 [(0, 0.0), (16, 4.0), (24, 16.0), (40, 24.0), (94, 26.0), (108, 10.0), (n - 1, 0.0)],
                 entry=P.TAKEOFF)
    m.air = ballistic(16, 30, 42.0)
    return m


def spincombo():
    n = 180
    return spinmove("spincombo", n, [(28, P.CAMEL), (62, P.CAMEL), (76, P.SIT), (112, P.SIT), (126, P.SCRATCH),
                                     (150, P.SCRATCH)],
                    [(0, 0.0), (16, 6.0), (30, 20.0), (70, 22.0), (120, 26.0), (150, 40.0), (164, 12.0), (n - 1, 0.0)])


# ---- spirals

def spiral(name, pose, sign, n=100):
    return move(name, n, cruise(n, 7.5, 50), [(0, 0.0), (16, 1.2 * sign), (84, 1.2 * sign), (n - 1, 0.0)],
                [(0, P.ARMS_OUT), (14, merge(P.ARMS_WIDE, P.FREE_BACK_RT if pose is P.SPIRAL_RT else P.FREE_BACK_LF)),
                 (30, pose), (76, pose), (88, merge(P.ARMS_WIDE, P.FREE_BACK_RT)), (n - 1, P.ARMS_OUT)])


def spiralturn():
    """A spiral into a turn: the body swings round backwards and forwards again."""
    n = 110
    return move("spiralturn", n, cruise(n, 7.0, 55), [(0, 0.0), (16, -1.6), (94, -1.6), (n - 1, 0.0)],
                [(0, P.ARMS_OUT), (26, P.SPIRAL_RT), (56, P.SPIRAL_RT), (64, merge(P.ARMS_WIDE, P.FREE_BACK_RT)),
                 (78, P.SPIRAL_LF), (96, P.SPIRAL_LF), (n - 1, P.ARMS_OUT)],
                body=[(0, 0.0), (56, 0.0), (66, 180.0), (96, 180.0), (n - 1, 360.0)])


# ---- combinations

def twojumps(name, first, second):
    """Two jumps one after the other, each landing itself."""
    n = 120
    body = [(0, 0.0), (22, 0.0), (26 + first[0], 360.0 * first[1]), (52, 360.0 * first[1]),
            (60 + second[0], 360.0 * (first[1] + second[1])), (n - 1, 360.0 * (first[1] + second[1]))]
    air = bumps((24, 24 + first[0], first[2]), (58, 58 + second[0], second[2]))
    land = merge(P.ARMS_WIDE, P.FREE_BACK_LF, {"shin_rt": (K.SIDE, 25.0)})
    return move(name, n, cruise(n), [(0, -0.5), (n - 1, -0.5)],
                [(0, P.ARMS_OUT), (16, P.ARMS_CHECK), (22, P.TAKEOFF), (28, P.AIR_TUCK), (22 + first[0], P.AIR_TUCK),
                 (26 + first[0], land), (52, P.TAKEOFF), (62, P.AIR_TUCK), (56 + second[0], P.AIR_TUCK),
                 (60 + second[0], land), (100, land), (n - 1, P.ARMS_OUT)],
                body=body, air=air)


# ---- endings

def ending(name, pose, n=70, facing=0.0):
    """Glide to a stop in a final pose (the program holds its last frame)."""
    return move(name, n, [(0, C), (30, 4.0), (52, 0.0), (n - 1, 0.0)], [(0, 0.0), (30, -1.0), (52, 0.0), (n - 1, 0.0)],
                [(0, P.ARMS_OUT), (24, merge(P.ARMS_WIDE, P.FREE_BACK_LF)), (44, pose), (n - 1, pose)],
                body=[(0, 0.0), (30, 0.0), (50, facing), (n - 1, facing)])


def spinend():
    """A last quick spin into the star pose."""
    n = 90
    return move("spinend", n, [(0, C), (20, 2.0), (34, 0.3), (n - 1, 0.0)], [(0, 0.0), (n - 1, 0.0)],
                [(0, P.ARMS_OUT), (16, P.SPIN_OPEN), (28, P.SCRATCH), (58, P.SCRATCH), (66, P.STAR), (n - 1, P.STAR)],
                body=spin([(0, 0.0), (16, 8.0), (30, 30.0), (54, 34.0), (64, 0.0), (n - 1, 0.0)], n))


# ---- the list

def catalogue() -> List[entry]:
    J = SOUND_JUMP
    return [
        # opening: glides and crossovers
        entry(opening(), 0, SOUND_GLIDE, 12, 1),
        entry(glide(), 0, SOUND_GLIDE, 5, 1),
        entry(edge("edge_l", -1), 0, SOUND_GLIDE, 15, 1),
        entry(edge("edge_r", 1), 0, SOUND_GLIDE, 15, 1),
        entry(crossovers("xover_l", -1), 0, SOUND_CROSS, 22, 2),
        entry(crossovers("xover_r", 1), 0, SOUND_CROSS, 24, 2),
        entry(crossovers("bxover_l", -1, True), 0, SOUND_CROSS, 32, 2),
        entry(crossovers("bxover_r", 1, True), 0, SOUND_CROSS, 34, 2),
        entry(swizzles(), 0, SOUND_GLIDE, 10, 1),
        # connecting: footwork
        entry(threeturn("three_l", -1), 1, SOUND_STEPS, 28, 3),
        entry(threeturn("three_r", 1), 1, SOUND_STEPS, 30, 3),
        entry(mohawk(), 1, SOUND_STEPS, 26, 3),
        entry(steps(), 1, SOUND_STEPS, 48, 3),
        entry(twizzles(), 1, SOUND_STEPS, 44, 3),
        entry(chasse(), 1, SOUND_STEPS, 18, 3),
        entry(eagle("eagle", P.SPREAD_EAGLE, 90.0), 1, SOUND_STEPS, 36, 3),
        entry(eagle("inabauer", P.INA_BAUER, 50.0), 1, SOUND_STEPS, 40, 3),
        # edge jumps
        entry(jumppart("salchow", 1), 2, J, 52, 4, True),
        entry(jumppart("loop", 1, curve=0.6), 2, J, 60, 4, True),
        entry(jumppart("axel", 1, forward=True, flight=28), 2, J, 78, 4, True),
        entry(waltz(), 2, J, 38, 4),
        entry(jumppart("dsalchow", 2, flight=30), 2, J, 84, 4, True),
        # toe-pick jumps
        entry(jumppart("toeloop", 1, toe=True), 3, J, 50, 5, True),
        entry(jumppart("flip", 1, toe=True, curve=-0.9), 3, J, 66, 5, True),
        entry(jumppart("lutz", 1, toe=True, curve=0.9), 3, J, 72, 5, True),
        entry(jumppart("dtoeloop", 2, toe=True, flight=30), 3, J, 86, 5, True),
        entry(bunny(), 3, J, 20, 5),
        # split jumps
        entry(splitjump("split", P.SPLIT_AIR), 4, SOUND_SPLIT, 56, 6),
        entry(splitjump("stag", P.STAG_AIR), 4, SOUND_SPLIT, 58, 6),
        entry(splitjump("straddle", P.STRADDLE, 40.0), 4, SOUND_SPLIT, 54, 6),
        # spins
        entry(scratch(), 5, SOUND_SPIN, 55, 7),
        entry(sitspin(), 5, SOUND_SPIN, 64, 7),
        entry(camelspin(), 5, SOUND_SPIN, 62, 7),
        entry(laybackspin(), 5, SOUND_SPIN, 70, 7),
        entry(flyingsit(), 5, SOUND_SPIN, 76, 7),
        # spirals
        entry(spiral("spiral_r", P.SPIRAL_RT, -1), 6, SOUND_SPIRAL, 35, 8),
        entry(spiral("spiral_l", P.SPIRAL_LF, 1), 6, SOUND_SPIRAL, 36, 8),
        entry(spiral("catchfoot", P.CATCHFOOT, -1, n=96), 6, SOUND_SPIRAL, 58, 8),
        entry(spiralturn(), 6, SOUND_SPIRAL, 50, 8),
        # combinations
        entry(twojumps("toetoe", (16, 1, 30.0), (16, 1, 30.0)), 7, SOUND_COMBO, 88, 9),
        entry(twojumps("waltztoe", (12, 0.5, 26.0), (18, 1.5, 34.0)), 7, SOUND_COMBO, 80, 9),
        entry(spincombo(), 7, SOUND_COMBO, 92, 9),
        entry(twojumps("bunnyhops", (10, 0, 18.0), (12, 1, 26.0)), 7, SOUND_COMBO, 68, 9),
        # endings
        entry(ending("bow", P.BOW), 8, SOUND_END, 8, 10),
        entry(ending("tada", P.TADA, facing=180.0), 8, SOUND_END, 6, 10),
        entry(ending("lunge", P.LUNGE, facing=-60.0), 8, SOUND_END, 10, 10),
        entry(spinend(), 8, SOUND_END, 16, 10),
        # the endings of the jumps in two parts: clean, near miss, fall
        entry(land(), -1, SOUND_LAND, 50, 4),
        entry(stumble(), -1, SOUND_STUMBLE, 30, 4),
        entry(fall(), -1, SOUND_FALL, 10, 4),
    ]


FOLLOWUPS = ["land.lws", "stumble.lws", "fall.lws"]

# The favourite routine, by scene name: two minutes that stay on the ice.
FAVOURITE = ["opening", "axel", "land", "spiralturn", "toeloop", "land", "catchfoot", "sitspin", "eagle", "bxover_l",
             "waltz", "three_r", "bunny", "spiral_l", "three_l", "scratch", "stag", "chasse", "xover_r", "dtoeloop",
             "land", "steps", "split", "flysit", "axel", "land", "toeloop", "land", "camel", "glide", "loop", "land",
             "three_r", "flysit", "flip", "land", "layback", "edge_r", "spiral_r", "waltztoe", "xover_l", "tada"]
FAVOURITE_TUNE = 2


def movelist(cat: List[entry]):
    """lwsfiles.txt, and the wheel slot of every move."""
    lines = ["# move list: scene, wheel slot, editor sound, skate sound,",
             "# then part N of M, alt K endings..., diff D, variety V", ""]
    slots, slot = {}, 0
    for e in cat:
        if e.category >= 0:
            slots[e.m.name] = slot
            slot += 1
        else:
            slots[e.m.name] = -1
        words = ["%s.lws" % e.m.name, str(slots[e.m.name]), str(EDITOR_SOUND + e.category if e.category >= 0 else -1),
                 str(e.skatesound)]
        if e.parts:
            words += ["part", "1", "of", "2", "alt", str(len(FOLLOWUPS))] + FOLLOWUPS
        elif e.category < 0:
            words += ["part", "2", "of", "2"]
        words += ["diff", str(e.difficulty), "variety", str(e.variety)]
        lines.append(" ".join(words))
    return "\n".join(lines) + "\n", slots


def categorylist(cat: List[entry], slots):
    first = {}
    for e in cat:
        if e.category >= 0 and e.category not in first:
            first[e.category] = slots[e.m.name]
    return "".join("%s %d\n" % (CATEGORIES[c], first[c]) for c in range(len(CATEGORIES)))


def check(cat: List[entry]):
    names = [e.m.name for e in cat]
    bymove = {e.m.name: e.m for e in cat}
    for e in cat:
        length, inside = K.layout([e.m], RINK, margin=60.0)
        if not inside:
            raise ValueError("move %s leaves the rink from the centre" % e.m.name)
    favourite = [bymove[n] for n in FAVOURITE]
    length, inside = K.layout(favourite, RINK, margin=60.0)
    if not inside or length > 3600:
        raise ValueError("the favourite routine does not fit: %d frames, inside %s" % (length, inside))
    if len(cat) > 100:
        raise ValueError("more moves than sequences a scene holds")
    return names


def generate(tree):
    cat = catalogue()
    names = check(cat)
    for e in cat:
        tree.text(FOLDER + e.m.name + ".lws", K.scene(e.m).text())
    text, slots = movelist(cat)
    tree.text(FOLDER + "lwsfiles.txt", text)
    tree.text(FOLDER + "catagories.txt", categorylist(cat, slots))
    index = {n: i for i, n in enumerate(names)}
    seq = ["music %d" % FAVOURITE_TUNE] + [str(index[n]) for n in FAVOURITE]
    tree.text(FOLDER + "seqlist.seq", "\n".join(seq) + "\n")
