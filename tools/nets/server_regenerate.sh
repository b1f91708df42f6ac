#!/usr/bin/env bash
# Retrains the sprint, run and stop networks of robot types 0, 2 and 4 on the real server:
# teacher rollouts of the main walk, a first clone, then DAgger rounds (the clone runs, the
# walk beside it labels its states and takes a share of the steps), each round retrained on
# everything recorded so far. The job lists are tools/nets/jobs/TYPE-STAGE.jobs (made by
# server_jobs.py, see jobs/README); @DATA@ stands for the records directory, @NETS@ for the
# networks of the previous round. Needs root, the installed server and the build's
# server_rollout; about 25 minutes per type with 4 trials side by side.
#   tools/nets/server_regenerate.sh [--types "0 2 4"] [--work DIR] [--out DIR] [--build DIR] [--quick]
# --quick: the first two jobs of each list and one epoch (a check of the pipeline).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
types="0 2 4"
work=""
out=$root
build=$root/build
quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --types) types=$2; shift ;;
    --work) work=$2; shift ;;
    --out) out=$2; shift ;;
    --build) build=$2; shift ;;
    --quick) quick=1 ;;
    *) echo "usage: $0 [--types LIST] [--work DIR] [--out DIR] [--build DIR] [--quick]" >&2; exit 2 ;;
  esac
  shift
done
py=${PYTHON:-/usr/bin/python3}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
data=$work/records
mkdir -p "$data" "$out/data/skills/neuralEngine"
epochs=60
prefix=${NETS_NETNS_PREFIX:-tune-nets}

run_jobs() {  # list nets
  local list=$1 nets=$2 n=1000000
  [ "$quick" = 1 ] && n=2
  grep -v '^#' "$list" | head -n "$n" | sed "s|@DATA@|$data|g; s|@NETS@|$nets|g" \
    | "$py" "$here/server_trials.py" - --build "$build" --prefix "$prefix" --seconds 30 >>"$work/trials.jsonl"
}

# Type 0 first: its sprint stop file serves type 4 as well. Type 4's run stop stays neutral.
for type in $types; do
  # Types 2 and 4 were trained for 40 epochs (teacher rollouts only so far).
  epochs=60
  [ "$type" != 0 ] && epochs=40
  [ "$quick" = 1 ] && epochs=1
  nets=$work/nets$type-0
  mkdir -p "$nets"
  cp "$root"/data/skills/neuralEngine/*.bin "$nets/"
  run_jobs "$here/jobs/$type-teach.jobs" "$nets"
  "$here/server_train.sh" "$type" "$data" "$nets" "$epochs"
  round=0
  for list in "$here"/jobs/"$type"-dagger*.jobs; do
    [ -e "$list" ] || continue
    next=$work/nets$type-$((round + 1))
    cp -r "$nets" "$next"
    run_jobs "$list" "$nets"
    "$here/server_train.sh" "$type" "$data" "$next" "$epochs"
    nets=$next
    round=$((round + 1))
  done
  "$py" "$here/server_summary.py" "$work/trials.jsonl" >&2
  case "$type" in
    0) files="S_12h7c_.Sprint0.bin T_12a4_.SprintStop0.bin W_3d5_.Run0.bin Z_2.RunStop0.bin" ;;
    2) files="S_12h7e_.Sprint2.bin T_12a2_.SprintStop2.bin W_3d3_.Run2.bin Z_5.RunStop2.bin" ;;
    4) files="S_12h7j.Sprint4.bin W_3d6b.Run4.bin" ;;
  esac
  for f in $files; do cp "$nets/$f" "$out/data/skills/neuralEngine/$f"; done
  # The run of a type with a held-teacher list (TYPE-hold.jobs) comes from that teacher alone.
  if [ -e "$here/jobs/$type-hold.jobs" ]; then
    held=$work/held$type
    mkdir -p "$held/records"
    cp -r "$nets" "$held/nets"
    data_saved=$data
    data=$held/records
    run_jobs "$here/jobs/$type-hold.jobs" "$held/nets"
    data=$data_saved
    LABELS=--hold "$here/server_train.sh" "$type" "$held/records" "$held/nets" "$epochs"
    case "$type" in
      0) f=W_3d5_.Run0.bin ;;
      2) f=W_3d3_.Run2.bin ;;
      4) f=W_3d6b.Run4.bin ;;
    esac
    cp "$held/nets/$f" "$out/data/skills/neuralEngine/$f"
  fi
done
