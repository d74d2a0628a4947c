#!/usr/bin/env bash
# The real program's window resized under a real window manager: the picture
# keeps its aspect ratio between black bars. Smooth scaling (the default)
# shows the headless picture scaled; sharp scaling ("sharpScaling" 1) shows
# it at whole factors only, every pixel an exact square, centred; desktop
# full screen ("desktopFullScreen" 1) letterboxes the picture on the whole
# screen; and a click lands on the picture point under the pointer, not on
# the raw window point.
#   window_scaling.sh BUILD_DIR
set -euo pipefail
build="$1"
tools="$build/tools"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

"$tools/quilla-demo" "$work/game" >/dev/null
printf '150 shot %s\n' "$work/headless.png" > "$work/input.txt"
"$tools/quilla-run" "$work/game" --save "$work/save-headless" --input "$work/input.txt" --until 160 >/dev/null

# Room for a window of twice the picture's size with its frame.
start_x_session 2048x1600
# The pointer stays off the window, so no button of the title lights up.
x xdotool mousemove 0 0

# Starts the program; sets $window once its 800 x 600 window is mapped and
# the title has faded in.
start() {
  SDL_AUDIODRIVER=dummy "${isolated[@]}" "$tools/quilla" "$work/game" >"$work/quilla.log" 2>&1 & quilla_pid=$!
  wait_program_window
  sleep 3 # the title fades in
}
stop() {
  kill -KILL "$quilla_pid" 2>/dev/null || true
  wait "$quilla_pid" 2>/dev/null || true
  quilla_pid=""
}
# Resizes the window to W x H and captures it once it has that size.
resize() {
  local w="$1" h="$2"
  x xdotool windowsize "$window" "$w" "$h"
  for _ in $(seq 50); do
    sleep 0.2
    x import -window "$window" "$work/now.png" 2>/dev/null || continue
    [[ "$(identify -format '%wx%h' "$work/now.png")" == "${w}x${h}" ]] && { sleep 0.3; x import -window "$window" "$work/now.png"; return 0; }
  done
  fail "the window did not take the size ${w}x${h}"
}
crop() { convert "$work/now.png" -crop "$1" +repage "$2"; }
# The largest channel value in an area of the capture: 0 when it is black.
brightest() { convert "$work/now.png" -crop "$1" +repage -format '%[max]' info:; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# Normalised root-mean-square difference, 0 to 1.
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/' || true; }
black_bars() {
  local area
  for area in "$@"; do
    [[ "$(brightest "$area")" == "0" ]] || fail "the bar $area is not black ($(brightest "$area"))"
  done
}

# --- smooth scaling ---
start
# Wider than the picture: bars left and right, the picture at its own size.
resize 1000 600
black_bars 100x600+0+0 100x600+900+0
crop 800x600+100+0 "$work/picture.png"
[[ "$(differing "$work/picture.png" "$work/headless.png")" == "0" ]] ||
  fail "at 1000x600 the picture is not the headless one between bars"
# Square: bars above and below, the picture scaled to 1000 x 750.
resize 1000 1000
black_bars 1000x125+0+0 1000x125+0+875
crop 1000x750+0+125 "$work/picture.png"
convert "$work/headless.png" -resize '1000x750!' "$work/expected.png"
err="$(rmse "$work/picture.png" "$work/expected.png")"
echo "smooth 1000x1000: normalised error $err"
awk -v e="$err" 'BEGIN { exit !(e < 0.02) }' ||
  fail "at 1000x1000 the picture is not the headless one scaled to 1000x750 (error $err)"
# The same area one bar's height off would not match: the test can tell.
crop 1000x750+0+0 "$work/shifted.png"
shifted="$(rmse "$work/shifted.png" "$work/expected.png")"
awk -v e="$shifted" -v g="$err" 'BEGIN { exit !(e > 2 * g && e > 0.02) }' ||
  fail "the comparison cannot tell a shifted picture ($shifted against $err)"
echo "smooth 1000x1000 shifted by the bar: normalised error $shifted"
stop

# --- sharp scaling ---
mkdir -p "$work/game/save"
printf 'sharpScaling\t1\r\ndesktopFullScreen\t1\r\nfullScreenMode\t40\r\n' > "$work/game/save/sysparams.txt"
start
convert "$work/headless.png" -sample 200% "$work/doubled.png"
# Exactly twice the picture: every pixel a 2 x 2 square.
resize 1600 1200
[[ "$(differing "$work/now.png" "$work/doubled.png")" == "0" ]] ||
  fail "at 1600x1200 sharp scaling is not the headless picture doubled pixel for pixel"
# A little more room: still 2x, centred between black bars.
resize 1700 1250
black_bars 50x1250+0+0 50x1250+1650+0 1700x25+0+0 1700x25+0+1225
crop 1600x1200+50+25 "$work/picture.png"
[[ "$(differing "$work/picture.png" "$work/doubled.png")" == "0" ]] ||
  fail "at 1700x1250 sharp scaling is not the doubled picture centred"
# Less than twice: 1x, centred, no blur.
resize 1500 1000
black_bars 350x1000+0+0 350x1000+1150+0 1500x200+0+0 1500x200+0+800
crop 800x600+350+200 "$work/picture.png"
[[ "$(differing "$work/picture.png" "$work/headless.png")" == "0" ]] ||
  fail "at 1500x1000 sharp scaling is not the picture at its own size, centred"

# Clicks go through the letterbox: back at 1700 x 1250 (2x, offset 50,25),
# the raw window point of the title's EXIT button (690, 238) is an empty
# part of the picture, and clicking it changes nothing.
resize 1700 1250
x xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
x xdotool mousemove --window "$window" 690 238 click 1
sleep 2
kill -0 "$quilla_pid" 2>/dev/null || fail "a click at the raw window point reached EXIT"

# Desktop full screen keeps the screen's 2048 x 1600 and letterboxes the
# picture at 2x, centred; the display mode named in the settings (one the
# server does not have) is not used.
x xdotool mousemove 0 0
x xdotool key --window "$window" alt+Return
full=""
for _ in $(seq 50); do
  sleep 0.2
  x import -window root "$work/now.png" 2>/dev/null || continue
  crop 1600x1200+224+200 "$work/picture.png"
  [[ "$(differing "$work/picture.png" "$work/doubled.png")" == "0" ]] && { full=1; break; }
done
[[ -n "$full" ]] || fail "desktop full screen does not show the doubled picture centred on the screen"
black_bars 224x1600+0+0 224x1600+1824+0 2048x200+0+0 2048x200+0+1400
grep -qa $'screenMode\t1' "$work/game/save/sysparams.txt" || fail "full screen was not stored"
# The same picture point through the full-screen box ends the program.
x xdotool mousemove $((224 + 690 * 2)) $((200 + 238 * 2)) click 1
for _ in $(seq 100); do kill -0 "$quilla_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$quilla_pid" 2>/dev/null && fail "a click on EXIT through the full-screen letterbox did not end the program"
quilla_pid=""
echo "a resized window keeps the picture's aspect between black bars; sharp scaling doubles pixels exactly, in a window and in desktop full screen; clicks map through the letterbox"
