#!/usr/bin/env bash
# ombrix --test-handoff with a temporary home whose ~/.local/bin/claude is the fake agent: the
# configuration line, the denial lines, the result and time lines and the exit status of each
# ending, from a terminal too, and the agent's end with the test mode's; no display is needed.
set -uo pipefail
bin=${OMBRIX_BIN:?}
peers=${OMBRIX_SOURCE_DIR:?}/tests/support/handoff-peers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
failed() { echo "FAIL $case: $*"; fails=$((fails + 1)); }

mkdir -p "$work/home/.local/bin" "$work/bare"
ln -s "$peers/fake-agent" "$work/home/.local/bin/claude"

# run HOME [ENV...] -- ARGS...: fills $out, $status.
run() {
  local home=$1; shift
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  out=$(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 LANGUAGE=ko HOME="$home" SHELL=/bin/false \
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" FAKE_AGENT_RECORD="$work/record.json" \
    "${envs[@]}" timeout 60 "$bin" "$@" 2>"$work/err")
  status=$?
}

case="ok with denials"
answer='{"is_error":false,"result":"**창을** 닫았어요","permission_denials":[
  {"tool_name":"Bash","tool_input":{"command":"rm -rf build"}},
  {"tool_name":"Write","tool_input":{"file_path":"/a","content":"x"}},
  {"tool_input":"odd"}]}'
run "$work/home" FAKE_AGENT_ANSWER="$answer" -- --test-handoff "창 닫아 줘"
[ "$status" = 0 ] || failed "status $status"
mapfile -t lines <<<"$out"
[ "${lines[0]}" = "모델: opus, 맨 앞 앱: -, PATH 앞: -, 확인: 앱에 묻기" ] || failed "config: ${lines[0]}"
[ "${lines[1]}" = "거부: Bash rm -rf build" ] || failed "denial 1: ${lines[1]}"
[ "${lines[2]}" = '거부: Write {"content":"x","file_path":"/a"}' ] || failed "denial 2: ${lines[2]}"
[ "${lines[3]}" = "거부: ? {}" ] || failed "denial 3: ${lines[3]}"
[ "${lines[4]}" = '결과: ok("창을 닫았어요")' ] || failed "result: ${lines[4]}"
[[ "${lines[5]}" =~ ^시간:\ [0-9]+\.[0-9]초$ ]] || failed "time: ${lines[5]}"
[ "${#lines[@]}" = 6 ] || failed "lines: $out"
grep -q '"--permission-prompt-tool"' "$work/record.json" || failed "not the normal vector"
grep -q '"cwd": "'"$work"'/data/dev.ombrix.mac/handoff"' "$work/record.json" || failed "work folder"

# The configuration line: the test answer only when exactly allow or deny, none in bypass.
while IFS='|' read -r case envs args want; do
  # shellcheck disable=SC2086
  run "$work/home" $envs -- --test-handoff "해 줘" $args
  first=${out%%$'\n'*}
  [ "$first" = "$want" ] || failed "got: $first"
done <<'TABLE'
answer yes is unset|QV_HANDOFF_APPROVE=yes||모델: opus, 맨 앞 앱: -, PATH 앞: -, 확인: 앱에 묻기
answer deny|QV_HANDOFF_APPROVE=deny||모델: opus, 맨 앞 앱: -, PATH 앞: -, 확인: deny
bypass over an answer|QV_HANDOFF_APPROVE=allow|--bypass|모델: opus, 맨 앞 앱: -, PATH 앞: -, 확인: 없음(전체 권한)
path prefix|QV_HANDOFF_PATH_PREFIX=/opt/x||모델: opus, 맨 앞 앱: -, PATH 앞: /opt/x, 확인: 앱에 묻기
TABLE
case="bypass vector"
run "$work/home" -- --test-handoff --bypass
grep -q '"--dangerously-skip-permissions"' "$work/record.json" || failed "not the bypass vector"
grep -q '"--", "--bypass"\]' "$work/record.json" || failed "the sentence is not --bypass"
case="test answer reaches the approval server"
run "$work/home" QV_HANDOFF_APPROVE=allow -- --test-handoff "해 줘"
grep -q -- '--test-approve\\",\\"allow\\"' "$work/record.json" || failed "mcp config lacks the answer"

# The other endings exit 1.
while IFS='|' read -r case home envs want; do
  # shellcheck disable=SC2086
  run "$work/$home" $envs -- --test-handoff "해 줘"
  [ "$status" = 1 ] || failed "status $status"
  result=$(grep '^결과: ' <<<"$out")
  [ "$result" = "결과: $want" ] || failed "got: $result"
