#!/usr/bin/env bash
# The real program in a real X server: it shows the title menu exactly as the
# headless run composes it, asks before closing in a box it draws itself
# (the same pixels as the headless run's box, whose glyphs the program tests
# check against the glyph font), stays on No and ends on Yes.
#   title_window.sh BUILD_DIR
set -euo pipefail
build="$1"
tools="$build/tools"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

copy_demo_game "$build"
# The title; the title once F12's notice has gone (the place it covered is
# composed afresh, which may differ from the faded-in picture by a step of
# rounding, so the window is compared with the same history); the title
# under the close question; and the title once the question was answered No.
printf '150 shot %s\n155 key F12\n400 shot %s\n410 close\n420 shot %s\n450 key Enter\n460 shot %s\n' \
  "$work/headless.png" "$work/headless-shot.png" "$work/headless-box.png" \
  "$work/headless-after.png" > "$work/input.txt"
"$tools/quilla-run" "$work/game" --save "$work/save-headless" --input "$work/input.txt" --until 470 >/dev/null

start_x_session 1024x768

SDL_AUDIODRIVER=dummy "${isolated[@]}" "$tools/quilla" "$work/game" >"$work/quilla.log" 2>&1 & quilla_pid=$!
wait_program_window
sleep 3 # the title fades in
window="$(program_window)"
[[ -n "$window" ]] || fail "the window went away: $(cat "$work/quilla.log")"

# With no graphics device the picture goes through SDL's software renderer:
# no GL driver (under X, Mesa's CPU rasteriser with its code generator, some
# 90 MB resident) is loaded for it.
if ! compgen -G "/dev/dri/*" >/dev/null && [[ ! -e /dev/nvidia0 ]]; then
  gl="$(grep -oE '/dri/[^ ]*|/lib(GL|GLX|EGL|LLVM)[-_.a-zA-Z0-9]*\.so[.0-9]*' "/proc/$quilla_pid/maps" | sort -u || true)"
  [[ -z "$gl" ]] || fail "a GL driver is loaded with no graphics device: $gl"
fi

x import -window "$window" "$work/window.png" || fail "the window could not be captured"
size="$(identify -format '%wx%h' "$work/window.png")"
[[ "$size" == "800x600" ]] || fail "the window shows $size, not 800x600"
diff="$(compare -metric AE "$work/window.png" "$work/headless.png" null: 2>&1 || true)"
[[ "$diff" == "0" ]] || fail "the window differs from the headless picture in $diff pixels"

# The window shows exactly the picture in FILE (now, or within ten seconds).
same_as() {
  local file="$1" diff
  x import -window "$window" "$work/now.png" || fail "the window could not be captured"
  diff="$(compare -metric AE "$work/now.png" "$file" null: 2>&1 || true)"
  [[ "$diff" == "0" ]]
}
wait_for() {
  local file="$1"
  for _ in $(seq 50); do same_as "$file" && return 0; sleep 0.2; done
  return 1
}

# F12 writes the picture as the headless run shows it.
x xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
x xdotool key --window "$window" F12
shot=""
for _ in $(seq 50); do
  shot="$(ls "$work/game/save/screenshots/"*.png 2>/dev/null | head -1 || true)"
  [[ -n "$shot" ]] && break
  sleep 0.1
done
[[ -n "$shot" ]] || fail "F12 wrote no screenshot"
sleep 0.3
diff="$(compare -metric AE "$shot" "$work/headless.png" null: 2>&1 || true)"
[[ "$diff" == "0" ]] || fail "the screenshot differs from the headless picture in $diff pixels"
# The notice naming the screenshot fades within two seconds and leaves the
# title as it was.
wait_for "$work/headless-shot.png" || fail "the screenshot notice stayed on the title"

# The question is drawn into the window: no other client appears, and the
# picture is the headless run's picture with its box.
ask_close() {
  x xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  x xdotool key --window "$window" alt+F4
  wait_for "$work/headless-box.png" || fail "the close question is not the headless box: $(compare -metric AE "$work/now.png" "$work/headless-box.png" null: 2>&1)"
  clients="$(x xprop -root _NET_CLIENT_LIST 2>/dev/null | sed 's/.*# //; s/,/ /g' | wc -w)"
  (( clients == 1 )) || fail "a second window appeared for the question"
}

ask_close
# No is the box's default answer.
x xdotool key --window "$window" Return
wait_for "$work/headless-after.png" || fail "the question stayed open after Return"
kill -0 "$quilla_pid" 2>/dev/null || fail "the program ended although the answer was No"

# Closing for good: Left moves to Yes, Return takes it.
ask_close
x xdotool key --window "$window" Left
sleep 0.3
x xdotool key --window "$window" Return
for _ in $(seq 300); do kill -0 "$quilla_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$quilla_pid" 2>/dev/null; then fail "the program still runs after Yes"; fi
quilla_pid=""
echo "title window and its F12 screenshot match the headless picture; the drawn close question works"
