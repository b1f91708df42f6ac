"""rawkicktune.py without a server: the start writes the committed kick byte for byte for both types, a moved
parameter changes only its own move (angles clamped to the joint's range, durations on whole cycles), and the command
line refuses an unknown parameter or a value that is not a number."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import rawkicktune  # noqa: E402

failures = []


def expect(cond, text):
    if not cond:
        failures.append(text)


def slot_of(text, name):
    m = re.search(r'<slot name="%s" delta="([0-9.]+)">(.*?)</slot>' % name, text, re.S)
    return float(m.group(1)), dict(re.findall(r'id="&([a-z0-9]+);" angle="(-?[0-9.]+)"', m.group(2)))


def written(params):
    with tempfile.TemporaryDirectory() as tmp:
        rawkicktune.write(params, tmp)
        texts = []
        for t in rawkicktune.TYPES:
            with open(os.path.join(tmp, rawkicktune.KEY % t), encoding="latin-1") as fh:
                texts.append(fh.read())
    expect(len(set(texts)) == 1, "types 0 and 2 got different files")
    return texts[0]


with open(rawkicktune.BASE_FILE, encoding="latin-1") as fh:
    base = fh.read()
expect(written({}) == base, "the start does not write the committed file")
expect(len(rawkicktune.PARAMS) == 2 * (1 + len(rawkicktune.MOVED)), "one duration and 14 joints a slot")

# (parameters, slot, expected delta or None, {joint: expected angle text})
CASES = [
    ({"KICK_7": 70.0}, "KICK", None, {"rleg3": "70"}),
    ({"KICK_7": 150.0}, "KICK", None, {"rleg3": "100"}),         # clamped to the hip pitch's range
    ({"back_9": -200.0}, "back", None, {"rleg4": "-130"}),
    ({"back_t": 0.451}, "back", 0.46, {}),                        # whole cycles
    ({"KICK_t": 0.001}, "KICK", 0.02, {}),
]
for params, name, delta, angles in CASES:
    text = written(params)
    d0, a0 = slot_of(base, name)
    d1, a1 = slot_of(text, name)
    expect(d1 == (d0 if delta is None else delta), "%s: delta %s" % (params, d1))
    changed = {j: a for j, a in a1.items() if a0[j] != a}
    expect(changed == angles, "%s: changed %s, expected %s" % (params, changed, angles))
    others = re.sub(r'<slot name="%s".*?</slot>' % name, "", text, flags=re.S)
    expect(others == re.sub(r'<slot name="%s".*?</slot>' % name, "", base, flags=re.S),
           "%s: another slot changed" % params)

for word, says in (("KICK_99=1", "unknown parameter"), ("KICK_7=x", "not a number")):
    with tempfile.TemporaryDirectory() as tmp:
        r = subprocess.run([sys.executable, os.path.join(HERE, "rawkicktune.py"), "write", tmp, word],
                           capture_output=True, text=True)
        expect(r.returncode != 0 and says in r.stderr, "%s accepted: %s" % (word, r.stderr))

for f in failures:
    print("FAIL:", f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
