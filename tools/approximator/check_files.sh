#!/usr/bin/env bash
# Regenerates the approximator files into a temporary folder and compares
# them byte for byte with the committed ones.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$here/make_kick_approximator.py" --out "$out"
for f in oKick20RightRPF8Ver2_weights.txt oKick20RightRPF8Ver2_bias.txt; do
  cmp "$out/$f" "$here/../../data/movs/type4/kick/$f"
done
