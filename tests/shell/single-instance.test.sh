#!/usr/bin/env bash
# services: x11 dbus
# One application per session: a second start hands its arguments to the running one over
# the session bus and exits at once with status 0; the first keeps running. When the running
# one does not answer (it hangs), the second start says so and exits with status 1. --help and
# --version answer by themselves: they reach no instance, running or hung.
set -uo pipefail
bin=${OMBRIX_BIN:?}
out=$(mktemp -d)
trap 'kill "$first" 2>/dev/null; rm -rf "$out"' EXIT
fails=0
fail() { echo "FAIL $*"; fails=$((fails+1)); }

"$bin" >"$out/first.log" 2>&1 &
first=$!
owned=no
for _ in $(seq 1 1200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
       org.freedesktop.DBus.NameHasOwner string:dev.ombrix.mac 2>/dev/null | grep -q true; then
    owned=yes; break
  fi
  sleep 0.05
done
[ "$owned" = yes ] || fail "the first start never owned dev.ombrix.mac: $(cat "$out/first.log")"

for flag in --help --version; do
  timeout 10 "$bin" "$flag" >"$out/$flag.out" 2>"$out/$flag.err"
  status=$?
  [ "$status" -eq 0 ] || fail "$flag beside a running one exited with $status"
  grep -q '^Parlora ' "$out/$flag.out" || fail "$flag printed: $(cat "$out/$flag.out")"
  [ -s "$out/$flag.err" ] && fail "$flag wrote on standard error: $(cat "$out/$flag.err")"
done
grep -q '인수를 받았습니다' "$out/first.log" && fail "--help or --version was handed to the first start"

timeout 10 "$bin" "parlora://project-vocab?path=/tmp" >"$out/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "second start exited with $status: $(cat "$out/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first start ended"
for _ in $(seq 1 1200); do grep -q '인수를 받았습니다' "$out/first.log" && break; sleep 0.05; done
grep -q '인수를 받았습니다' "$out/first.log" || fail "the arguments never reached the first start"

# A hung first start: the second is not taken, and says so instead of exiting 0.
# The line is in the interface language (English here), with the product's name.
kill -STOP "$first"
LANGUAGE=en timeout 20 "$bin" "parlora://project-vocab?path=/tmp" >"$out/third.out" 2>"$out/third.err"
status=$?
timeout 5 "$bin" --version >"$out/hung.out" 2>&1 || fail "--version beside a hung one: $(cat "$out/hung.out")"
kill -CONT "$first"
[ "$status" -eq 1 ] || fail "start beside a hung one exited with $status: $(cat "$out/third.err")"
[ -s "$out/third.out" ] && fail "standard output not empty: $(cat "$out/third.out")"
grep -q '^Parlora is already running' "$out/third.err" || fail "no line on standard error: $(cat "$out/third.err")"

[ "$fails" -eq 0 ] && echo "single-instance: all passed"
exit $((fails > 0))
