#!/usr/bin/env bash
# Fails when a source file reaches across a layer's edge by an include:
#   app/, resize/, imaging/  may include of platform/ only win32.h, win32_types.h, gdiplus.h;
#   platform/gdiplus/        may include of the window layer only win32_types.h;
#   platform/win32/          includes nothing of the imaging layer (the process entry, which
#                            wires the two together, excepted).
# Inside the imaging layer each concern includes only the concerns its library links, as the
# velmora_gdiplus_concern calls of platform/gdiplus/CMakeLists.txt state them (the one place
# the edges are written; the compiler refuses such an include too, and this names it
# plainly); the headers at the layer's root are everyone's.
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

# "NAME OTHER..." per concern: the call's name and the layer's own libraries it links.
concern_edges() {
  tr '\n' ' ' <platform/gdiplus/CMakeLists.txt |
    grep -oE 'velmora_gdiplus_concern\([a-z_]+[^)]*\)' |
    sed -E 's/^velmora_gdiplus_concern\(([a-z_]+)/\1/; s/\)$//' |
    while read -r name rest; do
      printf '%s' "$name"
      for word in $rest; do
        [[ $word =~ ^velmora_gdiplus_([a-z_]+)$ ]] && printf ' %s' "${BASH_REMATCH[1]}"
      done
      echo
    done
}
edges=$(concern_edges)
[ -n "$edges" ] || { echo "no velmora_gdiplus_concern call found in platform/gdiplus/CMakeLists.txt"; exit 1; }
while read -r name linked; do
  # shellcheck disable=SC2086
  check_concern "$name" $linked
done <<<"$edges"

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
