#!/usr/bin/env bash
# What a player's machine spends on the real program: runs `quilla` under a
# virtual X server (openbox, no sound device) on the demo game and prints,
# side by side with a plain SDL program that only shows an 800 x 600 texture
# at the same number of pictures a second (the floor):
#   CPU (% of one core) at the title, at a click wait on a still stage, at a
#   click wait over a blinking standing picture (no voice: the lips rest), at
#   a click wait with snow falling, in the extras' selection, on a gallery
#   page and in the music room playing a track; resident memory at the still
#   click wait; the time and CPU of skipping 500 messages with Ctrl held; the
#   headless runner's start to the first title frame.
#   scripts/bench-play.sh [BUILD_DIR] [SECONDS]
# SECONDS is the length of each CPU measurement (default 10). The renderer is
# SDL's choice unless SDL_RENDER_DRIVER says otherwise (software, opengl).
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
seconds="${2:-10}"
tools="$build/tools"
floor="$build/bench/quilla-present-floor"
for tool in "$tools/quilla" "$tools/quilla-run" "$tools/quilla-demo" "$floor"; do
  [[ -x "$tool" ]] || { echo "bench-play: $tool is missing (build with -DQUILLA_BENCH=ON)" >&2; exit 2; }
done
for command in Xvfb openbox xdotool xwininfo xdpyinfo; do
  command -v "$command" >/dev/null || { echo "bench-play: $command is not installed" >&2; exit 2; }
done
# The scratch folder, the X server and window manager, and their clean-up
# are the X display tests' own.
source "$(dirname "${BASH_SOURCE[0]}")/../tests/xvfb/x_session.sh"

"$tools/quilla-demo" "$work/game" >/dev/null
# The game's first script: a still stage with its message waiting for a
# click, the same with a blinking standing picture, then with snow falling;
# then 500 messages to skip, and the extras unlocked for the rows after.
{
  printf '%s\n' '.stage * bg_station.png 0 0' '.panel 10' '.message 1 * * still' \
    '.stage * bg_station.png 0 0 st_oru1_normal.png 400' '.message 2 * * blink' \
    '.stage * bg_station.png 0 0' '.effect Snow' '.message 3 * * snow' '.effect *'
  for i in $(seq 4 503); do echo ".message $i * * line$i"; done
  printf '%s\n' '.message 504 * * skipped' '.setGlobal clearLirra = 1' '.end'
} | loose_script

start_x_session 1280x1024
export SDL_AUDIODRIVER=dummy

ticks_per_second="$(getconf CLK_TCK)"
# CPU time (user + system, in clock ticks) of a process; its name may hold
# spaces, so the fields are counted after the closing parenthesis.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# Percent of one core over SECONDS, the main thread's share of it (the sound
# mixer and decoders run on threads of their own, which the floor does not
# have), and the pictures shown meanwhile when a frame-time file is given.
measure() {
  local pid="$1" frames="${2:-}" a b m0 m1 t0 t1 f0=0 f1=0
  [[ -n "$frames" ]] && f0="$(wc -l < "$frames")"
  a="$(cpu_ticks "$pid")"; m0="$(cpu_ticks "$pid/task/$pid")"; t0="$(date +%s.%N)"
  sleep "$seconds"
  b="$(cpu_ticks "$pid")"; m1="$(cpu_ticks "$pid/task/$pid")"; t1="$(date +%s.%N)"
  [[ -n "$frames" ]] && f1="$(wc -l < "$frames")"
  awk -v a="$a" -v b="$b" -v m0="$m0" -v m1="$m1" -v t0="$t0" -v t1="$t1" -v hz="$ticks_per_second" \
    -v f0="$f0" -v f1="$f1" 'BEGIN { d = (t1 - t0) * hz / 100
      printf "%.2f %.1f %.2f\n", (b - a) / d, (f1 - f0) / (t1 - t0), (m1 - m0) / d }'
}
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# --- the player ---
"${isolated[@]}" "$tools/quilla" --loose "$work/loose" --frame-times "$work/frames.txt" \
  --text-out "$work/text.txt" "$work/game" >"$work/quilla.log" 2>&1 & quilla_pid=$!; disown
wait_program_window
sleep 4 # the title fades in
read -r title_cpu title_rate title_main < <(measure "$quilla_pid" "$work/frames.txt")
x xdotool mousemove --window "$window" 690 65 click 1 # はじめから (new game)
sleep 4 # the title fades out, the stage and the message come
wait_program_window
read -r still_cpu still_rate still_main < <(measure "$quilla_pid" "$work/frames.txt")
still_rss="$(rss_mb "$quilla_pid")"
click() { x xdotool mousemove --window "$window" "$1" "$2" click 1; sleep "${3:-4}"; }
click 400 300 # on to the blinking stand
read -r blink_cpu blink_rate blink_main < <(measure "$quilla_pid" "$work/frames.txt")
click 400 300 # on to the snow
read -r snow_cpu snow_rate snow_main < <(measure "$quilla_pid" "$work/frames.txt")
click 400 300 1 # the first message to skip

