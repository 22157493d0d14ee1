#!/usr/bin/env bash
# services: x11 dbus
# The session's SIGTERM (logout) ends the application through its own termination, with
# status 0, instead of killing it where it stands.
set -uo pipefail
bin=${OMBRIX_BIN:?}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fails=0

# Whether the application's bus name has an owner: the last run's may still hold it until the
# bus has seen that process go, and a start then would hand its arguments over and exit.
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:dev.ombrix.mac 2>/dev/null | grep -q 'boolean true'
}

for sig in TERM INT HUP; do
  end=$((SECONDS + 60))
  while owned && [ $SECONDS -lt $end ]; do sleep 0.05; done
  # A log of its own per run: the shell truncates a reused one only once the child has
  # started, so a look before that would find the last run's "key monitor" line.
  log=$out/app-$sig.log
  "$bin" >"$log" 2>&1 &
  pid=$!
  # The signal goes only once the application is up (its handlers are in place by then): a
  # signal sent earlier ends it by the default action, whatever its own termination does.
  # The limits are safety nets for a loaded machine, not delays.
  end=$((SECONDS + 60))
  until grep -q 'key monitor' "$log" 2>/dev/null; do
    [ $SECONDS -ge $end ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.05
  done
  grep -q 'key monitor' "$log" || { echo "FAIL SIG$sig: never came up: $(cat "$log")"; fails=$((fails+1)); }
  kill -s "$sig" "$pid"
  end=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL SIG$sig: still running"; kill -9 "$pid"; fails=$((fails+1))
  fi
  wait "$pid"; status=$?
  [ "$status" -eq 0 ] || { echo "FAIL SIG$sig: status $status: $(cat "$log")"; fails=$((fails+1)); }
done

[ "$fails" -eq 0 ] && echo "termination: all passed"
exit $((fails > 0))
