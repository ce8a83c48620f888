# Sourced by the setup scripts that change the system: sets run to what
# puts a command before root ("" as root, else "sudo" when there is one),
# or says $missing_what, what is missing and how to get it, and stops.
if [ "$(id -u)" -eq 0 ]; then
    run=""
elif command -v sudo >/dev/null 2>&1; then
    run="sudo"
else
    echo "$missing_what" >&2
    exit 1
fi
