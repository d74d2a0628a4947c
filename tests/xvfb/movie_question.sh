#!/usr/bin/env bash
# Closing the real window while a movie plays: the exit question is drawn
# over the movie, which goes on playing around it; N answers it and the movie
# plays on, and closing again and Y ends the program.
#   movie_question.sh BUILD_DIR [SHOTS_DIR]
set -euo pipefail
build="$1"
shots="${2:-}"
tools="$build/tools"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

copy_demo_game "$build"
# The demo's opening, again and again, not skippable: a click or a key
# cannot end it, only the question's answer can.
for _ in $(seq 6); do echo ".movie 0 op.mpg 800 600 0"; done | loose_script

start_x_session 1024x768
SDL_AUDIODRIVER=dummy "${isolated[@]}" "$tools/quilla" --loose "$work/loose" "$work/game" \
  >"$work/quilla.log" 2>&1 & quilla_pid=$!
wait_program_window
sleep 3 # the title fades in
x xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
x xdotool mousemove --window "$window" 690 65 click 1 # はじめから (new game)
sleep 4 # the title fades out and the movie starts
wait_program_window

capture() {
  x import -window "$window" "$work/$1.png" || fail "the window could not be captured"
  [[ -z "$shots" ]] || cp "$work/$1.png" "$shots/"
}
# The middle of the picture, where the box stands, and the band above the
# box, where only the movie is.
middle_of() { convert "$work/$1.png" -crop 160x60+320+270 +repage "$work/$1-middle.png"; }
corner_of() { convert "$work/$1.png" -crop 800x240+0+0 +repage "$work/$1-corner.png"; }
same() { [[ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" == "0" ]]; }

capture movie
x xdotool key --window "$window" alt+F4
sleep 0.5
capture question-1
kill -0 "$quilla_pid" 2>/dev/null || fail "the program ended without an answer"
for s in movie question-1; do middle_of "$s"; corner_of "$s"; done
same movie-middle question-1-middle && fail "no question is drawn over the movie"
# The movie goes on around the box: within a few tenths of a second the band
# above it changes (a still stretch of the movie, or a loaded machine, may
# take more than one look), while the box stays exactly as it was.
moved=""
for _ in $(seq 10); do
  sleep 0.3
  capture question-2
  middle_of question-2
  corner_of question-2
  same question-1-middle question-2-middle || fail "the question did not stay on the screen"
  if ! same question-1-corner question-2-corner; then moved=1; break; fi
done
[[ -n "$moved" ]] || fail "the movie stood still under the question"

x xdotool key --window "$window" n
sleep 0.5
capture answered-no
middle_of answered-no
kill -0 "$quilla_pid" 2>/dev/null || fail "No ended the program"
same question-2-middle answered-no-middle && fail "the question stayed after No"

x xdotool key --window "$window" alt+F4
sleep 0.5
capture question-again
x xdotool key --window "$window" y
for _ in $(seq 30); do kill -0 "$quilla_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$quilla_pid" 2>/dev/null && fail "Y did not end the program"
quilla_pid=""
echo "the exit question shows over the playing movie; N lets it play on, Y closes"
