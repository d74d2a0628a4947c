#!/usr/bin/env bash
# Builds the Debian package from the build tree, lints it, unpacks it into a
# scratch root and plays the installed demo from there with the installed
# programs: quilla-run's help, the first minute of the demo headless from a
# read-only folder (the saves must land in XDG_DATA_HOME), and quilla without
# an argument, which must find the demo beside itself.
#   package_test.sh SOURCE_DIR BUILD_DIR
# Exit 77 (skipped) when the packaging tools are missing.
set -euo pipefail
src="$1"
build="$2"
for tool in dpkg-deb dpkg-shlibdeps cpack file; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/packages.txt lists what the tests need)"
    exit 77
  fi
done
scratch="$(mktemp -d)"
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

lint=--no-lint
command -v lintian >/dev/null && lint=""
deb="$("$src/scripts/package.sh" $lint --no-build --out "$scratch/package" "$build" | tail -n1)"
[[ -f "$deb" ]] || fail "no package was made"
[[ -z "$lint" ]] || echo "note: lintian is missing; the package was not linted"

root="$scratch/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin"
demo="$root/usr/share/quilla/demo"
for program in quilla quilla-run quilla-paz quilla-save quilla-lint quilla-demo; do
  [[ -x "$bin/$program" ]] || fail "$program is not installed"
  [[ -f "$root/usr/share/man/man1/$program.1.gz" ]] || fail "$program has no manual page"
  [[ -f "$root/usr/share/bash-completion/completions/$program" ]] || fail "$program has no completion"
done
[[ -f "$root/usr/share/applications/quilla.desktop" ]] || fail "no desktop entry"
for size in 16 32 48 256; do
  [[ -f "$root/usr/share/icons/hicolor/${size}x$size/apps/quilla.png" ]] || fail "no $size-pixel icon"
done
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
    fail "appstreamcli rejects the metainfo file"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/quilla.desktop" || fail "the desktop entry is invalid"
fi
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  # The completion as bash-completion loads it for quilla-run.
  got="$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
    COMP_WORDS=(quilla-run game --sa); COMP_CWORD=2; COMP_LINE="quilla-run game --sa"
    COMP_POINT=${#COMP_LINE}; _quilla_complete quilla-run --sa game; echo "${COMPREPLY[*]}"' \
    _ "$root/usr/share/bash-completion/completions/quilla-run")"
  [[ "$got" == "--save" ]] || fail "bash completes quilla-run --sa to '$got'"
fi
if command -v man >/dev/null; then
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    man -l --warnings=all -Tutf8 "$page" 2>&1 >/dev/null | grep . && fail "$page has warnings"
  done
fi

"$bin/quilla-run" --help | grep -q '^usage: quilla-run GAME_DIR' || fail "quilla-run --help"

# The installed demo as a player sees it: nobody may write there.
chmod -R a-w "$demo"
# New Game on the title, then a click on the text every two seconds and a
# quick save (Alt+Q) half way.
input="$scratch/input.txt"
{
  echo "100 click 690 65"
  for tick in $(seq 400 200 5800); do echo "$tick advance"; done
  echo "3000 key Alt+Q"
} > "$input"

# Plays the first minute with XDG_DATA_HOME=$1 and checks the saves are there.
play_minute() {
  local data="$1" label="$2"
  shift 2
  XDG_DATA_HOME="$data" "$@" "$bin/quilla-run" "$demo" --input "$input" --until 6000 \
    --trace "$scratch/trace-$label.txt" > /dev/null 2> "$scratch/err-$label.txt" ||
    { cat "$scratch/err-$label.txt" >&2; fail "$label: quilla-run failed"; }
  local messages
  messages="$(grep -c $'\tmessage\t' "$scratch/trace-$label.txt" || true)"
  ((messages >= 5)) || fail "$label: only $messages messages shown in the first minute"
  local saves=("$data"/quilla/demo-*/save)
  [[ -d "${saves[0]}" ]] || fail "$label: no save directory in $data/quilla"
  for file in report.txt sysparams.txt system.dat quil0001.sav; do
    [[ -f "${saves[0]}/$file" ]] || fail "$label: $file is not in ${saves[0]}"
  done
  [[ ! -e "$demo/save" ]] || fail "$label: the game's folder was written"
  echo "$label: saves in ${saves[0]#"$scratch"/}"
}
play_minute "$scratch/data" "read-only bits"

# A truly read-only file system, where every write fails whoever makes it:
# a read-only bind mount in a mount namespace of the run's own.
if unshare -m true 2>/dev/null; then
  chmod -R u+w "$demo"
  play_minute "$scratch/data-ro" "read-only mount" \
    unshare -m sh -c 'mount --bind -o ro "$0" "$0" && exec "$@"' "$root/usr"
  chmod -R a-w "$demo"
else
  echo "note: no mount namespace here; the read-only mount case was not run"
fi

# quilla without an argument finds the demo beside itself. A network
# namespace of its own keeps its single-instance socket apart from any other
# copy on the machine; SDL's dummy drivers need no display.
if unshare -n true 2>/dev/null; then
  XDG_DATA_HOME="$scratch/data-quilla" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -s KILL 20 unshare -n "$bin/quilla" > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    compgen -G "$scratch/data-quilla/quilla/demo-*/save/report.txt" >/dev/null && break
    sleep 0.1
  done
  # SIGTERM would only ask the exit question. The program first, then the
  # timeout that waits for it.
  kill -KILL $(pgrep -P "$pid" || true) "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  compgen -G "$scratch/data-quilla/quilla/demo-*/save/report.txt" >/dev/null ||
    fail "quilla without an argument did not start the installed demo"
  echo "quilla: plays the installed demo"
else
  echo "note: no network namespace here; quilla without an argument was not run"
fi
echo "PASS"
