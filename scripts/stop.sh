#!/usr/bin/env bash
# Stops the players that scripts/start.sh started for a team.
#
#   scripts/stop.sh [TEAM]      (default Tovarians; run from the directory start.sh ran in)
#
# Only processes listed in run/TEAM.pids whose program is teamagent are signalled:
# SIGTERM first, SIGKILL for any still alive after 5 seconds.
set -eu

team=${1:-Tovarians}
if ! [[ "$team" =~ ^[A-Za-z0-9_-]{1,64}$ ]]; then
  echo "stop.sh: invalid team name '$team'" >&2
  exit 2
fi
pidfile="run/$team.pids"
if [ ! -f "$pidfile" ]; then
  echo "stop.sh: no team '$team' started from here ($pidfile not found)" >&2
  exit 1
fi

# True when the process is alive and runs teamagent.
is_player() {
  local argv0
  kill -0 "$1" 2>/dev/null || return 1
  argv0=$(tr '\0' '\n' < "/proc/$1/cmdline" 2>/dev/null | head -n 1) || return 1
  [ "$(basename -- "$argv0")" = "teamagent" ]
}

targets=()
while read -r pid; do
  if [[ "$pid" =~ ^[0-9]+$ ]] && is_player "$pid"; then
    targets+=("$pid")
    kill -TERM "$pid" 2>/dev/null || true
  fi
done < "$pidfile"

for ((i = 0; i < 50; i++)); do
  alive=0
  for pid in "${targets[@]+"${targets[@]}"}"; do
    if is_player "$pid"; then alive=1; fi
  done
  [ "$alive" -eq 0 ] && break
  sleep 0.1
done
for pid in "${targets[@]+"${targets[@]}"}"; do
  if is_player "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
done

rm -f "$pidfile"
echo "Stopped ${#targets[@]} players of team '$team'."
