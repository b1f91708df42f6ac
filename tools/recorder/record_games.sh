#!/usr/bin/env bash
# Records the games of bench/recordings on the real server: one lone player each, sync mode,
# 60 simulated seconds, each perception written by record_perceptions.py, then packed.
# usage: tools/recorder/record_games.sh BUILD_DIR [OUT_DIR]   (root: the harness needs namespaces)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
out=${2:-$here/../../bench/recordings}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trial=${TRIAL:-/work/shared/realserver/trial.py}

record() {  # name type unum netns trial-args...
  local name=$1 type=$2 unum=$3 ns=$4
  shift 4
  RCSS3D_NETNS=$ns python3 "$trial" --sync --seconds 60 --kickoff --soccer-var NotStandingMaxTime=1000 \
    --json "$work/$name.json" "$@" \
    --players "python3 $here/record_perceptions.py --out $work/$name.txt -- $build/teamagent -h 127.0.0.1 -p {port} -u $unum -r $type -t Alpha" \
    2> "$work/$name.log"
}

# Field players: placed at (-5, 0), then hit at torso height by a fast ball twice (falls, get-ups).
hits=(--at 4 '(agent (unum 9) (team Left) (move -5 0 0.4 0))' --at 8 '(ball (pos -4.4 0 0.45) (vel -12 0 0.5))'
      --at 30 '(ball (pos -4 2 0.45) (vel -12 0 0.5))')
record type0-field 0 9 rec-cycle-1 "${hits[@]}" &
record type2-field 2 9 rec-cycle-2 "${hits[@]}" &
record type4-field 4 9 rec-cycle-3 "${hits[@]}" &
# The keeper: three shots at its goal.
record type4-keeper 4 1 rec-cycle-4 --at 6 '(ball (pos -8 1 0.1) (vel -7 -0.5 1.5))' \
  --at 20 '(ball (pos -9 -2 0.1) (vel -6 0.8 0.5))' --at 35 '(ball (pos -7 0 0.1) (vel -8 0 2))' &
wait
mkdir -p "$out"
for name in type0-field type2-field type4-field type4-keeper; do
  tar -C "$work" -cJf "$out/$name.tar.xz" "$name.txt"
  echo "$name: $(wc -l < "$work/$name.txt") messages"
done
