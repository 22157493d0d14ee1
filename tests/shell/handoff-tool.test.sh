#!/usr/bin/env bash
# services: x11 wm
# ombrix --handoff-tool on a real desktop: Xvfb with a window manager, real xterm windows,
# desktop entries in the private XDG data folder, xdg-open with a recording scheme handler,
# and the fake multiplexer whose screen runs inside an xterm and answers the picker keys.
set -uo pipefail
bin=$(realpath "${OMBRIX_BIN:?}")
peers=${OMBRIX_SOURCE_DIR:?}/tests/support/handoff-peers
if [ -z "${DISPLAY:-}" ] || ! [[ ",${OMBRIX_TEST_SERVICES:-}," == *",wm,"* ]]; then
  echo "SKIP: no X display with a window manager"
  [ "${CI:-}" = "true" ] && exit 1
  exit 0
fi
for tool in xterm xprop xdg-open; do
  command -v $tool >/dev/null || { echo "SKIP: no $tool"; [ "${CI:-}" = "true" ] && exit 1; exit 0; }
done
work=$(mktemp -d)
children=()
cleanup() {
  # The windows the desktop started end with the X server after the test.
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fails=0
failed() { echo "FAIL $case: $*"; fails=$((fails + 1)); }
host=$(hostname)

apps=$XDG_DATA_HOME/applications
mkdir -p "$apps" "$work/bin" "$work/project/src"
ln -s "$peers/fake-plexo" "$work/bin/plexo"

# run ARGS...: fills $out, $err, $status; runs in the folder $dir when set.
dir=
run() {
  out=$(cd "${dir:-.}" && PATH="$work/bin:$PATH" FAKE_PLEXO_FIXTURES="$work/fixtures.json" \
    FAKE_PLEXO_RECORD="$work/plexo-calls" PLEXO_CONFIG_PATH="$work/none.toml" \
    timeout 60 "$bin" --handoff-tool "$@" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
}
# until SECONDS COMMAND...: true once the command succeeds.
until_true() {
  local end=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do [ $SECONDS -ge $end ] && return 1; sleep 0.1; done
}
# A window's title: _NET_WM_NAME, else WM_NAME (what xterm -T sets).
title_of() {
  xprop -id "$1" _NET_WM_NAME WM_NAME | sed -n 's/.* = "\(.*\)"$/\1/p' | head -n1
}
active_title() {
  local id
  id=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$id" ] && [ "$id" != 0x0 ] && title_of "$id"
}
active_is() { [ "$(active_title)" = "$1" ]; }
# For a failure: every client window, bottom to top, with its title and process.
windows_now() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr ',' ' '); do
    printf '%s "%s" pid %s; ' "$id" "$(title_of "$id")" \
      "$(xprop -id "$id" _NET_WM_PID | sed -n 's/.* = //p')"
  done
  xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# /active /p'
}
window_titled() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr ',' ' '); do
    [ "$(title_of "$id")" = "$1" ] && return 0
  done
  return 1
}

cat >"$work/fixtures.json" <<JSON
{"workspace list": {"stdout": "{\"result\":{\"workspaces\":[{\"workspace_id\":\"w1\",\"number\":1,\"label\":\"web\"},{\"workspace_id\":\"w2\",\"number\":2,\"label\":\"api\"},{\"workspace_id\":\"w3\",\"number\":3,\"label\":\"docs\"}]}}"},
 "machine list --json": {"stdout": "[{\"label\":\"studio\",\"enabled\":true,\"target\":\"me@studio.lan\"}]"},
 "--machine studio workspace list": {"stdout": "{\"result\":{\"workspaces\":[{\"workspace_id\":\"s1\",\"number\":1,\"label\":\"api\"}]}}"},
 "api snapshot": {"stdout": "{\"result\":{\"snapshot\":{\"focused_workspace_id\":\"w1\"}}}"},
 "workspace focus w3": {"stdout": "{}"}}
JSON

