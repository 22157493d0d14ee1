#!/usr/bin/env bash
# services: x11 dbus
# qv vocab reaches the running application through the desktop: xdg-open starts the
# registered handler of "parlora:" links (this build's ombrix), which hands the link to the
# running one over the session bus.
set -uo pipefail
bin=$(realpath "${OMBRIX_BIN:?}")
build=${OMBRIX_BUILD_DIR:?}
source_dir=${OMBRIX_SOURCE_DIR:?}
if [ -z "${DISPLAY:-}" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  echo "SKIP: no X display or session bus"
  [ "${CI:-}" = "true" ] && exit 1
  exit 0
fi
work=$(mktemp -d)
trap 'kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL $*"; fails=$((fails+1)); }

"$source_dir/scripts/register-url-handler" "$build" >"$work/register.log" 2>&1 \
  || fail "register: $(cat "$work/register.log")"
QT_LOGGING_RULES="dev.ombrix.mac.*.info=true" "$bin" >"$work/app.log" 2>&1 &
app=$!
owned=no
for _ in $(seq 1 1200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
       org.freedesktop.DBus.NameHasOwner string:dev.ombrix.mac 2>/dev/null | grep -q true; then
    owned=yes; break
  fi
  sleep 0.05
done
[ "$owned" = yes ] || fail "the application never started: $(cat "$work/app.log")"

mkdir -p "$work/projects/demo app"
out=$(cd "$work/projects/demo app" && timeout 30 "$bin" --handoff-tool vocab . 2>"$work/err")
status=$?
[ "$status" -eq 0 ] || fail "status $status: $out $(cat "$work/err")"
[ "$out" = "앱이 demo app 프로젝트 사전을 가져와요." ] || fail "output: $out"
for _ in $(seq 1 1200); do grep -q '인수를 받았습니다: 1' "$work/app.log" && break; sleep 0.05; done
grep -q '인수를 받았습니다: 1' "$work/app.log" || fail "the link never reached the application: $(cat "$work/app.log")"
kill -0 "$app" 2>/dev/null || fail "the application ended"

[ "$fails" -eq 0 ] && echo "handoff-tool-vocab: all passed"
exit $((fails > 0))
