#!/usr/bin/env bash
# services: none
# Without a display the tray application says in one line what is missing and exits with
# status 1, instead of Qt's plugin message and a core dump; the file test mode needs none.
set -uo pipefail
bin=${OMBRIX_BIN:?}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fails=0

check() { # name expected-in-line env-arguments...
  local name=$1 expected=$2; shift 2
  (cd "$out" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$@" "$bin" >"$out/stdout" 2>"$out/stderr")
  local got=$?
  [ "$got" -eq 1 ] || { echo "FAIL $name: status $got"; fails=$((fails+1)); }
  [ -s "$out/stdout" ] && { echo "FAIL $name: standard output: $(cat "$out/stdout")"; fails=$((fails+1)); }
  [ "$(wc -l <"$out/stderr")" -eq 1 ] ||
    { echo "FAIL $name: not one line: $(cat "$out/stderr")"; fails=$((fails+1)); }
  grep -q -- "$expected" "$out/stderr" || { echo "FAIL $name: $(cat "$out/stderr")"; fails=$((fails+1)); }
  ls "$out"/core* >/dev/null 2>&1 && { echo "FAIL $name: core dumped"; fails=$((fails+1)); }
}
check "DISPLAY unset" "DISPLAY" -u DISPLAY
check "DISPLAY with no server" ":93" DISPLAY=:93
# A Wayland session whose compositor has gone: the line names its display, not the X one.
check "Wayland compositor gone" "wayland-gone" -u DISPLAY WAYLAND_DISPLAY=wayland-gone \
  XDG_RUNTIME_DIR="$out" XDG_SESSION_TYPE=wayland
# In the interface language, with the product's name.
check "English" "^Parlora cannot start: there is no display" -u DISPLAY LANGUAGE=en
check "Korean" "^Parlora를 시작할 수 없습니다" -u DISPLAY LANGUAGE=ko

# --help and --version need no display.
for flag in --help --version; do
  env -u DISPLAY -u QT_QPA_PLATFORM "$bin" "$flag" >"$out/stdout" 2>"$out/stderr"
  got=$?
  [ "$got" -eq 0 ] && [ ! -s "$out/stderr" ] && grep -q '^Parlora' "$out/stdout" ||
    { echo "FAIL $flag without a display: status $got: $(cat "$out/stderr")"; fails=$((fails+1)); }
done

# The file test mode runs without a display: it fails only on the file here.
env -u DISPLAY -u QT_QPA_PLATFORM "$bin" --test-file "$out/none.wav" >/dev/null 2>"$out/stderr"
if grep -q "DISPLAY" "$out/stderr"; then
  echo "FAIL test-file needs a display: $(cat "$out/stderr")"; fails=$((fails+1))
fi
grep -q "WAV" "$out/stderr" || { echo "FAIL test-file: $(cat "$out/stderr")"; fails=$((fails+1)); }

[ "$fails" -eq 0 ] && echo "no-display: all passed"
exit $((fails > 0))