# Ctrl held from the first of the 500 messages until the one after them shows.
skip_cpu0="$(cpu_ticks "$quilla_pid")"; skip_t0="$(date +%s%N)"
x xdotool keydown ctrl
for _ in $(seq 6000); do grep -q skipped "$work/text.txt" && break; sleep 0.005; done
skip_t1="$(date +%s%N)"; skip_cpu1="$(cpu_ticks "$quilla_pid")"
x xdotool keyup ctrl
grep -q skipped "$work/text.txt" || { echo "bench-play: Ctrl did not skip the 500 messages" >&2; exit 1; }
skip_ms=$(( (skip_t1 - skip_t0) / 1000000 ))
skip_cpu_ms=$(( (skip_cpu1 - skip_cpu0) * 1000 / ticks_per_second ))

click 400 300 6 # the end: the title comes back with the extras unlocked
click 600 200 # 思い出 (memories): the selection
read -r select_cpu select_rate select_main < <(measure "$quilla_pid" "$work/frames.txt")
click 600 100 # Lirra's route
click 170 100 # her gallery
read -r gallery_cpu gallery_rate gallery_main < <(measure "$quilla_pid" "$work/frames.txt")
click 760 577 # back to the route
click 760 577 # back to the selection
click 100 100 # the music room
click 200 55 1 # track 1
click 634 200 2 # play
read -r music_cpu music_rate music_main < <(measure "$quilla_pid" "$work/frames.txt")
kill -KILL "$quilla_pid"

# --- the floor, at the player's rates ---
# The floor draws the way the program does: without a graphics device the
# program takes SDL's software renderer straight into the window's image
# (an accelerated renderer would be Mesa's CPU rasteriser).
floor_env=()
renderer="${SDL_RENDER_DRIVER:-SDL default}"
if [[ -z "${SDL_RENDER_DRIVER:-}" && ! -e /dev/nvidia0 && -z "$(ls -A /dev/dri 2>/dev/null)" ]]; then
  floor_env=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
  renderer="software: no graphics device"
fi
floor_at() {
  local rate="$1" pid cpu shown
  # Within this subshell the floor takes the program's place in the lookup.
  env "${floor_env[@]}" "$floor" "$rate" >"$work/quilla.log" 2>&1 & pid=$!; quilla_pid=$pid; disown
  wait_program_window
  sleep 2
  read -r cpu shown < <(measure "$pid")
  echo "$cpu $(rss_mb "$pid")"
  kill -KILL "$pid"
}
read -r floor_title_cpu _ < <(floor_at "$title_rate")
read -r floor_still_cpu floor_rss < <(floor_at "$still_rate")
read -r floor_blink_cpu _ < <(floor_at "$blink_rate")
read -r floor_snow_cpu _ < <(floor_at "$snow_rate")
read -r floor_select_cpu _ < <(floor_at "$select_rate")
read -r floor_gallery_cpu _ < <(floor_at "$gallery_rate")
read -r floor_music_cpu _ < <(floor_at "$music_rate")

# --- headless start to the first title frame ---
# The first run writes the save directory's environment report (with its
# drawing timings) and is not counted; the median of five more is.
printf '1 shot %s\n' "$work/first.png" > "$work/first.txt"
start_ms=()
for run in 0 1 2 3 4 5; do
  t0="$(date +%s%N)"
  "$tools/quilla-run" "$work/game" --save "$work/save-headless" --input "$work/first.txt" --until 2 >/dev/null
  t1="$(date +%s%N)"
  [[ "$run" == 0 ]] || start_ms+=($(( (t1 - t0) / 1000000 )))
done
[[ -s "$work/first.png" ]] || { echo "bench-play: the headless run showed no title frame" >&2; exit 1; }
start_median="$(printf '%s\n' "${start_ms[@]}" | sort -n | sed -n 3p)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1fx", a / b; else print "-" }'; }
printf '%-44s %12s %12s %12s %8s\n' "what (renderer: $renderer)" "quilla" "main thread" "floor" "ratio"
row() { # name cpu main floor_cpu rate
  printf '%-44s %11s%% %11s%% %11s%% %8s   (%s pictures/s)\n' "$1" "$2" "$3" "$4" "$(ratio "$2" "$4")" "$5"
}
row "CPU at the title" "$title_cpu" "$title_main" "$floor_title_cpu" "$title_rate"
row "CPU at a click wait, still stage" "$still_cpu" "$still_main" "$floor_still_cpu" "$still_rate"
row "CPU at a click wait, blinking stand" "$blink_cpu" "$blink_main" "$floor_blink_cpu" "$blink_rate"
row "CPU at a click wait, snow falling" "$snow_cpu" "$snow_main" "$floor_snow_cpu" "$snow_rate"
row "CPU in the extras' selection" "$select_cpu" "$select_main" "$floor_select_cpu" "$select_rate"
row "CPU on a gallery page" "$gallery_cpu" "$gallery_main" "$floor_gallery_cpu" "$gallery_rate"
row "CPU in the music room, a track playing" "$music_cpu" "$music_main" "$floor_music_cpu" "$music_rate"
printf '%-44s %9s MB %12s %9s MB %8s\n' "resident memory at the still click wait" "$still_rss" "" "$floor_rss" \
  "$(ratio "$still_rss" "$floor_rss")"
printf '%-44s %9s ms %12s   (%s ms of CPU)\n' "skipping 500 messages with Ctrl held" "$skip_ms" "-" \
  "$skip_cpu_ms"
printf '%-44s %9s ms %12s\n' "headless start to the first title frame" "$start_median" "-"
