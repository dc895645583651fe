#!/usr/bin/env bash
# Runs one Windows program under Wine with the settings every test run shares: a home folder of its own (ALSA's
# default device is a null sink there, so DirectSound opens without sound hardware), one Wine prefix inside it
# that is reused for the whole run, and Wine's debug output off. tools/windows_build.sh sets VNH_WINE_HOME; run
# alone, the script keeps its home in the temporary folder.
set -euo pipefail
wineHome=${VNH_WINE_HOME:-"${TMPDIR:-/tmp}/vnh-wine-$(id -u)"}
mkdir -p "$wineHome"
[ -f "$wineHome/.asoundrc" ] || echo 'pcm.!default { type null }' >"$wineHome/.asoundrc"
export HOME="$wineHome"
export WINEPREFIX="$wineHome/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# A new prefix is made once, under a lock: Wine programs started side by side (the build compiles its shaders in
# parallel) would otherwise each start making it and race on the Wine server that does. The mark is our own (the
# registry files reach the disk only when the server stops), and the lock is not handed on to the Wine processes
# that stay behind.
made="$WINEPREFIX/.vnh-prefix-made"
if [ ! -f "$made" ]; then
    (
        flock 9
        if [ ! -f "$made" ]; then
            mkdir -p "$WINEPREFIX"
            wine wineboot --init >/dev/null 2>&1 9>&-
            touch "$made"
        fi
    ) 9>"$wineHome/prefix.lock"
fi
exec wine "$@"
