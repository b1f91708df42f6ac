#!/usr/bin/env python3
"""Writes the behaviour files of data/movs from the motion description (motions.txt).

usage: motiongen.py [--description FILE] [--readme README] OUTPUT_DIR

Every file is written to a temporary directory first and moved into OUTPUT_DIR only when the
whole description has been read and every check has passed, so an error writes nothing.
See README.md beside this script for the description format.
"""
import math
import os
import re
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # running it (also from the tests) leaves the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import robot as R  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DESCRIPTION_NAME = "tools/movs/motions.txt"
TYPES = (0, 2, 4)
ROOT_TYPES = ("SlotBehavior", "ExpediteSlotBehavior", "ExpediteSlotBehavior2", "StepBehavior", "CPGBehavior")
PRECONDITION_KEYS = ("incl_front:gt", "incl_front:lt", "incl_side:gt", "incl_side:lt", "incl_front:abs_gt",
                     "incl_front:abs_lt", "incl_side:abs_gt", "incl_side:abs_lt", "z_position:gt", "z_position:lt")

# Check limits (also stated in data/README.md).
FLAT_TOL_DEG = 2.0
COPLANAR_TOL = 0.005
COM_MARGIN = 0.01
SWING_CLEAR = 0.005
UPRIGHT_TOL_DEG = 25.0
HIP_ROLL_FAST_END = 15.0

# The 121 keys and their root types; the generator refuses anything else.
def _keys():
    k = {}
    s, e, e2, st, c = ROOT_TYPES
    for n in ("ZeroJoints", "ZeroPosition", "ZeroPositionFast", "ZeroZMPWalk", "ZeroZMPWalkFast", "ZeroWalkPosition",
              "ZeroWalkFastPosition", "ZeroWalkSide", "ZeroTurnPosition", "ZeroOptPosition", "ZeroKick", "ZeroKick2",
              "ZeroWalkForKick", "ZeroTest"):
        k["zero/%s.xml" % n] = s
    for n in ("FallFront", "FallBack", "GetUpSideLeft", "GetUpSideRight"):
        k["getup/%s.xml" % n] = s
    k["getup/GetUpFromHockey.xml"] = e2
    for t in TYPES:
        k["type%d/getup/GetupFront.xml" % t] = s
        k["type%d/getup/SuperGetUpBack2.xml" % t] = s
        for n in ("fastKickContext", "fastKickContextDist3-8", "fastKickContextDist"):
            k["type%d/kick/%s.xml" % (t, n)] = e2
            k["type%d/kick/%s_left.xml" % (t, n)] = e2
        for n in ("oKick20RightRPF", "superKick", "fastKickRBF"):
            k["type%d/kick/%s.xml" % (t, n)] = e2
    k["type4/kick/oKick20RightRPF8Ver2.xml"] = e2
    for n in ("SuperKickLeft64", "SuperKickRight64", "ForwardKickKungFuLeft5", "ForwardKickKungFuRight5",
              "ForwardKickKungFuRight1", "ThreeMeterKickLeft", "ThreeMeterKickRight", "Kick7m", "SideKick", "BackKick"):
        k["kick/%s.xml" % n] = e
    for n in ("Kick2", "Kick20LeftRPF", "Kick20RightComplete", "PrepKick20m", "New5mKickRight2ZMP",
              "New5mKickRightHighQMD", "New5mKickRightHighQMD_mid", "UbberKickLeftQMD", "UbberKickRightQMD"):
        k["kick/%s.xml" % n] = e2
    k["zelmo_10m_kick_type2.xml"] = e2
    for n in ("GoalieHockey", "GoalieHockeyDefend", "GoalieHockeyGround", "GoalieHockeyGetUp", "FallToLeft2",
              "FallToRight2", "FallToLeft", "FallToRight"):
        k["goalie/%s.xml" % n] = s
    for n in ("GoalieHockeyLeft", "GoalieHockeyRight"):
        k["goalie/%s.xml" % n] = e2
    for n in ("GoalieHockeyStepLeft", "GoalieHockeyStepRight", "GoalieHockeyRotateLeft", "GoalieHockeyRotateRight"):
        k["goalie/%s.xml" % n] = c
    k["goalie/CatchLeft.xml"] = st
    k["goalie/CatchRight.xml"] = st
    for n in ("FrontWalk", "BackWalk"):
        for v in ("", "S", "F", "VF"):
            k["prepkick/%s%s.xml" % (n, v)] = c
    for n in ("SideLeft", "SideRight", "RotateLeft", "RotateRight", "RotAroundLeft", "RotAroundRight"):
        for v in ("", "S", "F"):
            k["prepkick/%s%s.xml" % (n, v)] = c
    k["test/Walk.xml"] = c
    k["test/TurnLeft.xml"] = c
    k["test/TurnRight.xml"] = c
    for n in ("TurnLeftF", "TurnRightF", "RotatePrepare"):
        k["test/%s.xml" % n] = s
    return k


KEYS = _keys()


class DescError(Exception):
    pass


def fmt(v):
    """Angle or time: rounded to 0.01, no trailing zeros, no -0, no exponent."""
    s = "%.2f" % round(v + 0.0, 2)
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def fmt_fine(v, digits=6):
    s = ("%." + str(digits) + "f") % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def parse_tuple(text, where):
    m = re.fullmatch(r"\(([^()]*)\)", text)
    if not m:
        raise DescError("%s: expected (a,b,...) but got %s" % (where, text))
    try:
        return tuple(float(x) for x in m.group(1).split(","))
    except ValueError:
        raise DescError("%s: bad number in %s" % (where, text))


def parse_number(text, where):
    try:
        return float(text)
    except ValueError:
        raise DescError("%s: bad number %s" % (where, text))


def split_words(line):
    # words separated by blanks; parentheses keep their content together
    return re.findall(r"[^\s(]*\([^)]*\)[^\s]*|\S+", line)


# ---------------------------------------------------------------- poses
class Pose:
    def __init__(self, name, spec, where):
        self.name, self.spec, self.where = name, spec, where


class Context:
    def __init__(self, ball=None):
        self.ball = ball  # (x, y) in the ground frame under the stance hip midpoint


STANCE_HIP = (0.0, 0.0, 0.25)


