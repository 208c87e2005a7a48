#!/usr/bin/env bash
# Checks that every C++ and QML source is formatted as the tools format it: clang-format-14 with
# the root .clang-format for C++, qmlformat for QML. Lists each file that differs and the command
# that fixes it; exits 1 when any differs. With --fix, formats the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
QMLFORMAT=${QMLFORMAT:-$(command -v qmlformat || echo /usr/lib/qt6/bin/qmlformat)}
fix=0
[ "${1:-}" = "--fix" ] && fix=1

mapfile -t cxx < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'src/*.cc' 'tools/*.cpp' 'tools/*.h' \
    'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
mapfile -t qml < <(git ls-files -- '*.qml')

if [ $fix -eq 1 ]; then
    "$CLANG_FORMAT" -i "${cxx[@]}"
    for f in "${qml[@]}"; do "$QMLFORMAT" -i "$f"; done
    exit 0
fi

bad=()
for f in "${cxx[@]}"; do
    "$CLANG_FORMAT" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
bad_qml=()
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
for f in "${qml[@]}"; do
    "$QMLFORMAT" "$f" >"$tmp" 2>/dev/null && cmp -s "$f" "$tmp" || bad_qml+=("$f")
done

[ ${#bad[@]} -eq 0 ] && [ ${#bad_qml[@]} -eq 0 ] && exit 0
echo "Not formatted:" >&2
for f in "${bad[@]}"; do echo "  $f    fix: $CLANG_FORMAT -i $f" >&2; done
for f in "${bad_qml[@]}"; do echo "  $f    fix: $QMLFORMAT -i $f" >&2; done
echo "Fix all at once: tools/check_format.sh --fix" >&2
exit 1
