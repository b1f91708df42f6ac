#!/usr/bin/env bash
# Regenerates the robot model files into a temporary folder and compares them
# byte for byte with the committed ones.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
mkdir "$out/data"
python3 "$here/make_models.py" "$out"
for t in 0 1 2 3 4; do
  cmp "$out/data/nao$t.xml" "$here/../../data/nao$t.xml"
done
