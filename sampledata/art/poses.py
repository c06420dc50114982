"""Poses of the skater for her moves, written for her right side (rt) and
mirrored where the left is meant. Each names bones and their turns about
the figure's axes: FRONT raises a limb sideways (the right arm or leg out
to the right), SIDE swings it (positive backwards, negative forwards) or
tips the body (the pelvis and spine forwards), UP twists."""
from art.skating import FRONT, SIDE, UP, merge, mirror


def both(p):
    """The right-side pose done by both sides."""
    return merge(p, mirror(p))


ARMS_OUT = both({"upperarm_rt": (FRONT, 48.0), "forearm_rt": (FRONT, 10.0)})
ARMS_SOFT = both({"upperarm_rt": (FRONT, 30.0), "forearm_rt": (FRONT, 14.0)})
ARMS_WIDE = both({"upperarm_rt": (FRONT, 62.0), "forearm_rt": (FRONT, 8.0)})
ARMS_UP = both({"upperarm_rt": (FRONT, 140.0), "forearm_rt": (FRONT, 12.0)})
ARMS_CROWN = both({"upperarm_rt": (FRONT, 150.0), "forearm_rt": (FRONT, -60.0)})
ARMS_TUCK = both({"upperarm_rt": [(FRONT, -18.0), (SIDE, -35.0)], "forearm_rt": [(SIDE, -85.0), (FRONT, -25.0)]})
ARMS_FORWARD = both({"upperarm_rt": [(SIDE, -70.0), (FRONT, 12.0)], "forearm_rt": (SIDE, -10.0)})
ARMS_BACK = both({"upperarm_rt": [(SIDE, 45.0), (FRONT, 12.0)]})
# One arm forward, the other out: the check of a skater on an edge.
ARMS_CHECK = merge({"upperarm_rt": [(SIDE, -55.0), (FRONT, 20.0)], "forearm_rt": (FRONT, 10.0)},
                   mirror({"upperarm_rt": (FRONT, 55.0), "forearm_rt": (FRONT, 10.0)}))
ARMS_FLAIL = merge({"upperarm_rt": (FRONT, 120.0), "forearm_rt": (FRONT, 40.0)},
                   mirror({"upperarm_rt": [(FRONT, 30.0), (SIDE, 40.0)], "forearm_rt": (FRONT, -30.0)}))
WAVE = merge({"upperarm_rt": (FRONT, 150.0), "forearm_rt": (FRONT, 30.0), "head": (FRONT, 8.0)},
             mirror({"upperarm_rt": (FRONT, 40.0), "forearm_rt": (FRONT, 10.0)}))

STAND = {}
LEAN = {"spine": (SIDE, 12.0), "head": (SIDE, -6.0)}
KNEES = both({"thigh_rt": (SIDE, -32.0), "shin_rt": (SIDE, 55.0)})
DEEPKNEES = merge(both({"thigh_rt": (SIDE, -55.0), "shin_rt": (SIDE, 85.0)}), {"spine": (SIDE, 25.0)})

# Strokes: the right leg pushes out and back, then the left.
PUSH_RT = {"thigh_rt": [(FRONT, 24.0), (SIDE, 20.0)], "shin_rt": (SIDE, 12.0), "thigh_lf": (SIDE, -10.0),
           "shin_lf": (SIDE, 16.0), "pelvis": (FRONT, -4.0)}
PUSH_LF = mirror(PUSH_RT)
# The free leg lifted behind, bent; and stretched (the landing position).
FREE_BENT_RT = {"thigh_rt": (SIDE, 28.0), "shin_rt": (SIDE, 55.0)}
FREE_BENT_LF = mirror(FREE_BENT_RT)
FREE_BACK_RT = {"thigh_rt": (SIDE, 38.0), "shin_rt": (SIDE, 6.0), "thigh_lf": (SIDE, -8.0), "shin_lf": (SIDE, 18.0)}
FREE_BACK_LF = mirror(FREE_BACK_RT)
FREE_FRONT_RT = {"thigh_rt": (SIDE, -40.0), "shin_rt": (SIDE, 10.0)}
# Crossing the right foot over in front (crossovers turning to the left).
CROSS_RT = {"thigh_rt": [(SIDE, -18.0), (FRONT, -20.0)], "shin_rt": (SIDE, 24.0), "thigh_lf": (FRONT, -10.0),
            "shin_lf": (SIDE, 10.0)}
CROSS_LF = mirror(CROSS_RT)
# Swizzles: the feet apart, then together.
FEET_APART = both({"thigh_rt": [(FRONT, 16.0), (SIDE, -10.0)], "shin_rt": (SIDE, 20.0)})
TOES_IN = both({"thigh_rt": [(FRONT, -4.0), (UP, 10.0)], "shin_rt": (SIDE, 10.0)})

# The spiral: body and free leg level, the standing leg upright.
SPIRAL_RT = merge({"pelvis": (SIDE, 72.0), "thigh_lf": (SIDE, -72.0), "thigh_rt": (SIDE, 24.0),
                   "spine": (SIDE, -22.0), "neck": (SIDE, -14.0), "head": (SIDE, -18.0)}, ARMS_WIDE)
SPIRAL_LF = mirror(SPIRAL_RT)
CATCHFOOT = merge({"pelvis": (SIDE, 40.0), "thigh_lf": (SIDE, -40.0), "thigh_rt": (SIDE, 60.0),
                   "shin_rt": (SIDE, 80.0), "spine": (SIDE, -25.0), "head": (SIDE, -20.0),
                   "upperarm_rt": [(FRONT, 150.0), (SIDE, 20.0)], "forearm_rt": (FRONT, 30.0)},
                  mirror({"upperarm_rt": (FRONT, 60.0), "forearm_rt": (FRONT, 10.0)}))
