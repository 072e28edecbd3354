#!/bin/sh
# Measures Murivo side by side with the usual tools, in one run:
#   scan:    `murivo --list` against find on a 200,000-entry tree, interleaved (target: at most
#            0.5x find), and the running program's event loop while its folders are scanned
#            (bench/scan_bench.py: the icon within 100 ms, no stall over 16 ms)
#   shuffle: one Shuffle of 1,000,000 entries (target: under 50 ms)
#   x11:     the plain-X11 wallpaper against feh, xwallpaper and hsetroot: one set, one change in
#            the running program, tick latency, event loop stalls, threads, context switches and
#            memory while rotating (bench/x11_bench.py; targets in its table)
#   memory:  peak RSS of `murivo --list` against find (target: 8 MB + 50 bytes per listed path)
#   settings: one load of a 50 MB settings file (target: under 2 s, peak memory under 3x the file)
#   instance: the wait of a command and of a start for a program that stopped answering
#            (bench/instance_wait.py; target: 20 s at most, a start ends on SIGTERM at once)
# Usage: bench/run.sh [BUILD_DIR]   (default: build/)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
work=$(mktemp -d /tmp/murivo-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== building a 200,000-entry tree"
/usr/bin/python3 - "$work/tree" <<'PY'
import os, sys
root = sys.argv[1]
exts = [".jpg", ".JPG", ".bmp", ".png", ".txt"]
n = 0
for d in range(200):
    folder = os.path.join(root, "d%03d" % d, "sub%d" % (d % 7))
    os.makedirs(folder, exist_ok=True)
    for f in range(999):
        open(os.path.join(folder, "p%04d%s" % (f, exts[f % len(exts)])), "w").close()
        n += 1
    n += 2  # the two folders
print("entries:", n)
PY
cat >"$work/m.ini" <<INI
[WallPaper]
FOLDER CNT=1
Folder 00=$work/tree
Random=0
INI

echo "== scan: murivo --list vs find, and the event loop during the program's scans"
/usr/bin/python3 "$top/bench/scan_bench.py" "$build" "$work/tree" "$work" "${RUNS:-15}"

echo "== memory: peak RSS of murivo --list vs find"
/usr/bin/python3 "$top/bench/list_rss.py" "$build/src/murivo" "$work/tree" "$work"

echo "== shuffle"
"$build/bench/murivo_bench_shuffle" "$work/tree" 1000000 | sed 's/^/  /'

echo "== x11 wallpaper"
/usr/bin/python3 "$top/bench/x11_bench.py" "$build" "${RUNS:-15}" | sed 's/^/  /'

echo "== a picture per monitor, composed into one (target: two monitors at most 2x one)"
mkdir -p "$work/each"
QT_QPA_PLATFORM=offscreen "$build/bench/murivo_bench_each_monitor" "$work/each" | sed 's/^/  /'

echo "== hostile pictures (targets: peak RSS under 300 MB, 6 changes or more in 12 s)"
/usr/bin/python3 "$top/bench/hostile_pictures.py" "$build" 12 | sed 's/^/  /'

echo "== instance: waits for a stopped program (target: at most 20 s; SIGTERM ends a start at once)"
/usr/bin/python3 "$top/bench/instance_wait.py" "$build/src/murivo" 60 | sed 's/^/  /'

echo "== settings: one load of a 50 MB settings file (target: under 2 s, peak memory under 3x)"
for kind in folders scattered others; do
    "$build/bench/murivo_bench_settings_load" "$work/settings-$kind.ini" 50 "$kind" >/dev/null
    echo "-- $kind"
    for run in 1 2 3; do
        "$build/bench/murivo_bench_settings_load" "$work/settings-$kind.ini" 50 "$kind"
    done
done
