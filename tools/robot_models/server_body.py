#!/usr/bin/env python3
"""Reads the server's robot description (rsg files) and compares the body with ours.

    python3 tools/robot_models/server_body.py [--rsg DIR] [--root REPO]

DIR defaults to $RCSS3D_ROOT/share/rcssserver3d/rsg/agent/nao (RCSS3D_ROOT defaults to /opt/rcssserver3d).
For every robot type it builds the server's scene at rest (all joints at 0) and checks data/naoN.xml and the
motion generator's body (tools/movs/robot.py, with the joints and masses of nao_body.py): every anchor, axis,
range and mass, and the sole below the ankle.
Prints one line per difference; exit 0 when there is none, 1 when there are, 77 when the rsg files are absent.
"""
import argparse
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

TOL = 1e-6


# ---------------------------------------------------------------- the rsg language, as far as the robot uses it
def tokens(text):
    out = []
    for m in re.finditer(r';[^\n]*|"[^"]*"|\(|\)|[^\s()";]+', text):
        t = m.group(0)
        if not t.startswith(";"):
            out.append(t)
    return out


def parse(toks, i=0):
    items = []
    while i < len(toks):
        t = toks[i]
        if t == "(":
            sub, i = parse(toks, i + 1)
            items.append(sub)
        elif t == ")":
            return items, i + 1
        else:
            items.append(t)
            i += 1
    return items, i


class Scene:
    """Body parts (name -> (position, mass)) and hinge joints (perceptor -> dict) of one robot at rest."""

    def __init__(self, root, robot_types):
        self.root = root
        self.types = robot_types
        self.parts = {}
        self.joints = {}

    def load(self, rel, args):
        with open(os.path.join(self.root, os.path.basename(rel)), encoding="latin-1") as fh:
            tree, _ = parse(tokens(fh.read()))
        body = tree[-1]  # (RSG 0 1) ( ... )
        env = {}
        for item in body:
            if isinstance(item, list) and item and item[0] == "templ":
                for name, value in zip(item[1:], args):
                    env[name] = value
        self.run(body, env, None)

    def value(self, x, env):
        if isinstance(x, list):
            if x and x[0] == "eval":
                return self.evaluate(x[1:], env)
            if x and x[0] == "join":
                return "".join(str(self.value(p, env)) for p in x[1:])
            raise ValueError("unknown form %r" % (x,))
        if x.startswith("$"):
            return env[x]
        if x.startswith('"'):
            return x[1:-1]
        try:
            return float(x)
        except ValueError:
            return x

    def evaluate(self, parts, env):
        vals = [self.value(p, env) for p in parts]
        if any(isinstance(p, str) and p.startswith('"') for p in parts):
            text = "".join(v if isinstance(v, str) else "%g" % v for v in vals)
            m = re.fullmatch(r"NaoType\[(\d+)\]\['(\w+)'\]", text)
            if not m:
                raise ValueError("unknown lookup " + text)
            return self.types[int(m.group(1))][m.group(2)]
        if len(vals) == 1:
            return vals[0]
        a, op, b = vals
        if op == "+":
            return a + b
        if op == "-":
            return a - b
        if op == "*":
            return a * b
        return a / b

    def run(self, items, env, node):
        for item in items:
            if not isinstance(item, list) or not item:
                continue
            head = item[0]
            if head == "def":
                env[item[1]] = self.value(item[2], env)
            elif head == "switch":
                key = str(self.value(item[1], env)).lower()
                for case in item[2:]:
                    if isinstance(case, list) and case and case[0] == key:
                        self.run(case[1:], env, node)
            elif head == "nd":
                self.node(item[1], item[2:], env, node)
            elif head == "importScene":
                args = [self.value(a, env) for a in item[2:]]
                self.imported(item[1], args, env, node)

    def node(self, kind, body, env, parent):
        if kind in ("Transform", "AgentAspect"):
            node = {"name": None, "pos": (0.0, 0.0, 0.0)}
            for item in body:
                if isinstance(item, list) and item and item[0] == "setName":
                    node["name"] = self.value(item[1], env)
                if isinstance(item, list) and item and item[0] == "setLocalPos":
                    node["pos"] = tuple(self.value(v, env) for v in item[1:4])
            if parent is not None:  # nested Transforms (meshes) carry no body
                return
            if kind == "AgentAspect":
                node["name"] = "torso"
            self.run(body, env, node)
            return
        if kind == "RigidBody" and parent is not None:
            for item in body:
                if isinstance(item, list) and item and item[0] == "setBoxTotal":
                    self.parts[parent["name"]] = (parent["pos"], self.value(item[1], env), "box",
                                                  tuple(self.value(v, env) for v in item[2:5]))
            return
        if kind in ("Space",):
            self.run(body, env, parent)

    def imported(self, path, args, env, node):
        name = os.path.basename(path)
        if name == "hingejoint.rsg":
            per, _eff, _b1, b2 = args[0:4]
            anchor, axis = tuple(args[4:7]), tuple(args[7:10])
            other = b2.split("/")[-2]
            self.joints[per] = {"child": node["name"], "parent": "torso" if other == "body" else other,
                                "at": tuple(p + a for p, a in zip(node["pos"], anchor)), "axis": axis,
                                "min": args[10], "max": args[11], "speed": args[12]}
        elif name.startswith(("box_physics", "sphere_physics", "capsule_physics")):
            shape = name.split("_")[0]
            self.parts[node["name"]] = (node["pos"], args[-1], shape, tuple(args[:-1]))
        elif name.startswith(("nao", )):
            self.load(path, args)