class Model:
    def __init__(self):
        self.poses = {}
        self.cache = {}

    def add_pose(self, name, base, items, where):
        if name in self.poses:
            raise DescError("%s: pose %s defined twice" % (where, name))
        spec = {}
        if base is not None:
            if base not in self.poses:
                raise DescError("%s: unknown pose %s" % (where, base))
            spec = dict(self.poses[base].spec)
        for key, val in items:
            if key in ("lfoot", "rfoot", "lfoot@ball", "rfoot@ball"):
                side = key[0]
                for j in (R.LEFT_LEG if side == "l" else R.RIGHT_LEG):
                    spec.pop(R.JOINTS[j][0], None)
                spec.pop(side + "foot", None)
                spec.pop(side + "foot@ball", None)
                spec[key] = parse_tuple(val, where)
            elif key == "mirror":
                if val not in self.poses:
                    raise DescError("%s: unknown pose %s" % (where, val))
                spec = {"mirror": val}
            elif key in ("hip",):
                spec[key] = parse_tuple(val, where)
            elif key in ("lean", "roll", "comy", "comx"):
                spec[key] = parse_number(val, where)
            elif key == "balance":
                if val not in ("left", "right", "both", "none"):
                    raise DescError("%s: balance must be left, right, both or none" % where)
                spec[key] = val
            elif key in R.JOINT_IDS:
                if R.JOINT_IDS[key] in (0, 1):
                    raise DescError("%s: head joints belong to the head control" % where)
                spec[key] = parse_number(val, where)
            else:
                raise DescError("%s: unknown joint or pose key %s" % (where, key))
        self.poses[name] = Pose(name, spec, where)

    def resolve(self, name, ctx, where):
        if name not in self.poses:
            raise DescError("%s: unknown pose %s" % (where, name))
        key = (name, ctx.ball)
        if key not in self.cache:
            self.cache[key] = self._solve(self.poses[name], ctx)
        return dict(self.cache[key])

    def _solve(self, pose, ctx):
        spec = pose.spec
        if "mirror" in spec:
            mctx = Context(None if ctx.ball is None else (ctx.ball[0], -ctx.ball[1]))
            return R.mirror_angles(self.resolve(spec["mirror"], mctx, pose.where))
        angles = {j: 0.0 for j in range(22)}
        lean = math.radians(spec.get("lean", 0.0))
        roll = math.radians(spec.get("roll", 0.0))
        rt = R.mmul(R.rot_y(lean), R.rot_x(roll))
        hip = list(spec.get("hip", STANCE_HIP))
        feet = {}
        for side in "lr":
            if side + "foot" in spec:
                f = spec[side + "foot"]
            elif side + "foot@ball" in spec:
                if ctx.ball is None:
                    raise DescError("%s: pose %s places a foot at the ball but its file has no ball"
                                    % (pose.where, pose.name))
                f = spec[side + "foot@ball"]
                f = (ctx.ball[0] + f[0], ctx.ball[1] + f[1]) + tuple(f[2:])
            else:
                continue
            if len(f) not in (3, 6):
                raise DescError("%s: a foot takes 3 or 6 numbers" % pose.where)
            pos = f[:3]
            ori = R.foot_rotation(*f[3:6]) if len(f) == 6 else R.IDENT
            feet[side] = (pos, ori)
        for j in range(2, 22):
            if R.JOINTS[j][0] in spec:
                angles[j] = spec[R.JOINTS[j][0]]
        balance = spec.get("balance", "none")

        def solve_legs():
            for side, (pos, ori) in feet.items():
                left = side == "l"
                rel = R.mvec(R.transpose(rt), R.vsub(pos, tuple(hip)))
                rot = R.mmul(R.transpose(rt), ori)
                target = rel
                for _ in range(4):
                    a, reach = R.leg_angles(target, rot, left)
                    if not reach:
                        raise DescError("%s: pose %s puts the %s foot out of reach"
                                        % (pose.where, pose.name, "left" if left else "right"))
                    angles.update(a)
                    got = R.Body(angles).ankle(left)
                    target = R.vadd(target, R.vsub(rel, got))

        solve_legs()
        if balance != "none":
            if not feet:
                raise DescError("%s: balance needs foot positions" % pose.where)
            for _ in range(30):
                body = R.Body(angles)
                com = R.vadd(tuple(hip), R.mvec(rt, R.vsub(body.com(), R.HIP_MID)))
                sides = {"left": "l", "right": "r", "both": "lr"}[balance]
                centres = []
                for s in sides:
                    pos, ori = feet[s]
                    centres.append(R.vadd(pos, R.mvec(ori, (R.ANKLE_TO_FOOT_X, 0, 0))))
                cx = sum(c[0] for c in centres) / len(centres)
                cy = sum(c[1] for c in centres) / len(centres)
                # comy: the centre of mass that far inward of a single sole's centre
                cy += {"left": -1, "right": 1, "both": 0}[balance] * spec.get("comy", 0.0)
                # comx: that far ahead of it (a kick's strike carrying the body forward over the standing foot)
                cx += spec.get("comx", 0.0)
                ex, ey = cx - com[0], cy - com[1]
                if abs(ex) < 1e-5 and abs(ey) < 1e-5:
                    break
                hip[0] += ex
                hip[1] += ey
                solve_legs()
        for j in range(2, 22):
            if R.JOINTS[j][0] in spec:
                angles[j] = spec[R.JOINTS[j][0]]
        return angles


# ---------------------------------------------------------------- files
class Slot:
    def __init__(self, name, delta, pose, support, opts, where):
        self.name, self.delta, self.pose, self.support, self.opts, self.where = name, delta, pose, support, opts, where
        self.angles = None
        self.weights = {}


class FileDef:
    def __init__(self, key, opts, where):
        self.key, self.opts, self.where = key, opts, where
        self.kind = "slot"
        self.slots = []
        self.steps = []
        self.gait = None
        self.mirror_of = None
        self.left_of = None
        self.given = None
        # the penalty build's own variant of the key (data-penalty/movs/), beside the team's file
        self.penalty = opts.get("build") == "penalty"


PENALTY_PREFIX = "penalty:"


def file_id(key, penalty):
    """The generator's name of a file: its key, or the key marked as the penalty build's variant."""
    return PENALTY_PREFIX + key if penalty else key


def entity_table(swap_left=False, walk=False, with_wait=False):
    ents = []
    for j in range(22):
        name = R.JOINTS[j][0]
        jid = j
        if swap_left and j in R.MIRROR_SWAP and (2 <= j <= 15):
            jid = R.MIRROR_SWAP[j]
        ents.append((name, jid))
    if with_wait:
        ents.append(("wait", 22))
    return ents


def header(name_comment, tuned=None):
    state = "tuned on the server: %s" % tuned.replace("_", " ") if tuned else "untuned"
    return ('<?xml version="1.0" encoding="ISO-8859-1"?>\n'
            "<!-- Generated by tools/movs/motiongen.py from %s: do not edit. %s -->\n" % (name_comment, state))