done <<'TABLE'
exit status 1|home|FAKE_AGENT_STATUS=1|failed
error reply|home|FAKE_AGENT_ANSWER={"is_error":true,"result":"Not_logged_in"}|failed
no agent|bare||notFound
TABLE

# From a terminal, as the README's try-out is run: the login shell's lookup and the agent
# have no controlling terminal, so an interactive bash does not stop on it and a prompt that
# opens /dev/tty gets an error at once instead of waiting for the limit.
mkdir -p "$work/login/tools"
ln -s "$peers/fake-agent" "$work/login/tools/claude"
printf 'PATH="$HOME/tools:$PATH"\n' >"$work/login/.bash_profile"
# in_terminal ENV...: runs the test mode under a pseudo-terminal; fills $out, $status.
in_terminal() {
  out=$(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 LANGUAGE=ko HOME="$work/login" SHELL=/bin/bash \
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" "$@" \
    timeout 40 script -qec "$(printf '%q ' "$bin" --test-handoff "해 줘")" /dev/null </dev/null |
    tr -d '\r')
  status=${PIPESTATUS[0]}
}
case="login shell lookup under a terminal"
in_terminal
[ "$status" = 0 ] || failed "status $status: $out"
grep -qx '결과: ok("끝났어요")' <<<"$out" || failed "output: $out"
case="agent reading /dev/tty under a terminal"
in_terminal FAKE_AGENT_MODE=tty
grep -qx '결과: ok("tty: ENXIO")' <<<"$out" || failed "output: $out"

# The agent and its group never outlive the test mode: interrupted or killed outright, its
# group ends within a few seconds.
alive() {
  local pid
  for pid in $(cat "$work/pids"); do
    # A zombie waiting for its reaper has ended.
    [ -e "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null && return 0
  done
  return 1
}
until_true() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -ge $end ] && return 1; sleep 0.1; done
}
for signal in INT TERM KILL; do
  case="agent's group after SIG$signal"
  rm -f "$work/pids"
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$work/home" SHELL=/bin/false \
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" FAKE_AGENT_MODE=family \
    FAKE_AGENT_PIDS="$work/pids" "$bin" --test-handoff "기다려" >/dev/null 2>&1 &
  parent=$!
  until_true 20 test -s "$work/pids" || failed "the agent never started"
  kill -"$signal" "$parent"
  until_true 10 eval '! alive' || failed "still running: $(cat "$work/pids" | tr '\n' ' ')"
  until_true 10 eval '! kill -0 "$parent" 2>/dev/null' || { failed "the test mode did not end"
    kill -9 "$parent"; }
  wait "$parent" 2>/dev/null
  status=$?
  if [ "$signal" != KILL ]; then [ "$status" = 1 ] || failed "status $status"; fi
  for pid in $(cat "$work/pids" 2>/dev/null); do kill -9 "$pid" 2>/dev/null; done
done

case="usage"
run "$work/home" -- --test-handoff
[ "$status" = 2 ] || failed "status $status"
[ "$(cat "$work/err")" = '사용법: ombrix --test-handoff "<문장>" [--bypass]' ] || failed "stderr: $(cat "$work/err")"
[ -z "$out" ] || failed "stdout: $out"

# Under another interface language the same lines in English, in the same layout.
case="English"
run "$work/home" LANGUAGE=en FAKE_AGENT_ANSWER="$answer" -- --test-handoff "창 닫아 줘"
[ "$status" = 0 ] || failed "status $status"
mapfile -t lines <<<"$out"
[ "${lines[0]}" = "Model: opus, front app: -, PATH prefix: -, approval: ask in the app" ] || failed "config: ${lines[0]}"
[ "${lines[1]}" = "Denied: Bash rm -rf build" ] || failed "denial: ${lines[1]}"
[ "${lines[4]}" = 'Result: ok("창을 닫았어요")' ] || failed "result: ${lines[4]}"
[[ "${lines[5]}" =~ ^Time:\ [0-9]+\.[0-9]\ s$ ]] || failed "time: ${lines[5]}"
run "$work/home" LANGUAGE=en -- --test-handoff
[ "$(cat "$work/err")" = 'Usage: ombrix --test-handoff "<sentence>" [--bypass]' ] || failed "stderr: $(cat "$work/err")"

[ "$fails" = 0 ] && echo "all test-handoff cases passed"
exit "$fails"
