#!/usr/bin/env bash
# Runs a command on an X display of its own, so that a whole-game play test can run beside other tests' windows
# without sharing their pointer, focus or screen. Xvfb picks a free display number itself (-displayfd), so any
# number of these started at once never race for one; the command then replaces this script with DISPLAY pointing
# there, and the server is stopped when the command's process ends, however it ends (the kernel signals it).
# Usage: tools/own_display.sh <command> [arguments...]; VNH_SCREEN sets the screen (default 1280x800x24).
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: tools/own_display.sh <command> [arguments...]" >&2; exit 2; }

pipeDir=$(mktemp -d "${TMPDIR:-/tmp}/vnh-display.XXXXXX")
trap 'rm -rf "$pipeDir"' EXIT
mkfifo "$pipeDir/number"
# The server's parent is this process, which becomes the command: its end sends the server SIGTERM, on which the
# server removes its socket and lock file.
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 "${VNH_SCREEN:-1280x800x24}" -nolisten tcp \
    3>"$pipeDir/number" >/dev/null 2>&1 </dev/null &
server=$!
number=""
read -r -t 60 number <"$pipeDir/number" || true
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    kill "$server" 2>/dev/null || true
    echo "tools/own_display.sh: Xvfb did not start" >&2
    exit 1
fi
rm -rf "$pipeDir"
trap - EXIT
export DISPLAY=":$number"
unset WAYLAND_DISPLAY XAUTHORITY
exec "$@"
