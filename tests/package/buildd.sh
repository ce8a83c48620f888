#!/bin/sh
# The Debian package built as a buildd builds it, from nothing but the
# source package and its Build-Depends:
#   buildd.sh [CHROOT]
# CHROOT (/var/tmp/portalix-buildd unless given) is a minimal Debian 12,
# made by debootstrap --variant=buildd when it is missing and used again
# after that. Each build gets a copy of it with the tree's orig tarball
# and debian/ laid out as debian.sh lays them, the Build-Depends installed
# by apt-get build-dep, and dpkg-buildpackage -us -uc run as a user
# without root, without the network, a terminal or a home folder, in the
# C.UTF-8 locale, as sbuild runs it: once with the unit tests, once with
# -Pnocheck and only the packages that profile asks for. The .deb files of
# the two must be the same byte for byte.
#
# Not part of the test command: the chroot takes about 700 MB and the
# Debian mirror. Run it after a change to debian/control or to what the
# unit tests need of the machine. Needs root (debootstrap, mounts, chroot).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
chroot=${1:-/var/tmp/portalix-buildd}
if [ "$(id -u)" -ne 0 ]; then
    echo "buildd: needs root, for debootstrap, the mounts and chroot" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/portalix-buildd.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "buildd: FAILED: $*" >&2
    exit 1
}

if [ ! -x "$chroot/usr/bin/dpkg-buildpackage" ]; then
    "$repo/setup/packages.sh" debootstrap
    debootstrap --variant=buildd bookworm "$chroot" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 || {
        tail -n 20 "$work/debootstrap.log" >&2
        fail "debootstrap"
    }
    cat >"$chroot/etc/apt/sources.list" <<'SOURCES'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
    chroot "$chroot" useradd --no-create-home --home-dir /nonexistent builder
fi
cp /etc/resolv.conf "$chroot/etc/resolv.conf"
chroot "$chroot" sh -c 'apt-get update -qq && apt-get dist-upgrade -y -qq' >"$work/upgrade.log" 2>&1 || {
    tail -n 20 "$work/upgrade.log" >&2
    fail "apt-get in the chroot"
}

commit=$(git -C "$repo" -c user.name=portalix -c user.email=portalix@localhost stash create)
commit=${commit:-HEAD}
version=$(dpkg-parsechangelog -l "$repo/debian/changelog" -SVersion)
upstream=${version%-*}
git -C "$repo" archive --format=tar.gz --prefix="portalix-$upstream/" -o "$work/portalix_$upstream.orig.tar.gz" \
    "$commit" ':(exclude)debian'

# in_chroot [--offline] ROOT COMMAND...: with the kernel's file systems a
# build uses, in a mount namespace of its own (so that nothing stays
# mounted after), in a session of its own (no terminal), and with
# --offline in a network namespace with nothing in it.
in_chroot() {
    offline=""
    if [ "$1" = --offline ]; then
        offline=--net
        shift
    fi
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --mount $offline --propagation private sh -c '
        root=$1; shift
        mount -t proc proc "$root/proc"
        mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$root/dev/pts"
        mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
        mount -t tmpfs tmpfs "$root/dev/shm"
        exec setsid chroot "$@"' in_chroot "$@"
}

# build NAME [dpkg-buildpackage options]: the .deb files in $work/NAME.
build() {
    name=$1
    shift
    root="$work/$name-root"
    cp -a "$chroot" "$root"
    mkdir -p "$root/build"
    cp "$work/portalix_$upstream.orig.tar.gz" "$root/build/"
    tar -xzf "$root/build/portalix_$upstream.orig.tar.gz" -C "$root/build"
    git -C "$repo" archive "$commit" debian | tar -x -C "$root/build/portalix-$upstream"
    chroot "$root" chown -R builder:builder /build
    profile=""
    case " $* " in *" -Pnocheck "*) profile="--build-profiles=nocheck" ;; esac
    # shellcheck disable=SC2086 # no profile is no argument
    in_chroot "$root" "$root" env DEBIAN_FRONTEND=noninteractive \
        apt-get build-dep -y -qq $profile "/build/portalix-$upstream" >"$work/$name-deps.log" 2>&1 || {
        tail -n 20 "$work/$name-deps.log" >&2
        fail "apt-get build-dep $profile"
    }
    # shellcheck disable=SC2016 # expanded by the inner shell
    in_chroot --offline "$root" --userspec=builder:builder "$root" \
        env -i HOME=/nonexistent USER=builder LOGNAME=builder LC_ALL=C.UTF-8 PATH=/usr/bin:/bin \
        sh -c 'cd "$1" && shift && dpkg-buildpackage -us -uc "$@"' build "/build/portalix-$upstream" "$@" \
        </dev/null >"$work/$name.log" 2>&1 || {
        tail -n 60 "$work/$name.log" >&2
        fail "dpkg-buildpackage $* (the end of its log above)"
    }
    mkdir "$work/$name"
    cp "$root"/build/*.deb "$work/$name/"
    rm -rf "$root"
}

started=$(date +%s)
build tests
grep -E '^[0-9]+% tests passed|\(Skipped\)' "$work/tests.log" | sed 's/^[[:space:]]*/buildd: /'
echo "buildd: built with the unit tests, $(($(date +%s) - started))s"
build nocheck -Pnocheck
echo "buildd: built with -Pnocheck and its Build-Depends alone, $(($(date +%s) - started))s"
for made in "$work"/tests/*.deb; do
    cmp "$made" "$work/nocheck/$(basename "$made")" || fail "$(basename "$made") differs between the two builds"
done
echo "buildd: the two builds' .deb files are the same: $(cd "$work/tests" && echo ./*.deb)"
