#!/usr/bin/env bash
# Starts a team of players against a simulation server.
#
#   scripts/start.sh [HOST [PORT [TEAM]]]     (defaults: localhost 3100 Tovarians)
#
# Environment: PLAYERS (1-11, default 11) players numbered 1 to PLAYERS;
# ROBOT_TYPES, one robot type per player (0, 2 or 4; default a mix of them);
# TEAMAGENT, the player program (default build/teamagent, built when missing).
# Each player's output goes to logs/TEAM-N.log and the process ids to
# run/TEAM.pids, both under the current directory; scripts/stop.sh TEAM stops them.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)

die() {
  echo "start.sh: $*" >&2
  exit 2
}

[ "$#" -le 3 ] || die "usage: start.sh [HOST [PORT [TEAM]]]"
host=${1:-localhost}
port=${2:-3100}
team=${3:-Tovarians}
players=${PLAYERS:-11}

case "$host" in
  "" | *[[:space:]]*) die "invalid host '$host'" ;;
esac
if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$((10#$port))" -lt 1 ] || [ "$((10#$port))" -gt 65535 ]; then
  die "invalid port '$port': use 1 to 65535"
fi
if ! [[ "$team" =~ ^[A-Za-z0-9_-]{1,64}$ ]]; then
  die "invalid team name '$team': use 1 to 64 letters, digits, '_' or '-'"
fi
if ! [[ "$players" =~ ^[0-9]{1,2}$ ]] || [ "$((10#$players))" -lt 1 ] || [ "$((10#$players))" -gt 11 ]; then
  die "invalid PLAYERS '$players': use 1 to 11"
fi
players=$((10#$players))

# Types 1 and 3 have robot models but no motion files: such a player stops at start-up.
read -r -a types <<< "${ROBOT_TYPES:-0 2 4 0 2 4 0 2 4 0 2}"
if [ "${#types[@]}" -lt "$players" ]; then
  die "ROBOT_TYPES names ${#types[@]} robot types for $players players"
fi
for t in "${types[@]:0:$players}"; do
  case "$t" in
    0 | 2 | 4) ;;
    1 | 3) die "robot type $t has no motion files and stops at start-up; use 0, 2 or 4" ;;
    *) die "invalid robot type '$t': use 0, 2 or 4" ;;
  esac
done

bin=${TEAMAGENT:-$root/build/teamagent}
if [ -z "${TEAMAGENT:-}" ] && [ ! -x "$bin" ]; then
  echo "Building the player (first run) ..."
  bash "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" --target teamagent -j "$(nproc 2>/dev/null || echo 2)"
fi
[ -x "$bin" ] || die "player program '$bin' not found or not executable"

mkdir -p logs run
pidfile="run/$team.pids"
if [ -f "$pidfile" ]; then
  while read -r pid; do
    if [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null; then
      die "team '$team' is already running (process $pid in $pidfile); stop it with scripts/stop.sh $team"
    fi
  done < "$pidfile"
fi
: > "$pidfile"

pids=()
for ((n = 1; n <= players; n++)); do
  log="logs/$team-$n.log"
  "$bin" -h "$host" -p "$port" -t "$team" -u "$n" -r "${types[$((n - 1))]}" > "$log" 2>&1 < /dev/null &
  pids+=("$!")
  echo "$!" >> "$pidfile"
  if [ "$n" -lt "$players" ]; then sleep 0.3; fi
done

sleep 1
failed=0
for ((n = 1; n <= players; n++)); do
  if ! kill -0 "${pids[$((n - 1))]}" 2>/dev/null; then
    echo "start.sh: player $n has already exited; see logs/$team-$n.log" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "Started $players players of team '$team' against $host:$port (process ids in $pidfile)."
