#!/usr/bin/env bash
# services: none
# The desktop knows ombrix as the handler of "parlora:" links: an install puts a valid
# desktop entry starting the installed program into share/applications, where xdg-mime finds
# it; scripts/register-url-handler makes this build's own entry the user's default.
set -uo pipefail
build=${OMBRIX_BUILD_DIR:?}
source_dir=${OMBRIX_SOURCE_DIR:?}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fails=0
fail() { echo "FAIL $*"; fails=$((fails+1)); }

prefix=$out/prefix
"${CMAKE_COMMAND:-cmake}" --install "$build" --prefix "$prefix" >"$out/install.log" 2>&1 \
  || fail "install: $(cat "$out/install.log")"
entry=$prefix/share/applications/ombrix.desktop
[ -f "$entry" ] || fail "no desktop entry at $entry"
desktop-file-validate "$entry" || fail "the installed entry is not valid"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
# The prefix given at configure time: the entry starts the program where it is installed.
case "$exec_line" in
  */bin/ombrix\ %u) ;;
  *) fail "installed Exec is '$exec_line'" ;;
esac
grep -qx 'MimeType=x-scheme-handler/parlora;' "$entry" || fail "installed entry claims no parlora: links"
[ -x "$prefix/bin/ombrix" ] || fail "ombrix was not installed"

# Who handles the links, as xdg-open asks: the installed entry through the handler cache of
# its folder, then the build's after registering it.
export XDG_DATA_HOME=$out/data XDG_CONFIG_HOME=$out/config XDG_DATA_DIRS=$prefix/share
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
update-desktop-database "$prefix/share/applications"
handler=$(xdg-mime query default x-scheme-handler/parlora)
[ "$handler" = ombrix.desktop ] || fail "installed handler is '$handler'"

"$source_dir/scripts/register-url-handler" "$build" >"$out/register.log" 2>&1 \
  || fail "register: $(cat "$out/register.log")"
handler=$(xdg-mime query default x-scheme-handler/parlora)
[ "$handler" = ombrix-build.desktop ] || fail "registered handler is '$handler'"
build_exec=$(sed -n 's/^Exec=//p' "$XDG_DATA_HOME/applications/ombrix-build.desktop")
[ "$build_exec" = "$build/src/app/ombrix %u" ] || fail "build Exec is '$build_exec'"
desktop-file-validate "$XDG_DATA_HOME/applications/ombrix-build.desktop" \
  || fail "the build's entry is not valid"

[ "$fails" -eq 0 ] && echo "url-handler: all passed"
exit $((fails > 0))
