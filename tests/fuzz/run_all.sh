#!/bin/sh
# Short fuzz runs of every libFuzzer target (tests/fuzz/*_fuzz.cpp), for CI.
#   run_all.sh [SECONDS]   (default 20, or FUZZ_SECONDS)
# Builds them with clang in build/fuzz, runs them side by side for a fixed
# time each, and fails when any of them finds a crash, a leak, a hang or
# undefined behaviour. The corpus of each target grows under
# build/fuzz/corpus/<target> from run to run, from the seeds in
# tests/fuzz/corpus/<target>; what a finding is written to lands in
# build/fuzz/findings/<target>/.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
build="$repo/build/fuzz"
seconds=${1:-${FUZZ_SECONDS:-20}}

"$repo/setup/packages.sh" cmake ninja-build pkg-config libvterm-dev libncurses-dev g++ clang libclang-rt-14-dev

# Optimised, or the runs would cover far fewer inputs in the same time.
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPORTALIX_FUZZ=ON -DPORTALIX_TESTS=OFF -DPORTALIX_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build"

targets=""
for source in "$repo"/tests/fuzz/*_fuzz.cpp; do
    targets="$targets $(basename "$source" .cpp)"
done

# Each target runs in the background with its own log; the exit codes are
# collected afterwards. The outer timeout is a last resort should a target
# not stop by itself.
for target in $targets; do
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
done
# Each target starts from the inputs kept beside it (tests/fuzz/corpus,
# among them every finding once mended), and the terminfo reader from the
# entries of the system's database as well, which random bytes would
# hardly ever reach.
for target in $targets; do
    if [ -d "$repo/tests/fuzz/corpus/$target" ]; then
        cp "$repo/tests/fuzz/corpus/$target/"* "$build/corpus/$target/"
    fi
done
find /lib/terminfo /usr/share/terminfo -type f -size -32k 2>/dev/null | head -n 200 |
    while read -r entry; do cp "$entry" "$build/corpus/terminfo_entry_fuzz/seed-$(basename "$entry")"; done

for target in $targets; do
    (
        cd "$build/findings/$target"
        status=0
        timeout --kill-after=10 $((seconds + 120)) "$build/$target" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" \
            >"$build/$target.log" 2>&1 || status=$?
        echo "$status" >"$build/$target.status"
    ) &
done
wait

failed=0
for target in $targets; do
    status=$(cat "$build/$target.status")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        echo "fuzz: $target: ${runs:-?} inputs in ${seconds}s, nothing found"
    else
        failed=$((failed + 1))
        echo "fuzz: FAILED: $target (exit $status); its log, $build/$target.log, ends:" >&2
        tail -n 40 "$build/$target.log" >&2
        ls "$build/findings/$target" >&2
    fi
done
total=$(echo $targets | wc -w)
echo "fuzz: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
