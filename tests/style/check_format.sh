#!/bin/sh
# Checks that every C and C++ source of ours (the .cpp, .h and .c files git
# tracks) is laid out as .clang-format says:
#   check_format.sh [REPO]
# It fails naming each file that clang-format would change, and shows how
# to fix them. It fails as well when it cannot check: clang-format missing
# (the test command installs it), or clang-format failing on its own
# account (a .clang-format it cannot read, a file it cannot open), which
# would otherwise read as a tree with nothing to change.
set -eu
repo=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
if ! command -v clang-format >/dev/null 2>&1; then
    echo "style: FAILED: clang-format is not installed, so the layout was not checked" >&2
    exit 1
fi
cd "$repo"
files=$(git ls-files '*.cpp' '*.h' '*.c')
if [ -z "$files" ]; then
    echo "style: FAILED: no C or C++ sources found in $repo" >&2
    exit 1
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
# shellcheck disable=SC2086 # the list is split on purpose: no file name holds a blank
clang-format --style=file --dry-run $files >"$report" 2>&1 || status=$?
# Every place it would change is a warning of its own; any error is its own
# failure, whatever its exit status says.
if [ "$status" -ne 0 ] || grep -v 'code should be clang-formatted' "$report" | grep -q 'error'; then
    echo "style: FAILED: clang-format could not check the layout (exit $status); it said:" >&2
    grep -v 'code should be clang-formatted' "$report" | awk '!seen[$0]++' | head -n 20 >&2
    exit 1
fi
# One line per place clang-format would change: FILE:LINE:COLUMN: ...
changes=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*clang-format.*/\1/p' "$report" | sort | uniq -c)
count=$(echo "$files" | wc -l)
if [ -n "$changes" ]; then
    echo "style: FAILED: clang-format $(clang-format --version | sed 's/.*version \([0-9.]*\).*/\1/') would change" \
        "$(echo "$changes" | wc -l) of $count files (places a file):" >&2
    echo "$changes" >&2
    echo "style: to lay them out: clang-format -i --style=file FILE..." >&2
    exit 1
fi
echo "style: $count C and C++ files laid out as .clang-format says"