def doctype(ents, extra=()):
    lines = ["<!DOCTYPE behavior ["]
    for n, v in ents:
        lines.append('<!ENTITY %s "%s">' % (n, v))
    for n, v in extra:
        lines.append('<!ENTITY %s "%s">' % (n, v))
    lines.append("]>")
    return "\n".join(lines) + "\n"


class Generator:
    def __init__(self):
        self.model = Model()
        self.files = {}
        self.order = []
        self.readme_rows = []

    # -- description reading
    def read(self, path, display):
        with open(path, encoding="ascii") as fh:
            lines = fh.read().split("\n")
        cur = None
        for n, raw in enumerate(lines, 1):
            where = "%s:%d" % (display, n)
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            words = split_words(line)
            cmd = words[0]
            if cmd == "pose":
                if len(words) < 2:
                    raise DescError("%s: pose needs a name" % where)
                name = words[1]
                rest = words[2:]
                base = None
                if rest and "=" not in rest[0]:
                    base = rest[0]
                    rest = rest[1:]
                self.model.add_pose(name, base, [self.kv(w, where) for w in rest], where)
                cur = None
            elif cmd in ("file", "steps", "gait"):
                if len(words) < 2:
                    raise DescError("%s: %s needs a key" % (where, cmd))
                opts = dict(self.kv(w, where) for w in words[2:])
                # tuned= goes into the file's XML comment, which may not hold "--" nor end in "-".
                tuned = opts.get("tuned", "")
                if "--" in tuned or tuned.endswith("-"):
                    raise DescError("%s: tuned= text may not hold \"--\" or end in \"-\" (it goes into an XML "
                                    "comment)" % where)
                if opts.get("build", "penalty") != "penalty" or ("build" in opts and cmd != "file"):
                    raise DescError("%s: build= is penalty, for keyframe files only" % where)
                keys = self.expand(words[1], where)
                defs = []
                for k in keys:
                    fd = self.new_file(k, opts, where)
                    fd.kind = {"file": "slot", "steps": "step", "gait": "cpg"}[cmd]
                    defs.append(fd)
                cur = defs
            elif cmd == "slot":
                if not cur or cur[0].kind != "slot":
                    raise DescError("%s: slot outside a keyframe file" % where)
                if len(words) < 4:
                    raise DescError("%s: slot NAME DELTA POSE [options]" % where)
                delta = parse_number(words[2], where)
                opts = dict(self.kv(w, where) for w in words[4:])
                support = opts.pop("support", "none")
                if support not in ("both", "left", "right", "none"):
                    raise DescError("%s: support must be both, left, right or none" % where)
                if words[3] not in self.model.poses:
                    raise DescError("%s: unknown pose %s" % (where, words[3]))
                for fd in cur:
                    fd.slots.append(Slot(words[1], delta, words[3], support, dict(opts), where))
            elif cmd == "step":
                if not cur or cur[0].kind != "step":
                    raise DescError("%s: step outside a step file" % where)
                entries = []
                for w in words[1:]:
                    k, v = self.kv(w, where)
                    if k != "wait" and k not in R.JOINT_IDS:
                        raise DescError("%s: unknown joint %s" % (where, k))
                    if k in ("head1", "head2"):
                        raise DescError("%s: head joints belong to the head control" % where)
                    parts = v.split(":")
                    entries.append((k, parse_number(parts[0], where),
                                    parse_number(parts[1], where) if len(parts) > 1 else None))
                for fd in cur:
                    fd.steps.append(entries)
            elif cmd in ("mirror", "leftform"):
                if len(words) != 4 or words[2] != "of":
                    raise DescError("%s: %s KEY of KEY" % (where, cmd))
                for k, src in zip(self.expand(words[1], where), self.expand(words[3], where)):
                    if src not in self.files:
                        raise DescError("%s: unknown key %s" % (where, src))
                    fd = self.new_file(k, {}, where)
                    if cmd == "mirror":
                        fd.mirror_of = src
                    else:
                        fd.left_of = src
                    fd.kind = self.files[src].kind
                cur = None
            elif cmd == "given":
                if len(words) != 3:
                    raise DescError("%s: given KEY CONTENT" % where)
                fd = self.new_file(words[1], {}, where)
                fd.given = words[2]
                fd.kind = "given"
                cur = None
            else:
                raise DescError("%s: unknown statement %s" % (where, cmd))

    def kv(self, w, where):
        if "=" not in w:
            raise DescError("%s: expected key=value, got %s" % (where, w))
        k, v = w.split("=", 1)
        return k, v

    def expand(self, key, where):
        m = re.search(r"\{([^}]*)\}", key)
        if not m:
            return [key]
        return [key[:m.start()] + p + key[m.end():] for p in m.group(1).split(",")]

    def new_file(self, key, opts, where):
        if ".." in key.split("/") or key.startswith("/") or "\\" in key:
            raise DescError("%s: key %s leaves the output directory" % (where, key))
        if key not in KEYS:
            raise DescError("%s: %s is not one of the behaviour keys" % (where, key))
        fd = FileDef(key, opts, where)
        ident = file_id(key, fd.penalty)
        if ident in self.files:
            raise DescError("%s: %s defined twice" % (where, ident))
        self.files[ident] = fd
        self.order.append(ident)
        return fd

    # -- building
    def ball_of(self, fd):
        b = fd.opts.get("ball")
        if b is None:
            return None
        bx, by = parse_tuple(b, fd.where)
        # torso-frame ball of the caller, expressed under the stance hip midpoint
        return (bx - R.HIP_MID[0], by)

    def build(self):
        for key in self.order:
            fd = self.files[key]
            if fd.kind == "slot" and fd.mirror_of is None and fd.left_of is None:
                self.build_slots(fd)
            elif fd.kind == "cpg" and fd.mirror_of is None:
                self.build_gait(fd)
        for key in self.order:
            fd = self.files[key]
            if fd.mirror_of is not None:
                self.build_mirror(fd)
        for key in self.order:
            fd = self.files[key]
            if fd.left_of is not None:
                self.build_leftform(fd)

    def build_slots(self, fd):
        t = fd.opts.get("type")
        if t != KEYS[fd.key]:
            raise DescError("%s: %s must have type %s" % (fd.where, fd.key, KEYS[fd.key]))
        if not fd.slots:
            raise DescError("%s: %s has no slots" % (fd.where, fd.key))
        ctx = Context(self.ball_of(fd))
        for s in fd.slots:
            s.angles = self.model.resolve(s.pose, ctx, s.where)
            s.angles = {j: float(fmt(v)) for j, v in s.angles.items()}
            if s.opts.get("joints") == "all":
                s.joints = list(range(22))
            else:
                s.joints = list(range(2, 22))
        ctxw = fd.opts.get("context")
        if ctxw:
            self.build_weights(fd, ctx)

    def build_weights(self, fd, ctx):
        """Context weights of the kicking leg in the slots marked weighted=yes: the change of its joint
        angles per unit of the context (ball forward, ball toward the kicking side, distance)."""
        dims = fd.opts["context"]
        c0 = parse_tuple(fd.opts.get("c0", "()"), fd.where)
        foot = fd.opts.get("foot", "right")
        leg = R.RIGHT_LEG if foot == "right" else R.LEFT_LEG
        toward = -1.0 if foot == "right" else 1.0
        dist_w = {}
        if "distweights" in fd.opts:
            for item in fd.opts["distweights"].split(","):
                n, v = item.split(":")
                if n not in R.JOINT_IDS:
                    raise DescError("%s: unknown joint %s" % (fd.where, n))
                dist_w[R.JOINT_IDS[n]] = float(v)
        ndims = {"xy": 2, "xyd": 3}.get(dims)
        if ndims is None or len(c0) != ndims:
            raise DescError("%s: context must be xy or xyd with a c0 of that size" % fd.where)
        eps = 0.002
        gain = parse_number(fd.opts.get("wgain", "1"), fd.where)
        for s in fd.slots:
            mode = s.opts.get("weighted")
            if mode is None:
                continue
            if mode not in ("ball", "dist"):
                raise DescError("%s: weighted must be ball or dist" % s.where)
            if mode == "dist" and ndims != 3:
                raise DescError("%s: distance weights need the xyd context" % s.where)
            self.model.cache.clear()
            bx = Context((ctx.ball[0] + eps, ctx.ball[1]))
            by = Context((ctx.ball[0], ctx.ball[1] + toward * eps))
            ax = self.model.resolve(s.pose, bx, s.where)
            ay = self.model.resolve(s.pose, by, s.where)
            self.model.cache.clear()
            base = self.model.resolve(s.pose, ctx, s.where)
            for j in leg:
                if j in (2, 3):
                    continue
                if mode == "ball":
                    w = [gain * (ax[j] - base[j]) / eps, gain * (ay[j] - base[j]) / eps]
                else:
                    w = [0.0, 0.0]
                if ndims == 3:
                    w.append(dist_w.get(j, 0.0) * (1 if mode == "ball" else -1))
                w = [float(fmt(v)) for v in w]
                if not any(w):
                    continue
                s.weights[j] = w
                shift = sum(wi * ci for wi, ci in zip(w, c0))
                s.angles[j] = float(fmt(s.angles[j] - shift))
            s.designed = base
        lo = {"xy": [(0.15, 0.26), (0.02, 0.08)], "xyd": [(0.18, 0.23), (0.0, 0.06)]}[dims]
        if ndims == 3:
            lo.append((0.0, 7.5) if c0[2] < 7.5 else (7.5, 30.0))
        fd.window = lo

    def build_gait(self, fd):
        o = fd.opts
        need = ("stance", "dir", "period", "lift", "stride", "name")
        for n in need:
            if n not in o:
                raise DescError("%s: gait needs %s=" % (fd.where, n))
        ctx = Context(None)
        stance_name = o["stance"]
        if stance_name not in self.model.poses:
            raise DescError("%s: unknown pose %s" % (fd.where, stance_name))
        spec = self.model.poses[stance_name].spec
        if "lfoot" not in spec or "rfoot" not in spec:
            raise DescError("%s: a gait stance gives both feet" % fd.where)
        period = parse_number(o["period"], fd.where)
        lift = parse_number(o["lift"], fd.where)
        stride = parse_number(o["stride"], fd.where)
        cycles = int(parse_number(o.get("cycles", "1"), fd.where))
        direction = o["dir"]
        comps = {"front": (1, 0, 0), "back": (-1, 0, 0), "left": (0, 1, 0), "right": (0, -1, 0),
                 "rotleft": (0, 0, 1), "rotright": (0, 0, -1), "aroundleft": (0, -0.5, 1),
                 "aroundright": (0, 0.5, -1)}
        if direction not in comps:
            raise DescError("%s: unknown gait direction %s" % (fd.where, direction))
        vec = comps[direction]
        base = self.model.resolve(stance_name, ctx, fd.where)
        yaw_scale = 8.0  # degrees of foot yaw per centimetre of stride

        def leg_at(side, dz, dstep):
            sp = dict(spec)
            f = list(sp[side + "foot"])
            while len(f) < 6:
                f.append(0.0)
            f[0] += vec[0] * dstep
            f[1] += vec[1] * dstep
            f[2] += dz
            f[5] += vec[2] * dstep * 100 * yaw_scale
            pname = "__gait_tmp"
            self.model.poses.pop(pname, None)
            self.model.cache = {k: v for k, v in self.model.cache.items() if k[0] != pname}
            self.model.poses[pname] = Pose(pname, dict(sp, **{side + "foot": tuple(f)}), fd.where)
            return self.model.resolve(pname, ctx, fd.where)

        eps = 0.002
        terms = {}
        for side, legj, phase_lift, phase_step in (("l", R.LEFT_LEG, 0.0, -math.pi / 2),
                                                   ("r", R.RIGHT_LEG, math.pi, math.pi / 2)):
            az = leg_at(side, eps, 0.0)
            astep = leg_at(side, 0.0, eps)
            for j in legj:
                alift = (az[j] - base[j]) / eps * lift
                ast = (astep[j] - base[j]) / eps * stride
                terms[j] = [(alift, phase_lift, base[j]), (ast, phase_step, 0.0)]
        self.model.poses.pop("__gait_tmp", None)
        for j in range(14, 22):
            terms[j] = [(0.0, 0.0, base[j])]
        fd.gait = {"period": period, "delta": period * cycles, "terms": terms, "name": o["name"],
                   "lift": lift, "stride": stride, "dir": direction, "stance": base}

    def build_mirror(self, fd):
        src = self.files[fd.mirror_of]
        fd.opts = dict(src.opts)
        if KEYS[fd.key] != KEYS[src.key]:
            raise DescError("%s: %s and %s differ in type" % (fd.where, fd.key, src.key))
        fd.opts["name"] = fd.key.rsplit("/", 1)[-1][:-4]
        if src.kind == "slot":
            if "foot" in src.opts:
                fd.opts["foot"] = "left" if src.opts["foot"] == "right" else "right"
            if "ball" in src.opts:
                bx, by = parse_tuple(src.opts["ball"], fd.where)
                fd.opts["ball"] = "(%s,%s)" % (bx, -by)
            for s in src.slots:
                m = Slot(s.name, s.delta, s.pose, {"left": "right", "right": "left"}.get(s.support, s.support),
                         s.opts, s.where)
                m.angles = R.mirror_angles(s.angles)
                m.joints = sorted(R.MIRROR_SWAP[j] for j in s.joints)
                m.weights = {}
                for j, w in s.weights.items():
                    mj = R.MIRROR_SWAP[j]
                    m.weights[mj] = [-x if mj in R.MIRROR_NEGATE else x for x in w]
                fd.slots.append(m)
        elif src.kind == "step":
            for st in src.steps:
                out = []
                for k, a, sp in st:
                    if k == "wait":
                        out.append((k, a, sp))
                    else:
                        mj = R.MIRROR_SWAP[R.JOINT_IDS[k]]
                        out.append((R.JOINTS[mj][0], -a if mj in R.MIRROR_NEGATE else a, sp))
                fd.steps.append(out)
        elif src.kind == "cpg":
            g = src.gait
            terms = {}
            for j, ts in g["terms"].items():
                mj = R.MIRROR_SWAP[j]
                neg = mj in R.MIRROR_NEGATE
                terms[mj] = [(-a if neg else a, ph, -o if neg else o) for a, ph, o in ts]
            mirror_dir = {"front": "front", "back": "back", "left": "right", "right": "left",
                          "rotleft": "rotright", "rotright": "rotleft", "aroundleft": "aroundright",
                          "aroundright": "aroundleft"}[g["dir"]]
            fd.gait = dict(g, terms=terms, dir=mirror_dir, name=fd.key.rsplit("/", 1)[-1][:-4],
                           stance=R.mirror_angles(g["stance"]))
        fd.kind = src.kind

    def build_leftform(self, fd):
        src = self.files[fd.left_of]
        if not fd.key.endswith("_left.xml") or fd.key[:-9] + ".xml" != src.key:
            raise DescError("%s: %s is not the _left twin of %s" % (fd.where, fd.key, src.key))
        for s in src.slots:
            for j in (16, 17, 18, 19, 20, 21):
                mj = R.MIRROR_SWAP[j]
                if abs(s.angles[j] + s.angles[mj]) > 0.011:
                    raise DescError("%s: %s moves arm joint %s asymmetrically in slot %s; its _left form would "
                                    "not be a mirror" % (src.where, src.key, R.JOINTS[j][0], s.name))
                if s.weights.get(j) or s.weights.get(mj):
                    raise DescError("%s: arm weights in %s" % (src.where, src.key))
        fd.opts = dict(src.opts)
        fd.kind = "slot"
        fd.slots = src.slots
        fd.opts["leftform"] = True

    # -- writing
    def text_of(self, fd):
        if fd.kind == "given":
            return GIVEN[fd.given]()
        if fd.kind == "slot":
            return self.write_slots(fd)
        if fd.kind == "step":
            return self.write_steps(fd)
        return self.write_gait(fd)

    def write_slots(self, fd):
        leftform = fd.opts.get("leftform")
        name = fd.key.rsplit("/", 1)[-1][:-4]
        out = [header(DESCRIPTION_NAME, fd.opts.get("tuned")), doctype(entity_table(swap_left=bool(leftform)))]
        attrs = 'name="%s" type="%s"' % (name, KEYS[fd.key])
        if fd.opts.get("correct") == "false":
            attrs += ' correctAnglesOutOfRange="false"'
        out.append("<behavior %s>\n" % attrs)
        typ = fd.key.split("/")[0]
        for k, s in enumerate(fd.slots):
            sattr = 'name="%s" delta="%s"' % (s.name, fmt(s.delta))
            if "odelta" in s.opts:
                sattr += ' o_delta="%d"' % int(s.opts["odelta"])
            for opt, val in s.opts.items():
                if opt.startswith("pre"):
                    scope = opt.split("@")
                    if len(scope) == 2 and typ != "type" + scope[1]:
                        continue
                    pk, pv = val.rsplit(":", 1)
                    if pk not in PRECONDITION_KEYS:
                        raise DescError("%s: unknown precondition %s" % (s.where, pk))
                    sattr += ' %s="%s"' % (pk, pv)
            out.append("  <slot %s>\n" % sattr)
            oangle = None
            if "oangle" in s.opts:
                oangle = int(s.opts["oangle"])
            idx = 0
            for j in s.joints:
                a = s.angles[j]
                w = s.weights.get(j)
                if leftform and j in (4, 5, 12, 13):
                    a = -a
                    if w:
                        w = [-x for x in w]
                line = '    <move id="&%s;" angle="%s"' % (R.JOINTS[j][0], fmt(a))
                if oangle is not None and 2 <= j <= 13:
                    line += ' o_angle="%d"' % (oangle + idx)
                    idx += 1
                if w:
                    for n, x in enumerate(w, 1):
                        line += ' contextWeight%d="%s"' % (n, fmt(x))
                out.append(line + "/>\n")
            out.append("  </slot>\n")
        out.append("</behavior>\n")
        return "".join(out)

    def write_steps(self, fd):
        name = fd.key.rsplit("/", 1)[-1][:-4]
        out = [header(DESCRIPTION_NAME), doctype(entity_table(with_wait=True))]
        out.append('<behavior name="%s" type="StepBehavior">\n  <steps>\n' % name)
        for st in fd.steps:
            parts = []
            for k, a, sp in st:
                e = "&%s;=%s" % (k, fmt(a))
                if sp is not None:
                    e += ":" + fmt(sp)
                parts.append(e)
            out.append("    " + ", ".join(parts) + ";\n")
        out.append("  </steps>\n</behavior>\n")
        return "".join(out)

    def write_gait(self, fd):
        g = fd.gait
        extra = [("period", fmt(g["period"]))]
        lines = []
        for j in sorted(g["terms"]):
            ts = g["terms"][j]
            jn = R.JOINTS[j][0]
            parts = []
            for n, (a, ph, off) in enumerate(ts):
                if len(ts) > 1:
                    ent = "%s%s" % (jn, "L" if n == 0 else "S")
                    extra.append((ent, fmt(a)))
                    astr = "&%s;" % ent
                else:
                    astr = fmt(a)
                parts.append("%s &period; %s %s" % (astr, fmt_fine(ph, 4), fmt(off)))
            lines.append("    &%s;: %s;\n" % (jn, ", ".join(parts)))
        out = [header(DESCRIPTION_NAME), doctype(entity_table(), extra)]
        out.append('<behavior name="%s" type="CPGBehavior">\n' % g["name"])
        out.append("  <delta>%s</delta>\n  <patterns>\n" % fmt(g["delta"]))
        out.extend(lines)
        out.append("  </patterns>\n</behavior>\n")
        return "".join(out)

    # -- checks
    def check(self, display):
        for key in self.order:
            fd = self.files[key]
            if fd.kind == "slot":
                self.check_slots(fd)
            elif fd.kind == "cpg":
                self.check_gait(fd)
            elif fd.kind == "step":
                self.check_steps(fd)
        missing = sorted(set(KEYS) - set(self.files))
        if missing:
            raise DescError("%s: keys without a description: %s" % (display, ", ".join(missing)))

    def fail(self, fd, msg):
        raise DescError("%s: %s: %s" % (fd.where, file_id(fd.key, fd.penalty), msg))

    def check_range(self, fd, j, a, what):
        lo, hi = R.JOINTS[j][2], R.JOINTS[j][3]
        if a < lo - 1e-6 or a > hi + 1e-6:
            self.fail(fd, "%s: %s = %s outside [%s, %s]" % (what, R.JOINTS[j][0], fmt(a), lo, hi))

    def check_slots(self, fd):
        prev = None
        if "start" in fd.opts:
            prev = self.model.resolve(fd.opts["start"], Context(self.ball_of(fd)), fd.where)
        foot = fd.opts.get("foot")
        ball = None
        for k, s in enumerate(fd.slots):
            if not (0.02 - 1e-9 <= s.delta <= 3 + 1e-9) or abs(s.delta / 0.02 - round(s.delta / 0.02)) > 1e-6:
                self.fail(fd, "slot %s: delta %s is not a multiple of 0.02 in [0.02, 3]" % (s.name, s.delta))
            design = dict(s.angles)
            if getattr(s, "designed", None) is not None:
                design = {j: float(fmt(v)) for j, v in s.designed.items()}
            for j in s.joints:
                self.check_range(fd, j, s.angles[j], "slot " + s.name)
                self.check_range(fd, j, design[j], "slot " + s.name)
            window = getattr(fd, "window", None)
            if window:
                for j, w in s.weights.items():
                    for corner in range(1 << len(window)):
                        c = [window[i][(corner >> i) & 1] for i in range(len(window))]
                        a = s.angles[j] + sum(wi * ci for wi, ci in zip(w, c))
                        self.check_range(fd, j, a, "slot %s at context %s" % (s.name, c))
            if fd.mirror_of is None and fd.left_of is None:
                for j in s.joints:
                    if j in (0, 1) and fd.key != "zero/ZeroJoints.xml":
                        self.fail(fd, "head joints are moved")
            # A ground slot (support none) of a get-up only times the move: the server's speed clamp carries it.
            if prev is not None and s.name != "KICK" and s.support != "none":
                for j in s.joints:
                    speed = abs(design[j] - prev[j]) / s.delta
                    if speed > R.max_speed_deg(j) + 1e-6:
                        self.fail(fd, "slot %s asks %s for %.0f deg/s" % (s.name, R.JOINTS[j][0], speed))
            prev = design
            for t in TYPES:
                body = R.Body(design, t)
                self.check_support(fd, s, body)
                if foot and fd.opts.get("ball"):
                    if k == 0:
                        ref = body
                        if "start" in fd.opts:
                            sctx = Context(self.ball_of(fd))
                            ref = R.Body(self.model.resolve(fd.opts["start"], sctx, fd.where), t)
                        ball = self.ball_in_support(fd, ref, foot)
                    s.kick_state = self.kick_state(body, foot, ball, fd.opts.get("kickdir", "front"))
        if foot and fd.opts.get("ball"):
            self.check_kick(fd)
        if fd.key == "zero/ZeroPositionFast.xml":
            last = fd.slots[-1].angles
            if abs(last[4]) >= HIP_ROLL_FAST_END or abs(last[5]) >= HIP_ROLL_FAST_END:
                self.fail(fd, "must end with both hip rolls near 0")

    def plane(self, body, left):
        r, c = body.sole(left)
        return r, c, (r[0][2], r[1][2], r[2][2])

    def height(self, p, plane):
        return R.dot(R.vsub(p, plane[1]), plane[2])

    def inside(self, pt, poly, margin):
        # pt and poly in 2D (plane coordinates), poly counter-clockwise convex hull
        n = len(poly)
        for i in range(n):
            a, b = poly[i], poly[(i + 1) % n]
            ex, ey = b[0] - a[0], b[1] - a[1]
            ln = math.hypot(ex, ey)
            cross = (ex * (pt[1] - a[1]) - ey * (pt[0] - a[0])) / ln
            if cross < margin:
                return False
        return True

    def hull(self, pts):
        pts = sorted(set(pts))
        if len(pts) <= 2:
            return pts

        def cross(o, a, b):
            return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
        lower, upper = [], []
        for p in pts:
            while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
                lower.pop()
            lower.append(p)
        for p in reversed(pts):
            while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
                upper.pop()
            upper.append(p)
        return lower[:-1] + upper[:-1]

    def to_plane(self, p, plane):
        r, c, _ = plane
        d = R.vsub(p, c)
        return (R.dot(d, (r[0][0], r[1][0], r[2][0])), R.dot(d, (r[0][1], r[1][1], r[2][1])))

    def check_support(self, fd, s, body):
        if s.support == "none":
            return
        left = s.support in ("both", "left")
        pl = self.plane(body, left)
        other = not left
        opl = self.plane(body, other)
        tilt = math.degrees(math.acos(max(-1.0, min(1.0, R.dot(pl[2], opl[2])))))
        corners_other = body.sole_corners(other)
        heights = [self.height(p, pl) for p in corners_other]
        com = body.com()
        if s.support == "both":
            if tilt > FLAT_TOL_DEG or max(abs(h) for h in heights) > COPLANAR_TOL:
                self.fail(fd, "slot %s: soles not coplanar (%.1f deg, %.1f mm)" %
                          (s.name, tilt, 1000 * max(abs(h) for h in heights)))
            pts = [self.to_plane(p, pl) for p in body.sole_corners(True) + body.sole_corners(False)]
        else:
            if min(heights) < SWING_CLEAR:
                self.fail(fd, "slot %s: swing sole %.1f mm above the ground" % (s.name, 1000 * min(heights)))
            pts = [self.to_plane(p, pl) for p in body.sole_corners(left)]
            torso_up = (0.0, 0.0, 1.0)
            ang = math.degrees(math.acos(max(-1.0, min(1.0, R.dot(torso_up, pl[2])))))
            if ang > UPRIGHT_TOL_DEG:
                self.fail(fd, "slot %s: torso %.0f deg from upright on one foot" % (s.name, ang))
        poly = self.hull(pts)
        cp = self.to_plane(com, pl)
        if not self.inside(cp, poly, COM_MARGIN):
            self.fail(fd, "slot %s: centre of mass (%.3f, %.3f) not over the support (type %d)" %
                      (s.name, cp[0], cp[1], body.robot_type))

    def ball_in_support(self, fd, body, foot):
        """Ball centre in the support sole's plane coordinates (x, y, height)."""
        support_left = foot == "right"
        pl = self.plane(body, support_left)
        bx, by = parse_tuple(fd.opts["ball"], fd.where)
        # ball given in the torso frame; put it on the plane of the support sole
        p = (bx, by, 0.0)
        h = self.height(p, pl)
        p = R.vsub(p, R.vscale(pl[2], h - R.BALL_RADIUS))
        xy = self.to_plane(p, pl)
        return (xy[0], xy[1])

    def kick_state(self, body, foot, ball, kdir):
        """Leading point of the kicking sole along the kick direction, in the support sole's plane:
        (along, across, height, ball along, ball across, half extent across)."""
        kick_left = foot == "left"
        pl = self.plane(body, not kick_left)
        r, c = body.sole(kick_left)
        out = 1.0 if kick_left else -1.0
        lead = {"front": (R.SOLE_LENGTH / 2, 0, 0), "back": (-R.SOLE_LENGTH / 2, 0, 0),
                "side": (0, out * R.SOLE_WIDTH / 2, 0)}[kdir]
        p = R.vadd(c, R.mvec(r, lead))
        px, py = self.to_plane(p, pl)
        pz = self.height(p, pl)
        if kdir == "front":
            return (px, py, pz, ball[0], ball[1], R.SOLE_WIDTH / 2)
        if kdir == "back":
            return (-px, py, pz, -ball[0], ball[1], R.SOLE_WIDTH / 2)
        return (out * py, px, pz, out * ball[1], ball[0], R.SOLE_LENGTH / 2)

    def check_kick(self, fd):
        slots = fd.slots
        if slots[0].support != "both" or slots[-1].support != "both":
            self.fail(fd, "a kick starts and ends on both feet")
        behind = None
        for i, s in enumerate(slots):
            u, v, h, bu, bv, half = s.kick_state
            if u < bu - R.BALL_RADIUS:
                behind = i
            elif behind is not None and u > bu and -0.002 <= h <= 2 * R.BALL_RADIUS and \
                    abs(v - bv) < R.BALL_RADIUS + half:
                return
        self.fail(fd, "the kicking foot never passes through the ball (%s)" %
                  "; ".join("%s %.3f/%.3f h %.3f" % (s.name, s.kick_state[0], s.kick_state[3], s.kick_state[2])
                            for s in slots))

    def check_steps(self, fd):
        for st in fd.steps:
            seen = set()
            for k, a, sp in st:
                if k in seen:
                    self.fail(fd, "joint %s twice in one step" % k)
                seen.add(k)
                if k != "wait":
                    self.check_range(fd, R.JOINT_IDS[k], a, "step")

    def gait_angles(self, g, t, gain=1.0):
        out = {j: 0.0 for j in range(22)}
        for j, ts in g["terms"].items():
            v = 0.0
            for a, ph, off in ts:
                v += a * gain * math.sin(2 * math.pi * t / g["period"] + ph) + off
            out[j] = v
        return out

    def check_gait(self, fd):
        g = fd.gait
        if g is None:
            return
        for j, ts in g["terms"].items():
            off = sum(o for _, _, o in ts)
            amp = sum(abs(a) for a, _, _ in ts)
            self.check_range(fd, j, off - amp, "gait")
            self.check_range(fd, j, off + amp, "gait")
        n = g["delta"] / g["period"]
        if abs(n - round(n)) > 1e-9 or round(n) < 1:
            self.fail(fd, "delta is not a whole multiple of the period")
        s = Slot("offsets", 0.02, None, "both", {}, fd.where)
        for t in TYPES:
            self.check_support(fd, s, R.Body(g["stance"], t))
        # while a foot is lifted it moves in the gait's direction, relative to the other foot
        steps = 40
        for left in (True, False):
            seq = []
            for i in range(steps + 1):
                t = g["period"] * i / steps
                body = R.Body(self.gait_angles(g, t))
                pl = self.plane(body, not left)
                corners = body.sole_corners(left)
                h = min(self.height(p, pl) for p in corners)
                r, c = body.sole(left)
                xy = self.to_plane(c, pl)
                fwd = (r[0][0], r[1][0], r[2][0])
                yaw = math.degrees(math.atan2(R.dot(fwd, (pl[0][0][1], pl[0][1][1], pl[0][2][1])),
                                              R.dot(fwd, (pl[0][0][0], pl[0][1][0], pl[0][2][0]))))
                seq.append((h, xy[0], xy[1], yaw))
            lifted = [i for i, v in enumerate(seq) if v[0] > SWING_CLEAR]
            if not lifted:
                self.fail(fd, "the %s foot is never lifted" % ("left" if left else "right"))
            a, b = seq[lifted[0]], seq[lifted[-1]]
            move = (b[1] - a[1], b[2] - a[2], b[3] - a[3])
            want = {"front": (1, 0, 0), "back": (-1, 0, 0), "left": (0, 1, 0), "right": (0, -1, 0),
                    "rotleft": (0, 0, 1), "rotright": (0, 0, -1), "aroundleft": (0, -1, 1),
                    "aroundright": (0, 1, -1)}[g["dir"]]
            for comp, wsign in zip(move, want):
                if wsign and comp * wsign <= 0:
                    self.fail(fd, "the lifted %s foot does not move %s (%s)" %
                              ("left" if left else "right", g["dir"], ", ".join("%.4f" % m for m in move)))

    # -- output
    def readme_table(self):
        rows = ["| key under movs/ | root type | slots / steps / period | design |",
                "|---|---|---|---|"]
        # a penalty variant right after the team's file of its key
        for key in sorted(self.order, key=lambda k: (self.files[k].key, self.files[k].penalty)):
            fd = self.files[key]
            if fd.kind == "given":
                what, size = "given content", "-"
            elif fd.kind == "slot":
                size = "%d slots, %s s" % (len(fd.slots), fmt(sum(s.delta for s in fd.slots)))
                what = fd.opts.get("note", "").replace("_", " ")
                if fd.mirror_of:
                    what = "mirror of %s" % fd.mirror_of
                if fd.left_of:
                    what = "\"_left\" form of %s" % fd.left_of
            elif fd.kind == "step":
                size = "%d steps" % len(fd.steps)
                what = "mirror of %s" % fd.mirror_of if fd.mirror_of else fd.opts.get("note", "").replace("_", " ")
            else:
                g = fd.gait
                size = "period %s s, delta %s s" % (fmt(g["period"]), fmt(g["delta"]))
                what = "%s gait, lift %s m, stride %s m" % (g["dir"], fmt_fine(g["lift"], 3),
                                                             fmt_fine(g["stride"], 3))
                if fd.mirror_of:
                    what += " (mirror of %s)" % fd.mirror_of
            what = re.sub(r"(\S+\.xml)", r"`\1`", what)
            tuned = fd.opts.get("tuned")
            state = "tuned on the server: " + tuned.replace("_", " ") if tuned else "untuned"
            shown = "`%s` (penalty build: `data-penalty/movs/`)" % fd.key if fd.penalty else "`%s`" % key
            rows.append("| %s | %s | %s | %s; %s |" % (shown, KEYS[fd.key], size, what, state))
        return "\n".join(rows) + "\n"


