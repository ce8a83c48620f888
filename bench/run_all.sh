#!/bin/sh
# Portalix's benchmarks, in one command:
#   bench/run_all.sh [--runs N] [--only NAME ...] [mib=1,10,100] [seq=2000000] [rounds=5]
#                    [before=PROGRAM]
# NAME: startup, bytes, keys, flood, memory; before= times another build
# of portalix beside this one at the start (bench_startup). Installs what is missing,
# builds Portalix, the benchmark drivers and the reference programs in
# build/bench (CMake, PORTALIX_BENCH), then runs each driver: every figure
# beside its reference from the same run, printed with the ratio. It never
# fails on a number, only on a run that could not be measured.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/bench"

"$repo/setup/packages.sh" cmake ninja-build g++ pkg-config libvterm-dev libncurses-dev dialog binutils

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPORTALIX_TESTS=OFF -DPORTALIX_BENCH=ON >/dev/null
cmake --build "$build" >/dev/null

runs=30
only=""
extra=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --only) only="$only $2"; shift 2 ;;
        *=*) extra="$extra $1"; shift ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
[ -n "$only" ] || only="startup bytes keys flood memory"

echo "Portalix benchmarks"
echo "   cpu: $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n 1), $(nproc) cores online"
echo "   kernel: $(uname -sr); load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "   compiler: $(g++ --version | head -n 1)"
echo "   libvterm $(pkg-config --modversion vterm), ncurses $(pkg-config --modversion ncursesw)"

failed=0
for name in $only; do
    # shellcheck disable=SC2086 # the NAME=VALUE options are words
    "$build/bench_$name" --build "$build" --runs "$runs" $extra || failed=1
done
exit $failed
