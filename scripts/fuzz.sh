#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/) and runs one of
# them for a while on its seed corpus.
#   scripts/fuzz.sh TARGET [SECONDS] [more libFuzzer options...]
#   scripts/fuzz.sh all SECONDS      every target in turn
# The corpus grows in build-fuzz/corpus/TARGET (seeded from fuzz/corpus/TARGET);
# crashes land in build-fuzz/crashes/, the whole output in build-fuzz/TARGET.log. fuzz_game and fuzz_load play the demo
# game, which is made into build-fuzz/demo.
# QUILLA_FUZZ_WORKERS=N runs N worker processes (libFuzzer's -fork), which
# share the corpus; 1, the default, fuzzes in this one process.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
target="${1:?usage: scripts/fuzz.sh TARGET|all [SECONDS] [libFuzzer options...]}"
seconds="${2:-600}"
shift $(( $# >= 2 ? 2 : 1 ))

if ! command -v clang++ >/dev/null; then
  if [[ $(id -u) -eq 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang
  else
    echo "libFuzzer needs clang: sudo apt-get install clang" >&2
    exit 1
  fi
fi
# Runs started at once (one per target) build and make the demo in turn.
mkdir -p "$build"
exec 9>"$build/.fuzz-build.lock"
flock 9
cmake -S "$root" -B "$build" -G Ninja -DQUILLA_FUZZ=ON -DQUILLA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
if [[ "$target" == all ]]; then
  cmake --build "$build" -j "$(nproc)" --target quilla-demo \
    $(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
else
  cmake --build "$build" -j "$(nproc)" --target quilla-demo "$target"
fi
# The demo is made again whenever its maker was rebuilt, so the fuzzers never
# play the game of an older checkout.
if [[ ! -f "$build/demo/scr.paz" || "$build/tools/quilla-demo" -nt "$build/demo/scr.paz" ]]; then
  mkdir -p "$build/demo"
  "$build/tools/quilla-demo" "$build/demo" >/dev/null
fi
flock -u 9
export QUILLA_FUZZ_GAME="$build/demo"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp"

workers="${QUILLA_FUZZ_WORKERS:-1}"
if [[ ! "$workers" =~ ^[1-9][0-9]*$ ]]; then
  echo "QUILLA_FUZZ_WORKERS must be a number of workers" >&2
  exit 1
fi

run_one() {
  local name="$1"; shift
  mkdir -p "$build/corpus/$name" "$build/crashes"
  local seeds=()
  [[ -d "$root/fuzz/corpus/$name" ]] && seeds+=("$root/fuzz/corpus/$name")
  # The demo's own scripts are the script fuzzer's seeds.
  [[ "$name" == fuzz_script ]] && seeds+=("$root/demo/scripts")
  local mode=()
  ((workers > 1)) && mode=(-fork="$workers")
  echo "== $name for ${seconds}s, $workers worker(s)"
  "$build/fuzz/$name" "$build/corpus/$name" "${seeds[@]}" -max_total_time="$seconds" \
    -artifact_prefix="$build/crashes/$name-" -print_final_stats=1 "${mode[@]}" "$@" 2>&1 |
    tee "$build/$name.log" | { grep -aE 'DONE|^Done|^stat::|ERROR|SUMMARY|Test unit written' || true; }
  if ((workers > 1)); then
    # The workers' runs together: the last progress line counts them all.
    grep -aE '^#[0-9]+: ' "$build/$name.log" | tail -n 1 | awk '{
      n = substr($1, 2) + 0; t = 0
      for (i = 1; i < NF; ++i) if ($i == "time:") t = $(i + 1) + 0
      print; if (t > 0) printf "%d inputs in %d s: %.0f a second\n", n, t, n / t }'
  fi
}

if [[ "$target" == all ]]; then
  for src in "$root"/fuzz/fuzz_*.cpp; do
    run_one "$(basename "$src" .cpp)" "$@"
  done
else
  run_one "$target" "$@"
fi
