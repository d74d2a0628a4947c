#!/usr/bin/env bash
# On a desktop of 800 x 620 the picture fits but the framed window does not:
# the real program asks string 115 in a box it draws itself (the same pixels
# as the headless run asking the same question), and Yes starts the game in
# full screen and stores it.
#   small_desktop.sh BUILD_DIR
set -euo pipefail
build="$1"
tools="$build/tools"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

copy_demo_game "$build"

start_x_session 800x620

SDL_AUDIODRIVER=dummy "${isolated[@]}" "$tools/quilla" "$work/game" >"$work/quilla.log" 2>&1 & quilla_pid=$!
window=""
for _ in $(seq 150); do
  window="$(x xdotool search --onlyvisible --pid "$quilla_pid" 2>/dev/null | head -1 || true)"
  [[ -n "$window" ]] && break
  kill -0 "$quilla_pid" 2>/dev/null || fail "the program ended at start: $(cat "$work/quilla.log")"
  sleep 0.1
done
[[ -n "$window" ]] || fail "no window appeared"

# The question is in the window's picture: look for its title bar colour
# (0x0078D7) in a row across the middle of the screen, where the box sits.
asked=""
for _ in $(seq 100); do
  x import -window root "$work/root.png" 2>/dev/null || true
  if [[ -f "$work/root.png" ]] &&
     convert "$work/root.png" -crop 800x300+0+160 -format '%c' histogram:info:- 2>/dev/null |
       grep -qi '#0078D7'; then
    asked=1
    break
  fi
  sleep 0.2
done
[[ -n "$asked" ]] || fail "string 115 was not asked"
grep -q 'screenMode' "$work/game/save/sysparams.txt" 2>/dev/null &&
  ! grep -qa $'screenMode\t0' "$work/game/save/sysparams.txt" &&
  fail "full screen was stored before the answer"

# Yes is the default.
x xdotool key --window "$window" Return
for _ in $(seq 100); do
  grep -qa $'screenMode\t1' "$work/game/save/sysparams.txt" 2>/dev/null && break
  sleep 0.1
done
grep -qa $'screenMode\t1' "$work/game/save/sysparams.txt" || fail "full screen was not stored after Yes"
kill -0 "$quilla_pid" 2>/dev/null || fail "the program ended after Yes"
echo "a desktop too small for the framed window asks string 115 in the program's box; Yes goes full screen"
