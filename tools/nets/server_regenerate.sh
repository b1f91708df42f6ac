#!/usr/bin/env bash
# Retrains the sprint, run and stop networks of robot types 0, 2 and 4 on the real server
# (tools/nets/README.md): teacher rollouts of the main walk with its commands held for each
# network step (jobs/TYPE-held.jobs), a first clone, then DAgger rounds (jobs/TYPE-helddagger*.jobs:
# the clone runs, the held walk beside it labels its states and takes a share of the steps),
# each round retrained on everything recorded so far. @DATA@ in a job list stands for the
# records directory, @NETS@ for the networks of the previous round, @BASE@ for the files the game rounds
# start from. Needs root, the installed
# server and the build's server_rollout; about 15 minutes per type with 3 trials side by side.
#   tools/nets/server_regenerate.sh [--types "0 2 4"] [--work DIR] [--out DIR] [--build DIR] [--quick]
#       [--fast|--slow|--game|--stops|--start|--own-stops [--records DIR]]
# --quick: the first two jobs of each skill in each list and one epoch (a check of the pipeline).
# --fast: the faster teacher instead (walk step period 0.12 s, forward 0.6: jobs/TYPE-fast.jobs, then
# jobs/TYPE-fastdagger1..2.jobs); only the files that measured no worse are written (fast_files below:
# type 4's sprint, so --fast --types 4 makes all that is shipped).
# --slow: type 0's sprint from the held walk started slow (stepping every 0.12 s, forward 0.35 rising to 0.55 over
# its first 4 s: jobs/0-slow.jobs, then jobs/0-slowdagger1..3.jobs), the sprint alone retrained each round; writes
# S_12h7c_.Sprint0.bin (the held walk at 0.45 falls at its start from a stand, and so does its clone).
# --game: rounds started as games start the skills (jobs/TYPE-game*.jobs: from the player's walk, long runs,
# moving targets, the ball on the sprint's way; the clone with the held walk beside it), each fine-tuning the
# files of commit $game_base on every game record so far; none is written (game_files below: the best, type 2's
# sprint and sprint stop after round 5, was slower and level in games), the rounds' networks stay in --work.
# --stops: the held walk's own stops from full speed (jobs/stops-teach1.jobs), on which the stop files of commit
# $stops_base are fine-tuned with the fade into the crouch done by stop step 6; only the files that measured
# better are written (stops_files below: none).
# --own-stops: the clones' own stops from full speed (jobs/stops-own1.jobs: the stop files of commit $own_base, the
# stand pose after them, the walk beside the clone never taking over), each stop file fine-tuned on its own records
# labelled with its own outputs, the end pose moved along the fade from the stand pose's crouch (server_labels.py
# --own --shift, own_shift below); the files of own_files below are written. --records DIR: the
# stops recorded before (DIR/d*.f32) instead of new trials, which the server never repeats: the same records give
# the same files byte for byte.
# --start: the run's rounds started as game positioning hands it over (jobs/TYPE-start*.jobs: out of a walk heading
# straight on, the point 3-6 m away 45-180 degrees off; the held walk beside the clone turning toward a point well
# off before it walks on), each fine-tuning the run file of commit $start_base on every start record so far (the
# records of the earlier rounds are no longer at hand); the written runs (start_files below: types 0 and 4) are trained
# on every start record with the labels after the run's start only (type 0's keeping its gait near the heading and
# on its anchor rounds' records); the rounds' networks stay in --work.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
types="0 2 4"
work=""
out=$root
build=$root/build
quick=0
fast=0
slow=0
game=0
stops=0
start=0
own=0
own_records=""
while [ $# -gt 0 ]; do
  case "$1" in
    --types) types=$2; shift ;;
    --work) work=$2; shift ;;
    --out) out=$2; shift ;;
    --build) build=$2; shift ;;
    --quick) quick=1 ;;
    --fast) fast=1 ;;
    --slow) slow=1 ;;
    --game) game=1 ;;
    --stops) stops=1 ;;
    --start) start=1 ;;
    --own-stops) own=1 ;;
    --records) own_records=$2; shift ;;
    *) echo "usage: $0 [--types LIST] [--work DIR] [--out DIR] [--build DIR] [--quick] [--fast|--slow|--game|--stops|--start|--own-stops [--records DIR]]" >&2
       exit 2 ;;
  esac
  shift
