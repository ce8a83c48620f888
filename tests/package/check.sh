#!/bin/sh
# The installed program, as a player who builds it gets it:
#   check.sh BUILD_DIR
# installs BUILD_DIR under a DESTDIR and runs the copy from where it lies
# in tmux (tests/e2e/test_installed.py). The manual page must be clean
# under groff's warnings. The Debian package has a check of its own
# (debian.sh beside this one).
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/portalix-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

warnings=$(groff -man -ww -z "$repo/doc/portalix.1" 2>&1)
if [ -n "$warnings" ]; then
    printf 'package: FAILED: groff warns about doc/portalix.1:\n%s\n' "$warnings" >&2
    exit 1
fi

cmake --build "$build" >/dev/null
DESTDIR="$work/destdir" cmake --install "$build" --prefix /usr >/dev/null
for file in bin/portalix libexec/portalix/COMMAND.COM libexec/portalix/DOOM2 share/man/man6/portalix.6.gz; do
    if [ ! -f "$work/destdir/usr/$file" ]; then
        echo "package: FAILED: the install has no usr/$file" >&2
        exit 1
    fi
done

"$repo/tests/e2e/run_all.sh" "$build" -k test_installed --installed "$work/destdir/usr"