# The multiplexer's screen in a real xterm, showing this computer's "web".
xterm -geometry 80x20 -e "$peers/plexo-screen" "$host/web,$host/api,$host/docs,studio/api" 0 &
children+=($!)
case="terminal starts"
until_true 30 active_is "$host: web" || failed "xterm with the screen never became active: $(active_title)"

case="workspace by command"
run workspace docs
[ "$status" = 0 ] || failed "status $status"
[ "$out" = "이 컴퓨터의 docs(으)로 옮겼어요." ] || failed "output: $out"
grep -qx '\["workspace", "focus", "w3"\]' "$work/plexo-calls" || failed "no focus call"

case="workspace dry run"
run workspace --machine studio api --dry-run
[ "$status" = 0 ] || failed "status $status"
expected="길: 키 입력
사이드바 추정: 0:local/web 1:local/api 2:local/docs 3:studio/api
목표: 3 studio의 api, 호스트 확인: -, 지금: 0, 제목: $host: web, 맨 앞 터미널: true, 권한: true
보낼 키: ⌃b w ↑ Enter
(dry-run) 키를 보내지 않았어요."
[ "$out" = "$expected" ] || failed "output: $out"

case="workspace by keys"
run workspace --machine studio api
[ "$status" = 0 ] || failed "status $status, output $out"
[ "$out" = "studio의 api(으)로 옮겼어요." ] || failed "output: $out"
[ -z "$err" ] || failed "standard error: $err"
# The screen retitles its window once it has read the keys, after the tool has sent them.
until_true 30 active_is "studio: api" || failed "title now: $(active_title)"

case="workspace in a Wayland session"
# XWayland's clients are not every window: no keys go, and the line says why.
WAYLAND_DISPLAY=wayland-1 run workspace web
[ "$status" = 1 ] || failed "status $status"
[ "$out" = "키를 보낼 X 화면이 없어 키를 보내지 않았어요." ] || failed "output: $out"
active_is "studio: api" || failed "title now: $(active_title)"

case="app opens an installed one"
cat >"$apps/parlora-test-pad.desktop" <<EOF2
[Desktop Entry]
Type=Application
Name=Parlora Test Pad
Name[ko]=파를로라 시험 패드
GenericName=Scratch Pad
Keywords=jotter;
Exec=xterm -T %c -e sleep 600 %U
EOF2
run app "jotter"
[ "$status" = 0 ] || failed "status $status"
[ "$out" = "열었어요: Parlora Test Pad" ] || failed "output: $out"
# %c is the entry's name, one argument with its spaces; %U with no links is nothing.
until_true 30 window_titled "Parlora Test Pad" || failed "no window of the entry"
until_true 30 active_is "Parlora Test Pad" || failed "active: $(active_title); $(windows_now)"

case="app brings a running one forward"
run app "XTerm"
[ "$status" = 0 ] || failed "status $status"
[ "$out" = "앞으로 가져왔어요: XTerm" ] || failed "output: $out"
until_true 30 active_is "studio: api" || failed "active: $(active_title); $(windows_now); tool: $err"
run app " parlora test pad.app "
[ "$out" = "앞으로 가져왔어요: Parlora Test Pad" ] || failed "output: $out"
until_true 30 active_is "Parlora Test Pad" || failed "active: $(active_title); $(windows_now); tool: $err"

case="workspace refuses another application in front"
: >"$work/plexo-calls"
run workspace web
[ "$status" = 1 ] || failed "status $status"
[ "$out" = "터미널이 맨 앞이 아니라 키를 보내지 않았어요(맨 앞: Parlora Test Pad)." ] || failed "output: $out"
active_is "Parlora Test Pad" || failed "active: $(active_title)"

case="app finds nothing"
run app "no such program here"
[ "$status" = 1 ] || failed "status $status"
[ "$out" = "못 찾았어요: no such program here" ] || failed "output: $out"
run app
[ "$status" = 2 ] || failed "usage status $status"
[ -z "$out" ] && [[ "$err" == "사용법: qv app "* ]] || failed "usage: $out / $err"

