#!/usr/bin/env python3
"""Writes the five robot model files data/nao0.xml .. data/nao4.xml.

The files are plain ASCII with LF line ends. Run from the repository root:
    python3 tools/robot_models/make_models.py
"""
import os
import sys

PARTS = [
    ("head", "0.35"), ("neck", "0.05"), ("torso", "1.2171"),
    ("lshoulder", "0.07"), ("rshoulder", "0.07"),
    ("lupperarm", "0.15"), ("rupperarm", "0.15"),
    ("lelbow", "0.035"), ("relbow", "0.035"),
    ("llowerarm", "0.2"), ("rlowerarm", "0.2"),
    ("lhip1", "0.09"), ("rhip1", "0.09"),
    ("lhip2", "0.125"), ("rhip2", "0.125"),
    ("lthigh", "0.275"), ("rthigh", "0.275"),
    ("lshank", "0.225"), ("rshank", "0.225"),
    ("lankle", "0.125"), ("rankle", "0.125"),
    ("lfoot", "0.2"), ("rfoot", "0.2"),
]
# Type 4 splits the 0.2 kg foot by toe length (0.035517656 of 0.16 m, half density).
FOOT4 = "0.177801465"
TOES = [("ltoe", "0.022198535"), ("rtoe", "0.022198535")]

