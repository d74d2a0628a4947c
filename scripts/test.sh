#!/usr/bin/env bash
# Builds everything and runs the whole test suite: first the normal build,
# then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh            both builds
#   scripts/test.sh --quick    the normal build only
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/setup.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

if [[ "${1:-}" != "--quick" ]]; then
  "$root/scripts/setup.sh" "$root/build-asan" -DQUILLA_SANITIZE=ON -DQUILLA_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug
  (cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$jobs")
fi
