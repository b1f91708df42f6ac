#!/usr/bin/env python3
"""Writes the five robot model files data/nao0.xml .. data/nao4.xml.

The files are plain ASCII with LF line ends. Run from the repository root:
    python3 tools/robot_models/make_models.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nao_body  # noqa: E402

# By joint id: perceptor, effector, first anchor (part, x, y, z), second anchor (part, x, y, z), texts as
# written (the anchors in the file's frame); names, axes and ranges are nao_body's.
JOINTS = [
    ("hj1", "he1", ("neck", "0", "0", "0.0"), ("torso", "0", "0", "0.09")),
    ("hj2", "he2", ("head", "0", "0", "-0.005"), ("neck", "0", "0", "0.06")),
    ("llj1", "lle1", ("torso", "0.055", "-0.01", "-0.115"), ("lhip1", "0", "0", "0")),
    ("rlj1", "rle1", ("torso", "-0.055", "-0.01", "-0.115"), ("rhip1", "0", "0", "0")),
    ("llj2", "lle2", ("lhip1", "0", "0", "0"), ("lhip2", "0", "0", "0")),
    ("rlj2", "rle2", ("rhip1", "0", "0", "0"), ("rhip2", "0", "0", "0")),
    ("llj3", "lle3", ("lhip2", "0", "0", "0"), ("lthigh", "0", "-0.01", "0.04")),
    ("rlj3", "rle3", ("rhip2", "0", "0", "0"), ("rthigh", "0", "-0.01", "0.04")),
    ("llj4", "lle4", ("lthigh", "0", "-0.005", "-0.08"), ("lshank", "0", "-0.01", "0.045")),
    ("rlj4", "rle4", ("rthigh", "0", "-0.005", "-0.08"), ("rshank", "0", "-0.01", "0.045")),
    ("llj5", "lle5", ("lshank", "0", "-0.01", "-0.055"), ("lankle", "0", "0", "0")),
    ("rlj5", "rle5", ("rshank", "0", "-0.01", "-0.055"), ("rankle", "0", "0", "0")),
    ("llj6", "lle6", ("lankle", "0", "0", "-0.005"), ("lfoot", "0", "-0.03", "0.035")),
    ("rlj6", "rle6", ("rankle", "0", "0", "-0.005"), ("rfoot", "0", "-0.03", "0.035")),
    ("laj1", "lae1", ("torso", "0.098", "0", "0.075"), ("lshoulder", "0", "0", "0")),
    ("raj1", "rae1", ("torso", "-0.098", "0", "0.075"), ("rshoulder", "0", "0", "0")),
    ("laj2", "lae2", ("lshoulder", "0", "0", "0"), ("lupperarm", "-0.01", "-0.02", "0")),
    ("raj2", "rae2", ("rshoulder", "0", "0", "0"), ("rupperarm", "0.01", "-0.02", "0")),
    ("laj3", "lae3", ("lupperarm", "-0.01", "0.07", "0.009"), ("lelbow", "0", "0", "0")),
    ("raj3", "rae3", ("rupperarm", "0.01", "0.07", "0.009"), ("relbow", "0", "0", "0")),
    ("laj4", "lae4", ("lelbow", "0", "0", "0"), ("llowerarm", "0", "-0.05", "0")),
    ("raj4", "rae4", ("relbow", "0", "0", "0"), ("rlowerarm", "0", "-0.05", "0")),
]

# Per type: joint id -> (anchor 0 or 1, attribute, new text)
DIFFS = {
    1: [(6, 1, "z", "0.05832"), (7, 1, "z", "0.05832"),
        (10, 0, "z", "-0.07332"), (11, 0, "z", "-0.07332"),
        (18, 0, "y", "0.10664"), (19, 0, "y", "0.10664")],
    3: [(2, 0, "x", "0.072954143"), (3, 0, "x", "-0.072954143"),
        (6, 1, "z", "0.067868424"), (7, 1, "z", "0.067868424"),
        (10, 0, "z", "-0.082868424"), (11, 0, "z", "-0.082868424"),
        (18, 0, "y", "0.125736848"), (19, 0, "y", "0.125736848")],
    # The shorter foot part sits 0.017758828 further back; the ankle roll stays 0.03 behind its centre.
    4: [(12, 0, "y", "-0.017758828"), (13, 0, "y", "-0.017758828")],
}


def anchor(index, a):
    part, x, y, z = a
    return '    <anchor index="%d" part="%s" x="%s" y="%s" z="%s"/>\n' % (index, part, x, y, z)


def number(v):
    """A value as the files write it: the shortest text, at most nine digits."""
    return "%.9g" % v


def joint_open(name, per, eff, axis, rng):
    return ('  <joint name="%s" perceptor="%s" effector="%s" xaxis="%s" yaxis="%s" zaxis="%s" '
            'min="%s" max="%s"' % ((name, per, eff) + tuple(number(v) for v in axis + rng)))


def model(robot_type):
    out = ['<?xml version="1.0" encoding="ISO-8859-1"?>\n',
           '<agentmodel name="nao" type="humanoid" rsgfile="nao/nao_hetero.rsg %d">\n' % robot_type,
           '  <!-- body parts: id is the order of the elements -->\n']
    for name, mass in nao_body.part_masses(robot_type).items():
        out.append('  <bodypart name="%s" mass="%s"/>\n' % (name, number(mass)))
    out.append('  <!-- hinge joints: id is the order of the elements -->\n')
    diffs = DIFFS.get(robot_type, [])
    for jid, (per, eff, a0, a1) in enumerate(JOINTS):
        name, axis, lo, hi = nao_body.JOINTS[jid]
        anchors = [list(a0), list(a1)]
        for did, k, attr, text in diffs:
            if did == jid:
                anchors[k]["xyz".index(attr) + 1] = text
        out.append(joint_open(name, per, eff, axis, (lo, hi)) + '>\n')
        out.append(anchor(0, anchors[0]))
        out.append(anchor(1, anchors[1]))
        out.append('  </joint>\n')
    if robot_type in (0, 2):
        out.append(joint_open("lleg7", "llj7", "lle7", (0, 0, 0), (0, 0)) + '/>\n')
        out.append(joint_open("rleg7", "rlj7", "rle7", (0, 0, 0), (0, 0)) + '/>\n')
    elif robot_type == 4:
        for side, foot, toe in (("l", "lfoot", "ltoe"), ("r", "rfoot", "rtoe")):
            out.append(joint_open(side + "leg7", side + "lj7", side + "le7", nao_body.TOE_AXIS,
                                  nao_body.TOE_RANGE) + '>\n')
            out.append(anchor(0, (foot, "0", "0.062241172", "-0.01")))
            out.append(anchor(1, (toe, "0", "-0.017758828", "-0.005")))
            out.append('  </joint>\n')
    out.append('</agentmodel>\n')
    return "".join(out)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    for t in range(5):
        path = os.path.join(root, "data", "nao%d.xml" % t)
        with open(path, "w", encoding="ascii", newline="\n") as f:
            f.write(model(t))


if __name__ == "__main__":
    main()