done
if [ -n "$own_records" ] && [ "$own" != 1 ]; then
  echo "$0: --records needs --own-stops" >&2
  exit 2
fi
py=${PYTHON:-/usr/bin/python3}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
data=$work/records
mkdir -p "$data" "$out/data/skills/neuralEngine"
epochs=60
game_epochs=30
start_epochs=15
[ "$quick" = 1 ] && epochs=1 && game_epochs=1 && start_epochs=1
prefix=${NETS_NETNS_PREFIX:-tune-nets}
parallel=${NETS_PARALLEL:-3}
# The held walk's labels. Stops: the first two clones were taught the walk on the spot for 6
# network steps, then the start posture; from the third on the walk's steps on the spot for all
# 14 (the skill itself ends in its start posture), which stood more often without a fall.
export LABELS=--hold
early_stops="--posture-after 6"
# The shipped stops fade into the stand pose's crouch (its legs), which takes over after the stop.
final_stops="--posture-ramp 2 8 --end-pose 6:30.04,7:30.04,8:-84.15,9:-84.15,10:54.11,11:54.11"

run_jobs() {  # list nets [seconds]
  local list=$1 nets=$2 seconds=${3:-30} n=1000000
  [ "$quick" = 1 ] && n=2
  # The first n jobs of each skill (job names: kind-SKILLTYPE-k).
  grep -v '^#' "$list" | awk -v n="$n" '{ split($1, w, "-"); if (seen[w[2]]++ < n) print }' \
    | sed "s|@DATA@|$data|g; s|@NETS@|$nets|g; s|@BASE@|${base:-}|g" \
    | "$py" "$here/server_trials.py" - --build "$build" --prefix "$prefix" --parallel "$parallel" --seconds "$seconds" \
      >>"$work/trials.jsonl"
}

