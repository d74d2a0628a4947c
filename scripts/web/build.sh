#!/usr/bin/env bash
# Builds Quilla for the browser into build-web/: quilla.html, quilla.js,
# quilla.wasm and quilla.data (the demo game and the fonts).
#
# The third-party libraries are built from Debian's source packages with
# Emscripten, each into its own folder of a cache outside the source tree,
# named after the package's version; a later run reuses them. The machine's
# apt setup is left alone: the sources come through a source list of our own.
#
#   scripts/web/build.sh [--libs-only] [--jobs N]
#
# QUILLA_WEB_CACHE names the cache (default ~/.cache/quilla-web).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/packages.sh"
cache=${QUILLA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quilla-web}
jobs=6
libs_only=0
while [ $# -gt 0 ]; do
  case $1 in
    --libs-only) libs_only=1 ;;
    --jobs) jobs=$2; shift ;;
    *) echo "usage: $0 [--libs-only] [--jobs N]" >&2; exit 2 ;;
  esac
  shift
done

# Debian's node modules (acorn and friends) are what its emscripten expects.
export NODE_PATH=/usr/share/nodejs

need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
command -v node >/dev/null || need+=(nodejs)
command -v make >/dev/null || need+=(make)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v pkg-config >/dev/null || need+=(pkg-config)
command -v python3 >/dev/null || need+=(python3)
dpkg -s fonts-ipafont-gothic >/dev/null 2>&1 || need+=(fonts-ipafont-gothic)
dpkg -s fonts-ipafont-mincho >/dev/null 2>&1 || need+=(fonts-ipafont-mincho)
install_missing "${need[@]}"

# --- The source packages, through a private source list ----------------------
mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial" "$cache/src"
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
echo "deb-src http://deb.debian.org/debian $suite main" > "$cache/apt/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$cache/apt/sources.list"
          -o "Dir::Etc::SourceParts=/nonexistent"
          -o "Dir::State::Lists=$cache/apt/lists"
          -o "Dir::Cache=$cache/apt/cache")
if [ -z "$(find "$cache/apt/lists" -name '*Sources*' -mtime -7 2>/dev/null | head -1)" ]; then
  apt-get "${apt_opts[@]}" update >/dev/null
fi

version_of() {  # the source package's version, in a form fit for a file name
  apt-cache "${apt_opts[@]}" showsrc "$1" | sed -n 's/^Version: //p' | head -1 | tr ':~' '__'
}

