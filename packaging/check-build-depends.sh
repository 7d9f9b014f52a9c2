#!/usr/bin/env bash
# Fails when debian/control's Build-Depends names a package that `make run` or `make test`
# would not install: one without a build profile must be in scripts/packages-build.txt, one
# marked <!nocheck> in scripts/packages-test.txt (or the build list). debhelper-compat is the
# packaging tools' (packaging/packages.txt).
#   packaging/check-build-depends.sh [SOURCE_DIR]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"

listed() { sed -e 's/#.*//' "$@" | tr ' ' '\n' | sed '/^$/d'; }
build=" $(listed scripts/packages-build.txt | tr '\n' ' ') "
test=" $(listed scripts/packages-test.txt | tr '\n' ' ') "

# The field's entries, one a line: "name [(version)] [<profile>]".
entries=$(sed -n '/^Build-Depends:/,/^[^ ]/p' debian/control | sed -e 's/^Build-Depends://' \
  -e '/^[^ ]/d' | tr ',' '\n' | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d')
failures=0
while IFS= read -r entry; do
  name=${entry%% *}
  [ "$name" = debhelper-compat ] && continue
  if [[ $entry == *"<!nocheck>"* ]]; then
    [[ $test$build == *" $name "* ]] && continue
    echo "debian/control: $name <!nocheck> is in neither scripts/packages-test.txt nor -build.txt"
  else
    [[ $build == *" $name "* ]] && continue
    echo "debian/control: $name is not in scripts/packages-build.txt"
  fi
  failures=$((failures + 1))
done <<<"$entries"
[ "$failures" -eq 0 ] || exit 1
echo "Build-Depends: all $(wc -l <<<"$entries") entries are in the package lists"
