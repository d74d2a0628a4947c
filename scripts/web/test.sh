#!/usr/bin/env bash
# Tests the browser build that scripts/web/build.sh made in build-web/:
#  1. the headless runner built for the web, under Node, plays the demo game
#     with the same trace and the same pictures as the desktop's runner;
#  2. the page, served from build-web/ on this machine, in Debian's Chromium
#     headless (through its DevTools protocol, with puppeteer-core): the
#     title, New Game to the first message, a click to the next, the title
#     music's samples in Web Audio, and a quick save that survives a reload
#     and loads; the pictures against the desktop runner's.
#
#   scripts/web/test.sh [--serve-only [PORT]]
#
# --serve-only serves build-web/ on http://127.0.0.1:PORT/quilla.html (8080)
# until interrupted, to play it in a browser.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/build-web"
host="$out/host"
source "$here/packages.sh"
export NODE_PATH=/usr/share/nodejs

for f in quilla.html quilla.js quilla.wasm quilla.data quilla.data.js node/quilla-run.js; do
  [ -f "$out/$f" ] || { echo "no $out/$f: run scripts/web/build.sh first" >&2; exit 1; }
done

serve() {  # serve PORT: the page's folder over HTTP on this machine only
  python3 -m http.server --bind 127.0.0.1 --directory "$out" "$1" >/dev/null 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    curl -sf -o /dev/null "http://127.0.0.1:$1/quilla.html" && return 0
    sleep 0.1
  done
  echo "the page could not be served on port $1" >&2
  return 1
}

if [ "${1:-}" = "--serve-only" ]; then
  port=${2:-8080}
  serve "$port"
  echo "serving http://127.0.0.1:$port/quilla.html (Ctrl+C ends)"
  trap 'kill "$server_pid" 2>/dev/null' EXIT
  wait "$server_pid"
  exit 0
fi

need=()
command -v chromium >/dev/null || need+=(chromium)
command -v compare >/dev/null || need+=(imagemagick)
command -v curl >/dev/null || need+=(curl)
command -v npm >/dev/null || need+=(npm)
install_missing "${need[@]}"
# puppeteer-core only: it downloads no browser and drives Debian's.
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
fi

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail=0

# --- 1. The engine built for the web plays as the desktop's ----------------
game="$host/demo-game"
run_both() {  # run_both NAME INPUT UNTIL: the desktop's runner and Node's
  local name=$1 input=$2 until=$3 side
  for side in desktop web; do
    mkdir -p "$work/$name-$side"
    cp "$game"/*.paz "$work/$name-$side/"
    sed "s|@OUT@|$work/$name-$side|g" "$input" > "$work/$name-$side/input.txt"
  done
  "$host/tools/quilla-run" "$work/$name-desktop" --input "$work/$name-desktop/input.txt" \
    --until "$until" --trace "$work/$name-desktop/trace.txt" >/dev/null
  QUILLA_FONT_FOLDER="$out/data/fonts" node --no-experimental-fetch "$out/node/quilla-run.js" \
    "$work/$name-web" --input "$work/$name-web/input.txt" --until "$until" \
    --trace "$work/$name-web/trace.txt" >/dev/null
}
same_trace() {  # same_trace NAME: the traces agree line for line
  if diff <(sed "s|$work/$1-desktop|OUT|g" "$work/$1-desktop/trace.txt") \
          <(sed "s|$work/$1-web|OUT|g" "$work/$1-web/trace.txt") > "$work/$1.diff"; then
    echo "ok   $1: the trace is the desktop's ($(wc -l < "$work/$1-web/trace.txt") lines)"
  else
    echo "FAIL $1: the traces differ:"; head -20 "$work/$1.diff"; fail=1
  fi
}
same_picture() {  # same_picture NAME FILE [FUZZ]: the pictures agree (within FUZZ per channel)
  local d
  d=$(compare ${3:+-fuzz $3} -metric AE "$work/$1-desktop/$2" "$work/$1-web/$2" null: 2>&1 || true)
  if [ "$d" = "0" ]; then
    echo "ok   $1: $2 is the desktop's picture${3:+ within $3 a channel}"
  else
    echo "FAIL $1: $2 differs from the desktop's picture in $d pixels"; fail=1
  fi
}

# The prologue: the title, New Game, the opening movie, the first messages,
# a quick save, reading on, the quick save loaded again, and the
# configuration screen with its font list (the page's faces come from its
# font folder, the desktop's from fontconfig).
cat > "$work/prologue.txt" <<'EOF'
150 shot @OUT@/title.png
200 click 690 65
600 shot @OUT@/movie.png
1000 shot @OUT@/message1.png
1010 advance
1500 shot @OUT@/message2.png
1600 key Alt+Q
2000 advance
2400 advance
2800 key Alt+L
3000 dclick 200 180
3400 shot @OUT@/loaded.png
3500 key Alt+C
3800 shot @OUT@/config.png
EOF
run_both prologue "$work/prologue.txt" 3900
same_trace prologue
for f in title.png message1.png message2.png loaded.png config.png; do same_picture prologue "$f"; done
# Movie frames: FFmpeg's own code in the page, its SIMD code on the desktop;
# they round the colour conversion differently by a level or two.
same_picture prologue movie.png 1%

# A route to its end: a click on the text every two seconds, the harbour
# light at the choice.
: > "$work/route.txt"
for tick in $(seq 400 200 40000); do
  printf '%d advance\n%d choose "港の灯りへ"\n' "$tick" $((tick + 100)) >> "$work/route.txt"
done
sed -i '1i 100 click 690 65' "$work/route.txt"
run_both route "$work/route.txt" 40000
same_trace route

# --- 2. The page in Chromium ---------------------------------------------------
mkdir -p "$work/reference" "$work/browser"
cp "$work/prologue-desktop/title.png" "$work/prologue-desktop/message1.png" \
   "$work/prologue-desktop/message2.png" "$work/reference/"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
serve "$port"
if ! node "$here/play.mjs" "http://127.0.0.1:$port/quilla.html" "$work/reference" "$work/browser"; then
  fail=1
  [ -f "$work/browser/console.txt" ] && { echo "the page's console:"; tail -20 "$work/browser/console.txt"; }
fi
if [ -n "${QUILLA_WEB_SHOTS:-}" ]; then
  mkdir -p "$QUILLA_WEB_SHOTS" && cp "$work/browser/"*.png "$work/browser/figures.txt" "$QUILLA_WEB_SHOTS/"
fi

# --- Sizes ---------------------------------------------------------------------
for f in quilla.wasm quilla.js quilla.data; do
  printf '     %-12s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$out/$f")" "$(gzip -9c "$out/$f" | wc -c)"
done
[ "$fail" = 0 ] && echo "all web checks passed" || echo "some web checks FAILED"
exit "$fail"
