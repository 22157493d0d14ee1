#!/usr/bin/env bash
# Timing of `ombrix --test-file` against a prompt gateway peer on loopback, under the private
# services the mode uses (session bus and keyring for the token lookup).
#   bench/test-file-timing.sh [build-dir] [runs]
# Prints, over the runs: the wall time of a whole 3 s file (real-time pacing, the peer answers
# the stop at once), and the time from the process's start until the peer has logged the first
# frame (the start message, sent once the token lookup in the keyring has answered).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-5}
if [ -z "${OMBRIX_TEST_ROOT:-}" ]; then
  exec "$here/tests/support/run-with-services" --services dbus,keyring -- "$0" "$build" "$runs"
fi

bin=$build/src/app/ombrix
peer_bin=$build/tests/support/gateway-peer/gateway-peer
work=$(mktemp -d)
peer=
trap '[ -n "$peer" ] && kill $peer 2>/dev/null; rm -rf "$work"' EXIT

le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
n=96000 # 3 s of 16 kHz mono 16-bit
{ printf 'RIFF'; printf "$(le32 $((36 + n)))"; printf 'WAVEfmt '
  printf '\x10\x00\x00\x00\x01\x00\x01\x00\x80\x3e\x00\x00\x00\x7d\x00\x00\x02\x00\x10\x00'
  printf 'data'; printf "$(le32 $n)"; head -c $n /dev/urandom; } >"$work/three.wav"

peer_with() {
  [ -n "$peer" ] && kill $peer 2>/dev/null && wait $peer 2>/dev/null || true
  rm -f "$work/port"
  "$peer_bin" --script-json "$1" --log "$work/log" >"$work/port" &
  peer=$!
  for _ in $(seq 1 200); do [ -s "$work/port" ] && break; sleep 0.01; done
  mkdir -p "$XDG_CONFIG_HOME/dev.ombrix.mac"
  printf '{"serverURL": "ws://127.0.0.1:%s/v1/dictate"}\n' "$(head -n1 "$work/port")" \
    >"$XDG_CONFIG_HOME/dev.ombrix.mac/defaults.json"
}
us() { local t=$EPOCHREALTIME; echo "${t/./}"; }
# Milliseconds of one whole run.
time_run() {
  local t0 t1
  t0=$(us)
  "$bin" --test-file "$work/three.wav" >/dev/null 2>&1 || true
  t1=$(us)
  echo $(((t1 - t0) / 1000))
}
# Milliseconds from the start of a run until the peer has logged its first frame; the log is
# watched without starting any process, so the watching costs well under a millisecond.
time_first_frame() {
  local t0 t1 pid
  : >"$work/log"
  t0=$(us)
  "$bin" --test-file "$work/three.wav" >/dev/null 2>&1 &
  pid=$!
  # The peer logs the connection's opening first; the first frame line follows it.
  local line
  exec 3<"$work/log"
  while :; do
    IFS= read -r line <&3 && [[ $line == *'"event":"frame"'* ]] && break
  done
  t1=$EPOCHREALTIME
  exec 3<&-
  t1=${t1/./}
  wait $pid || true
  echo $(((t1 - t0) / 1000))
}
summary() { sort -n | awk '{ a[NR] = $1 } END { printf "min %d ms, median %d ms, max %d ms (%d runs)\n", a[1], a[int((NR + 1) / 2)], a[NR], NR }'; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
peer_with '{"steps":[{"awaitType":"stop"},{"json":{"type":"final","text":"ok"}},{"close":1000}]}'
echo -n "3 s file, whole run:               "
for _ in $(seq 1 "$runs"); do time_run; done | summary

peer_with '{"steps":[{"awaitFrames":1},{"json":{"type":"final","text":"ok"}},{"close":1000}]}'
echo -n "process start to first frame:      "
for _ in $(seq 1 "$runs"); do time_first_frame; done | summary
