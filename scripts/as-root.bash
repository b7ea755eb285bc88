# Sourced by the scripts that need root for a step; it runs nothing by itself.

# reach_root SHOWN: sets the array `as_root` to what goes before a command to run it as root: nothing for root,
# sudo where sudo lets this user (it may ask for the user's own password). Otherwise it prints in one line that
# SHOWN is to be run as root, and exits, asking nothing and trying nothing else.
reach_root() {
    as_root=()
    ((EUID != 0)) || return 0
    if command -v sudo >/dev/null && sudo -v 2>/dev/null; then
        as_root=(sudo)
        return 0
    fi
    echo "Run as root: $1" >&2
    exit 1
}
