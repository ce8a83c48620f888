#!/bin/sh
# Installs the Debian packages named on the command line that are missing.
# As root it installs them; otherwise it uses sudo when there is one, and
# else says what is missing and stops.
set -eu
missing=""
for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0

missing_what="Missing Debian packages:$missing (run this again as root to install them)"
. "$(dirname "$0")/as_root.sh"
echo "Installing:$missing"
# Another install running at the same time holds dpkg's lock: wait for it
# rather than fail.
wait_lock="-o DPkg::Lock::Timeout=600"
# shellcheck disable=SC2086 # the option is split on purpose
$run env DEBIAN_FRONTEND=noninteractive apt-get $wait_lock update -qq
# shellcheck disable=SC2086 # the list is split on purpose
$run env DEBIAN_FRONTEND=noninteractive apt-get $wait_lock install -y -qq --no-install-recommends $missing
