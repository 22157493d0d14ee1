#!/usr/bin/env bash
# services: x11 dbus
# The executable's dispatch: usage lines on standard error with status 2 and nothing on
# standard output, the fixed flag order, and the tray application without a flag.
set -uo pipefail
bin=${OMBRIX_BIN:?}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fails=0

check() { # name expected-status expected-stderr args...
  local name=$1 status=$2 stderr=$3; shift 3
  "$bin" "$@" >"$out/stdout" 2>"$out/stderr"
  local got=$?
  if [ "$got" != "$status" ]; then echo "FAIL $name: status $got, expected $status"; fails=$((fails+1)); fi
  if [ -s "$out/stdout" ]; then echo "FAIL $name: standard output not empty: $(cat "$out/stdout")"; fails=$((fails+1)); fi
  if [ "$(cat "$out/stderr")" != "$stderr" ]; then
    echo "FAIL $name: standard error"; echo "  got:      $(cat "$out/stderr")"; echo "  expected: $stderr"; fails=$((fails+1))
  fi
}

test_usage='사용법: Ombrix --test-file <16kHz mono 16bit WAV>'
check "test-file last" 2 "$test_usage" --test-file
check "test-file first in order" 2 "$test_usage" --render-overlay out --test-file
check "test-handoff last" 2 '사용법: Ombrix --test-handoff "<문장>" [--bypass]' --test-handoff
check "render-overlay last" 2 '사용법: Ombrix --render-overlay <폴더>' --render-overlay
# Byte for byte: UTF-8 and exactly one line feed.
printf '%s\n' "$test_usage" | cmp -s - <("$bin" --test-file 2>&1 >/dev/null) ||
  { echo "FAIL usage bytes differ"; fails=$((fails+1)); }

# Without any of the five flags the tray application starts and keeps running.
for args in "" "--verbose file.wav"; do
  # shellcheck disable=SC2086
  "$bin" $args >"$out/app.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"; wait "$pid" 2>/dev/null
  else
    wait "$pid"; echo "FAIL application with '$args' exited with $?: $(cat "$out/app.log")"; fails=$((fails+1))
  fi
done

[ "$fails" -eq 0 ] && echo "dispatch: all passed"
exit $((fails > 0))
