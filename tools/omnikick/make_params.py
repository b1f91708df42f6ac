#!/usr/bin/env python3
"""Writes data/movs/parametrosOmnikick.txt, the omnidirectional kick's row table.

The 32 rows (name and nine numbers, written exactly as below) are the kick's
fixed table; the two header comments, the blank-line layout and the closing
comment are ours. Run from the repository root:

    python3 tools/omnikick/make_params.py data/movs/parametrosOmnikick.txt
"""
import sys

HEADER = [
    '# every line that starts with "#" is ignored',
    '# "descricao", a, b, hP0=0.03, hP1, hP2, hP3, duration, footOffset, footOrient',
]

# name, then a, b, hP0, hP1, hP2, hP3, duration, footOffset, footOrient as text
ROWS = [
    "NOTzone1dir1 0.05 0.1 0.03 0.0 0.0 0.0 1 0 0",
    "NOTzone1dir2 0.2 0.4 0.18 0.03 0.03 0.05 5 0.057 0",
    "zone1dir3 0.2 0.4 0.03 0.01 0.01 0.02 0.3 0.025 0",
    "NOTzone1dir4 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "NOTzone1dir5 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "NOTzone1dir6 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "zone1dir7 0.2 0.4 0.03 0.01 0.01 0.02 0.3 0.025 0",
    "NOTzone1dir8 0.2 0.4 0.18 0.03 0.03 0.05 5 0.057 0",
    "zone2dir1 0.3 -0.05 0.05 0.02 0.02 0.05 0.4 0.0 0",
    "zone2dir2 0.1 0.2 0.01 0.01 0.0 0.0 0.3 0.025 0",
    "zone2dir3 0.25 0.2 0.01 0.01 0.0 0.0 0.4 0.025 0",
    "NOTzone2dir4 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "NOTzone2dir5 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "NOTzone2dir6 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "zone2dir7 0.25 0.2 0.01 0.01 0.0 0.0 0.4 0.025 0",
    "zone2dir8 0.3 0.2 0.01 0.01 0.0 0.0 0.2 0.025 0",
    "zone3dir1 0.5 0.2 0.03 0.1 0.00 0.1 0.9 0.0 0",
    "zone3dir2 0.4 0.2 0.03 0.06 0.04 0.04 0.4 0.02 1",
    "zone3dir3 0.3 0.1 0.05 0.01 0.01 0.08 0.6 0.03 0",
    "NOTzone3dir4 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "NOTzone3dir5 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "NOTzone3dir6 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "zone3dir7 0.5 0.1 0.1 0.03 0.03 0.05 0.4 0.03 0",
    "zone3dir8 0.4 0.2 0.03 0.06 0.04 0.04 0.4 0.02 0",
    "NOTzone4dir1 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "NOTzone4dir2 0.4 0.2 0.03 0.04 0.04 0.04 0.4 0.03 0",
    "zone4dir3 0.3 -0.03 0.08 0.02 0.02 0.05 0.3 0.025 0",
    "NOTzone4dir4 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "NOTzone4dir5 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "NOTzone4dir6 0.3 0.2 0.08 0.04 0.06 0.06 5 0 0",
    "zone4dir7 0.4 0.1 0.03 0.01 0.01 0.02 0.4 0.025 0",
    "NOTzone4dir8 0.1 0.2 0.01 0.01 0.0 0.0 0.3 0.025 0",
]

# The earlier parameter sets are not kept; one comment marks where they were.
TRAILER = "# (earlier parameter sets, tuples with notes, not kept)"


def row_line(text):
    name, *numbers = text.split()
    assert len(numbers) == 9, name
    # this row has always carried a second blank before its first number
    first = ",  " if name == "zone4dir3" else ", "
    return name + first + ", ".join(numbers)


def content():
    assert len(ROWS) == 32
    lines = HEADER + [""]
    for group in range(4):
        if group:
            lines.append("")
        lines += [row_line(r) for r in ROWS[group * 8:(group + 1) * 8]]
    return "\n".join(lines) + "\n" + "\n" * 8 + TRAILER + "\n"


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_params.py OUTPUT\n")
        return 2
    with open(argv[1], "w", encoding="utf-8", newline="\n") as f:
        f.write(content())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
