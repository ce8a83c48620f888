#!/bin/sh
# The Debian source package, built and checked as a distribution would:
#   debian.sh
# From a clean copy of the tree (what git tracks, with the work tree's
# changes to it), the orig tarball by git archive without debian/ and
# dpkg-buildpackage -us -uc; then reprotest's two builds, in another
# folder and without the unit tests: the .deb files of all three must
# come out byte for byte the same. Then lintian
# (pedantic, experimental and info tags: any tag not overridden fails),
# the package installed with apt, its autopkgtest (debian/tests) run by
# autopkgtest's null runner against it, and the package purged, leaving
# nothing behind. Installing needs root, or sudo. How a buildd builds it,
# in a minimal chroot with the Build-Depends alone, is buildd.sh's check,
# run by hand.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/portalix-debian.XXXXXX")
missing_what="Installing the package needs root or sudo"
. "$repo/setup/as_root.sh"
wait_lock="-o DPkg::Lock::Timeout=600"
installed=""
cleanup() {
    if [ -n "$installed" ]; then
        # shellcheck disable=SC2086 # the option is split on purpose
        $run env DEBIAN_FRONTEND=noninteractive apt-get $wait_lock purge -y -qq portalix >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "debian: FAILED: $*" >&2
    exit 1
}

# The tree as git has it: a commit of the work tree's changes to the
# tracked files, made without touching the branch or the index.
commit=$(git -C "$repo" -c user.name=portalix -c user.email=portalix@localhost stash create)
commit=${commit:-HEAD}
version=$(dpkg-parsechangelog -l "$repo/debian/changelog" -SVersion)
upstream=${version%-*}
orig="portalix_$upstream.orig.tar.gz"
git -C "$repo" archive --format=tar.gz --prefix="portalix-$upstream/" -o "$work/$orig" "$commit" ':(exclude)debian'

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# unpack FOLDER: the orig tarball and debian/ as a packager lays them out.
unpack() {
    mkdir -p "$1"
    cp "$work/$orig" "$1/"
    tar -xzf "$1/$orig" -C "$1"
    git -C "$repo" archive "$commit" debian | tar -x -C "$1/portalix-$upstream"
}

started=$(date +%s)
first="$work/first"
unpack "$first"
(
    cd "$first/portalix-$upstream"
    dpkg-checkbuilddeps
    DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc
) >"$first/build.log" 2>&1 || {
    tail -n 60 "$first/build.log" >&2
    fail "dpkg-buildpackage (the end of its log above)"
}
echo "debian: source and binary packages built, unit tests passed, $(($(date +%s) - started))s"

# Then twice more, elsewhere and later, without the unit tests: by
# reprotest, which varies between its two builds the build path, the
# time and the clock, the time zone, the locale, the environment, the
# umask, the order in which the file system lists a folder, the number of
# CPUs and the kernel's name. Every .deb of the three must be the same.
second="$work/elsewhere/a/longer/path"
unpack "$second"
(
    cd "$second/portalix-$upstream"
    reprotest --min-cpus="$jobs" --vary=-user_group,-domain_host --store-dir="$second/reprotest" \
        -c "DEB_BUILD_OPTIONS='nocheck parallel=$jobs' dpkg-buildpackage --no-sign -b" . '../*.deb' -- null
) >"$second/reprotest.log" 2>&1 || {
    tail -n 80 "$second/reprotest.log" >&2
    fail "reprotest: the builds differ, or one failed (the end of its log above)"
}
for made in "$first"/*.deb; do
    cmp "$made" "$second/reprotest/control/$(basename "$made")" ||
        fail "$(basename "$made") differs between the build with the tests and reprotest's: the build is not reproducible"
done
echo "debian: three builds byte for byte the same ($(cd "$first" && echo ./*.deb)), $(($(date +%s) - started))s"

deb="$first/portalix_${version}_$(dpkg --print-architecture).deb"
echo "debian: Depends: $(dpkg-deb -f "$deb" Depends)"
# The .changes file names the .dsc and the .deb files: lintian checks each.
lintian --pedantic -EI --fail-on error,warning,info,pedantic,experimental \
    "$first/portalix_${version}_$(dpkg --print-architecture).changes" ||
    fail "lintian (above)"
echo "debian: lintian --pedantic -EI: clean"

installed=yes
# shellcheck disable=SC2086 # the option is split on purpose
$run env DEBIAN_FRONTEND=noninteractive apt-get $wait_lock install -y -qq "$deb" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    fail "apt-get install $deb"
}
[ -x /usr/games/portalix ] && [ -x /usr/libexec/portalix/COMMAND.COM ] && [ -x /usr/libexec/portalix/DOOM2 ] &&
    man -w 6 portalix >/dev/null || fail "the package did not install /usr/games/portalix, its helpers or its manual page"
$run autopkgtest "$deb" "$first/portalix-$upstream" -- null >"$work/autopkgtest.log" 2>&1 || {
    cat "$work/autopkgtest.log" >&2
    fail "autopkgtest (its log above)"
}
sed -n '/test play-in-tmux: \[-/,/test play-in-tmux: -*\]/p' "$work/autopkgtest.log"
# shellcheck disable=SC2086 # the option is split on purpose
$run env DEBIAN_FRONTEND=noninteractive apt-get $wait_lock purge -y -qq portalix >/dev/null
installed=""
if dpkg-query -W portalix >/dev/null 2>&1 || [ -e /usr/games/portalix ] || [ -e /usr/libexec/portalix ] ||
    [ -e /usr/share/doc/portalix ]; then
    fail "purging the package left something behind"
fi
echo "debian: installed with apt, autopkgtest passed, purged without a trace; $(($(date +%s) - started))s in all"
