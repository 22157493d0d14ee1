#!/usr/bin/env bash
# services: x11 dbus
# The executable's dispatch: usage lines on standard error with status 2 and nothing on
# standard output, the fixed flag order, and the tray application without a flag. --help and
# --version as the first argument print on standard output and exit 0.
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

# The usage lines follow the interface language: Korean as given, English otherwise.
export LANGUAGE=ko
test_usage='사용법: ombrix --test-file <16kHz mono 16bit WAV>'
check "test-file last" 2 "$test_usage" --test-file
check "test-file first in order" 2 "$test_usage" --render-overlay out --test-file
check "test-handoff last" 2 '사용법: ombrix --test-handoff "<문장>" [--bypass]' --test-handoff
check "render-overlay last" 2 '사용법: ombrix --render-overlay <폴더>' --render-overlay
LANGUAGE=en check "test-file last, English" 2 'Usage: ombrix --test-file <16kHz mono 16bit WAV>' --test-file
LANGUAGE=en check "test-handoff last, English" 2 'Usage: ombrix --test-handoff "<sentence>" [--bypass]' --test-handoff
LANGUAGE=ja check "render-overlay last, Japanese" 2 'Usage: ombrix --render-overlay <folder>' --render-overlay
# Byte for byte: UTF-8 and exactly one line feed.
printf '%s\n' "$test_usage" | cmp -s - <("$bin" --test-file 2>&1 >/dev/null) ||
  { echo "FAIL usage bytes differ"; fails=$((fails+1)); }

# --help and --version, with Qt's own options after them: the usage of every mode, or the
# version, on standard output, status 0, nothing on standard error.
for lang in en ko; do
  LANGUAGE=$lang "$bin" --help -platform offscreen >"$out/stdout" 2>"$out/stderr"
  got=$?
  [ "$got" -eq 0 ] || { echo "FAIL --help ($lang): status $got"; fails=$((fails+1)); }
  [ -s "$out/stderr" ] && { echo "FAIL --help ($lang): standard error: $(cat "$out/stderr")"; fails=$((fails+1)); }
  for mode in "ombrix " "ombrix --test-file <16kHz mono 16bit WAV>" "ombrix --test-handoff" "ombrix --handoff-mcp" \
              "ombrix --handoff-tool" "ombrix --render-overlay" "ombrix --help" "ombrix --version"; do
    grep -qF -- "$mode" "$out/stdout" || { echo "FAIL --help ($lang) lacks $mode"; fails=$((fails+1)); }
  done
  head -n1 "$out/stdout" | grep -q '^Parlora [0-9.]* (' || { echo "FAIL --help ($lang): $(head -n1 "$out/stdout")"; fails=$((fails+1)); }
done
"$bin" --version >"$out/stdout" 2>"$out/stderr"
got=$?
[ "$got" -eq 0 ] && [ ! -s "$out/stderr" ] && [ "$(wc -l <"$out/stdout")" -eq 1 ] &&
  grep -q '^Parlora [0-9]*\.[0-9]*\.[0-9]* (' "$out/stdout" ||
  { echo "FAIL --version: status $got: $(cat "$out/stdout" "$out/stderr")"; fails=$((fails+1)); }
# Elsewhere than first, --help is an ordinary (ignored) argument or a mode's own.
check "--help as a test-file operand" 2 "WAV를 읽지 못했습니다: No such file or directory" --test-file --help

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
