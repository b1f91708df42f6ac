#!/usr/bin/env bash
# Runs one fuzz target of the sanitizer build for a while:
#   scripts/fuzz.sh TARGET [SECONDS]      (default 60 s)
# TARGET is one of: perception framing say xml_files text_files network_file command_line.
# The build is the one scripts/test.sh makes (build-sanitize/, or FUZZ_BUILD=DIR). New inputs
# the fuzzer finds go to DIR/fuzz/TARGET/corpus, never into the committed seeds under
# tests/fuzz/corpus/TARGET; a crash, leak, hang (over 2 s) or use of more than 512 MB ends the
# run with status 1 and its reproducer printed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS]" >&2
  exit 2
fi
target=$1
seconds=${2:-60}
case "$seconds" in '' | *[!0-9]*)
  echo "fuzz.sh: SECONDS must be a whole number" >&2
  exit 2
  ;;
esac
build=${FUZZ_BUILD:-build-sanitize}
bin=$build/tests/fuzz/fuzz_$target
seeds=tests/fuzz/corpus/$target
if [ ! -x "$bin" ] || [ ! -d "$seeds" ]; then
  echo "fuzz.sh: no target '$target' in $build (build it with scripts/test.sh, or cmake" \
    "-DCMAKE_CXX_COMPILER=clang++ -DENABLE_FUZZING=ON)" >&2
  exit 2
fi
work=$build/fuzz/$target
mkdir -p "$work/corpus" "$work/artifacts"
rm -f "$work"/artifacts/*

# A smaller quarantine than ASan's 256 MB leaves the memory limit to the code under test.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
status=0
"$bin" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=512 -print_final_stats=1 -close_fd_mask=3 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds" || status=$?
if [ "$status" -ne 0 ]; then
  for f in "$work"/artifacts/*; do
    [ -f "$f" ] || continue
    echo "fuzz.sh: $target: reproducer $f ($(stat -c %s "$f") bytes), base64:"
    head -c 65536 "$f" | base64
    echo "fuzz.sh: run it again with: $bin $f"
  done
  echo "fuzz.sh: $target FAILED (status $status)" >&2
  exit 1
fi
