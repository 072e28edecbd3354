#!/bin/sh
# Builds the whole program for Windows with mingw-w64 against a static Qt for Windows
# (scripts/build-windows.sh) and runs its tests under Wine.
# Usage: scripts/test-windows.sh [build folder]   (default: build-windows/ in the repository)
# MURIVO_QT_WINDOWS names a Qt for Windows already built by scripts/build-qt-windows.sh; without
# it that script runs first (and reuses its cache when the stamp matches).
# The Wine prefix lives in the build folder; one wineserver serves every test and is stopped at
# the end, however the tests went.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-windows"}
mkdir -p "$build"
build=$(cd "$build" && pwd)

"$top/scripts/setup.sh"

"$top/scripts/build-windows.sh" "$build"

export WINEPREFIX="$build/wineprefix"
# Wine links the user's Desktop, Documents, Pictures, ... to the home folder: every Wine run gets
# a home of the build's own, so that no installer or program under test writes into the real one.
export HOME="$build/wine-home"
mkdir -p "$HOME"
# Debian's wineserver keeps a folder of its own in the temp folder for every prefix, and leaves
# it there: the temp folder is the build's too (the tests' scratch folders go there as well).
export TMPDIR="$build/tmp"
mkdir -p "$TMPDIR"
# Quiet debug channels; no debugger that would wait forever on a crashing test.
export WINEDEBUG=-all
# Nor may the menu builder turn the shortcuts an installer makes into entries and icons in the
# real home.
export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# The Korean folder test needs an ANSI code page that is not Korean: this locale gives 1252.
export LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"

# A server that stays up between the test processes: without it every process captured through a
# pipe waits for the server to shut down. Wine's services and shell keep the streams they were
# started with, so they start here, before anything captures output. Restarting the session also
# writes the registry out.
restart_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
    wineboot -i >/dev/null 2>&1 </dev/null
}
restart_wine
trap 'wineserver -k 2>/dev/null || true' EXIT INT TERM
# A prefix made before that keeps its links to the real home: they become folders of its own.
for folder in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$folder" ]; then
        rm "$folder"
        mkdir "$folder"
    fi
done
# The end-to-end tests' prefix: this one with Wine's X11 driver (a second wineboot would cost
# half a minute).
wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1 || true
wineserver -k
wineserver -w
rm -rf "$build/wineprefix-desktop"
cp -a "$WINEPREFIX" "$build/wineprefix-desktop"
# No display for the others: with the null graphics driver the desktop comes up at once, where
# the default waits for a display in every process that starts COM. The shell takes the driver
# when it starts, so the session starts again.
wineserver -p
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
restart_wine

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
