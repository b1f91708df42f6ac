#!/usr/bin/env bash
# Rebuilds every network file and compiled-in table from fixed seeds; a rerun on the
# same machine gives byte-identical files.
#   tools/nets/regenerate.sh [--quick] [--out DIR] [--build DIR] [--jobs N]
# --quick runs the whole pipeline on tiny data (for CI; use it with --out).
# Needs the build's ball_data and teacher_rollout targets and Debian's python3-numpy.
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
  scenarios=3; cycles=150; clone_epochs=1
else
  trajectories=20000; epochs=20; samples=300000
  scenarios=400; cycles=600; clone_epochs=30
fi

data_dir=$out/data/skills/neuralEngine
tables_dir=$out/skills/networks/weights
mkdir -p "$data_dir" "$tables_dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ball_data=$build/ball_data
teacher_rollout=$build/teacher_rollout
for tool in ball_data teacher_rollout; do
  if [ ! -x "$build/$tool" ]; then
    cmake --build "$build" --target "$tool" >/dev/null
  fi
done

# Networks trained on the real server (tools/nets/server_regenerate.sh) are kept as committed.
server_trained="S_12h7c_.Sprint0.bin S_12h7e_.Sprint2.bin S_12h7j.Sprint4.bin T_12a4_.SprintStop0.bin
  T_12a2_.SprintStop2.bin W_3d5_.Run0.bin W_3d3_.Run2.bin W_3d6b.Run4.bin Z_2.RunStop0.bin Z_5.RunStop2.bin"
mkdir -p "$work/server"
for name in $server_trained; do cp "$root/data/skills/neuralEngine/$name" "$work/server/$name"; done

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

# The sprint and run files come from the real server (tools/nets/server_regenerate.sh).
mkdir -p "$work/clone"
for name in $server_trained; do cp "$work/server/$name" "$data_dir/$name"; done

# The type-4 gait policy (`sym_mlz5_r4_c`, seed 40) and its sprint network (`sym_ext19`,
# seed 41), cloned from the type-4 walk through the inverse of the policy's action mapping.
printf '%s\n' "gait4 sym_mlz5_r4_c 40" "sprintrot4 sym_ext19 41" \
  | PY=$py ROOT=$root TR=$teacher_rollout W=$work/clone N=$scenarios C=$cycles E=$clone_epochs \
  xargs -P "$jobs" -L 1 sh -c \
  '"$TR" 4 "$1" "$3" "$N" "$C" "$W/$2.f32" 2>"$W/$2.log" &&
   "$PY" "$ROOT/tools/nets/train_clone.py" "$W/$2.f32" 80 "$W/$2.raw" --outputs 22 --raw --epochs "$E" \
     2>>"$W/$2.log"' sh \
  || true
for name in sym_mlz5_r4_c sym_ext19; do
  if [ ! -s "$work/clone/$name.raw" ]; then
    echo "regenerate.sh: cloning $name failed:" >&2
    cat "$work/clone/$name.log" >&2 || true
    exit 1
  fi
  tail -n 1 "$work/clone/$name.log" >&2
  "$py" "$root/tools/nets/emit_tables.py" "$name" --raw "$work/clone/$name.raw" --out "$tables_dir/$name.inc"
done
