#!/usr/bin/env bash
# services: x11 dbus
# The session's SIGTERM (logout) ends the application through its own termination, with
# status 0, instead of killing it where it stands.
set -uo pipefail
bin=${OMBRIX_BIN:?}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fails=0

for sig in TERM INT HUP; do
  "$bin" >"$out/app.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do grep -q 'key monitor' "$out/app.log" && break; sleep 0.05; done
  kill -s "$sig" "$pid"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL SIG$sig: still running"; kill -9 "$pid"; fails=$((fails+1))
  fi
  wait "$pid"; status=$?
  [ "$status" -eq 0 ] || { echo "FAIL SIG$sig: status $status: $(cat "$out/app.log")"; fails=$((fails+1)); }
done

[ "$fails" -eq 0 ] && echo "termination: all passed"
exit $((fails > 0))
