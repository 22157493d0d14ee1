#!/usr/bin/env bash
# ombrix --render-overlay: 36 PNG files of 1120 × 160 pixels with their exact names, each
# full path printed as it is written, missing parents created, earlier files replaced; a
# file where the folder should be, or a file that cannot be written, fails with one line on
# standard error and status 1.
set -uo pipefail
bin=${OMBRIX_BIN:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL $*"; fails=$((fails+1)); }
export QT_QPA_PLATFORM=offscreen

states="recording-quiet recording-loud recording-mode-dev recording-mode-daily-timer
recording-command processing-command notice-set-mode notice-unknown notice-raw-inserted
hist-reverted hist-revert-copied hist-saved-secure recording-toggle-timer
recording-toggle-near-limit processing error error-message error-message-long"

# Width and height from the PNG header (big-endian, right after the IHDR tag).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

expected() { # folder
  for s in $states; do for b in light dark; do echo "$1/$s-$b.png"; done; done
}

mkdir -p "$work/cwd"
cd "$work/cwd" || exit 1
# A relative folder with missing parents: the printed paths are full ones.
"$bin" --render-overlay deep/er/out >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" = 0 ] || fail "render: status $status: $(cat "$work/stderr")"
[ -s "$work/stderr" ] && fail "render: standard error not empty: $(cat "$work/stderr")"
folder=$work/cwd/deep/er/out
if ! diff <(expected "$folder") "$work/stdout" >"$work/diff"; then
  fail "render: printed paths differ"; cat "$work/diff"
fi
[ "$(find "$folder" -type f | wc -l)" = 36 ] || fail "render: $(find "$folder" -type f | wc -l) files, expected 36"
while read -r path; do
  [ -f "$path" ] || { fail "missing $path"; continue; }
  head -c 8 "$path" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "$path is not a PNG"
  [ "$(png_size "$path")" = 1120x160 ] || fail "$path is $(png_size "$path")"
done <"$work/stdout"

# A second run replaces what is there.
printf 'not a picture' >"$folder/error-light.png"
"$bin" --render-overlay "$folder" >"$work/stdout2" 2>"$work/stderr2" || fail "second render: status $?"
[ "$(png_size "$folder/error-light.png")" = 1120x160 ] || fail "second render kept an old file"
[ "$(wc -l <"$work/stdout2")" = 36 ] || fail "second render printed $(wc -l <"$work/stdout2") lines"

# A regular file where the folder (or one of its parents) should be.
touch "$work/file"
for target in "$work/file" "$work/file/sub"; do
  "$bin" --render-overlay "$target" >"$work/stdout3" 2>"$work/stderr3"
  status=$?
  [ "$status" = 1 ] || fail "$target: status $status, expected 1"
  [ -s "$work/stdout3" ] && fail "$target: standard output not empty"
  [ "$(wc -l <"$work/stderr3")" = 1 ] && [ -n "$(tr -d '\n' <"$work/stderr3")" ] ||
    fail "$target: expected one error line, got: $(cat "$work/stderr3")"
done

# A file that cannot be written (a folder stands at its name) stops the run there: the files
# before it stay and are printed, the failure is one line on standard error.
mkdir -p "$work/blocked/recording-quiet-dark.png"
"$bin" --render-overlay "$work/blocked" >"$work/stdout4" 2>"$work/stderr4"
status=$?
[ "$status" = 1 ] || fail "blocked file: status $status, expected 1"
[ "$(cat "$work/stdout4")" = "$work/blocked/recording-quiet-light.png" ] ||
  fail "blocked file: printed $(cat "$work/stdout4")"
[ -f "$work/blocked/recording-quiet-light.png" ] || fail "blocked file: the first file is gone"
[ "$(wc -l <"$work/stderr4")" = 1 ] || fail "blocked file: expected one error line, got: $(cat "$work/stderr4")"

[ "$fails" -eq 0 ] && echo "render-overlay: all passed"
exit $((fails > 0))