# fetch PACKAGE: unpacks the package's source into a fresh folder and prints it.
fetch() {
  local pkg=$1 dir="$cache/src/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_opts[@]}" source --download-only "$pkg" >/dev/null 2>&1 &&
     dpkg-source --no-check -x ./*.dsc tree >/dev/null 2>&1) || {
    echo "cannot fetch the source package $pkg" >&2
    return 1
  }
  echo "$dir/tree"
}

emver=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
# The libraries' recipes (this part of the script, up to the program): a
# changed option builds them again.
recipe=$(sed -n '1,/^# --- The demo game/p' "$0" | md5sum | cut -c1-8)
common_flags="-O2"
declare -A prefix

# lib NAME PACKAGE: sets prefix[NAME] and says whether it is still to be built.
lib() {
  local name=$1 pkg=$2
  prefix[$name]="$cache/lib/$pkg-$(version_of "$pkg")-em$emver-$recipe"
  [ ! -f "${prefix[$name]}/.done" ]
}

# logged LOG COMMAND...: runs the command with its output in LOG, whose end
# is shown when it fails.
logged() {
  local log=$1
  shift
  "$@" >>"$log" 2>&1 || { tail -30 "$log" >&2; return 1; }
}

finish() {  # marks a library done and drops its sources
  touch "${prefix[$1]}/.done"
  rm -rf "$cache/src/$2"
  echo "built $1 into ${prefix[$1]}"
}

cmake_lib() {  # cmake_lib NAME SRC [ROOTS] -- cmake options
  local name=$1 src=$2 roots=$3
  shift 3
  logged "$src/_build.log" emcmake cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="${prefix[$name]}" -DCMAKE_C_FLAGS="$common_flags" \
    -DCMAKE_FIND_ROOT_PATH="$roots" -DBUILD_SHARED_LIBS=OFF "$@"
  logged "$src/_build.log" cmake --build "$src/_build" -j "$jobs"
  logged "$src/_build.log" cmake --install "$src/_build"
}

if lib zlib zlib; then
  src=$(fetch zlib)
  (cd "$src" && CFLAGS="$common_flags" logged _build.log emconfigure ./configure --static --prefix="${prefix[zlib]}" &&
     logged _build.log emmake make -j "$jobs" libz.a && logged _build.log emmake make install)
  finish zlib zlib
fi

if lib png libpng1.6; then
  src=$(fetch libpng1.6)
  cmake_lib png "$src" "${prefix[zlib]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DPNG_FRAMEWORK=OFF
  finish png libpng1.6
fi

if lib ogg libogg; then
  src=$(fetch libogg)
  # Its size checks run programs, which a cross build cannot: give them.
  cmake_lib ogg "$src" "" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF \
    -DHAVE_INT16_SIZE=TRUE -DINT16_SIZE=2 -DHAVE_UINT16_SIZE=TRUE -DUINT16_SIZE=2 \
    -DHAVE_U_INT16_SIZE=TRUE -DU_INT16_SIZE=2 -DHAVE_INT32_SIZE=TRUE -DINT32_SIZE=4 \
    -DHAVE_UINT32_SIZE=TRUE -DUINT32_SIZE=4 -DHAVE_U_INT32_SIZE=TRUE -DU_INT32_SIZE=4 \
    -DHAVE_INT64_SIZE=TRUE -DINT64_SIZE=8 -DHAVE_UINT64_SIZE=TRUE -DUINT64_SIZE=8 \
    -DHAVE_U_INT64_SIZE=TRUE -DU_INT64_SIZE=8 -DHAVE_SHORT_SIZE=TRUE -DSHORT_SIZE=2 \
    -DHAVE_INT_SIZE=TRUE -DINT_SIZE=4 -DHAVE_LONG_SIZE=TRUE -DLONG_SIZE=4 \
    -DHAVE_LONG_LONG_SIZE=TRUE -DLONG_LONG_SIZE=8
  finish ogg libogg
fi

if lib vorbis libvorbis; then
  src=$(fetch libvorbis)
  cmake_lib vorbis "$src" "${prefix[ogg]}"
  finish vorbis libvorbis
fi

if lib freetype freetype; then
  src=$(fetch freetype)
  # Our zlib, not FreeType's own copy, whose symbols would clash with it.
  cmake_lib freetype "$src" "${prefix[zlib]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  finish freetype freetype
fi

if lib sdl2 libsdl2; then
  src=$(fetch libsdl2)
  # No threads: the page may have none (the audio callback runs on the main
  # thread).
  cmake_lib sdl2 "$src" "" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
  finish sdl2 libsdl2
fi

if lib nettle nettle; then
  src=$(fetch nettle)
  # The timestamps keep autoconf from running again.
  (cd "$src" && touch -r configure.ac aclocal.m4 && touch configure config.h.in &&
     CFLAGS="$common_flags" logged _build.log emconfigure ./configure --host=i686-pc-linux-gnu \
       --prefix="${prefix[nettle]}" --disable-shared --enable-static --disable-assembler \
       --enable-mini-gmp --disable-openssl --disable-documentation &&
     logged _build.log emmake make -j "$jobs" && logged _build.log emmake make install)
  finish nettle nettle
fi

if lib fftw fftw3; then
  src=$(fetch fftw3)
  # Its config.sub knows no WebAssembly host; the i686 one builds plain C.
  (cd "$src" && CFLAGS="$common_flags" logged _build.log emconfigure ./configure --host=i686-pc-linux-gnu \
       --prefix="${prefix[fftw]}" --disable-shared --enable-static --disable-fortran \
       --disable-doc --disable-threads --disable-sse2 --disable-avx &&
     logged _build.log emmake make -j "$jobs" && logged _build.log emmake make install)
  finish fftw fftw3
fi

if lib ffmpeg ffmpeg; then
  src=$(fetch ffmpeg)
  # Only what the movies need: MPEG program streams and AVI, MPEG-1/2 video,
  # MPEG audio and PCM, and the two converters.
  (cd "$src" && logged _build.log emconfigure ./configure --prefix="${prefix[ffmpeg]}" \
       --enable-cross-compile --target-os=none --arch=x86_32 --cpu=generic \
       --cc=emcc --cxx=em++ --ar=emar --ranlib=emranlib --nm=emnm \
       --extra-cflags="$common_flags" \
       --disable-everything --disable-programs --disable-doc --disable-asm --disable-inline-asm \
       --disable-x86asm --disable-pthreads --disable-w32threads --disable-os2threads \
       --disable-network --disable-autodetect --disable-debug --disable-runtime-cpudetect \
       --disable-avdevice --disable-avfilter --disable-postproc \
       --enable-avformat --enable-avcodec --enable-swscale --enable-swresample \
       --enable-demuxer=mpegps,mpegvideo,avi,mp3,wav \
       --enable-decoder=mpeg1video,mpeg2video,mp2,mp2float,mp3,mp3float,pcm_s16le,pcm_u8 \
       --enable-parser=mpegvideo,mpegaudio --enable-protocol=file &&
     logged _build.log emmake make -j "$jobs" && logged _build.log emmake make install)
  finish ffmpeg ffmpeg
fi

[ "$libs_only" = 1 ] && exit 0

# --- The demo game, made by the desktop's demo builder --------------------
host="$root/build-web/host"
cmake -S "$root" -B "$host" -G Ninja -DQUILLA_BENCH=OFF $(command -v ccache >/dev/null &&
  echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build "$host" -j "$jobs" --target quilla-demo quilla-run >/dev/null
game="$host/demo-game"
if [ ! -f "$game/scr.paz" ] || [ "$host/tools/quilla-demo" -nt "$game/scr.paz" ]; then
  rm -rf "$game"
  "$host/tools/quilla-demo" "$game" >/dev/null
fi

# --- The page's data: the game's files and the fonts ----------------------
out="$root/build-web"
stage="$out/data"
rm -rf "$stage"
mkdir -p "$stage/game" "$stage/fonts"
(cd "$game" && find . -path ./save -prune -o -type f -print | while read -r f; do
   mkdir -p "$stage/game/$(dirname "$f")" && cp "$f" "$stage/game/$f"; done)
for font in ipag.ttf ipagp.ttf ipam.ttf ipamp.ttf; do
  found=$(find /usr/share/fonts -name "$font" | head -1)
  [ -n "$found" ] || { echo "font $font is not installed" >&2; exit 1; }
  cp "$found" "$stage/fonts/"
done
python3 /usr/share/emscripten/tools/file_packager.py "$out/quilla.data" \
  --preload "$stage/game@/game" "$stage/fonts@/fonts" --js-output="$out/quilla.data.js" >/dev/null

# --- The program -------------------------------------------------------------
# The C library of the page has no CP932 converter: the table comes from
# this machine's.
mkdir -p "$out/generated"
g++ -std=c++20 -I "$root/src" -o "$out/generated/cp932-table" "$here/cp932-table.cpp" "$root/src/util/ShiftJis.cpp"
"$out/generated/cp932-table" > "$out/generated/cp932-table.inc.new"
cmp -s "$out/generated/cp932-table.inc.new" "$out/generated/cp932-table.inc" ||
  mv "$out/generated/cp932-table.inc.new" "$out/generated/cp932-table.inc"
rm -f "$out/generated/cp932-table.inc.new"

prefixes=$(IFS=';'; echo "${prefix[*]}")
# Other libraries than last time: CMake's cached findings name the old ones.
if [ -f "$out/CMakeCache.txt" ] &&
   ! grep -qxF "QUILLA_WEB_PREFIXES:STRING=$prefixes" "$out/CMakeCache.txt"; then
  rm -f "$out/CMakeCache.txt"
fi
emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLA_BENCH=OFF \
  -DQUILLA_WEB_PREFIXES="$prefixes" -DQUILLA_CP932_TABLE="$out/generated/cp932-table.inc" $(command -v ccache >/dev/null &&
  echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build "$out" -j "$jobs"
ls -l "$out"/quilla.html "$out"/quilla.js "$out"/quilla.wasm "$out"/quilla.data
