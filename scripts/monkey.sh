#!/usr/bin/env bash
# The long monkey run: quilla-run from the sanitizer build (build-asan, made
# by scripts/test.sh) feeds EVENTS seeded random events to the game.
#   scripts/monkey.sh GAME_DIR [EVENTS] [SEED]
# Exit code 0 when every event was delivered with no crash, leak or
# sanitizer report.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${1:?usage: scripts/monkey.sh GAME_DIR [EVENTS] [SEED]}"
events="${2:-1000000}"
seed="${3:-1}"
runner="$root/build-asan/tools/quilla-run"
[[ -x "$runner" ]] || { echo "build the sanitizer pass first: ./scripts/test.sh" >&2; exit 1; }
save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$runner" "$game" --save "$save" --seed "$seed" --monkey "$events" --until 200000
