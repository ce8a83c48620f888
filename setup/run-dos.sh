#!/bin/sh
# Builds PORTALIX.COM and runs it in DOSBox, for a DOOM II that is the DOS
# version: FOLDER (default: the current directory), the folder that holds
# DOOM2.EXE and the WAD files, is drive C: and the current drive, and
# Portalix starts from drive D:, the build folder, so nothing is copied into
# FOLDER. "Run" then finds C:\DOOM2.EXE as it would beside PORTALIX.COM.
#
#   setup/run-dos.sh [FOLDER]
#   setup/run-dos.sh --config [FOLDER]   prints the DOSBox configuration only
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)

print_only=false
if [ "${1:-}" = "--config" ]; then
    print_only=true
    shift
fi
if [ $# -gt 1 ] || [ "${1:-}" = "--help" ]; then
    echo "usage: $0 [--config] [FOLDER]" >&2
    exit 2
fi
if ! folder=$(cd "${1:-.}" 2>/dev/null && pwd); then
    echo "run-dos.sh: no folder ${1:-.}" >&2
    exit 2
fi
case "$folder$repo" in
*'"'*)
    echo "run-dos.sh: DOSBox cannot mount a folder whose name holds a double quote" >&2
    exit 2
    ;;
esac

# As fast as the host allows, for the game; the rest as DOSBox has it.
config() {
    cat <<EOF
[cpu]
core=auto
cycles=max

[autoexec]
mount c "$folder"
mount d "$repo/build/dos"
c:
D:\\PORTALIX.COM
EOF
}

if $print_only; then
    config
    exit 0
fi

# DOSBox shows its screen in a window; without a display it would only say
# so in its log and still end with status 0.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
    echo "run-dos.sh: DOSBox needs a display (DISPLAY or WAYLAND_DISPLAY is not set)" >&2
    exit 1
fi

"$repo/setup/packages.sh" cmake ninja-build g++ binutils dosbox
(cd "$repo" && cmake --preset dos >/dev/null && cmake --build --preset dos)
conf=$(mktemp "${TMPDIR:-/tmp}/portalix-dosbox.XXXXXX")
trap 'rm -f "$conf"' EXIT
trap 'exit 130' INT TERM HUP
config >"$conf"
dosbox -conf "$conf"
