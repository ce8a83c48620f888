#!/bin/sh
# The installed program and the Debian package, as a player gets them:
#   check.sh BUILD_DIR
# installs BUILD_DIR under a DESTDIR, builds the .deb with cpack and unpacks
# it with dpkg-deb -x, then runs each copy from where it lies in tmux
# (tests/e2e/test_installed.py). The manual page must be clean under groff's
# warnings, and the package free of lintian's errors where lintian is
# installed.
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

if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "package: FAILED: cpack could not build the package" >&2
    exit 1
fi
deb=$(ls "$work"/cpack/portalix_*.deb)
dpkg-deb -x "$deb" "$work/deb"
echo "package: $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"

if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error "$deb"
else
    echo "package: lintian is not installed; its checks are skipped"
fi

"$repo/tests/e2e/run_all.sh" "$build" -k test_installed \
    --installed "$work/destdir/usr" --installed "$work/deb/usr"
