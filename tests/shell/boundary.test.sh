#!/usr/bin/env bash
# The configure step's layer check (cmake/CheckBoundary.cmake) on the inputs it wrote for this
# tree, and on small fixtures that cross a boundary: a platform/linux/ include in the core or
# the application, a GUI module linked into the core or its tests' support, the Linux library
# linked into the application.
set -uo pipefail
cmake=${CMAKE_COMMAND:-cmake}
src=${OMBRIX_SOURCE_DIR:?}
real=${OMBRIX_BUILD_DIR:?}/boundary-inputs.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
failed() { echo "FAIL $case: $*"; fails=$((fails + 1)); }

# check INPUTS: runs the check; fills $status and $work/err.
check() {
  "$cmake" -DOMBRIX_BOUNDARY_INPUTS="$1" -P "$src/cmake/CheckBoundary.cmake" >/dev/null 2>"$work/err"
  status=$?
}

# --- the real tree ----------------------------------------------------------------------
case="real tree"
check "$real"
[ "$status" = 0 ] || failed "status $status: $(cat "$work/err")"
# The inputs are the tree's own, not empty lists that pass anything.
cat >"$work/print.cmake" <<'CMAKE'
include(${INPUTS})
foreach(name CORE_SOURCES APP_SOURCES CORE_LINKS SUPPORT_LINKS APP_LINKS LINUX_LIBS)
  foreach(item ${OMBRIX_${name}})
    message("${name} ${item}")
  endforeach()
endforeach()
CMAKE
"$cmake" -DINPUTS="$real" -P "$work/print.cmake" >"$work/lists" 2>&1
for want in "APP_SOURCES $src/src/app/shell/main.cpp" "APP_SOURCES $src/src/app/shell/TestFileRunner.cpp" \
  "CORE_LINKS Qt6::Core" "SUPPORT_LINKS ombrix_core" "APP_LINKS ombrix_platform" "APP_LINKS Qt6::Widgets" \
  "LINUX_LIBS ombrix_platform_linux"; do
  grep -qxF "$want" "$work/lists" || failed "the inputs lack $want"
done
grep -q "^CORE_SOURCES $src/src/core/" "$work/lists" || failed "the inputs list no core source"
# main sees the composition's header, never the .cpp that builds the Linux implementations.
grep -qxF "APP_SOURCES $src/src/app/desktop/DesktopServices.h" "$work/lists" || failed "the composition's header is not checked"
grep -q "^APP_SOURCES .*/src/app/desktop/.*\.cpp$" "$work/lists" && failed "the composition's .cpp is among the checked sources"

# --- fixtures ---------------------------------------------------------------------------
mkdir -p "$work/src"
printf '#include "core/common/Log.h"\n#include "platform/KeySender.h"\n\nint f();\n' >"$work/src/Clean.cpp"
printf '#include "platform/KeySender.h"\n#include "platform/linux/XTestKeySender.h"\n' >"$work/src/Quoted.cpp"
printf '#pragma once\n  #  include <platform/linux/OwnKeyPosts.h>\n' >"$work/src/Spaced.h"
printf '// The keys go out through platform/linux/XTestKeySender.h in the composition.\n#include <linux/input.h>\n' >"$work/src/Mentions.cpp"

# Each case: name, expected status (0 passes, 1 fails), the text the failure names, and the
# inputs beside the clean ones.
cases=(
  "clean fixture|0||"
  "a comment and a kernel header are no platform include|0||set(OMBRIX_APP_SOURCES $work/src/Mentions.cpp)"
  "linux include in the application|1|Quoted.cpp: #include \"platform/linux/XTestKeySender.h\"|set(OMBRIX_APP_SOURCES $work/src/Clean.cpp $work/src/Quoted.cpp)"
  "spaced angle include in the core|1|Spaced.h: #  include <platform/linux/OwnKeyPosts.h>|set(OMBRIX_CORE_SOURCES $work/src/Spaced.h)"
  "GUI module linked into the core|1|ombrix_core links Qt6::Gui|set(OMBRIX_CORE_LINKS Qt6::Core Qt6::Network Qt6::Gui)"
  "widgets linked into the core tests' support|1|ombrix_testsupport links Qt6::Widgets|set(OMBRIX_SUPPORT_LINKS ombrix_core Qt6::Widgets)"
  "Linux library linked into the application|1|ombrix_app links ombrix_platform_linux|set(OMBRIX_APP_LINKS ombrix_platform ombrix_platform_linux)"
  "an X11 library linked into the application|1|ombrix_app links PkgConfig::X11DEPS|set(OMBRIX_APP_LINKS ombrix_platform PkgConfig::X11DEPS)"
  "composition linked into the core|1|ombrix_core links ombrix_desktop|set(OMBRIX_CORE_LINKS Qt6::Core ombrix_desktop)"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r case want text extra <<<"$entry"
  {
    echo "set(OMBRIX_CORE_SOURCES $work/src/Clean.cpp)"
    echo "set(OMBRIX_APP_SOURCES $work/src/Clean.cpp)"
    echo "set(OMBRIX_CORE_LINKS Qt6::Core Qt6::Network Qt6::WebSockets)"
    echo "set(OMBRIX_SUPPORT_LINKS ombrix_core Qt6::HttpServer)"
    echo "set(OMBRIX_APP_LINKS ombrix_platform Qt6::Gui Qt6::Widgets Qt6::DBus)"
    echo "set(OMBRIX_LINUX_LIBS ombrix_platform_linux PkgConfig::X11DEPS ombrix_desktop)"
    echo "$extra"
  } >"$work/inputs.cmake"
  check "$work/inputs.cmake"
  if [ "$want" = 0 ]; then
    [ "$status" = 0 ] || failed "status $status: $(cat "$work/err")"
  else
    [ "$status" != 0 ] || failed "passed"
    grep -qF -- "$text" "$work/err" || failed "the message does not name \"$text\": $(cat "$work/err")"
  fi
done

# Every violation is listed, not only the first.
case="every violation listed"
{
  echo "set(OMBRIX_CORE_SOURCES $work/src/Spaced.h)"
  echo "set(OMBRIX_APP_SOURCES $work/src/Quoted.cpp)"
  echo "set(OMBRIX_CORE_LINKS Qt6::Gui)"
  echo "set(OMBRIX_APP_LINKS ombrix_platform_linux)"
  echo "set(OMBRIX_LINUX_LIBS ombrix_platform_linux)"
} >"$work/inputs.cmake"
check "$work/inputs.cmake"
for text in Spaced.h Quoted.cpp "ombrix_core links Qt6::Gui" "ombrix_app links ombrix_platform_linux"; do
  grep -qF -- "$text" "$work/err" || failed "misses $text: $(cat "$work/err")"
done

[ "$fails" = 0 ] && echo "boundary: all cases passed"
exit $((fails > 0))
