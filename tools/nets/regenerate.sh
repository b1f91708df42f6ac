#!/usr/bin/env bash
# Rebuilds every network file and compiled-in table from fixed seeds; a rerun on the
# same machine gives byte-identical files.
#   tools/nets/regenerate.sh [--quick] [--out DIR] [--build DIR] [--jobs N]
# --quick runs the whole pipeline on tiny data (for CI; use it with --out).
# Needs the build's ball_data target and Debian's python3-numpy.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root
build=$root/build
quick=0
jobs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --out) out=$2; shift ;;
    --build) build=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    *) echo "usage: $0 [--quick] [--out DIR] [--build DIR] [--jobs N]" >&2; exit 2 ;;
  esac
  shift
done

py=${PYTHON:-/usr/bin/python3}
"$py" -c 'import numpy' || { echo "regenerate.sh: $py has no numpy (install python3-numpy)" >&2; exit 1; }
export OPENBLAS_NUM_THREADS=1

if [ "$quick" = 1 ]; then
  trajectories=300; epochs=1; samples=3000
else
  trajectories=20000; epochs=20; samples=300000
fi

data_dir=$out/data/skills/neuralEngine
tables_dir=$out/skills/networks/weights
mkdir -p "$data_dir" "$tables_dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ball_data=$build/ball_data
[ -x "$ball_data" ] || cmake --build "$build" --target ball_data >/dev/null

# Networks trained on the real server (tools/nets/server_regenerate.sh; the type-4 gait and
# sprint-turn tables: tools/nets/server_train_rot.py) are kept as committed.
server_trained="S_12h7c_.Sprint0.bin S_12h7e_.Sprint2.bin S_12h7j.Sprint4.bin T_12a4_.SprintStop0.bin
  T_12a2_.SprintStop2.bin W_3d5_.Run0.bin W_3d3_.Run2.bin W_3d6b.Run4.bin Z_2.RunStop0.bin Z_5.RunStop2.bin
  Z_4_.RunStop4.bin"
server_tables="sym_mlz5_r4_c sym_ext19"
mkdir -p "$work/server"
for name in $server_trained; do cp "$root/data/skills/neuralEngine/$name" "$work/server/$name"; done
for name in $server_tables; do cp "$root/skills/networks/weights/$name.inc" "$work/server/$name.inc"; done

# Skill networks: neutral.
"$py" "$root/tools/nets/make_neutral.py" --data "$data_dir" --tables "$tables_dir"

# Ball predictors: synthetic data (seed 1; the noiseless one seed 3), one network per n.
mkdir -p "$work/noisy" "$work/noiseless"
"$ball_data" 1 "$trajectories" "$work/noisy"
"$ball_data" 3 "$trajectories" "$work/noiseless" --noiseless
{
  for n in 3 4 5 6 7 8 9 10; do
    echo "$work/noisy/ball_n$n.f32 $n $work/NoisyTimedBallEstimator$n.raw"
  done
  echo "$work/noiseless/ball_n3.f32 3 $work/NoiselessTimedBallEstimator.raw"
} | PY=$py ROOT=$root EPOCHS=$epochs SAMPLES=$samples xargs -P "$jobs" -L 1 sh -c \
  '"$PY" "$ROOT/tools/nets/train_ball.py" "$1" "$2" "$3" --epochs "$EPOCHS" --max-samples "$SAMPLES" 2>"$3.log"' sh \
  || true
for name in NoisyTimedBallEstimator3 NoisyTimedBallEstimator4 NoisyTimedBallEstimator5 NoisyTimedBallEstimator6 \
            NoisyTimedBallEstimator7 NoisyTimedBallEstimator8 NoisyTimedBallEstimator9 NoisyTimedBallEstimator10 \
            NoiselessTimedBallEstimator; do
  if [ ! -s "$work/$name.raw" ]; then
    echo "regenerate.sh: training $name failed:" >&2
    cat "$work/$name.raw.log" >&2 || true
    exit 1
  fi
  tail -n 1 "$work/$name.raw.log" >&2
  "$py" "$root/tools/nets/emit_tables.py" "$name" --raw "$work/$name.raw" --out "$tables_dir/$name.inc"
done

# The sprint, run and type-4 policy networks come from the real server.
for name in $server_trained; do cp "$work/server/$name" "$data_dir/$name"; done
for name in $server_tables; do cp "$work/server/$name.inc" "$tables_dir/$name.inc"; done
# The sprint's steering input limited (a no-op on the committed table), then its kick network made from it.
"$py" "$root/tools/nets/make_sprint_rot.py" --tables "$tables_dir"
"$py" "$root/tools/nets/make_sprint_kick.py" --tables "$tables_dir"
