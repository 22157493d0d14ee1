#!/usr/bin/env bash
# services: dbus keyring
# ombrix --test-file against the gateway peer: every output line, the frames on the wire (sizes,
# bytes, real-time spacing, the stop after the last audio), the exit statuses of each ending,
# and the usage and error lines of unusable files.
set -uo pipefail
bin=${OMBRIX_BIN:?}
peer_bin=${OMBRIX_BUILD_DIR:?}/tests/support/gateway-peer/gateway-peer
work=$(mktemp -d)
peer_pid=
cleanup() { [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fails=0
failed() { echo "FAIL $case: $*"; fails=$((fails + 1)); }
export LANGUAGE=ko LANG=C.UTF-8

# --- fixtures ---------------------------------------------------------------------------
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
# make_wav FILE RATE CHANNELS BITS DATA_BYTES: a canonical PCM file with random samples.
make_wav() {
  local f=$1 rate=$2 ch=$3 bits=$4 n=$5
  {
    printf 'RIFF'; printf "$(le32 $((36 + n)))"; printf 'WAVEfmt '
    printf "$(le32 16)$(le16 1)$(le16 "$ch")$(le32 "$rate")$(le32 $((rate * ch * bits / 8)))$(le16 $((ch * bits / 8)))$(le16 "$bits")"
    printf 'data'; printf "$(le32 "$n")"
    head -c "$n" /dev/urandom
  } >"$f"
}
make_wav "$work/two.wav" 16000 1 16 64000
make_wav "$work/six.wav" 16000 1 16 192000
make_wav "$work/short.wav" 16000 1 16 7000
make_wav "$work/empty.wav" 16000 1 16 0
make_wav "$work/stereo.wav" 44100 2 16 1764
head -c 36 "$work/short.wav" >"$work/truncated.wav" # cut after the format chunk
printf 'just some text\n' >"$work/text.wav"
mkdir "$work/folder.wav"

# --- the gateway peer -------------------------------------------------------------------
# start_peer SCRIPT [peer options...]: a fresh peer; the settings point the application at it.
start_peer() {
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null && wait "$peer_pid" 2>/dev/null
  : >"$work/log"
  rm -f "$work/port" # the old peer's port must not be read while the new one starts
  "$peer_bin" --script-json "$1" --log "$work/log" "${@:2}" >"$work/port" &
  peer_pid=$!
  # Two seconds were once enough; a loaded machine is given a minute, as a safety net.
  local end=$((SECONDS + 60))
  until [ -s "$work/port" ] || [ $SECONDS -ge $end ]; do sleep 0.01; done
  port=$(head -n1 "$work/port")
  set_server "ws://127.0.0.1:$port/v1/dictate"
}
set_server() {
  mkdir -p "$XDG_CONFIG_HOME/dev.ombrix.mac"
  printf '{"serverURL": "%s"}\n' "$1" >"$XDG_CONFIG_HOME/dev.ombrix.mac/defaults.json"
}
# run_file WAV: runs the mode; fills $status, $work/out, $work/err, and the lines in $out[].
# The token line comes whenever the keyring has answered, so it is taken out of $out[] into
# $token (it must come once, after the start message).
run_file() {
  timeout 60 "$bin" --test-file "$1" >"$work/out" 2>"$work/err"
  status=$?
  mapfile -t all <"$work/out"
  out=() token=
  local i
  for i in "${!all[@]}"; do
    if [[ "${all[$i]}" == "토큰: "* || "${all[$i]}" == "Token: "* ]]; then
      [ -n "$token" ] && failed "a second token line"
      [ "$i" -ge 3 ] || failed "the token line came before the start message"
      token=${all[$i]}
    else
      out+=("${all[$i]}")
    fi
  done
}
expect_token() { [ "$token" = "$1" ] || failed "token line '$token', expected '$1'"; }
expect_status() { [ "$status" = "$1" ] || failed "status $status, expected $1"; }
expect_line() { # index text
  [ "${out[$1]-<none>}" = "$2" ] || failed "line $1: got '${out[$1]-<none>}', expected '$2'"
}
expect_match() { # index extended-regex
  [[ "${out[$1]-}" =~ $2 ]] || failed "line $1: '${out[$1]-<none>}' does not match $2"
}
expect_lines() { [ "${#out[@]}" = "$1" ] || failed "${#out[@]} lines, expected $1: $(cat "$work/out")"; }
expect_no_stderr() { [ -s "$work/err" ] && failed "standard error: $(cat "$work/err")"; return 0; }
# Frames the peer received, in order: "<atUs> <kind> <size or text>".
frames() {
  sed -n 's/.*"atUs":\([0-9]*\).*"event":"frame","kind":"binary","size":\([0-9]*\).*/\1 binary \2/p;
          s/.*"atUs":\([0-9]*\).*"event":"frame","kind":"text","text":"\(.*\)"}$/\1 text \2/p' "$work/log" |
    sed 's/\\"/"/g'
}

# Texts of the string table, as the runner prints them.
fail_text() { sed -n "/id=\"fail.$1\"/,/<\/message>/s/.*<translation>\(.*\)<\/translation>.*/\1/p" \
  "$OMBRIX_SOURCE_DIR/src/app/shell/translations/ombrix_${2:-ko}.ts"; }

final='{"json":{"type":"final","text":"안녕하세요","raw":"안녕하세요"}}'
start_re='^→ \{"kind":"dictation","mode":"dev","polish":"minimal","sampleRate":16000,"sessionId":"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}","type":"start"\}$'

# --- a final result: every line, and the frames in real time ------------------------------
case="final"
start_peer '{"steps":[{"awaitType":"stop"},'"$final"',{"close":1000}]}'
run_file "$work/two.wav"
expect_status 0
expect_no_stderr
expect_lines 6
expect_line 0 "서버: ws://127.0.0.1:$port/v1/dictate"
expect_line 1 "파일: $work/two.wav (2.00초, 청크 20개)"
expect_match 2 "$start_re"
expect_token "토큰: 없음(로그인 안 됨)"
expect_line 3 '→ {"type":"stop"} (오디오 64000바이트)'
expect_match 4 '^← \{"raw":"안녕하세요","text":"안녕하세요","type":"final"\} \(\+[0-9]+ms\)$'
expect_line 5 "닫힘"
mapfile -t wire < <(frames)
[ "${#wire[@]}" = 22 ] || failed "${#wire[@]} frames on the wire, expected 22"
# The start message on the wire is the one printed (no token was known).
[ "→ ${wire[0]#* text }" = "${out[2]}" ] || failed "start frame '${wire[0]}' differs from '${out[2]}'"
for k in $(seq 1 20); do
  read -r _ kind size <<<"${wire[$k]}"
  [ "$kind $size" = "binary 3200" ] || failed "frame $k is '$kind $size'"
done
# Real time: audio frame k leaves k x 100 ms after the start, never early. The first frames
# may wait for the connection to open, so time is measured from the third; the schedule's
# origin is the median of the frames' own, so one frame held up by a busy machine does not
# make the ones after it look early.
origins=()
for k in $(seq 3 20); do
  at=${wire[$k]%% *}
  origins+=($((at - (k - 3) * 100000)))
done
ref=$(printf '%s\n' "${origins[@]}" | sort -n | sed -n 9p)
for k in $(seq 3 20); do
  at=${wire[$k]%% *}
  ahead=$(( (at - ref) - (k - 3) * 100000 ))
  [ "$ahead" -ge -15000 ] || failed "audio frame $((k - 1)) arrived ${ahead}us before its time"
done
last=${wire[20]%% *}
span=$((last - ref))
{ [ "$span" -ge 1650000 ] && [ "$span" -le 2100000 ]; } || failed "frames 2 to 19 spread over ${span}us, not about 1.7 s"
read -r stop_at kind text <<<"${wire[21]}"
[ "$kind $text" = 'text {"type":"stop"}' ] || failed "last frame is '${wire[21]}'"
gap=$((stop_at - last))
{ [ "$gap" -ge 60000 ] && [ "$gap" -le 400000 ]; } || failed "stop ${gap}us after the last audio, not about 100 ms"
# The audio on the wire is the file's data, byte for byte.
sed -n 's/.*"base64":"\([^"]*\)".*/\1/p' "$work/log" | while read -r b; do printf '%s' "$b" | base64 -d; done >"$work/sent"
cmp -s "$work/sent" <(tail -c +45 "$work/two.wav") || failed "the audio sent differs from the file's data"

# --- chunking: a short last frame, and no frames at all -----------------------------------
case="7000 bytes"
start_peer '{"steps":[{"awaitType":"stop"},'"$final"',{"close":1000}]}'
run_file "$work/short.wav"
expect_status 0
expect_line 1 "파일: $work/short.wav (0.22초, 청크 3개)"
expect_line 3 '→ {"type":"stop"} (오디오 7000바이트)'
sizes=$(frames | awk '$2 == "binary" { printf "%s ", $3 }')
[ "$sizes" = "3200 3200 600 " ] || failed "frame sizes '$sizes'"

case="empty data"
start_peer '{"steps":[{"awaitType":"stop"},'"$final"',{"close":1000}]}'
run_file "$work/empty.wav"
expect_status 0
expect_line 1 "파일: $work/empty.wav (0.00초, 청크 0개)"
expect_line 3 '→ {"type":"stop"} (오디오 0바이트)'
[ "$(frames | awk '{ print $2 }' | tr '\n' ' ')" = "text text " ] || failed "frames: $(frames)"

# --- endings and their statuses ----------------------------------------------------------
case="messages before the stop carry no time"
start_peer '{"steps":[{"json":{"type":"ready"}},{"awaitType":"stop"},'"$final"',{"close":1000}]}'
run_file "$work/short.wav"
expect_status 0
expect_token "토큰: 없음(로그인 안 됨)"
readies=$(grep -c '^← {"type":"ready"}$' "$work/out")
[ "$readies" = 1 ] || failed "the ready line: $(grep ready "$work/out")"

case="error after a final"
start_peer '{"steps":[{"awaitType":"stop"},'"$final"',{"json":{"type":"error","code":"empty","message":"x"}},{"close":1000}]}'
run_file "$work/short.wav"
expect_status 0
expect_match 5 '^← \{"code":"empty","message":"x","type":"error"\} \(\+[0-9]+ms\)$'
expect_line 6 "사용자 문구: $(fail_text empty)"
expect_line 7 "닫힘"

case="unauthorized"
start_peer '{"steps":[{"awaitType":"stop"},{"json":{"type":"error","code":"unauthorized","message":"no token"}},{"close":1000}]}'
run_file "$work/short.wav"
expect_status 1
expect_line 5 "사용자 문구: $(fail_text signIn)"
expect_line 6 "닫힘"

case="closed without a result"
start_peer '{"steps":[{"awaitType":"stop"},{"json":{"type":"partial","text":"안"}},{"close":1000}]}'
run_file "$work/short.wav"
expect_status 1
expect_line 5 "닫힘: 결과 없이 연결이 끝났습니다"
expect_line 6 "사용자 문구: $(fail_text failed)"
expect_lines 7

case="gateway never opens"
start_peer '{}' --handshake stall
started=$SECONDS
run_file "$work/six.wav"
expect_status 1
expect_line 3 "닫힘: 서버에 연결하지 못했습니다(timeout)"
expect_line 4 "사용자 문구: $(fail_text unreachable)"
expect_lines 5
# The 5 s connect time-out ends the run during the streaming, before any stop.
grep -q '"type":"stop"' "$work/out" && failed "a stop was sent"
[ $((SECONDS - started)) -le 8 ] || failed "took $((SECONDS - started)) s"

case="no result after the stop"
start_peer '{"steps":[{"awaitType":"stop"},{"silence":true}]}'
OMBRIX_TEST_FILE_RESULT_TIMEOUT_MS=600 run_file "$work/short.wav"
expect_status 1
expect_line 4 "시간 초과: stop 뒤 30초 동안 결과가 없습니다"
expect_lines 5

# --- signed in: the token of the application's keyring item goes on the wire, never on screen --
case="signed in"
# The item of a custom server, as the application's token store keeps it; far from expiry.
printf '%s' '{"accessToken":"acc-secret-123","refreshToken":"ref-456","accessExpiresAt":2000000000,"userId":"u1"}' |
  secret-tool store --label="Parlora test" user tokens server dev.ombrix.mac.auth.dev type plaintext ||
  failed "could not put the tokens into the keyring"
start_peer '{"steps":[{"awaitType":"stop"},'"$final"',{"close":1000}]}'
run_file "$work/short.wav"
expect_status 0
expect_token "토큰: 있음"
expect_match 2 "$start_re"
grep -q 'acc-secret-123' "$work/out" "$work/err" && failed "the token was printed"
[[ "$(frames | head -n1)" == *'"token":"acc-secret-123","type":"start"}' ]] || failed "start frame: $(frames | head -n1)"
secret-tool clear user tokens server dev.ombrix.mac.auth.dev

# --- unusable files: one line on standard error, status 2, nothing on standard output --------
case="unusable files"
check_unusable() { # file expected-stderr
  timeout 20 "$bin" --test-file "$1" >"$work/out" 2>"$work/err"
  local s=$?
  [ "$s" = 2 ] || failed "$1: status $s"
  [ -s "$work/out" ] && failed "$1: standard output: $(cat "$work/out")"
  [[ "$(cat "$work/err")" =~ $2 ]] || failed "$1: standard error '$(cat "$work/err")'"
}
check_unusable "$work/missing.wav" '^WAV를 읽지 못했습니다: .+$'
check_unusable "$work/folder.wav" '^WAV를 읽지 못했습니다: .+$'
check_unusable "$work/text.wav" '^WAV를 읽지 못했습니다: RIFF/WAVE 파일이 아닙니다$'
check_unusable "$work/truncated.wav" '^WAV를 읽지 못했습니다: data 청크가 없습니다$'
check_unusable "$work/stereo.wav" '^16kHz mono 16bit WAV가 아닙니다\(44100Hz, 2ch, 16bit\)$'

# --- under another interface language the same lines in English, in the same layout ---------
case="English"
start_peer '{"steps":[{"awaitType":"stop"},'"$final"',{"close":1000}]}'
LANGUAGE=en run_file "$work/two.wav"
expect_status 0
expect_no_stderr
expect_lines 6
expect_line 0 "Server: ws://127.0.0.1:$port/v1/dictate"
expect_line 1 "File: $work/two.wav (2.00 s, 20 chunks)"
expect_match 2 "$start_re"
expect_token "Token: none (not signed in)"
expect_line 3 '→ {"type":"stop"} (audio 64000 bytes)'
expect_line 5 "Closed"
start_peer '{"steps":[{"awaitType":"stop"},{"json":{"type":"partial","text":"안"}},{"close":1000}]}'
LANGUAGE=en run_file "$work/short.wav"
expect_status 1
expect_line 5 "Closed: the connection ended without a result"
expect_line 6 "User text: $(fail_text failed en)"
LANGUAGE=en check_unusable "$work/text.wav" '^Could not read the WAV: not a RIFF/WAVE file$'
LANGUAGE=en check_unusable "$work/truncated.wav" '^Could not read the WAV: no data chunk$'
LANGUAGE=en check_unusable "$work/stereo.wav" '^Not a 16kHz mono 16bit WAV \(44100Hz, 2ch, 16bit\)$'

# --- a server setting that is not a URL reads as the default --------------------------------
case="server setting not a URL"
set_server "not a url"
timeout 60 "$bin" --test-file "$work/empty.wav" >"$work/out" 2>"$work/err" &
runner=$!
for _ in $(seq 1 6000); do [ -s "$work/out" ] && break; sleep 0.01; done
kill "$runner" 2>/dev/null; wait "$runner" 2>/dev/null
[ "$(head -n1 "$work/out")" = "서버: wss://dictate.ombrix.dev/v1/dictate" ] || failed "server line '$(head -n1 "$work/out")'"

[ "$fails" -eq 0 ] && echo "test-file: all passed"
exit $((fails > 0))
