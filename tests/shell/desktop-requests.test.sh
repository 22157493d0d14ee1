#!/usr/bin/env bash
# services: x11 dbus atspi keyring pulse
# ombrix --toggle, --command-toggle and --revert-last, which a desktop keybinding runs: with no
# instance running each says so in the interface language on standard error and exits with 1;
# with one running, --toggle starts a dictation there (the gateway sees the session open) and
# the next --toggle ends it (the gateway sees the stop), the answer coming back with status 0.
set -uo pipefail
bin=${OMBRIX_BIN:?}
peer_bin=${OMBRIX_BUILD_DIR:?}/tests/support/gateway-peer/gateway-peer
work=$(mktemp -d)
app_pid= peer_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
wait_for() { # seconds command...: polls until the command succeeds
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -ge "$end" ] && return 1; sleep 0.05; done
}

# --- no instance running ------------------------------------------------------------------
for flag in --toggle --command-toggle --revert-last; do
  for lang in en ko; do
    case $lang in
      en) line='Parlora is not running; start it first.' ;;
      ko) line='Parlora가 실행 중이 아닙니다. 먼저 Parlora를 시작하세요.' ;;
    esac
    LANGUAGE=$lang timeout 20 "$bin" "$flag" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "$flag ($lang) without an instance: status $status"
    [ -s "$work/out" ] && fail "$flag ($lang): standard output: $(cat "$work/out")"
    [ "$(cat "$work/err")" = "$line" ] || fail "$flag ($lang): standard error: $(cat "$work/err")"
  done
done
# Nothing was started on its behalf.
dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.NameHasOwner string:dev.ombrix.mac 2>/dev/null | grep -q true &&
  fail "a request started an instance"

# --- with an instance running -------------------------------------------------------------
# The gateway takes one session: it waits for the stop, then answers and closes.
"$peer_bin" --script-json '{"steps": [{"awaitType": "stop"},
  {"json": {"type": "final", "text": "hello"}}, {"close": 1000}]}' \
  --log "$work/log" --once >"$work/port" &
peer_pid=$!
wait_for 60 test -s "$work/port" || fail "the gateway peer printed no port"
port=$(head -n1 "$work/port")
mkdir -p "$XDG_CONFIG_HOME/dev.ombrix.mac"
printf '{"serverURL": "ws://127.0.0.1:%s/v1/dictate", "onboardingDone": true, "showOverlay": false}\n' \
  "$port" >"$XDG_CONFIG_HOME/dev.ombrix.mac/defaults.json"

"$bin" >"$work/app.log" 2>&1 &
app_pid=$!
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:dev.ombrix.mac 2>/dev/null | grep -q true
}
wait_for 60 owned || fail "the application never owned its name: $(cat "$work/app.log")"

logged() { grep -q "$1" "$work/log" 2>/dev/null; }
timeout 20 "$bin" --toggle >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "first --toggle: status $status: $(cat "$work/err")"
[ -s "$work/out" ] || [ -s "$work/err" ] && fail "first --toggle printed: $(cat "$work/out" "$work/err")"
wait_for 30 logged '"start' || fail "the first --toggle started no dictation: $(cat "$work/log" "$work/app.log")"
logged '\\"stop\\"' && fail "the dictation stopped by itself"

timeout 20 "$bin" --toggle >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "second --toggle: status $status: $(cat "$work/err")"
wait_for 30 logged '\\"stop\\"' || fail "the second --toggle did not stop the dictation: $(cat "$work/log")"
wait_for 30 logged '"end"' || fail "the session never ended: $(cat "$work/log")"
kill -0 "$app_pid" 2>/dev/null || fail "the application ended: $(cat "$work/app.log")"

# The other two reach it as well (what they do is the application's own test's business).
for flag in --command-toggle --revert-last; do
  timeout 20 "$bin" "$flag" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "$flag beside a running instance: status $status: $(cat "$work/err")"
done

[ "$fails" -eq 0 ] && echo "desktop-requests: all passed"
exit $((fails > 0))