def nao_types(root):
    path = os.path.join(root, "..", "..", "..", "naorobottypes.rb")
    text = open(path, encoding="latin-1").read()
    out = []
    for block in re.findall(r"\{(.*?)\}", text, re.S):
        d = {}
        for key, val in re.findall(r"'(\w+)'\s*=>\s*('?[\w.\-]+'?)", block):
            d[key] = val.strip("'") if val.startswith("'") else float(val)
        out.append(d)
    return out


def server_scene(rsg, robot_type):
    scene = Scene(rsg, nao_types(rsg))
    scene.load("nao_hetero.rsg", [float(robot_type)])
    return scene


# ---------------------------------------------------------------- comparison
def to_ours(v):
    """Server frame (x right, y forward) to our file's anchor attributes (x left, y forward)."""
    return (-v[0], v[1], v[2])


def to_model(v):
    """Server frame to the model frame (x forward, y left): robot.py and the axes of the files."""
    return (v[1], -v[0], v[2])


def close(a, b):
    return all(abs(x - y) <= TOL for x, y in zip(a, b))


def leading_float(text):
    """The number the model reader takes: the longest leading decimal ("-0,0175" reads as -0)."""
    m = re.match(r"\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", text)
    return float(m.group(0)) if m else 0.0


def fmt(v):
    return "(%s)" % ", ".join("%.6g" % x for x in v)


def compare_file(scene, path, robot_type, report):
    doc = ET.parse(path).getroot()
    where = "%s" % os.path.basename(path)
    masses = {p.get("name"): float(p.get("mass")) for p in doc.findall("bodypart")}
    for name, (pos, mass, _shape, _size) in scene.parts.items():
        if name not in masses:
            report("%s: part %s missing" % (where, name))
        elif abs(masses[name] - mass) > TOL:
            report("%s: %s mass %g, server %g" % (where, name, masses[name], mass))
    for j in doc.findall("joint"):
        per = j.get("perceptor")
        anchors = j.findall("anchor")
        if per not in scene.joints:
            if anchors:
                report("%s: joint %s not on the server" % (where, per))
            continue
        sj = scene.joints[per]
        for a in anchors:
            part = a.get("part")
            want = to_ours(tuple(x - y for x, y in zip(sj["at"], scene.parts[part][0])))
            got = tuple(leading_float(a.get(k)) for k in "xyz")
            if not close(got, want):
                report("%s: %s anchor on %s %s, server %s" % (where, j.get("name"), part, fmt(got), fmt(want)))
        axis = tuple(float(j.get(k)) for k in ("xaxis", "yaxis", "zaxis"))
        sign = 1 if anchors and anchors[1].get("part") == sj["child"] else -1
        want = tuple(sign * c for c in to_model(sj["axis"]))
        if not close(axis, want):
            report("%s: %s axis %s, server %s" % (where, j.get("name"), fmt(axis), fmt(want)))
        rng = (float(j.get("min")), float(j.get("max")))
        if not close(rng, (sj["min"], sj["max"])):
            report("%s: %s range %s, server %s" % (where, j.get("name"), fmt(rng), fmt((sj["min"], sj["max"]))))


def compare_robot_py(scene, robot, robot_type, report):
    where = "robot.py type %d" % robot_type
    table = dict(robot.anchors(robot_type))
    if robot_type == 4:
        table.update({k: v[:4] for k, v in robot.TOE_ANCHORS.items()})
    for jid, (p0, off0, p1, off1) in table.items():
        name = robot.JOINTS[jid][0] if jid in robot.JOINTS else ("lleg7" if jid == 22 else "rleg7")
        per = {"head1": "hj1", "head2": "hj2"}.get(name, name[0] + name[1] + "j" + name[-1])
        sj = scene.joints[per]
        for part, off in ((p0, off0), (p1, off1)):
            want = to_model(tuple(x - y for x, y in zip(sj["at"], scene.parts[part][0])))
            if not close(off, want):
                report("%s: %s anchor on %s %s, server %s" % (where, name, part, fmt(off), fmt(want)))
    masses = robot.part_masses(robot_type)
    for name, (_pos, mass, _s, _z) in scene.parts.items():
        got = masses.get(name)
        if got is None or abs(got - mass) > TOL:
            report("%s: %s mass %s, server %g" % (where, name, got, mass))
    # The sole: bottom of the foot box below the ankle pitch joint (lj5).
    pos, _m, _s, size = scene.parts["lfoot"]
    sole = scene.joints["llj5"]["at"][2] - (pos[2] - size[2] / 2)
    if abs(robot.ANKLE_TO_SOLE - sole) > TOL:
        report("%s: sole %.4f below the ankle, server %.4f" % (where, robot.ANKLE_TO_SOLE, sole))


def main():
    ap = argparse.ArgumentParser()
    prefix = os.environ.get("RCSS3D_ROOT", "/opt/rcssserver3d")
    ap.add_argument("--rsg", default=os.path.join(prefix, "share/rcssserver3d/rsg/agent/nao"))
    ap.add_argument("--root", default=".")
    opts = ap.parse_args()
    if not os.path.exists(os.path.join(opts.rsg, "nao_hetero.rsg")):
        print("server_body: skipped: no server robot files at %s" % opts.rsg)
        return 77
    sys.path.insert(0, os.path.join(opts.root, "tools", "movs"))
    import robot  # noqa: E402
    found = []
    for t in range(5):
        scene = server_scene(opts.rsg, t)
        compare_file(scene, os.path.join(opts.root, "data", "nao%d.xml" % t), t, found.append)
        if t in (0, 2, 4):
            compare_robot_py(scene, robot, t, found.append)
    for line in found:
        print(line)
    print("server_body: %d differences" % len(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
