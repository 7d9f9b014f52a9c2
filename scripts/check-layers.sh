#!/usr/bin/env bash
# Fails when a source file reaches across a layer's edge by an include:
#   app/, resize/, imaging/  may include of platform/ only win32.h, win32_types.h, gdiplus.h;
#   platform/gdiplus/        may include of the window layer only win32_types.h;
#   platform/win32/          includes nothing of the imaging layer (the process entry, which
#                            wires the two together, excepted).
# Inside the imaging layer each concern includes only the concerns its library links
# (platform/gdiplus/CMakeLists.txt): threads, colour and scale none, file threads, decode colour,
# encode file and threads, draw decode, scale and threads, objects any; the headers at the
# layer's root are everyone's.
# Relative includes into platform/ count as crossings too.
#   scripts/check-layers.sh [SOURCE_DIR]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"

failures=0
# check FOLDER PATTERN ALLOWED...: every include in FOLDER whose target matches PATTERN must be
# one of ALLOWED.
check() {
  local folder=$1 pattern=$2; shift 2
  local allowed=" $* "
  [ -d "$folder" ] || return 0
  while IFS= read -r hit; do
    local file=${hit%%:*} rest=${hit#*:}
    local line=${rest%%:*} text=${rest#*:}
    local target
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"$text")
    [[ $target =~ $pattern ]] || continue
    [[ $allowed == *" $target "* ]] && continue
    echo "$file:$line: includes $target across the layer's edge"
    failures=$((failures + 1))
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' --include='*.h' --include='*.cpp' \
             --exclude-dir=entry "$folder" || true)
}

# check_concern NAME ALLOWED...: platform/gdiplus/NAME includes of the layer's concerns only
# itself and ALLOWED.
check_concern() {
  local name=$1; shift
  local allowed=" $name $* "
  while IFS= read -r hit; do
    local file=${hit%%:*} rest=${hit#*:}
    local line=${rest%%:*}
    local concern
    concern=$(sed -E 's#.*"platform/gdiplus/([a-z_]+)/.*#\1#' <<<"$rest")
    [[ $allowed == *" $concern "* ]] && continue
    echo "$file:$line: includes platform/gdiplus/$concern/, which $name does not link"
    failures=$((failures + 1))
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/gdiplus/[a-z_]+/' \
             --include='*.h' --include='*.cpp' "platform/gdiplus/$name" || true)
}

check_concern threads
check_concern colour
check_concern decode colour
check_concern scale
check_concern file threads
check_concern encode file threads
check_concern draw decode scale threads

for folder in app resize imaging; do
  check "$folder" 'platform/' \
    platform/win32/win32.h platform/win32/win32_types.h platform/gdiplus/gdiplus.h
done
check platform/gdiplus '(^|/)win32/' platform/win32/win32_types.h
check platform/win32 '(^|/)gdiplus/'

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) cross a layer's edge"
  exit 1
fi
echo "layer edges: no include crosses them"
