#!/usr/bin/env bash
# The player's cycle loop under the status window's controls, against a
# scripted server on loopback, under a private Xvfb display.
# usage: agent_controls.sh TEAMAGENT SERVER HARNESS OUTPUT_DIR
# Exit 77 (skipped) when the X test tools are missing.
set -u
AGENT=$1
SERVER=$2
HARNESS=$3
OUT=$4
mkdir -p "$OUT"

. "$(dirname "$0")/xvfb-common.sh"
require_x_tools

cleanup() {
  [ -n "${AGENT_PID:-}" ] && kill "$AGENT_PID" 2>/dev/null
  [ -n "${S_PID:-}" ] && kill "$S_PID" 2>/dev/null
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
}
trap cleanup EXIT
start_xvfb

# Where the controls sit inside a window: ask the harness, whose window
# opens at (0, 0) for number 1 with the same widgets and fonts.
offsets=$(printf 'start 5\ncontrols\nquit\n' | "$HARNESS" --unum 1 --controls 2>/dev/null)
read -r _ PX PY < <(echo "$offsets" | grep '^pause ')
read -r _ NX NY < <(echo "$offsets" | grep '^next ')
read -r _ SX SY < <(echo "$offsets" | grep '^spin ')
if [ -z "${PX:-}" ] || [ -z "${NX:-}" ] || [ -z "${SX:-}" ]; then
  echo "FAIL: could not locate the controls: $offsets"; exit 1
fi

start_server() {
  coproc S { exec "$SERVER" 2>>"$OUT/server.err"; }
  S_PID=$S_PID
  read -r -t 10 word PORT <&"${S[0]}" || { echo "FAIL: server did not start"; exit 1; }
}
ask() {
  echo "$*" >&"${S[1]}"
  REPLY_LINE=""
  read -r -t 10 REPLY_LINE <&"${S[0]}" || REPLY_LINE="<no answer>"
}
count() { ask count; echo "${REPLY_LINE#count }"; }
stop_server() {
  echo quit >&"${S[1]}" 2>/dev/null
  wait "$S_PID" 2>/dev/null
  S_PID=""
}
wait_count_above() {  # n: waits up to 10 s for more than n cycle messages
  for _ in $(seq 200); do
    [ "$(count)" -gt "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# --- "-ss": pause, single step, cycle time ----------------------------------
start_server
"$AGENT" -h 127.0.0.1 -p "$PORT" -u 5 -ss >"$OUT/agent.out" 2>"$OUT/agent.err" &
AGENT_PID=$!
wait_count_above 25 && pass "player runs under the window" || fail "no cycle messages: $(cat "$OUT/agent.err")"
# The window reads the number once as its thread starts: 0 before the player
# stored its command-line number, the server's number once a game state
# message carried one. Its place follows that number.
title=""
for _ in $(seq 300); do
  title=$(xwininfo -root -tree | grep -oE '"Agent -?[0-9]+":' | head -n1 | tr -d '":')
  [ -n "$title" ] && break
  sleep 0.03
done
[ -n "$title" ] || { echo "FAIL: the player's window did not appear"; xwininfo -root -tree; exit 1; }
n=${title#Agent }
column=$(( ((n - 1) % 4 + 4) % 4 )); row=$(( ((n - 1) / 4) % 3 ))
wait_geometry "$title" "480x360+$((column * 480))+$((row * 360))" "player's window placed for number $n"
read -r WX WY < <(geometry_of "$title" | sed -E 's/^[0-9]+x[0-9]+\+([0-9]+)\+([0-9]+)$/\1 \2/')
click() { xdotool mousemove $((WX + $1)) $((WY + $2)) click 1; }

# Waits until the count holds still for 0.4 s (up to 5 s); prints it.
settled_count() {
  local last now
  last=$(count)
  for _ in $(seq 12); do
    sleep 0.4
    now=$(count)
    [ "$now" -eq "$last" ] && break
    last=$now
  done
  echo "$now"
}

click "$PX" "$PY"
before=$(settled_count); sleep 1; after=$(count)
[ "$after" -eq "$before" ] && pass "Pause stops the cycle messages ($before)" ||
  fail "Pause: $before then $after cycle messages"

for step in 1 2; do
  before=$(count)
  click "$NX" "$NY"
  for _ in $(seq 60); do [ "$(count)" -gt "$before" ] && break; sleep 0.05; done
  sleep 0.5
  after=$(count)
  [ "$after" -eq $((before + 1)) ] && pass "NextStep $step lets exactly one cycle message out" ||
    fail "NextStep $step: $before then $after cycle messages"
done

click "$PX" "$PY"  # the loop re-paused after the step: this releases it
before=$(count)
wait_count_above $((before + 10)) && pass "Pause again releases the player" || fail "player stayed paused"

xdotool mousemove $((WX + SX)) $((WY + SY)) click --repeat 3 1 type "50"
xdotool key Return
sleep 0.6
n0=$(count); sleep 2.5
ask interval 20
ms=${REPLY_LINE#interval }
# The floor shows the setting took; a loaded machine stretches cycles (97 ms seen), so the ceiling only
# catches a setting read in the wrong unit.
[ "$ms" != "none" ] && [ "$ms" -ge 40 ] && [ "$ms" -le 200 ] &&
  pass "cycle time 50 spaces the cycle messages ($ms ms)" || fail "cycle time 50: interval '$ms' after $n0"
kill "$AGENT_PID" 2>/dev/null; wait "$AGENT_PID" 2>/dev/null; AGENT_PID=""
stop_server

# --- "-s" without a display -------------------------------------------------
start_server
env -u DISPLAY "$AGENT" -h 127.0.0.1 -p "$PORT" -u 5 -s >"$OUT/agent-nodisplay.out" 2>"$OUT/agent-nodisplay.err" &
AGENT_PID=$!
wait_count_above 25 && pass "without a display the player plays on" || fail "without a display: no cycle messages"
grep -q "^Status window disabled: cannot open display$" "$OUT/agent-nodisplay.err" &&
  pass "without a display the message is printed" || fail "no message: $(cat "$OUT/agent-nodisplay.err")"
kill "$AGENT_PID" 2>/dev/null; wait "$AGENT_PID" 2>/dev/null; AGENT_PID=""
stop_server

finish
