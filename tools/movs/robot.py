"""NAO body geometry, forward kinematics, centre of mass and leg inverse kinematics.

Only the standard library is used so the generator runs on any machine with Python 3.
Lengths in metres, joint angles in degrees, model frame x forward, y left, z up.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "robot_models"))
# Joint names, axes and ranges and the part masses are the shared ones.
from nao_body import JOINTS, TOE_LENGTH, part_masses  # noqa: E402

JOINT_IDS = {v[0]: k for k, v in JOINTS.items()}
MAX_SPEED_DEG = 6.1395445 * 180.0 / math.pi
# Robot type 2's ankle rolls are slower; the files serve every type.
ANKLE_ROLL_SPEED_DEG = 3.47234 * 180.0 / math.pi


def max_speed_deg(joint):
    return ANKLE_ROLL_SPEED_DEG if joint in (12, 13) else MAX_SPEED_DEG

# Joint id: (parent part, offset in parent, child part, offset in child), model frame.
ANCHORS = {
    0: ("neck", (0, 0, 0), "torso", (0, 0, 0.09)),
    1: ("head", (0, 0, -0.005), "neck", (0, 0, 0.06)),
    2: ("torso", (-0.01, 0.055, -0.115), "lhip1", (0, 0, 0)),
    3: ("torso", (-0.01, -0.055, -0.115), "rhip1", (0, 0, 0)),
    4: ("lhip1", (0, 0, 0), "lhip2", (0, 0, 0)),
    5: ("rhip1", (0, 0, 0), "rhip2", (0, 0, 0)),
    6: ("lhip2", (0, 0, 0), "lthigh", (-0.01, 0, 0.04)),
    7: ("rhip2", (0, 0, 0), "rthigh", (-0.01, 0, 0.04)),
    8: ("lthigh", (-0.005, 0, -0.08), "lshank", (-0.01, 0, 0.045)),
    9: ("rthigh", (-0.005, 0, -0.08), "rshank", (-0.01, 0, 0.045)),
    10: ("lshank", (-0.01, 0, -0.055), "lankle", (0, 0, 0)),
    11: ("rshank", (-0.01, 0, -0.055), "rankle", (0, 0, 0)),
    # The ankle roll lies 0.005 below the ankle pitch.
    12: ("lankle", (0, 0, -0.005), "lfoot", (-0.03, 0, 0.035)),
    13: ("rankle", (0, 0, -0.005), "rfoot", (-0.03, 0, 0.035)),
    14: ("torso", (0, 0.098, 0.075), "lshoulder", (0, 0, 0)),
    15: ("torso", (0, -0.098, 0.075), "rshoulder", (0, 0, 0)),
    16: ("lshoulder", (0, 0, 0), "lupperarm", (-0.02, -0.01, 0)),
    17: ("rshoulder", (0, 0, 0), "rupperarm", (-0.02, 0.01, 0)),
    18: ("lupperarm", (0.07, -0.01, 0.009), "lelbow", (0, 0, 0)),
    19: ("rupperarm", (0.07, 0.01, 0.009), "relbow", (0, 0, 0)),
    20: ("lelbow", (0, 0, 0), "llowerarm", (-0.05, 0, 0)),
    21: ("relbow", (0, 0, 0), "rlowerarm", (-0.05, 0, 0)),
}
# Type 4: the foot part is 0.16 - TOE_LENGTH long, so its centre (and the roll axis, 0.03 behind it) sits
# TOE_SHIFT further back; the toe hinges at the front edge of the foot part.
TOE_SHIFT = TOE_LENGTH / 2
ANCHORS4 = {
    12: ("lankle", (-TOE_SHIFT, 0, -0.005), "lfoot", (-0.03, 0, 0.035)),
    13: ("rankle", (-TOE_SHIFT, 0, -0.005), "rfoot", (-0.03, 0, 0.035)),
}
TOE_ANCHORS = {
    22: ("lfoot", ((0.16 - TOE_LENGTH) / 2, 0, -0.01), "ltoe", (-TOE_LENGTH / 2, 0, -0.005), (0, -1, 0)),
    23: ("rfoot", ((0.16 - TOE_LENGTH) / 2, 0, -0.01), "rtoe", (-TOE_LENGTH / 2, 0, -0.005), (0, -1, 0)),
}


def anchors(robot_type):
    return {**ANCHORS, **ANCHORS4} if robot_type == 4 else ANCHORS


# The sole of the server's robot: 0.16 m x 0.08 m, centred on the foot part, 0.01 m below it (type 4: foot and
# toe together at toe angle 0, centred TOE_SHIFT ahead of the foot part).
SOLE_LENGTH = 0.16
SOLE_WIDTH = 0.08
SOLE_DROP = 0.01
BALL_RADIUS = 0.042
THIGH = 0.12
SHANK = 0.1
HIP_OFFSET = 0.055
# Hip midpoint in the torso frame.
HIP_MID = (-0.01, 0.0, -0.115)
# Sole below the ankle pitch (foot origin 0.04 below plus the sole drop), sole centre ahead of it.
ANKLE_TO_SOLE = 0.04 + SOLE_DROP
ANKLE_TO_FOOT_X = 0.03

LEFT_LEG = (2, 4, 6, 8, 10, 12)
RIGHT_LEG = (3, 5, 7, 9, 11, 13)


# ---- small linear algebra on tuples ----
def mmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def mvec(a, v):
    return tuple(sum(a[i][k] * v[k] for k in range(3)) for i in range(3))


def transpose(a):
    return tuple(tuple(a[j][i] for j in range(3)) for i in range(3))


def vadd(a, b):
    return tuple(x + y for x, y in zip(a, b))


def vsub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def vscale(a, s):
    return tuple(x * s for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def norm(a):
    return math.sqrt(dot(a, a))


IDENT = ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))


def rot_x(a):
    c, s = math.cos(a), math.sin(a)
    return ((1, 0, 0), (0, c, -s), (0, s, c))


def rot_y(a):
    c, s = math.cos(a), math.sin(a)
    return ((c, 0, s), (0, 1, 0), (-s, 0, c))


def rot_z(a):
    c, s = math.cos(a), math.sin(a)
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def rot_axis(axis, deg):
    n = norm(axis)
    if n == 0:
        return IDENT
    x, y, z = (v / n for v in axis)
    a = math.radians(deg)
    c, s, t = math.cos(a), math.sin(a), 1 - math.cos(a)
    return ((t * x * x + c, t * x * y - s * z, t * x * z + s * y),
            (t * x * y + s * z, t * y * y + c, t * y * z - s * x),
            (t * x * z - s * y, t * y * z + s * x, t * z * z + c))


# ---- forward kinematics ----
class Body:
    """Poses of all parts in the torso frame for one set of joint angles."""

    def __init__(self, angles, robot_type=0):
        self.robot_type = robot_type
        self.parts = {"torso": (IDENT, (0.0, 0.0, 0.0))}
        table = anchors(robot_type)
        self.joint_pos = {}
        # Head and neck lie above the torso: walk joints 0 and 1 backwards from the torso.
        r, p = self.parts["torso"]
        j0 = ANCHORS[0]
        jr, jp = r, vadd(p, mvec(r, j0[3]))  # joint 0 position (child anchor on torso)
        jr = mmul(jr, transpose(rot_axis(JOINTS[0][1], angles.get(0, 0))))
        self.parts["neck"] = (jr, vsub(jp, mvec(jr, j0[1])))
        r, p = self.parts["neck"]
        j1 = ANCHORS[1]
        jp = vadd(p, mvec(r, j1[3]))
        jr = mmul(r, transpose(rot_axis(JOINTS[1][1], angles.get(1, 0))))
        self.parts["head"] = (jr, vsub(jp, mvec(jr, j1[1])))
        pending = ["torso"]
        while pending:
            part = pending.pop(0)
            pr, pp = self.parts[part]
            for jid, (parent, off0, child, off1) in table.items():
                if parent != part or jid < 2:
                    continue
                jpos = vadd(pp, mvec(pr, off0))
                self.joint_pos[jid] = jpos
                cr = mmul(pr, rot_axis(JOINTS[jid][1], angles.get(jid, 0)))
                self.parts[child] = (cr, vsub(jpos, mvec(cr, off1)))
                pending.append(child)
        if robot_type == 4:
            for jid, (parent, off0, child, off1, axis) in TOE_ANCHORS.items():
                pr, pp = self.parts[parent]
                jpos = vadd(pp, mvec(pr, off0))
                cr = mmul(pr, rot_axis(axis, 0))
                self.parts[child] = (cr, vsub(jpos, mvec(cr, off1)))

    def com(self):
        total, s = 0.0, (0.0, 0.0, 0.0)
        masses = part_masses(self.robot_type)
        for part, (_, p) in self.parts.items():
            m = masses[part]
            total += m
            s = vadd(s, vscale(p, m))
        return vscale(s, 1.0 / total)

    def ankle(self, left):
        """Ankle (pitch joint) position relative to the hip midpoint."""
        return vsub(self.joint_pos[10 if left else 11], HIP_MID)

    def sole(self, left):
        """(rotation, centre) of the sole rectangle in the torso frame."""
        r, p = self.parts["lfoot" if left else "rfoot"]
        ahead = TOE_SHIFT if self.robot_type == 4 else 0.0
        return r, vadd(p, mvec(r, (ahead, 0, -SOLE_DROP)))

    def sole_corners(self, left):
        r, c = self.sole(left)
        hx, hy = SOLE_LENGTH / 2, SOLE_WIDTH / 2
        return [vadd(c, mvec(r, (sx * hx, sy * hy, 0))) for sx, sy in ((1, 1), (1, -1), (-1, -1), (-1, 1))]

    def sole_front(self, left):
        r, c = self.sole(left)
        return vadd(c, mvec(r, (SOLE_LENGTH / 2, 0, 0)))


# ---- inverse kinematics of one leg (analytic, hip yaw-pitch at 45 degrees) ----
def calc_leg_joints(rot, t, left):
    """Six angles (yaw-pitch, roll, pitch, knee, ankle pitch, ankle roll) in degrees for the
    ankle pose (rot, t) relative to the hip midpoint, and whether it is within reach."""
    U, L = THIGH, SHANK
    c = 0.70710677
    t = vadd(t, (0, -HIP_OFFSET, 0) if left else (0, HIP_OFFSET, 0))
    q = ((1, 0, 0), (0, c, c), (0, -c, c)) if left else ((1, 0, 0), (0, c, -c), (0, c, c))
    t = mvec(q, t)
    r = mmul(q, rot)
    rp = transpose(r)
    tp = vscale(mvec(rp, t), -1)
    d = norm(tp)
    ck = (U * U + L * L - d * d) / (2 * U * L)
    ca = (d * d + L * L - U * U) / (2 * L * d)
    reach = -1 <= ck <= 1
    ck = max(-1.0, min(1.0, ck))
    ca = max(-1.0, min(1.0, ca))
    knee = math.pi - math.acos(ck)
    apitch = -math.acos(ca) - math.atan2(tp[0], math.sqrt(tp[1] ** 2 + tp[2] ** 2))
    aroll = -math.atan2(tp[1], tp[2]) if left else math.atan2(tp[1], tp[2])
    p = mmul(rot_x(-math.atan2(tp[1], tp[2])), rot_y(-(apitch + knee)))
    a = mmul(transpose(p), rp)
    s12 = max(-1.0, min(1.0, -a[1][2]))
    hroll = (math.asin(s12) if left else -math.asin(s12)) - math.pi / 4
    hpitch = -math.atan2(a[0][2], a[2][2])
    yaw = math.atan2(a[1][0], a[1][1])
    if not left:
        yaw = -yaw
    return [math.degrees(v) for v in (yaw, hroll, hpitch, knee, apitch, aroll)], reach


def foot_rotation(pitch, roll, yaw):
    """Foot orientation from degrees: rotation about y, then x, then z."""
    return mmul(mmul(rot_y(math.radians(pitch)), rot_x(math.radians(roll))), rot_z(math.radians(yaw)))


def leg_angles(pos, rot, left):
    """Joint angles of one leg (by joint id) for its ankle pose relative to the hip midpoint,
    mapped to the body model's joint signs."""
    a, reach = calc_leg_joints(rot, pos, left)
    if left:
        a[1], a[5] = -a[1], -a[5]
    a[2], a[3], a[4] = -a[2], -a[3], -a[4]
    ids = LEFT_LEG if left else RIGHT_LEG
    return dict(zip(ids, a)), reach


MIRROR_SWAP = {}
for _l, _r in ((2, 3), (4, 5), (6, 7), (8, 9), (10, 11), (12, 13), (14, 15), (16, 17), (18, 19), (20, 21)):
    MIRROR_SWAP[_l], MIRROR_SWAP[_r] = _r, _l
MIRROR_SWAP[0], MIRROR_SWAP[1] = 0, 1
# Joints whose axis changes sign under a left/right mirror.
MIRROR_NEGATE = {0, 4, 5, 12, 13, 16, 17, 18, 19, 20, 21}


def mirror_angles(angles):
    out = {}
    for j, v in angles.items():
        out[MIRROR_SWAP[j]] = -v if MIRROR_SWAP[j] in MIRROR_NEGATE else v
    return out
