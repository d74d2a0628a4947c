# Sourced by the X display tests: a scratch folder ($work), a virtual X
# server with a window manager (start_x_session WIDTHxHEIGHT), failing with
# a message (fail), bounded X client calls (x), the demo game
# (copy_demo_game) and a first script for it (loose_script), and cleaning up after all of it, including the program
# under test when its pid is in $quilla_pid.
work="$(mktemp -d)"
fail() { echo "FAIL: $*" >&2; exit 1; }
# Every X client call is bounded: a tool that loses its window may otherwise
# wait for a click that never comes.
x() { timeout 15 "$@"; }
cleanup() {
  # KILL, not TERM: SDL turns TERM into a close request, which asks first.
  [[ -n "${quilla_pid:-}" ]] && kill -KILL "$quilla_pid" 2>/dev/null || true
  [[ -n "${wm_pid:-}" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "${x_pid:-}" ]] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The demo game of this test run (the demo_game test makes it in BUILD_DIR),
# copied to $work/game: copy_demo_game BUILD_DIR
copy_demo_game() {
  [[ -f "$1/demo-game/scr.paz" ]] || fail "no demo game in $1/demo-game"
  mkdir "$work/game" && cp "$1/demo-game/"*.paz "$work/game/"
}

# The game's first script, read before the archive's (quilla --loose
# "$work/loose"): the UTF-8 lines on standard input, stored in Shift-JIS.
loose_script() {
  mkdir -p "$work/loose/scr"
  iconv -f utf-8 -t cp932 > "$work/loose/scr/test.sc"
}

# The program under test runs in a network namespace of its own when one can
# be had ("${isolated[@]}" "$tools/quilla" ...): its single-instance socket
# lives there, so a copy that another test run on the machine has open does
# not take its place.
isolated=()
if unshare --net true 2>/dev/null; then isolated=(unshare --net); fi

start_x_session() {
  local size="$1" n display=""
  # A display number nobody holds (a server leaves a lock file while it runs).
  for n in $(shuf -i 90-199 -n 20); do
    [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] || { display=":$n"; break; }
  done
  [[ -n "$display" ]] || fail "no free X display number"
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 & x_pid=$!
  export DISPLAY="$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 & wm_pid=$!
  sleep 1
}

# The program's mapped window of the picture's size (800 x 600), or nothing.
# SDL may replace its first window when the renderer wants another visual, so
# callers look it up again until it holds still.
program_window() {
  local id info
  for id in $(x xdotool search --onlyvisible --pid "${1:-$quilla_pid}" 2>/dev/null || true); do
    info="$(x xwininfo -id "$id" 2>/dev/null || true)"
    if [[ "$info" == *"Width: 800"* && "$info" == *"Height: 600"* &&
          "$info" == *"IsViewable"* ]]; then
      echo "$id"
      return 0
    fi
  done
  return 0
}

# Sets $window once the program's window is mapped; fails when the program
# ends first or no window comes within 15 seconds.
wait_program_window() {
  window=""
  for _ in $(seq 150); do
    window="$(program_window)"
    [[ -n "$window" ]] && return 0
    kill -0 "$quilla_pid" 2>/dev/null || fail "the program ended at start: $(cat "$work/quilla.log")"
    sleep 0.1
  done
  fail "no window appeared: $(cat "$work/quilla.log")"
}
