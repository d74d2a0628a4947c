#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it with lintian.
#   scripts/package.sh [--no-lint] [--no-build] [--out DIR] [BUILD_DIR]
# The package lands in DIR (default BUILD_DIR/package/); its path is the last
# line printed. --no-build packages the build tree as it stands (the tests
# do, while other tests run from it). The packaging tools it needs are
# installed when run as root.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lint=1
build_first=1
out=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --no-lint) lint=0 ;;
    --no-build) build_first=0 ;;
    --out) out="$2"; shift ;;
    -*) echo "usage: package.sh [--no-lint] [--no-build] [--out DIR] [BUILD_DIR]" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
build="$(cd "${1:-$root/build}" 2>/dev/null && pwd || echo "${1:-$root/build}")"
out="${out:-$build/package}"

needed=(dpkg-dev file binutils)
((lint)) && needed+=(lintian)
missing=()
for pkg in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "package.sh: install these first: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

if [[ ! -f "$build/CPackConfig.cmake" ]]; then
  "$root/scripts/setup.sh" "$build"
elif ((build_first)); then
  cmake --build "$build" -j "$(nproc)" >/dev/null
fi

# The movie player loads FFmpeg's libraries when the first movie opens, so
# dpkg-shlibdeps cannot see them in the programs: the packages that hold the
# libraries this build was made against are recommended instead.
recommends="fonts-ipafont-gothic, fonts-ipafont-mincho"
for lib in libavutil libavcodec libavformat libswresample libswscale; do
  file="$(readlink -f "$(pkg-config --variable=libdir "$lib" || true)/$lib.so" || true)"
  owner="$(dpkg-query -S "$file" 2>/dev/null | head -n1 | cut -d: -f1 || true)"
  [[ -n "$owner" ]] && recommends+=", $owner"
done
# Reading the game aloud loads libspeechd the same way, and speaks through
# the user's speech-dispatcher.
file="$(readlink -f "$(pkg-config --variable=libdir speech-dispatcher || true)/libspeechd.so" || true)"
owner="$(dpkg-query -S "$file" 2>/dev/null | head -n1 | cut -d: -f1 || true)"
[[ -n "$owner" ]] && recommends+=", $owner"
recommends+=", speech-dispatcher"

rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" -D "CPACK_DEBIAN_PACKAGE_RECOMMENDS=$recommends" >/dev/null)
deb="$(ls "$out"/*.deb)"

if ((lint)); then
  # Errors fail the package; warnings are shown.
  lintian --fail-on error --tag-display-limit 0 "$deb" >&2
fi
echo "$deb"