case="vocab through the desktop's scheme handler"
cat >"$work/recorder" <<EOF2
#!/bin/sh
printf '%s\n' "\$@" >>"$work/links"
EOF2
chmod +x "$work/recorder"
cat >"$apps/parlora-link-recorder.desktop" <<EOF2
[Desktop Entry]
Type=Application
Name=Link Recorder
NoDisplay=true
MimeType=x-scheme-handler/parlora;
Exec=$work/recorder %u
EOF2
mkdir -p "$XDG_CONFIG_HOME"
printf '[Default Applications]\nx-scheme-handler/parlora=parlora-link-recorder.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"
mkdir -p "$work/project/my app"
# links_seen N: the recorder has written N links (a handler that runs past xdg-open's grace
# is left to run by the tool, and writes after it has answered).
links_seen() { [ "$(wc -l <"$work/links" 2>/dev/null)" = "$1" ]; }
dir="$work/project/my app" run vocab .
[ "$status" = 0 ] || failed "status $status"
[ "$out" = "앱이 my app 프로젝트 사전을 가져와요." ] || failed "output: $out"
until_true 30 links_seen 1 || failed "the first link never reached the handler"
dir="$work/project" run vocab --current
until_true 30 links_seen 2 || failed "the second link never reached the handler"
[ "$out" = "앱이 지금 작업 폴더의 프로젝트 사전을 가져와요." ] || failed "output: $out"
expected="parlora://project-vocab?path=$(printf '%s' "$work/project/my%20app")
parlora://project-vocab"
[ "$(cat "$work/links" 2>/dev/null)" = "$expected" ] || failed "links: $(cat "$work/links" 2>/dev/null)"

case="vocab without a handler"
rm "$XDG_CONFIG_HOME/mimeapps.list" "$apps/parlora-link-recorder.desktop"
BROWSER=/bin/false dir="$work/project" run vocab .
[ "$status" = 1 ] || failed "status $status"
[ "$out" = "앱에 넘기지 못했어요." ] || failed "output: $out"

case="what qv opens outlives the agent's group"
# The agent runs qv in a session of its own; the hand-off's limit, or quitting the application,
# then kills the agent's whole group. The editor or browser qv opened for the user must stay.
cat >"$work/opened" <<EOF2
#!/bin/sh
echo \$\$ >>"$work/opened-pids"
exec sleep 600
EOF2
chmod +x "$work/opened"
cat >"$apps/parlora-test-opened.desktop" <<EOF2
[Desktop Entry]
Type=Application
Name=Parlora Opened Program
MimeType=x-scheme-handler/parlora;
Exec=$work/opened %u
EOF2
printf '[Default Applications]\nx-scheme-handler/parlora=parlora-test-opened.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"
cat >"$work/agent" <<'EOF2'
#!/bin/sh
# Stands for the agent: runs one qv command, then stays until its group is ended.
out=$1; shift
"$@" >"$out" 2>&1
echo "status $?" >>"$out"
exec sleep 600
EOF2
chmod +x "$work/agent"
for args in "app|Parlora Opened Program" "vocab|--current"; do
  : >"$work/opened-pids"
  : >"$work/agent.out"
  setsid "$work/agent" "$work/agent.out" env PATH="$work/bin:$PATH" "$bin" --handoff-tool \
    "${args%%|*}" "${args#*|}" &
  agent=$!
  until_true 20 grep -q '^status ' "$work/agent.out" || failed "$args: qv never ended"
  until_true 20 test -s "$work/opened-pids" || failed "$args: nothing opened: $(cat "$work/agent.out")"
  kill -KILL -- "-$agent"
  wait "$agent" 2>/dev/null
  for pid in $(cat "$work/opened-pids"); do
    children+=("$pid")
    # Another session than the agent's, and still running once the agent's group has ended.
    [ "$(ps -o sid= -p "$pid" | tr -d ' ')" != "$agent" ] || failed "$args: in the agent's session"
    grep -q '^State:.*[RS]' "/proc/$pid/status" 2>/dev/null ||
      failed "$args: the opened program ended with the agent"
  done
done
rm "$XDG_CONFIG_HOME/mimeapps.list" "$apps/parlora-test-opened.desktop"

[ $fails -eq 0 ] && echo "all passed"
exit $((fails > 0))
