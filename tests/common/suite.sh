# What the DOSBox and Windows suites' run_all.sh share, sourced by them
# (with here set to their folder):
#   suite_needs LABEL FIRST_ARGUMENT PROGRAM USAGE HINT PACKAGE...
# Without a first argument it prints the USAGE and exits 2.
# A missing PROGRAM is ctest's skip, 77 (SKIP_RETURN_CODE): nothing was
# run, so nothing passed. Where the builds were made first (the test
# command sets PORTALIX_SUITES_REQUIRED) it is a failure. HINT says how
# to build it. Then the packages are installed where they are missing.
repo=$(cd "$here/../.." && pwd)

suite_needs() {
    label=$1
    program=$3
    hint=$5
    if [ -z "$2" ]; then
        echo "usage: $0 $4" >&2
        exit 2
    fi
    shift 5
    if [ ! -f "$program" ]; then
        if [ -n "${PORTALIX_SUITES_REQUIRED:-}" ]; then
            echo "$label: FAILED: $program does not exist ($hint)" >&2
            exit 1
        fi
        echo "$label: SKIPPED: $program does not exist ($hint)"
        exit 77
    fi
    if ! sh "$repo/setup/packages.sh" "$@" </dev/null; then
        echo "$label: FAILED: $* are needed and could not be installed" >&2
        exit 1
    fi
}
