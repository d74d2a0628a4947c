#!/usr/bin/env bash
# The real program in a real X server: it shows the title menu exactly as the
# headless run composes it, asks before closing, stays on No and ends on Yes.
#   title_window.sh BUILD_DIR
set -euo pipefail
build="$1"
tools="$build/tools"
work="$(mktemp -d)"
# A display number nobody holds (a server leaves a lock file while it runs).
display=""
for n in $(shuf -i 90-199 -n 20); do
  [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] || { display=":$n"; break; }
done
[[ -n "$display" ]] || { echo "FAIL: no free X display number" >&2; exit 1; }
cleanup() {
  # KILL, not TERM: SDL turns TERM into a close request, which asks first.
  [[ -n "${quilla_pid:-}" ]] && kill -KILL "$quilla_pid" 2>/dev/null || true
  [[ -n "${wm_pid:-}" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "${x_pid:-}" ]] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Every X client call is bounded: a tool that loses its window may otherwise
# wait for a click that never comes.
x() { timeout 15 "$@"; }

"$tools/quilla-demo" "$work/game" >/dev/null
printf '150 shot %s\n' "$work/headless.png" > "$work/input.txt"
"$tools/quilla-run" "$work/game" --save "$work/save-headless" --input "$work/input.txt" --until 160 >/dev/null

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & x_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & wm_pid=$!
sleep 1

SDL_AUDIODRIVER=dummy "$tools/quilla" "$work/game" >"$work/quilla.log" 2>&1 & quilla_pid=$!
# SDL may replace its first window when the renderer wants another visual, so
# the window is looked up again until a mapped one of the picture's size
# holds still.
program_window() {
  local id info
  for id in $(x xdotool search --onlyvisible --pid "$quilla_pid" 2>/dev/null || true); do
    info="$(x xwininfo -id "$id" 2>/dev/null || true)"
    if [[ "$info" == *"Width: 800"* && "$info" == *"Height: 600"* &&
          "$info" == *"IsViewable"* ]]; then
      echo "$id"
      return 0
    fi
  done
  return 0
}
window=""
for _ in $(seq 150); do
  window="$(program_window)"
  [[ -n "$window" ]] && break
  kill -0 "$quilla_pid" 2>/dev/null || fail "the program ended at start: $(cat "$work/quilla.log")"
  sleep 0.1
done
[[ -n "$window" ]] || fail "no window appeared: $(cat "$work/quilla.log")"
sleep 3 # the title fades in
window="$(program_window)"
[[ -n "$window" ]] || fail "the window went away: $(cat "$work/quilla.log")"

x import -window "$window" "$work/window.png" || fail "the window could not be captured"
size="$(identify -format '%wx%h' "$work/window.png")"
[[ "$size" == "800x600" ]] || fail "the window shows $size, not 800x600"
diff="$(compare -metric AE "$work/window.png" "$work/headless.png" null: 2>&1 || true)"
[[ "$diff" == "0" ]] || fail "the window differs from the headless picture in $diff pixels"

# The question box is the window manager's other client while it is open.
question_box() {
  local id found="" list
  list="$(x xprop -root _NET_CLIENT_LIST 2>/dev/null || true)"
  for id in $(sed 's/.*# //; s/,/ /g' <<<"$list"); do
    if [[ "$id" == 0x* ]] && (( id != window )); then found="$id"; fi
  done
  echo "$found"
}
box=""
ask_close() {
  x xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  x xdotool key --window "$window" alt+F4
  for _ in $(seq 300); do
    box="$(question_box)"
    [[ -n "$box" ]] && { sleep 0.5; return 0; }
    sleep 0.1
  done
  fail "no close question appeared"
}

ask_close
# No is the box's default answer; the box gets the focus first so that the
# key cannot reach the game behind it.
x xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
x xdotool key Return
for _ in $(seq 300); do
  [[ -z "$(question_box)" ]] && break
  sleep 0.1
done
[[ -z "$(question_box)" ]] || fail "the question stayed open after Return"
sleep 0.5
kill -0 "$quilla_pid" 2>/dev/null || fail "the program ended although the answer was No"

# Closing for good: "Yes" is the box's left button.
ask_close
left="$(x xwininfo -id "$box" | awk '/Absolute upper-left X/ {print $4}')"
top="$(x xwininfo -id "$box" | awk '/Absolute upper-left Y/ {print $4}')"
width="$(x xwininfo -id "$box" | awk '/Width:/ {print $2}')"
height="$(x xwininfo -id "$box" | awk '/Height:/ {print $2}')"
x xdotool mousemove $((left + width * 31 / 100)) $((top + height * 72 / 100)) click 1
for _ in $(seq 300); do kill -0 "$quilla_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$quilla_pid" 2>/dev/null; then fail "the program still runs after Yes"; fi
quilla_pid=""
echo "title window matches the headless picture; close question works"
