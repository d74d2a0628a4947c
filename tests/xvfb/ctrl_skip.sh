#!/usr/bin/env bash
# Holding Ctrl in a real X server skips the messages: the real program stays
# on the first of thirty messages while nothing is held, and with Ctrl held
# it skips through them to the end of the game and back to the title, which
# it shows exactly as the headless run with Ctrl held does.
#   ctrl_skip.sh BUILD_DIR
set -euo pipefail
build="$1"
tools="$build/tools"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

copy_demo_game "$build"
for i in $(seq 30); do echo ".message $i * * line$i"; done | loose_script

# The headless run: the title, a new game, then Ctrl held until the title is
# back. The title is shot on both sides of the game: the skip badge's place
# is composed afresh when it goes, which may differ from the faded-in
# picture by a step of rounding, so each window picture is compared with the
# one of the same history.
printf '149 shot %s\n150 click 690 65\n320 keydown ctrl\n900 shot %s\n' \
  "$work/headless-start.png" "$work/headless-title.png" > "$work/input.txt"
"$tools/quilla-run" "$work/game" --loose "$work/loose" --save "$work/save-headless" \
  --input "$work/input.txt" --until 910 --trace "$work/trace.txt" >/dev/null 2>&1
grep -q $'\tscene\ttitle' "$work/trace.txt" || fail "the headless run did not skip back to the title"

start_x_session 1024x768
SDL_AUDIODRIVER=dummy "${isolated[@]}" "$tools/quilla" --loose "$work/loose" "$work/game" \
  >"$work/quilla.log" 2>&1 & quilla_pid=$!
wait_program_window
sleep 3 # the title fades in

# The window shows the title as the headless run shot it (FILE: the title
# before the game by default).
shows_title() {
  x import -window "$window" "$work/now.png" || fail "the window could not be captured"
  [[ "$(compare -metric AE "$work/now.png" "${1:-$work/headless-start.png}" null: 2>&1 || true)" == "0" ]]
}
shows_title || fail "the title is not the headless title"

x xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
x xdotool mousemove --window "$window" 690 65 click 1 # はじめから (new game)
# The title fades out and the first message comes; without Ctrl it stays.
sleep 3
wait_program_window
shows_title && fail "the new game did not start"
sleep 1
shows_title && fail "the game ended without Ctrl held"

x xdotool keydown ctrl
back=""
for _ in $(seq 50); do
  if shows_title "$work/headless-title.png"; then back=1; break; fi
  sleep 0.2
done
x xdotool keyup ctrl
[[ -n "$back" ]] || fail "holding Ctrl did not skip to the end: $(compare -metric AE "$work/now.png" "$work/headless-title.png" null: 2>&1)"
echo "Ctrl held in the real window skips thirty messages to the title"
