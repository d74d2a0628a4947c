#!/usr/bin/env bash
# At a click wait on a still stage the real program rests between the frames
# of the page-wait mark: in a real X window the mark still moves on, the text
# stays as it is, and a click is answered with the next message.
#   still_wait.sh BUILD_DIR
set -euo pipefail
build="$1"
tools="$build/tools"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

copy_demo_game "$build"
printf '%s\n' '.stage * bg_station.png 0 0' '.panel 10' '.message 1 * * first' \
  '.message 2 * * second' | loose_script

start_x_session 1024x768
SDL_AUDIODRIVER=dummy "${isolated[@]}" "$tools/quilla" --loose "$work/loose" "$work/game" \
  >"$work/quilla.log" 2>&1 & quilla_pid=$!
wait_program_window
sleep 3 # the title fades in
x xdotool mousemove --window "$window" 690 65 click 1 # はじめから (new game)
sleep 4 # the title fades out, the stage and the first message come
wait_program_window

capture() { x import -window "$window" "$work/$1.png" || fail "the window could not be captured"; }
# The start of the message's first line, left of where the mark stands.
text_of() { convert "$work/$1.png" -crop 30x40+25+455 +repage "$work/$1-text.png"; }
same() { [[ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" == "0" ]]; }

for i in $(seq 0 7); do capture "still-$i"; sleep 0.07; done
distinct="$(for i in $(seq 0 7); do md5sum < "$work/still-$i.png"; done | sort -u | wc -l)"
((distinct >= 2)) || fail "the wait mark did not move on: $distinct different pictures in eight"
text_of still-0
for i in $(seq 1 7); do
  text_of "still-$i"
  same still-0-text "still-$i-text" || fail "the first message changed while the game waited"
done

x xdotool mousemove --window "$window" 400 300 click 1
answered=""
for i in $(seq 20); do
  sleep 0.2
  capture after; text_of after
  if ! same still-0-text after-text; then answered=1; break; fi
done
[[ -n "$answered" ]] || fail "the click at the wait brought no next message"
echo "the mark moves on at a still click wait ($distinct pictures in eight) and a click goes on"
