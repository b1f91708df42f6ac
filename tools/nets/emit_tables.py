#!/usr/bin/env python3
"""Writes the weight tables of one compiled-in network as a C++ include file.

Usage:
  emit_tables.py NETWORK --raw FILE --out FILE.inc   tables from little-endian float32 blocks,
                                                     concatenated in the order listed by --list
  emit_tables.py NETWORK --zeros --out FILE.inc      stand-in tables of the right shapes
  emit_tables.py --list                              networks and their table order

Values are written as hexadecimal float literals so they are bit-exact. A table whose
values are all 0 is written as an empty initialiser of its size.
"""
import argparse
import math
import os
import re
import struct
import sys


def _two_hidden(n_in, hidden, n_out, norm, names=("kern1", "bias1", "kern2", "bias2", "kern3", "bias3")):
    tables = []
    if norm:
        tables += [("mean", n_in), ("stdev", n_in)]
    k1, b1, k2, b2, k3, b3 = names
    tables += [(k1, hidden * n_in), (b1, hidden), (k2, hidden * hidden), (b2, hidden),
               (k3, n_out * hidden), (b3, n_out)]
    return tables


def networks():
    nets = {
        "Dovik": _two_hidden(67, 256, 22, True),
        "goalieSave": _two_hidden(109, 64, 20, True),
        "sym_ext19": _two_hidden(80, 64, 22, True),
        "sym_ext19_kick": _two_hidden(80, 64, 22, True),
        "sym_mlz5_r4_c": _two_hidden(80, 64, 22, True,
                                     ("kernel1", "bias1", "kernel2", "bias2", "kernel3", "bias3")),
        "mlz": [("kernel0", 64 * 42), ("bias0", 64), ("kernel1", 64 * 64), ("bias1", 64),
                ("kernel2", 64 * 64), ("bias2", 64), ("kernel3", 64)],
        "NoiselessTimedBallEstimator": _two_hidden(10, 100, 3, False),
    }
    for n in range(3, 11):
        nets["NoisyTimedBallEstimator%d" % n] = _two_hidden(3 * n + 1, 97 + n, 3, False)
    return nets


def literal(v):
    if not math.isfinite(v):
        raise ValueError("non-finite value %r" % v)
    if v == 0.0:
        return "-0.0f" if math.copysign(1.0, v) < 0 else "0"
    h = float.hex(v)  # e.g. -0x1.99999a0000000p-4
    mant, exp = h.split("p")
    if "." in mant:
        mant = mant.rstrip("0").rstrip(".")
    return "%sp%sf" % (mant, exp)


def emit(name, tables, values, out):
    lines = ["// Weight tables of %s, written by tools/nets/emit_tables.py. Do not edit." % name, ""]
    pos = 0
    for tname, size in tables:
        chunk = values[pos:pos + size]
        pos += size
        if all(v == 0.0 and math.copysign(1.0, v) > 0 for v in chunk):
            lines.append("static const float %s[%d] = {};" % (tname, size))
            continue
        lines.append("static const float %s[] = {" % tname)
        row = []
        for v in chunk:
            row.append(literal(v))
            if len(row) == 8:
                lines.append("    " + ", ".join(row) + ",")
                row = []
        if row:
            lines.append("    " + ", ".join(row) + ",")
        lines.append("};")
    lines.append("")
    tmp = out + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(lines))
    os.replace(tmp, out)


def read(path, tables):
    """An include file emit() wrote, as lists of floats in the order and sizes of tables."""
    with open(path) as f:
        text = f.read()
    values = {}
    for m in re.finditer(r"static const float (\w+)\[(\d*)\] = \{([^}]*)\};", text):
        name, size, body = m.group(1), m.group(2), m.group(3)
        items = [w.strip() for w in body.replace("\n", " ").split(",") if w.strip()]
        if not items:
            values[name] = [0.0] * int(size)
        else:
            values[name] = [float.fromhex(w[:-1]) if w.endswith("f") else float(w) for w in items]
    out = []
    for name, size in tables:
        if name not in values or len(values[name]) != size:
            raise SystemExit("%s: table %s missing or not of %d values" % (path, name, size))
        out.append(values[name])
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("network", nargs="?")
    ap.add_argument("--raw")
    ap.add_argument("--zeros", action="store_true")
    ap.add_argument("--out")
    ap.add_argument("--list", action="store_true")
    a = ap.parse_args(argv)
    nets = networks()
    if a.list:
        for name, tables in sorted(nets.items()):
            print(name, " ".join("%s:%d" % t for t in tables), sum(s for _, s in tables))
        print("total", sum(sum(s for _, s in t) for t in nets.values()))
        return 0
    if a.network not in nets:
        ap.error("unknown network %r" % a.network)
    if not a.out or (a.raw is None) == (not a.zeros):
        ap.error("give --out and exactly one of --raw, --zeros")
    tables = nets[a.network]
    total = sum(s for _, s in tables)
    if a.zeros:
        # Deviations and variances 1 so that nothing divides by zero.
        values = []
        for tname, size in tables:
            values += [1.0 if tname == "stdev" else 0.0] * size
    else:
        with open(a.raw, "rb") as f:
            data = f.read()
        if len(data) != 4 * total:
            sys.exit("%s: %d bytes, expected %d" % (a.raw, len(data), 4 * total))
        values = list(struct.unpack("<%df" % total, data))
    try:
        emit(a.network, tables, values, a.out)
    except ValueError as e:
        sys.exit("%s: %s" % (a.network, e))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
