# Shared by the status window scripts: tool check, a private Xvfb display,
# pass/fail bookkeeping. Source it after setting OUT.

require_x_tools() {
  for tool in Xvfb xdotool xwininfo "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs the X test tools)"
      exit 77
    fi
  done
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# A display of our own, no window manager: Xvfb picks a free number and
# writes it to fd 3. Sets DISPLAY and XVFB_PID.
start_xvfb() {
  local displayfile
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$displayfile" 2>"$OUT/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    sleep 0.05
  done
  if [ ! -s "$displayfile" ]; then
    echo "FAIL: Xvfb did not start"; cat "$OUT/xvfb.log"; rm -f "$displayfile"; exit 1
  fi
  export DISPLAY=":$(head -n1 "$displayfile")"
  rm -f "$displayfile"
  echo "display $DISPLAY"
}

# Absolute geometry WxH+X+Y of the window with that title in the root tree.
geometry_of() {  # title
  xwininfo -root -tree | grep -F "\"$1\":" | head -n1 |
    sed -E 's/.*[[:space:]]([0-9]+x[0-9]+)[+-][0-9-]+[+-][0-9-]+[[:space:]]+([+-][0-9-]+)([+-][0-9-]+).*/\1\2\3/'
}
wait_geometry() {  # title, expected, what; waits up to about 10 s
  local got=""
  for _ in $(seq 300); do
    got=$(geometry_of "$1")
    [ "$got" = "$2" ] && { pass "$3 ($got)"; return 0; }
    sleep 0.03
  done
  fail "$3: window '$1' at '$got', want '$2'"
}

finish() {
  if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"; exit 1
  fi
  echo "all checks passed"
  exit 0
}
