#!/usr/bin/env bash
# The long monkey run: quilla-run built with AddressSanitizer and
# UndefinedBehaviorSanitizer feeds EVENTS seeded random events to the game.
#   scripts/monkey.sh [GAME_DIR] [EVENTS] [SEED]
# Without GAME_DIR the demo game is built and played. The runner is built in
# build-monkey/ with optimisation on (the sanitizers still see every access),
# so a million events take an hour or two rather than a day.
# Exit code 0 when every event was delivered with no crash, leak or
# sanitizer report.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-monkey"
game="${1:-}"
events="${2:-1000000}"
seed="${3:-1}"
cmake -S "$root" -B "$build" -G Ninja -DQUILLA_SANITIZE=ON -DQUILLA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target quilla-run quilla-demo
if [[ -z "$game" ]]; then
  game="$build/demo"
  [[ -f "$game/scr.paz" ]] || { mkdir -p "$game" && "$build/tools/quilla-demo" "$game" >/dev/null; }
fi
save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tools/quilla-run" "$game" --save "$save" --seed "$seed" --monkey "$events" --until 200000
