#!/usr/bin/env bash
# Regenerates the Dovik kick network from its table and compares it byte for
# byte with the committed include file.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$here/make_dovik_kick.py" --out "$out/Dovik.inc"
cmp "$out/Dovik.inc" "$here/../../skills/networks/weights/Dovik.inc"
