#!/usr/bin/env bash
# Builds everything and starts the program on a game directory.
#   scripts/play.sh [GAME_DIR]
# Without GAME_DIR it plays the demo game, building it first when it is
# missing or older than the program that makes it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" "$root/build"

game="${1:-}"
if [[ -z "$game" ]]; then
  demo="$root/build/tools/quilla-demo"
  game="$root/build/demo-game"
  if [[ ! -x "$demo" ]]; then
    echo "No demo game can be built yet; give a game directory: scripts/play.sh GAME_DIR" >&2
    exit 2
  fi
  if [[ ! -f "$game/scr.paz" || "$demo" -nt "$game/scr.paz" ]]; then
    "$demo" "$game"
  fi
fi
exec "$root/build/tools/quilla" "$game"
