#!/bin/sh
# Generates the locale en_US.ISO-8859-1 (package locales) where it is
# missing: the end-to-end tests run Portalix in a character set that is
# not UTF-8. As root it generates it; otherwise through sudo when there is
# one, and else says so and stops.
set -eu
locale -a 2>/dev/null | grep -qix 'en_US\.iso88591' && exit 0
missing_what="The locale en_US.ISO-8859-1 is missing (run this again as root to generate it)"
. "$(dirname "$0")/as_root.sh"
$run localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1
