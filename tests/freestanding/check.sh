#!/bin/sh
# The core must build for a 16-bit real-mode target with no C++ library:
# every file of console/, editors/ and launcher/ is compiled freestanding
# for the i386 in 16-bit mode, and may include nothing but <stdint.h> and
# <stddef.h> besides our own headers.
set -eu
src=${1:?usage: check.sh <source dir>}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0

for file in "$src"/console/*.h "$src"/console/*.cpp "$src"/launcher/settings/* "$src"/editors/* "$src"/launcher/*.h "$src"/launcher/*.cpp; do
    bad=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" |
          grep -vE '<(stdint|stddef)\.h>' || true)
    if [ -n "$bad" ]; then
        echo "$file includes more than the freestanding headers:"; echo "$bad"; status=1
    fi
    if grep -nE '\bstd::' "$file" >/dev/null; then
        echo "$file uses the C++ library:"; grep -nE '\bstd::' "$file"; status=1
    fi
done

for file in "$src"/console/*.cpp "$src"/launcher/settings/*.cpp "$src"/editors/*.cpp "$src"/launcher/*.cpp; do
    if ! g++ -std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti \
        -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-pie \
        -DPORTALIX_STRING_SPACE_BYTES=16384 -I"$src" -c "$file" -o "$out/$(basename "$file").o"; then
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
