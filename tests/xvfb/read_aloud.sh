#!/usr/bin/env bash
# The game read aloud by the real program in a real X window, to a private
# speech-dispatcher (its own configuration, socket and log in the scratch
# folder, espeak-ng into ALSA's null device): V turns it on and says so, the
# title's button under the pointer is read, then the first message, and the
# setting is kept in sysparams.txt. Skips (exit 0 with a note) without the
# daemon.
#   read_aloud.sh BUILD_DIR
set -euo pipefail
build="$1"
tools="$build/tools"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

daemon="$(command -v speech-dispatcher || true)"
if [[ -z "$daemon" ]]; then
  echo "SKIP: speech-dispatcher is not installed"
  exit 0
fi

copy_demo_game "$build"
printf '%s\n' '.stage * bg_station.png 0 0' '.panel 10' '.message 1 * 灯=ともり 駅に着いた。' \
  '.wait 3000' | loose_script

mkdir -p "$work/speechd/modules" "$work/speechd-log"
cat >"$work/speechd/speechd.conf" <<CONF
LogLevel 5
LogDir "$work/speechd-log"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
CONF
: >"$work/speechd/modules/espeak-ng.conf"
"$daemon" -s -C "$work/speechd" -S "$work/speechd.sock" -L "$work/speechd-log" \
  -P "$work/speechd.pid" -t 60 >"$work/speechd.out" 2>&1 & spd_pid=$!
trap 'kill "$spd_pid" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 100); do [[ -S "$work/speechd.sock" ]] && break; sleep 0.1; done
[[ -S "$work/speechd.sock" ]] || fail "the private speech-dispatcher did not start: $(cat "$work/speechd.out")"

# The daemon received `text` within five seconds.
heard() {
  local text="$1"
  for _ in $(seq 50); do
    grep -qF "Queueing message |$text|" "$work/speechd-log/speech-dispatcher.log" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the daemon never got \"$text\""
}

start_x_session 1024x768
SPEECHD_ADDRESS="unix_socket:$work/speechd.sock" SDL_AUDIODRIVER=dummy \
  "${isolated[@]}" "$tools/quilla" --loose "$work/loose" "$work/game" >"$work/quilla.log" 2>&1 & quilla_pid=$!
wait_program_window
sleep 3 # the title fades in
x xdotool key --window "$window" v
heard "音声読み上げ オン"
grep -q $'^selfVoicing\t1' "$work/game/save/sysparams.txt" || fail "the setting was not kept"
x xdotool mousemove --window "$window" 690 65 # はじめから (new game)
heard "はじめから"
x xdotool click 1
heard "ともり: 駅に着いた。"
! grep -q "read the game aloud" "$work/quilla.log" || fail "the program complained: $(cat "$work/quilla.log")"
echo "V turned reading aloud on; the button under the pointer and the first message reached the daemon"