# The teacher round (jobs/TYPE-TEACHER.jobs), then each DAgger round (jobs/TYPE-DAGGER*.jobs), each retrained
# on everything recorded so far, then the stops with their final labels. Leaves the last networks in $nets
# and the number of rounds in $round.
teach_rounds() {  # type name teacher dagger
  local type=$1 name=$2 list next stops
  nets=$work/$name$type-1
  mkdir -p "$nets"
  cp "$root"/data/skills/neuralEngine/*.bin "$nets/"
  run_jobs "$here/jobs/$type-$3.jobs" "$nets"
  STOP_LABELS=$early_stops "$here/server_train.sh" "$type" "$data" "$nets" "$epochs"
  round=1
  for list in "$here"/jobs/"$type"-"$4"*.jobs; do
    [ -e "$list" ] || continue
    next=$work/$name$type-$((round + 1))
    cp -r "$nets" "$next"
    run_jobs "$list" "$nets"
    stops=""
    [ "$round" = 1 ] && stops=$early_stops
    STOP_LABELS=$stops "$here/server_train.sh" "$type" "$data" "$next" "$epochs"
    nets=$next
    round=$((round + 1))
  done
  # The shipped stops: the same records relabelled so the steps on the spot fade from step 2 to
  # step 8 into the crouch that follows (the robot stands sooner and falls less after the stop).
  STOPS_ONLY=1 STOP_LABELS=$final_stops "$here/server_train.sh" "$type" "$data" "$nets" "$epochs"
}

# The faster teacher's rounds (jobs/TYPE-fast*.jobs). Of its files only these are shipped (the others fell
# more, tools/nets/README.md).
fast_files() {
  case "$1" in
    4) echo "S_12h7j.Sprint4.bin" ;;
  esac
}
# Writes a trained file into --out; a file tuned on the server afterwards (es_tune.py or es_stops.py, --blocks gains)
# gets its recorded swing gains.
ship() {
  local f
  f=$(basename "$1")
  cp "$1" "$out/data/skills/neuralEngine/$f"
  if [ -e "$here/gains/${f%.bin}.gains" ]; then
    "$py" "$here/apply_gains.py" "$out/data/skills/neuralEngine/$f" "$out/data/skills/neuralEngine/$f" \
      "$here/gains/${f%.bin}.gains"
  fi
}
# The slow teacher's rounds (jobs/0-slow*.jobs): type 0's sprint alone, the other files as shipped.
slow_files() {
  case "$1" in
    0) echo "S_12h7c_.Sprint0.bin" ;;
  esac
}
if [ "$slow" = 1 ]; then
  # The sprint alone: the stop and run files stay as shipped.
  SPRINT_ONLY=1 teach_rounds 0 slow slow slowdagger
  "$py" "$here/server_summary.py" "$work/trials.jsonl" >&2
  for f in $(slow_files 0); do ship "$nets/$f"; done
  exit 0
fi
# The game rounds fine-tune the files as they were at this commit, so a rerun starts where the records did.
game_base=e570c56
type_files() {
  case "$1" in
    0) echo "S_12h7c_.Sprint0.bin T_12a4_.SprintStop0.bin W_3d5_.Run0.bin Z_2.RunStop0.bin" ;;
    2) echo "S_12h7e_.Sprint2.bin T_12a2_.SprintStop2.bin W_3d3_.Run2.bin Z_5.RunStop2.bin" ;;
    4) echo "S_12h7j.Sprint4.bin W_3d6b.Run4.bin Z_4_.RunStop4.bin" ;;
  esac
}
# DIR: the shipped network files, with FILE... as they were at COMMIT (where a rerun's rounds start from).
files_at() {  # dir commit file...
  local dir=$1 commit=$2 f
  shift 2
  mkdir -p "$dir"
  cp "$root"/data/skills/neuralEngine/*.bin "$dir/"
  for f in "$@"; do
    git -C "$root" show "$commit:data/skills/neuralEngine/$f" >"$dir/$f"
  done
}
# Rounds that fine-tune a type's files as they were at commit BASE (its files of type_files), one round per job
# list jobs/TYPE-KIND*.jobs, each retrained from BASE's files on every record so far (server_train.sh with the
# given VAR=VALUE settings); FILES_FN names the last round's files written to --out.
fine_tune_rounds() {  # kind base seconds epochs files_fn [VAR=VALUE ...]
  local kind=$1 commit=$2 seconds=$3 rounds_epochs=$4 files_fn=$5 type f list next round
  shift 5
  for type in $types; do
    base=$work/$kind$type-0
    # shellcheck disable=SC2046
    files_at "$base" "$commit" $(type_files "$type")
    nets=$base
    round=0
    for list in "$here"/jobs/"$type"-"$kind"*.jobs; do
      [ -e "$list" ] || continue
      next=$work/$kind$type-$((round + 1))
      cp -r "$base" "$next"
      run_jobs "$list" "$nets" "$seconds"
      env INIT_DIR="$base" "$@" "$here/server_train.sh" "$type" "$data" "$next" "$rounds_epochs"
      nets=$next
      round=$((round + 1))
    done
    "$py" "$here/server_summary.py" "$work/trials.jsonl" >&2
    for f in $($files_fn "$type"); do cp "$nets/$f" "$out/data/skills/neuralEngine/$f"; done
  done
}
game_files() { :; }
if [ "$game" = 1 ]; then
  fine_tune_rounds game "$game_base" 60 "$game_epochs" game_files TRAIN_ARGS="--lr 5e-4" STOP_LABELS="$final_stops"
  exit 0
fi
# The stop rounds fine-tune the stop files as they were at this commit.
stops_base=7967d2a
# None is written: side by side with the files of $stops_base none stood within 1.5 s more often beyond the spread
# (tools/nets/README.md); the networks stay in --work.
stops_files() { :; }
if [ "$stops" = 1 ]; then
  grep -E "^tstop-[a-z]+($(echo $types | tr ' ' '|'))-" "$here/jobs/stops-teach1.jobs" >"$work/stops.jobs"
  run_jobs "$work/stops.jobs" - 16
  for type in $types; do
    base=$work/stops$type-0
    nets=$work/stops$type-1
    # shellcheck disable=SC2046
    files_at "$base" "$stops_base" $(type_files "$type") T_12a4_.SprintStop0.bin
    mkdir -p "$nets"
    cp "$base"/*.bin "$nets/"
    STOPS_ONLY=1 INIT_DIR=$base TRAIN_ARGS="--lr 5e-4" STOP_LABELS=${final_stops/--posture-ramp 2 8/--posture-ramp 2 6} \
      "$here/server_train.sh" "$type" "$data" "$nets" "$game_epochs"
    for f in $(stops_files "$type"); do cp "$nets/$f" "$out/data/skills/neuralEngine/$f"; done
  done
  "$py" "$here/server_summary.py" "$work/trials.jsonl" >&2
  exit 0
fi
# The own stops fine-tune the stop files as they were at this commit, on their own records.
own_base=fe759e1
# The end pose each file's stop is moved to (server_labels.py --shift), from the stand pose's crouch.
own_shift() {
  case "$1" in
    # Knees 13 degrees straighter, hips 4 and ankles 9 less bent (torso still upright): the walk that takes over
    # in games stands at knees about -57, the stand pose crouches at -84.
    Z_4_.*) echo "6:-4,7:-4,8:13,9:13,10:-9,11:-9" ;;
    # Hips 6 degrees less bent, the torso leaning back: the sprint stops that fell after the hand-over came to it
    # leaning about 20 degrees forward.
    T_*) echo "6:-6,7:-6" ;;
    # One leg (joints 6, 8, 10: hip 26, knee -75 at the hand-over against the other's 32, -82) bent like the other.
    Z_5.*) echo "6:3,8:-4,10:1" ;;
  esac
}
# Written: type 4's run stop, the one file that stood within 1.5 s more often side by side (tools/nets/README.md);
# the others trained so are in --work/own-1. Type 0's sprint stop is shared with type 4's sprint and learns from both
# types' records.
own_files() {
  case "$1" in
    4) echo "Z_4_.RunStop4.bin" ;;
  esac
}
own_tried() {
  case "$1" in
    0) echo "T_12a4_.SprintStop0.bin" ;;
    2) echo "T_12a2_.SprintStop2.bin Z_5.RunStop2.bin" ;;
    4) echo "Z_4_.RunStop4.bin" ;;
  esac
}
if [ "$own" = 1 ]; then
  base=$work/own-0
  files_at "$base" "$own_base" T_12a4_.SprintStop0.bin T_12a2_.SprintStop2.bin Z_2.RunStop0.bin Z_5.RunStop2.bin \
    Z_4_.RunStop4.bin
  if [ -n "$own_records" ]; then
    cp "$own_records"/d*.f32 "$data/"
  else
    grep -E "^stop0-[a-z]+($(echo $types | tr ' ' '|'))-" "$here/jobs/stops-own1.jobs" >"$work/own.jobs"
    run_jobs "$work/own.jobs" - 16
  fi
  nets=$work/own-1
  cp -r "$base" "$nets"
  for type in $types; do
    for f in $(own_tried "$type"); do
      case "$f" in
        T_12a4_*) kind=sprintstop n=80 records=$(ls "$data"/dsprint[04]-*.f32) ;;
        T_*) kind=sprintstop n=80 records=$(ls "$data"/dsprint"$type"-*.f32) ;;
        *) kind=runstop n=78 records=$(ls "$data"/drun"$type"-*.f32) ;;
      esac
      # shellcheck disable=SC2086
      "$py" "$here/server_labels.py" "$kind" "$work/own-$f.f32" $records --posture-ramp 2 8 --own "$base/$f" \
        --shift "$(own_shift "$f")"
      OPENBLAS_NUM_THREADS=1 "$py" "$here/train_clone.py" "$work/own-$f.f32" "$n" "$nets/$f" --epochs "$game_epochs" \
        --lr 5e-4 --init "$base/$f" 2>&1 | tail -n 1 >&2
    done
    for f in $(own_files "$type"); do cp "$nets/$f" "$out/data/skills/neuralEngine/$f"; done
  done
  [ -e "$work/trials.jsonl" ] && "$py" "$here/server_summary.py" "$work/trials.jsonl" >&2
  exit 0
fi
# The start rounds fine-tune the run files as they were at this commit (lr 2e-4, 15 epochs; tools/nets/README.md).
start_base=a149f4b
run_file() {
  case "$1" in
    0) echo "W_3d5_.Run0.bin" ;;
    2) echo "W_3d3_.Run2.bin" ;;
    4) echo "W_3d6b.Run4.bin" ;;
  esac
}
start_files() {
  case "$1" in
    0 | 4) run_file "$1" ;;
  esac
}
no_files() { :; }
# A type with anchor rounds (jobs/TYPE-anchor*.jobs, run with the files of $start_base: type 0's teacher alone from
# the game's start, and two rounds of the usual 10 m runs) keeps its file's gait where the point lies within this
# many degrees: those start steps and every anchor step after the run's start (twice) are labelled with the file's
# own outputs (type 0's fine-tunes without them ran 10-25 % slower straight on; tools/nets/README.md).
start_own_within=30
start_anchor_repeat=2
if [ "$start" = 1 ]; then
  # The rollout's own limit is 35 s; a trial cut before it leaves a record cut mid-row.
  fine_tune_rounds start "$start_base" 45 "$start_epochs" no_files RUN_ONLY=1 TRAIN_ARGS="--lr 2e-4"
  # The written run: the same records, labelled only after the run's start (the rounds' own networks, trained on
  # every step of short runs, ran slower straight on than the files they started from).
  for type in $types; do
    final=$work/start$type-final
    cp -r "$work/start$type-0" "$final"
    labels=--after-start
    anchors=""
    if compgen -G "$here/jobs/$type-anchor*.jobs" >/dev/null; then
      anchors=$work/anchors$type
      mkdir -p "$anchors"
      kept=$data
      data=$anchors
      for list in "$here"/jobs/"$type"-anchor*.jobs; do run_jobs "$list" "$work/start$type-0" 45; done
      data=$kept
      labels="--after-start --own $work/start$type-0/$(run_file "$type") --own-within $start_own_within"
    fi
    RUN_ONLY=1 RUN_LABELS=$labels RUN_ANCHORS=$anchors RUN_ANCHOR_REPEAT=$start_anchor_repeat \
      INIT_DIR=$work/start$type-0 TRAIN_ARGS="--lr 2e-4" "$here/server_train.sh" "$type" "$data" "$final" "$start_epochs"
    for f in $(start_files "$type"); do cp "$final/$f" "$out/data/skills/neuralEngine/$f"; done
  done
  exit 0
fi
if [ "$fast" = 1 ]; then
  for type in $types; do
    teach_rounds "$type" fast fast fastdagger
    "$py" "$here/server_summary.py" "$work/trials.jsonl" >&2
    for f in $(fast_files "$type"); do ship "$nets/$f"; done
  done
  exit 0
fi

for type in $types; do
  teach_rounds "$type" nets held helddagger
  # Type 4's sprint fell mostly in its first two seconds: those network steps weigh three times.
  if [ "$type" = 4 ]; then
    SPRINT_ONLY=1 SPRINT_LABELS="--repeat-early 3 33" "$here/server_train.sh" "$type" "$data" "$nets" "$epochs"
  fi
  # Game runs often start with the target far off the heading: two more rounds from a start turned
  # 90-180 degrees away (jobs/TYPE-behind*.jobs); only the run is retrained, on everything recorded.
  for list in "$here"/jobs/"$type"-behind*.jobs; do
    [ -e "$list" ] || continue
    next=$work/nets$type-$((round + 1))
    cp -r "$nets" "$next"
    run_jobs "$list" "$nets"
    RUN_ONLY=1 "$here/server_train.sh" "$type" "$data" "$next" "$epochs"
    nets=$next
    round=$((round + 1))
  done
  "$py" "$here/server_summary.py" "$work/trials.jsonl" >&2
  for f in $(type_files "$type"); do
    # The faster teacher's files (--fast) are the shipped ones; their gains were tuned on those, not on these.
    # The slow teacher's (--slow) are shipped from their own rounds.
    case " $(slow_files "$type") " in *" $f "*) continue ;; esac
    case " $(fast_files "$type") " in
      *" $f "*) cp "$nets/$f" "$out/data/skills/neuralEngine/$f" ;;
      *) ship "$nets/$f" ;;
    esac
  done
done
