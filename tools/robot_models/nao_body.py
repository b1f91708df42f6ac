"""The server's robot as the tools share it: joint names, axes and ranges, and body part masses.

One definition for every tool that needs them: make_models.py writes them into data/naoN.xml, the motion
generator (tools/movs/robot.py), the kick approximator and the neutral networks read them from here, and
server_body.py checks them against the server's own robot files. Standard library only.
Angles in degrees, masses in kg, axes in the model frame (x forward, y left, z up).
"""

# id: (name, axis, min, max); the same for every robot type.
JOINTS = {
    0: ("head1", (0, 0, -1), -120, 120), 1: ("head2", (0, 1, 0), -45, 45),
    2: ("lleg1", (0, 0.7071, -0.7071), -90, 1), 3: ("rleg1", (0, 0.7071, 0.7071), -90, 1),
    4: ("lleg2", (1, 0, 0), -25, 45), 5: ("rleg2", (1, 0, 0), -45, 25),
    6: ("lleg3", (0, -1, 0), -25, 100), 7: ("rleg3", (0, -1, 0), -25, 100),
    8: ("lleg4", (0, -1, 0), -130, 1), 9: ("rleg4", (0, -1, 0), -130, 1),
    10: ("lleg5", (0, -1, 0), -45, 75), 11: ("rleg5", (0, -1, 0), -45, 75),
    12: ("lleg6", (1, 0, 0), -45, 25), 13: ("rleg6", (1, 0, 0), -25, 45),
    14: ("larm1", (0, -1, 0), -120, 120), 15: ("rarm1", (0, -1, 0), -120, 120),
    16: ("larm2", (0, 0, 1), -1, 95), 17: ("rarm2", (0, 0, 1), -95, 1),
    18: ("larm3", (1, 0, 0), -120, 120), 19: ("rarm3", (1, 0, 0), -120, 120),
    20: ("larm4", (0, 0, 1), -90, 1), 21: ("rarm4", (0, 0, 1), -1, 90),
}
# Type 4's toe hinges (lleg7, rleg7).
TOE_AXIS = (0, -1, 0)
TOE_RANGE = (-1, 70)


def joint_range(joint):
    """(min, max) of a joint id in degrees."""
    return JOINTS[joint][2], JOINTS[joint][3]


# Body parts in the order of the model files.
MASSES = {
    "head": 0.35, "neck": 0.05, "torso": 1.2171, "lshoulder": 0.07, "rshoulder": 0.07,
    "lupperarm": 0.15, "rupperarm": 0.15, "lelbow": 0.035, "relbow": 0.035,
    "llowerarm": 0.2, "rlowerarm": 0.2, "lhip1": 0.09, "rhip1": 0.09, "lhip2": 0.125,
    "rhip2": 0.125, "lthigh": 0.275, "rthigh": 0.275, "lshank": 0.225, "rshank": 0.225,
    "lankle": 0.125, "rankle": 0.125, "lfoot": 0.2, "rfoot": 0.2,
}
# Type 4's toe: the front of the 0.16 m foot.
TOE_LENGTH = 0.035517656
# Type 4 shares the foot's 0.2 kg between foot and toe by length, at half density.
TOE_MASS = 0.2 * TOE_LENGTH / 0.16 * 0.5


def part_masses(robot_type):
    """name -> mass of every body part of a robot type, in the order of the model files."""
    if robot_type != 4:
        return dict(MASSES)
    m = dict(MASSES, ltoe=TOE_MASS, rtoe=TOE_MASS)
    m["lfoot"] = m["rfoot"] = 0.2 - TOE_MASS
    return m
