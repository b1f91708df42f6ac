#!/usr/bin/env bash
# Trains the sprint, run and stop networks of one robot type from server_rollout records
# (teacher and DAgger episodes, see server_regenerate.sh) into a directory of network files.
#   tools/nets/server_train.sh TYPE RECORDS_DIR OUT_DIR [EPOCHS]
# Episodes whose number ends in 9 are held out. LABELS=--hold: records of the held teacher;
# STOP_LABELS: further server_labels.py options for the stop networks (e.g. --posture-ramp 2 8);
# SPRINT_LABELS: the same for the sprint (e.g. --repeat-early 3 33); RUN_LABELS: for the run (e.g. --after-start);
# STOPS_ONLY=1: the stop networks alone (the other files in OUT_DIR are left as they are);
# SPRINT_ONLY=1: the sprint alone; RUN_ONLY=1: the run alone.
# INIT_DIR: each network starts from the file of the same name there and keeps its input
# normalisation (train_clone.py --init); TRAIN_ARGS: further train_clone.py options (e.g. --lr 5e-4).
# RUN_ANCHORS (with INIT_DIR): a directory of run records whose network steps after the run's start, labelled with
# the INIT_DIR file's own outputs, are added RUN_ANCHOR_REPEAT times (default 1) to the run's data, so that a
# fine-tune keeps the file's gait in the states they hold (the held-out episodes left out there too).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
type=$1
records=$2
out=$3
epochs=${4:-60}
py=${PYTHON:-/usr/bin/python3}
export OPENBLAS_NUM_THREADS=1
case "$type" in
  0) files="S_12h7c_.Sprint0.bin T_12a4_.SprintStop0.bin W_3d5_.Run0.bin Z_2.RunStop0.bin" ;;
  2) files="S_12h7e_.Sprint2.bin T_12a2_.SprintStop2.bin W_3d3_.Run2.bin Z_5.RunStop2.bin" ;;
  # Type 4 shares the type-0 sprint stop file; it is trained with type 0.
  4) files="S_12h7j.Sprint4.bin - W_3d6b.Run4.bin Z_4_.RunStop4.bin" ;;
  *) echo "server_train.sh: type 0, 2 or 4" >&2; exit 2 ;;
esac
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
set -- $files
train() {  # kind n_in file records...
  local kind=$1 n_in=$2 file=$3
  shift 3
  [ "$file" = - ] && return 0
  case "$kind" in *stop) ;; *) [ "${STOPS_ONLY:-0}" = 1 ] && return 0 ;; esac
  [ "${SPRINT_ONLY:-0}" = 1 ] && [ "$kind" != sprint ] && return 0
  [ "${RUN_ONLY:-0}" = 1 ] && [ "$kind" != run ] && return 0
  local extra=""
  case "$kind" in *stop) extra=${STOP_LABELS:-} ;; sprint) extra=${SPRINT_LABELS:-} ;; run) extra=${RUN_LABELS:-} ;; esac
  # shellcheck disable=SC2086
  "$py" "$here/server_labels.py" "$kind" "$work/$kind.f32" "$@" ${LABELS:-} $extra
  if [ "$kind" = run ] && [ -n "${RUN_ANCHORS:-}" ]; then
    if [ -z "${INIT_DIR:-}" ]; then echo "server_train.sh: RUN_ANCHORS needs INIT_DIR" >&2; exit 2; fi
    local anchors k
    anchors=$(records=$RUN_ANCHORS sel run "$type")
    [ -n "$anchors" ] || { echo "server_train.sh: no run records of type $type in $RUN_ANCHORS" >&2; exit 2; }
    # shellcheck disable=SC2086
    "$py" "$here/server_labels.py" run "$work/anchors.f32" $anchors ${LABELS:-} --after-start --own "$INIT_DIR/$file"
    for ((k = 0; k < ${RUN_ANCHOR_REPEAT:-1}; k++)); do cat "$work/anchors.f32" >>"$work/$kind.f32"; done
  fi
  local init=()
  [ -n "${INIT_DIR:-}" ] && init=(--init "$INIT_DIR/$file")
  # shellcheck disable=SC2086
  "$py" "$here/train_clone.py" "$work/$kind.f32" "$n_in" "$out/$file" --epochs "$epochs" "${init[@]}" ${TRAIN_ARGS:-} \
    2>&1 | tail -n 1 >&2
}
sel() {  # skill type: training record files (not held out)
  find "$records" -maxdepth 1 \( -name "$1$2-*.f32" -o -name "d$1$2-*.f32" -o -name "g$1$2-*.f32" \) | grep -v -- '9\.f32$' | sort
}
# shellcheck disable=SC2046
train sprint 80 "$1" $(sel sprint "$type")
stops="$(sel sprint "$type" || true)"
# shellcheck disable=SC2086
train sprintstop 80 "$2" $stops
# shellcheck disable=SC2046
train run 68 "$3" $(sel run "$type")
# shellcheck disable=SC2046
train runstop 78 "$4" $(sel run "$type")
