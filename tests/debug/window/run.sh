#!/usr/bin/env bash
# Status window test under a private Xvfb display (no window manager).
# usage: run.sh HARNESS OUTPUT_DIR
# Exit 77 (skipped) when the X test tools are missing.
set -u
HARNESS=$1
OUT=$2
mkdir -p "$OUT"

. "$(dirname "$0")/xvfb-common.sh"
require_x_tools import identify

cleanup() {
  [ -n "${H_PID:-}" ] && kill "$H_PID" 2>/dev/null
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
}
trap cleanup EXIT
start_xvfb

# --- harness plumbing -------------------------------------------------------
start_harness() {  # args: harness arguments
  coproc H { exec "$HARNESS" "$@" 2>>"$OUT/harness.err"; }
  H_PID=$H_PID
}
ask() {  # one command, one answer line in REPLY_LINE
  echo "$*" >&"${H[1]}"
  REPLY_LINE=""
  read -r -t 10 REPLY_LINE <&"${H[0]}" || REPLY_LINE="<no answer>"
}
stop_harness() {
  if [ -n "${H_PID:-}" ]; then
    echo quit >&"${H[1]}" 2>/dev/null
    wait "$H_PID" 2>/dev/null
    H_PID=""
  fi
}
# Polls `flags` until it equals the expected text (paused step cycle started).
expect_flags() {  # expected, what
  for _ in $(seq 200); do
    ask flags
    [ "$REPLY_LINE" = "flags $1" ] && { pass "$2"; return 0; }
    sleep 0.03
  done
  fail "$2: got '$REPLY_LINE', want 'flags $1'"
}
# --- placement by uniform number --------------------------------------------
for case in "1 480x360+0+0" "6 480x360+480+360" "11 480x360+960+720" "13 480x360+0+0" "0 480x360+1440+0"; do
  set -- $case
  start_harness --unum "$1" --controls
  ask start 5
  [ "$REPLY_LINE" = "started 1" ] || fail "number $1: window did not start ($REPLY_LINE)"
  wait_geometry "Agent $1" "$2" "number $1 placed"
  stop_harness
done

# --- rows, controls, screenshot, close --------------------------------------
start_harness --unum 1 --controls
ask start 5
expect_flags "0 0 0 1" "initial flags"
for i in 1 2 3 4; do ask show "value$i" "text $i"; done
ask showf agentState 3.14159265
ask sync
wait_geometry "Agent 1" "480x360+0+0" "five rows keep the start height"
ask show value6 "text 6"
wait_geometry "Agent 1" "480x720+0+0" "six rows double the height"
ask show value1 "changed"
ask sync
ask label value1
[ "$REPLY_LINE" = "label changed" ] && pass "queued value shown" || fail "queued value: $REPLY_LINE"
ask label agentState
[ "$REPLY_LINE" = "label 3.1416" ] && pass "float value shown" || fail "float value: $REPLY_LINE"

ask controls  # answers: label, pause, next, spin, end
read -r _ PX PY <&"${H[0]}"
read -r _ NX NY <&"${H[0]}"
read -r _ SX SY <&"${H[0]}"
read -r _ <&"${H[0]}"
echo "Pause at $PX,$PY NextStep at $NX,$NY spin at $SX,$SY"
click() { xdotool mousemove "$1" "$2" click 1; }
click "$PX" "$PY"; expect_flags "1 0 0 1" "Pause pauses"
click "$PX" "$PY"; expect_flags "0 0 0 1" "Pause again releases"
click "$NX" "$NY"; expect_flags "0 1 0 1" "NextStep while running requests a step"
click "$PX" "$PY"; expect_flags "1 1 0 1" "Pause flips whatever the toggle shows"
click "$NX" "$NY"; expect_flags "0 1 0 1" "NextStep while paused: paused false, step requested"
xdotool mousemove "$SX" "$SY" click --repeat 3 1 type "50"
xdotool key Return
expect_flags "0 1 50 1" "spin value reaches the cycle time"

import -window root "$OUT/statuswindow.png"
size=$(identify -format '%wx%h' "$OUT/statuswindow.png")
[ "$size" = "1920x1080" ] && pass "screenshot size" || fail "screenshot size $size"
spread=$(identify -format '%[fx:standard_deviation]' "$OUT/statuswindow.png[480x720+0+0]")
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' && pass "window area is drawn ($spread)" || fail "window area uniform ($spread)"

click "$PX" "$PY"; expect_flags "1 1 50 1" "paused before closing"
ask delete
for _ in $(seq 100); do ask mapped; [ "$REPLY_LINE" = "mapped 0" ] && break; sleep 0.03; done
[ "$REPLY_LINE" = "mapped 0" ] && pass "close hides the window" || fail "close: $REPLY_LINE"
expect_flags "0 0 50 1" "close releases pause and step"
xid_state=$(xwininfo -root -tree | grep -cF '"Agent 1":')
[ "$xid_state" -ge 1 ] && pass "window still exists after close" || fail "window destroyed"
ask show value2 "after close"
ask show late "new row after close"
ask sync
ask label late
[ "$REPLY_LINE" = "label new row after close" ] && pass "shows after close" || fail "after close: $REPLY_LINE"
stop_harness

# --- no display -------------------------------------------------------------
nodisp_out=$(printf 'start 2\nshow a b\nshowf c 1\nflags\nquit\n' |
  env -u DISPLAY "$HARNESS" --unum 1 --controls 2>"$OUT/nodisplay.err")
status=$?
[ $status -eq 0 ] && pass "no display: harness exits 0" || fail "no display: exit $status"
grep -q "^Status window disabled: cannot open display$" "$OUT/nodisplay.err" &&
  pass "no display: message" || fail "no display: stderr was '$(cat "$OUT/nodisplay.err")'"
echo "$nodisp_out" | grep -q "^flags 0 0 0 0$" && pass "no display: nothing started" ||
  fail "no display: $nodisp_out"

# --- window without the debug controls ("-s") -------------------------------
start_harness --unum 2
ask start 5
ask controls
read -r after <&"${H[0]}"
[ "${REPLY_LINE%% *}" = "label" ] && [ "$after" = "end" ] && pass "without controls the top row holds only the label" ||
  fail "without controls: '$REPLY_LINE' then '$after'"
wait_geometry "Agent 2" "480x360+480+0" "number 2 placed"
stop_harness

# --- locale -----------------------------------------------------------------
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  export LC_ALL=de_DE.UTF-8
  start_harness --unum 2
  ask start 5
  ask locale
  [ "$REPLY_LINE" = "locale 0.5 0.25" ] && pass "agent thread keeps the C number format" ||
    fail "locale: $REPLY_LINE"
  stop_harness
  unset LC_ALL
else
  echo "SKIP (locale part): de_DE.UTF-8 is not available (locales-all)"
fi

# --- display lost while the window runs (last: it ends our Xvfb) ------------
# GTK ends the process from the GUI thread; the exit must not hang on the
# window's own teardown.
( printf 'start 5\n'; sleep 4; printf 'quit\n' ) |
  timeout 15 "$HARNESS" --unum 1 >/dev/null 2>"$OUT/lost-display.err" &
lost_pid=$!
for _ in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -qF '"Agent 1":' && break
  sleep 0.03
done
kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null
wait "$lost_pid"; status=$?
[ $status -ne 124 ] && pass "lost display ends the process (status $status)" || fail "lost display: process hung"

echo "screenshot: $OUT/statuswindow.png"
finish