# ---------------------------------------------------------------- given content
def given_zero_joints():
    out = [header(DESCRIPTION_NAME), doctype(entity_table())]
    out.append('<behavior name="ZeroJoints" type="SlotBehavior">\n  <slot name="zero" delta="0.5">\n')
    for j in range(22):
        out.append('    <move id="&%s;" angle="0"/>\n' % R.JOINTS[j][0])
    out.append("  </slot>\n</behavior>\n")
    return "".join(out)


WALK_LINES = [
    ("lleg1", "0", "1", "0", "0"), ("rleg1", "0", "1", "0", "0"),
    ("larm1", "56.1017667008", "0.25", "3.141592653588", "-90.0"),
    ("rarm1", "56.1017667008", "0.25", "6.283185307178", "-90.0"),
    ("lleg3", "1.44255388625", "0.25", "1.570796326798", "0"),
    ("rleg3", "1.44255388625", "0.25", "1.570796326798", "0"),
    ("lleg2", "60.0", "0.25", "0", "28.4425898071"),
    ("rleg2", "60.0", "0.25", "3.141592653588", "28.4425898071"),
    ("lleg6", "1.44255388625", "0.25", "4.712388980388", "0"),
    ("rleg6", "1.44255388625", "0.25", "4.712388980388", "0"),
    ("lleg4", "-36.5379933075", "0.25", "1.124904133098", "-46.3330531432"),
    ("rleg4", "-36.5379933075", "0.25", "4.266496786688", "-46.3330531432"),
    ("lleg5", "37.3951914188", "0.25", "2.141488952088", "31.906596934"),
    ("rleg5", "37.3951914188", "0.25", "5.283081605678", "31.906596934"),
]
WALK_ENTITIES = [("lleg1", 2), ("rleg1", 3), ("lleg3", 4), ("rleg3", 5), ("lleg2", 6), ("rleg2", 7),
                 ("lleg4", 8), ("rleg4", 9), ("lleg5", 10), ("rleg5", 11), ("lleg6", 12), ("rleg6", 13),
                 ("larm1", 14), ("rarm1", 15)]


