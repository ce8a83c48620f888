#!/bin/sh
# Portalix's benchmarks, in one command:
#   bench/run_all.sh [run_benchmarks.py options, e.g. --runs 50 --only keys]
# Installs what is missing, builds Portalix and the reference programs in
# build/bench, then measures start-up, bytes to the terminal, key-to-screen
# time, the output relay and memory, each beside its reference in the same
# run. It reports figures and never fails on one.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/bench"

"$repo/setup/packages.sh" cmake ninja-build g++ pkg-config libvterm-dev libncurses-dev python3 dialog binutils

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORTALIX_TESTS=OFF >/dev/null
cmake --build "$build" --target portalix portalix-command portalix_core >/dev/null

# The references and helpers: ncurses drawing the same screens, a bare key
# echo, the wrapper that reads a program's peak memory, and the timing of
# the escape sequence tables. (The one-write floor is built by the
# benchmark itself, from the bytes of the welcome screen.)
g++ -O2 -Wall -Wextra -o "$build/ncurses_replay" "$repo/bench/ncurses_replay.cpp" \
    $(pkg-config --cflags --libs ncursesw)
g++ -O2 -Wall -Wextra -o "$build/echo_keys" "$repo/bench/echo_keys.cpp"
g++ -O2 -Wall -Wextra -o "$build/rss_run" "$repo/bench/rss_run.cpp"
g++ -O2 -Wall -Wextra -std=c++20 -I"$repo" -o "$build/codes_cost" "$repo/bench/codes_cost.cpp" \
    "$build/libportalix_core.a" $(pkg-config --libs vterm tinfo) -pthread

exec python3 "$repo/bench/run_benchmarks.py" --build "$build" "$@"
