#!/usr/bin/env bash
# What a player's machine spends on the real program: runs `quilla` under a
# virtual X server (openbox, no sound device) on the demo game and prints,
# side by side with a plain SDL program that only shows an 800 x 600 texture
# at the same number of pictures a second (the floor):
#   CPU (% of one core) at the title, at a click wait on a still stage, at a
#   click wait with snow falling; resident memory at the still click wait;
#   the headless runner's start to the first title frame.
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
# click, then the same with snow falling.
printf '%s\n' '.stage * bg_station.png 0 0' '.panel 10' '.message 1 * * still' \
  '.effect Snow' '.message 2 * * snow' '.message 3 * * end' | loose_script

start_x_session 1280x1024
export SDL_AUDIODRIVER=dummy

ticks_per_second="$(getconf CLK_TCK)"
# CPU time (user + system, in clock ticks) of a process; its name may hold
# spaces, so the fields are counted after the closing parenthesis.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# Percent of one core over SECONDS, and the pictures shown meanwhile when a
# frame-time file is given.
measure() {
  local pid="$1" frames="${2:-}" a b t0 t1 f0=0 f1=0
  [[ -n "$frames" ]] && f0="$(wc -l < "$frames")"
  a="$(cpu_ticks "$pid")"; t0="$(date +%s.%N)"
  sleep "$seconds"
  b="$(cpu_ticks "$pid")"; t1="$(date +%s.%N)"
  [[ -n "$frames" ]] && f1="$(wc -l < "$frames")"
  awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v hz="$ticks_per_second" -v f0="$f0" -v f1="$f1" \
    'BEGIN { printf "%.2f %.1f\n", 100 * (b - a) / hz / (t1 - t0), (f1 - f0) / (t1 - t0) }'
}
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# --- the player ---
"${isolated[@]}" "$tools/quilla" --loose "$work/loose" --frame-times "$work/frames.txt" "$work/game" \
  >"$work/quilla.log" 2>&1 & quilla_pid=$!; disown
wait_program_window
sleep 4 # the title fades in
read -r title_cpu title_rate < <(measure "$quilla_pid" "$work/frames.txt")
x xdotool mousemove --window "$window" 690 65 click 1 # はじめから (new game)
sleep 4 # the title fades out, the stage and the message come
wait_program_window
read -r still_cpu still_rate < <(measure "$quilla_pid" "$work/frames.txt")
still_rss="$(rss_mb "$quilla_pid")"
x xdotool mousemove --window "$window" 400 300 click 1 # on to the snow
sleep 4
read -r snow_cpu snow_rate < <(measure "$quilla_pid" "$work/frames.txt")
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
read -r floor_snow_cpu _ < <(floor_at "$snow_rate")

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
printf '%-44s %12s %12s %8s\n' "what (renderer: $renderer)" "quilla" "floor" "ratio"
printf '%-44s %11s%% %11s%% %8s   (%s pictures/s)\n' "CPU at the title" "$title_cpu" "$floor_title_cpu" \
  "$(ratio "$title_cpu" "$floor_title_cpu")" "$title_rate"
printf '%-44s %11s%% %11s%% %8s   (%s pictures/s)\n' "CPU at a click wait, still stage" "$still_cpu" \
  "$floor_still_cpu" "$(ratio "$still_cpu" "$floor_still_cpu")" "$still_rate"
printf '%-44s %11s%% %11s%% %8s   (%s pictures/s)\n' "CPU at a click wait, snow falling" "$snow_cpu" \
  "$floor_snow_cpu" "$(ratio "$snow_cpu" "$floor_snow_cpu")" "$snow_rate"
printf '%-44s %9s MB %9s MB %8s\n' "resident memory at the still click wait" "$still_rss" "$floor_rss" \
  "$(ratio "$still_rss" "$floor_rss")"
printf '%-44s %9s ms %12s\n' "headless start to the first title frame" "$start_median" "-"