def given_walk():
    out = [header(DESCRIPTION_NAME), doctype(WALK_ENTITIES)]
    out.append('<behavior name="Walk" type="CPGBehavior">\n  <delta>0.25</delta>\n  <patterns>\n')
    for n, a, p, ph, o in WALK_LINES:
        out.append("    &%s;: %s %s %s %s;\n" % (n, a, p, ph, o))
    out.append("  </patterns>\n</behavior>\n")
    return "".join(out)


GIVEN = {"zerojoints": given_zero_joints, "walk": given_walk}


def post_process(key, text):
    if key == "goalie/GoalieHockeyRight.xml":
        # one Latin-1 letter in an ignored note runs the declared encoding through the reader
        idx = text.index("\n", text.index("<behavior ")) + 1
        text = text[:idx] + "  <note>bloque bas cot\u00e9 droit</note>\n" + text[idx:]
    return text


def main(argv):
    args = list(argv[1:])
    desc = os.path.join(HERE, "motions.txt")
    readme = None
    penalty_dir = None
    usage = "usage: motiongen.py [--description FILE] [--readme README] [--penalty-dir DIR] OUTPUT_DIR"
    while args and args[0].startswith("--"):
        opt = args.pop(0)
        if opt == "--description" and args:
            desc = args.pop(0)
        elif opt == "--readme" and args:
            readme = args.pop(0)
        elif opt == "--penalty-dir" and args:
            penalty_dir = args.pop(0)
        else:
            print(usage, file=sys.stderr)
            return 2
    if len(args) != 1:
        print(usage, file=sys.stderr)
        return 2
    outdir = args[0]
    gen = Generator()
    display = DESCRIPTION_NAME if os.path.abspath(desc) == os.path.join(HERE, "motions.txt") else desc
    try:
        gen.read(desc, display)
        gen.build()
        gen.check(display)
        texts = {k: post_process(k, gen.text_of(gen.files[k])) for k in gen.order}
        # the penalty build's variants go to their own directory, and only when it is given
        dests = {k: os.path.join(penalty_dir, gen.files[k].key) if gen.files[k].penalty else os.path.join(outdir, k)
                 for k in gen.order if penalty_dir is not None or not gen.files[k].penalty}
    except DescError as e:
        print("motiongen: " + str(e), file=sys.stderr)
        return 1
    except OSError as e:
        print("motiongen: %s" % e, file=sys.stderr)
        return 1
    tmp = tempfile.mkdtemp(prefix="motiongen-")
    try:
        for k in dests:
            text = texts[k]
            path = os.path.join(tmp, k.replace(PENALTY_PREFIX, "penalty/", 1))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as fh:
                fh.write(text.encode("latin-1"))
        os.makedirs(outdir, exist_ok=True)
        for k, dest in dests.items():
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            shutil.copyfile(os.path.join(tmp, k.replace(PENALTY_PREFIX, "penalty/", 1)), dest)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if readme:
        try:
            with open(readme, encoding="utf-8") as fh:
                content = fh.read()
            begin, end = "<!-- movs table begin -->\n", "<!-- movs table end -->\n"
            if begin in content and end in content:
                a = content.index(begin) + len(begin)
                b = content.index(end)
                content = content[:a] + gen.readme_table() + content[b:]
                with open(readme, "w", encoding="utf-8") as fh:
                    fh.write(content)
        except OSError as e:
            print("motiongen: %s" % e, file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