# name, perceptor, effector, (xaxis, yaxis, zaxis), min, max,
# first anchor (part, x, y, z), second anchor (part, x, y, z); texts as written
JOINTS = [
    ("head1", "hj1", "he1", ("0", "0", "-1"), "-120", "120",
     ("neck", "0", "0", "0.0"), ("torso", "0", "0", "0.09")),
    ("head2", "hj2", "he2", ("0", "1", "0"), "-45", "45",
     ("head", "0", "0", "-0.005"), ("neck", "0", "0", "0.06")),
    ("lleg1", "llj1", "lle1", ("0", "0.7071", "-0.7071"), "-90", "1",
     ("torso", "0.055", "-0.01", "-0.115"), ("lhip1", "0", "0", "0")),
    ("rleg1", "rlj1", "rle1", ("0", "0.7071", "0.7071"), "-90", "1",
     ("torso", "-0.055", "-0.01", "-0.115"), ("rhip1", "0", "0", "0")),
    ("lleg2", "llj2", "lle2", ("1", "0", "0"), "-25", "45",
     ("lhip1", "0", "0", "0"), ("lhip2", "0", "0", "0")),
    ("rleg2", "rlj2", "rle2", ("1", "0", "0"), "-45", "25",
     ("rhip1", "0", "0", "0"), ("rhip2", "0", "0", "0")),
    ("lleg3", "llj3", "lle3", ("0", "-1", "0"), "-25", "100",
     ("lhip2", "0", "0", "0"), ("lthigh", "0", "-0.01", "0.04")),
    ("rleg3", "rlj3", "rle3", ("0", "-1", "0"), "-25", "100",
     ("rhip2", "0", "0", "0"), ("rthigh", "0", "-0.01", "0.04")),
    ("lleg4", "llj4", "lle4", ("0", "-1", "0"), "-130", "1",
     ("lthigh", "0", "-0.005", "-0.08"), ("lshank", "0", "-0.01", "0.045")),
    ("rleg4", "rlj4", "rle4", ("0", "-1", "0"), "-130", "1",
     ("rthigh", "0", "-0.005", "-0.08"), ("rshank", "0", "-0.01", "0.045")),
    ("lleg5", "llj5", "lle5", ("0", "-1", "0"), "-45", "75",
     ("lshank", "0", "-0.01", "-0.055"), ("lankle", "0", "0", "0")),
    ("rleg5", "rlj5", "rle5", ("0", "-1", "0"), "-45", "75",
     ("rshank", "0", "-0.01", "-0.055"), ("rankle", "0", "0", "0")),
    ("lleg6", "llj6", "lle6", ("1", "0", "0"), "-45", "25",
     ("lankle", "0", "0", "-0.005"), ("lfoot", "0", "-0.03", "0.035")),
    ("rleg6", "rlj6", "rle6", ("1", "0", "0"), "-25", "45",
     ("rankle", "0", "0", "-0.005"), ("rfoot", "0", "-0.03", "0.035")),
    ("larm1", "laj1", "lae1", ("0", "-1", "0"), "-120", "120",
     ("torso", "0.098", "0", "0.075"), ("lshoulder", "0", "0", "0")),
    ("rarm1", "raj1", "rae1", ("0", "-1", "0"), "-120", "120",
     ("torso", "-0.098", "0", "0.075"), ("rshoulder", "0", "0", "0")),
    ("larm2", "laj2", "lae2", ("0", "0", "1"), "-1", "95",
     ("lshoulder", "0", "0", "0"), ("lupperarm", "-0.01", "-0.02", "0")),
    ("rarm2", "raj2", "rae2", ("0", "0", "1"), "-95", "1",
     ("rshoulder", "0", "0", "0"), ("rupperarm", "0.01", "-0.02", "0")),
    ("larm3", "laj3", "lae3", ("1", "0", "0"), "-120", "120",
     ("lupperarm", "-0.01", "0.07", "0.009"), ("lelbow", "0", "0", "0")),
    ("rarm3", "raj3", "rae3", ("1", "0", "0"), "-120", "120",
     ("rupperarm", "0.01", "0.07", "0.009"), ("relbow", "0", "0", "0")),
    ("larm4", "laj4", "lae4", ("0", "0", "1"), "-90", "1",
     ("lelbow", "0", "0", "0"), ("llowerarm", "0", "-0.05", "0")),
    ("rarm4", "raj4", "rae4", ("0", "0", "1"), "-1", "90",
     ("relbow", "0", "0", "0"), ("rlowerarm", "0", "-0.05", "0")),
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


def joint_open(name, per, eff, axis, lo, hi):
    return ('  <joint name="%s" perceptor="%s" effector="%s" xaxis="%s" yaxis="%s" zaxis="%s" '
            'min="%s" max="%s"' % (name, per, eff, axis[0], axis[1], axis[2], lo, hi))


def model(robot_type):
    out = ['<?xml version="1.0" encoding="ISO-8859-1"?>\n',
           '<agentmodel name="nao" type="humanoid" rsgfile="nao/nao_hetero.rsg %d">\n' % robot_type,
           '  <!-- body parts: id is the order of the elements -->\n']
    parts = PARTS + (TOES if robot_type == 4 else [])
    for name, mass in parts:
        if robot_type == 4 and name in ("lfoot", "rfoot"):
            mass = FOOT4
        out.append('  <bodypart name="%s" mass="%s"/>\n' % (name, mass))
    out.append('  <!-- hinge joints: id is the order of the elements -->\n')
    diffs = DIFFS.get(robot_type, [])
    for jid, (name, per, eff, axis, lo, hi, a0, a1) in enumerate(JOINTS):
        anchors = [list(a0), list(a1)]
        for did, k, attr, text in diffs:
            if did == jid:
                anchors[k]["xyz".index(attr) + 1] = text
        out.append(joint_open(name, per, eff, axis, lo, hi) + '>\n')
        out.append(anchor(0, anchors[0]))
        out.append(anchor(1, anchors[1]))
        out.append('  </joint>\n')
    if robot_type in (0, 2):
        out.append(joint_open("lleg7", "llj7", "lle7", ("0", "0", "0"), "0", "0") + '/>\n')
        out.append(joint_open("rleg7", "rlj7", "rle7", ("0", "0", "0"), "0", "0") + '/>\n')
    elif robot_type == 4:
        for side, foot, toe in (("l", "lfoot", "ltoe"), ("r", "rfoot", "rtoe")):
            out.append(joint_open(side + "leg7", side + "lj7", side + "le7", ("0", "-1", "0"), "-1", "70") + '>\n')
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
