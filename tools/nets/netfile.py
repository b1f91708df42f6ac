"""Writer of the embedded network file format (standard library only).

Layout, little-endian: int32 nIn, nOut, nHidden; then float32 blocks in this order:
means (nIn), standard deviations (nIn), b1 (nHidden), W1 (nHidden x nIn, row per unit),
b2 (nHidden), W2 (nHidden x nHidden), b3 (nOut), W3 (nOut x nHidden).
"""
import math
import struct

STD_FLOOR = 0.1


def block_sizes(n_in, n_out, n_hidden):
    """The float counts of the blocks, in file order."""
    return [n_in, n_in, n_hidden, n_hidden * n_in, n_hidden, n_hidden * n_hidden, n_out, n_out * n_hidden]


def file_length(n_in, n_out, n_hidden):
    return 12 + 4 * sum(block_sizes(n_in, n_out, n_hidden))


def write(path, n_in, n_out, n_hidden, mean, std, b1, w1, b2, w2, b3, w3):
    """Each block is a flat sequence of floats; deviations are floored at STD_FLOOR."""
    std = [max(float(s), STD_FLOOR) for s in std]
    blocks = list(zip((mean, std, b1, w1, b2, w2, b3, w3), block_sizes(n_in, n_out, n_hidden)))
    out = [struct.pack("<3i", n_in, n_out, n_hidden)]
    for values, size in blocks:
        values = [float(v) for v in values]
        if len(values) != size:
            raise ValueError("%s: block of %d values, expected %d" % (path, len(values), size))
        for v in values:
            if not math.isfinite(v):
                raise ValueError("%s: non-finite value" % path)
        out.append(struct.pack("<%df" % size, *values))
    data = b"".join(out)
    assert len(data) == file_length(n_in, n_out, n_hidden)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    """(n_in, n_out, n_hidden, [mean, std, b1, w1, b2, w2, b3, w3]) of a network file, each block a flat list."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12:
        raise ValueError("%s: too short for a network file" % path)
    n_in, n_out, n_hidden = struct.unpack("<3i", data[:12])
    if min(n_in, n_out, n_hidden) <= 0 or len(data) != file_length(n_in, n_out, n_hidden):
        raise ValueError("%s: not a network file of its header's sizes" % path)
    blocks, at = [], 12
    for size in block_sizes(n_in, n_out, n_hidden):
        blocks.append(list(struct.unpack("<%df" % size, data[at:at + 4 * size])))
        at += 4 * size
    return n_in, n_out, n_hidden, blocks


def write_neutral(path, n_in, n_out, n_hidden, out_bias=None):
    """All weights 0, means 0, deviations 1: the output is out_bias (default 0) for any input."""
    write(path, n_in, n_out, n_hidden, [0.0] * n_in, [1.0] * n_in, [0.0] * n_hidden, [0.0] * (n_hidden * n_in),
          [0.0] * n_hidden, [0.0] * (n_hidden * n_hidden), out_bias or [0.0] * n_out, [0.0] * (n_out * n_hidden))
