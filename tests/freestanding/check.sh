#!/bin/sh
# The core must build for a 16-bit real-mode target with no C++ library:
# every source of the core is compiled with the flags of PORTALIX.COM,
# and the core's files may include nothing but <stdint.h> and <stddef.h>
# besides our own headers. CMake hands over both lists from
# cmake/core.cmake, so this check and the DOS build compile the same.
#   check.sh <source dir> <flags...> -- <core sources...>
set -eu
src=${1:?usage: check.sh <source dir> <flags...> -- <core sources...>}
shift
flags=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do flags="$flags $1"; shift; done
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || { echo "no core sources given"; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0

folders=$(for file in "$@"; do dirname "$file"; done | sort -u)
for folder in $folders; do
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        bad=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" |
              grep -vE '<(stdint|stddef)\.h>' || true)
        if [ -n "$bad" ]; then
            echo "$file includes more than the freestanding headers:"; echo "$bad"; status=1
        fi
        if grep -nE '\bstd::' "$file" >/dev/null; then
            echo "$file uses the C++ library:"; grep -nE '\bstd::' "$file"; status=1
        fi
    done
done

for file in "$@"; do
    # shellcheck disable=SC2086 # the flags are one word each
    if ! g++ -std=c++20 $flags -DPORTALIX_STRING_SPACE_BYTES=16384 -I"$src" \
        -c "$file" -o "$out/$(basename "$file").o"; then
        echo "$file does not build freestanding"; status=1
    fi
done

# There is no libgcc on the target: 64-bit division and the like must not appear.
helpers=$(nm -u "$out"/*.o 2>/dev/null | grep -E '__(u?div|u?mod|mul)[sdt]i3' | sort -u || true)
if [ -n "$helpers" ]; then
    echo "the core needs run-time helpers the target lacks:"; echo "$helpers"; status=1
fi

[ $status -eq 0 ] && echo "the core builds freestanding for 16-bit real mode"
exit $status