SPREAD_EAGLE = merge(both({"thigh_rt": (FRONT, 24.0), "shin_rt": (FRONT, 4.0)}), {"spine": (SIDE, -10.0)},
                     ARMS_WIDE)
INA_BAUER = merge({"thigh_rt": [(SIDE, -20.0), (FRONT, 18.0)], "shin_rt": (SIDE, 30.0), "thigh_lf": (SIDE, 25.0),
                   "spine": (SIDE, -35.0), "neck": (SIDE, -10.0), "head": (SIDE, -15.0)}, ARMS_UP)

# Spins.
SCRATCH = merge(ARMS_CROWN, {"thigh_rt": (FRONT, -6.0), "thigh_lf": (FRONT, -6.0)})
SPIN_OPEN = merge(ARMS_OUT, FREE_FRONT_RT)
SIT = merge({"thigh_lf": (SIDE, -92.0), "shin_lf": (SIDE, 100.0), "thigh_rt": (SIDE, -88.0), "shin_rt": (SIDE, 4.0),
             "spine": (SIDE, 38.0), "head": (SIDE, -20.0)}, ARMS_FORWARD)
CAMEL = merge({"pelvis": (SIDE, 80.0), "thigh_lf": (SIDE, -80.0), "thigh_rt": (SIDE, 12.0),
               "spine": (SIDE, -12.0), "head": (SIDE, -20.0)}, ARMS_WIDE)
LAYBACK = merge({"spine": (SIDE, -48.0), "neck": (SIDE, -15.0), "head": (SIDE, -25.0), "thigh_rt": (SIDE, 24.0),
                 "shin_rt": (SIDE, 75.0)}, ARMS_CROWN)

# In the air.
AIR_TUCK = merge(ARMS_TUCK, {"thigh_rt": (FRONT, -5.0), "thigh_lf": [(FRONT, -5.0), (SIDE, -12.0)],
                             "shin_lf": (SIDE, 20.0)})
TAKEOFF = merge(ARMS_FORWARD, KNEES, LEAN)
# The moment before touching down: shared by every jump in two parts and
# the first frame of each of their endings.
TOUCHDOWN = merge(ARMS_SOFT, {"thigh_lf": (SIDE, 14.0), "shin_lf": (SIDE, 30.0), "shin_rt": (SIDE, 8.0)})
LANDED = merge(ARMS_WIDE, FREE_BACK_LF, {"thigh_rt": (SIDE, -16.0), "shin_rt": (SIDE, 30.0), "spine": (SIDE, 10.0)})
SPLIT_AIR = merge({"thigh_rt": (SIDE, -88.0), "thigh_lf": (SIDE, 88.0), "spine": (SIDE, 6.0)}, ARMS_WIDE)
STAG_AIR = merge({"thigh_rt": (SIDE, -85.0), "shin_rt": (SIDE, 95.0), "thigh_lf": (SIDE, 70.0)}, ARMS_UP)
STRADDLE = merge(both({"thigh_rt": [(FRONT, 60.0), (SIDE, -40.0)]}), ARMS_WIDE)

# Falls and stumbles.
WOBBLE = merge(ARMS_FLAIL, {"spine": (SIDE, 25.0), "thigh_lf": (SIDE, 30.0), "shin_rt": (SIDE, 40.0),
                            "thigh_rt": (SIDE, -25.0)})
HAND_DOWN = merge({"upperarm_lf": [(SIDE, 20.0), (FRONT, -40.0)], "spine": (SIDE, 35.0)},
                  {"thigh_rt": (SIDE, -50.0), "shin_rt": (SIDE, 90.0), "thigh_lf": (SIDE, -20.0),
                   "shin_lf": (SIDE, 80.0), "upperarm_rt": (FRONT, 70.0)})
SEATED = merge({"pelvis": (SIDE, -35.0), "thigh_rt": (SIDE, -55.0), "thigh_lf": (SIDE, -65.0),
                "shin_rt": (SIDE, 35.0), "shin_lf": (SIDE, 10.0), "spine": (SIDE, 20.0)}, ARMS_BACK)
KNEEL_UP = merge({"thigh_rt": (SIDE, -80.0), "shin_rt": (SIDE, 85.0), "thigh_lf": (SIDE, 5.0),
                  "shin_lf": (SIDE, 95.0), "spine": (SIDE, 10.0)}, ARMS_SOFT)

# Endings.
BOW = merge({"spine": (SIDE, 42.0), "neck": (SIDE, 10.0), "head": (SIDE, 18.0), "thigh_lf": (SIDE, 24.0),
             "upperarm_rt": [(SIDE, -30.0), (FRONT, -20.0)], "forearm_rt": (SIDE, -50.0)},
            mirror({"upperarm_rt": (FRONT, 110.0), "forearm_rt": (FRONT, 20.0)}))
TADA = merge(ARMS_UP, {"head": (SIDE, -12.0), "thigh_lf": [(FRONT, -10.0), (SIDE, 10.0)]})
LUNGE = merge({"thigh_rt": (SIDE, -75.0), "shin_rt": (SIDE, 80.0), "thigh_lf": (SIDE, 45.0), "shin_lf": (SIDE, 8.0),
               "spine": (SIDE, -5.0), "head": (SIDE, -10.0)}, WAVE)
STAR = merge(ARMS_UP, both({"thigh_rt": (FRONT, 22.0)}), {"head": (SIDE, -15.0)})
