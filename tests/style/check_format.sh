#!/bin/sh
# Checks that every C and C++ source of ours (the .cpp, .h and .c files git
# tracks) is laid out as .clang-format says:
#   check_format.sh [REPO]
# It fails naming each file that clang-format would change, and shows how
# to fix them. Where clang-format is not installed it checks nothing and
# passes, saying so (the test command installs it).
set -eu
repo=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
if ! command -v clang-format >/dev/null 2>&1; then
    echo "style: clang-format is not installed; the layout was not checked"
    exit 0
fi
cd "$repo"
files=$(git ls-files '*.cpp' '*.h' '*.c')
if [ -z "$files" ]; then
    echo "style: FAILED: no C or C++ sources found in $repo" >&2
    exit 1
fi
# One line per place clang-format would change: FILE:LINE:COLUMN: ...
# shellcheck disable=SC2086 # the list is split on purpose: no file name holds a blank
changes=$(clang-format --style=file --dry-run $files 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*clang-format.*/\1/p' |
    sort | uniq -c)
count=$(echo "$files" | wc -l)
if [ -n "$changes" ]; then
    echo "style: FAILED: clang-format $(clang-format --version | sed 's/.*version \([0-9.]*\).*/\1/') would change" \
        "$(echo "$changes" | wc -l) of $count files (places a file):" >&2
    echo "$changes" >&2
    echo "style: to lay them out: clang-format -i --style=file FILE..." >&2
    exit 1
fi
echo "style: $count C and C++ files laid out as .clang-format says"
