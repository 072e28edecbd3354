#!/bin/sh
# Times one wallpaper set on a plain X11 root window: Murivo's in-process XCB backend (as a
# whole process, murivo_bench_x11_set) against feh --bg-fill, on a private Xvfb and a
# 6000x4000 camera-sized JPEG. Usage: bench/x11_set.sh BUILD_DIR   (RUNS=n to change the count)
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
bin=$1/bench/murivo_bench_x11_set
if [ ! -x "$bin" ]; then
    echo "$bin is missing: build the murivo_bench_x11_set target first" >&2
    exit 2
fi
for tool in Xvfb convert feh hyperfine; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
runs=${RUNS:-20}

work=$(mktemp -d)
xvfb=""
# shellcheck disable=SC2317  # called by the EXIT trap
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# hyperfine splits its command lines on blanks: give it paths that have none.
ln -s "$(realpath "$bin")" "$work/murivo_bench_x11_set"

display=50
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x800x24 -noreset -nolisten tcp 2>"$work/xvfb.log" &
xvfb=$!
deadline=$(($(date +%s) + 15))
until [ -S "/tmp/.X11-unix/X$display" ]; do
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "Xvfb :$display failed:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
        echo "Xvfb :$display did not come up" >&2
        exit 1
    fi
    sleep 0.05
done
export DISPLAY=":$display"

echo "Making the test pictures (6000x4000 plasma fractal)..."
# ImageMagick's default for quality 92 keeps full-resolution colour (4:4:4); cameras mostly
# halve it (4:2:0), which is the cheaper file to decode.
convert -size 6000x4000 -seed 7 plasma:fractal -quality 92 "$work/photo-444.jpg"
convert "$work/photo-444.jpg" -sampling-factor 2x2 -quality 90 "$work/photo-420.jpg"

status=0
for picture in "$work/photo-444.jpg" "$work/photo-420.jpg"; do
    name=$(basename "$picture")
    echo
    echo "== $name ($(du -k "$picture" | cut -f1) KiB)"
    hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/times.csv" \
        --command-name murivo "$work/murivo_bench_x11_set $picture" \
        --command-name feh "feh --bg-fill $picture"
    # The CSV's second column is the mean in seconds: first row murivo, second feh.
    awk -F, -v name="$name" 'NR == 2 { m = $2 } NR == 3 { f = $2 } END {
        ratio = m / f
        printf "%s: murivo %.1f ms, feh %.1f ms, murivo/feh = %.2f (target <= 0.50): %s\n",
            name, m * 1000, f * 1000, ratio, ratio <= 0.5 ? "met" : "NOT met"
        exit ratio <= 0.5 ? 0 : 1
    }' "$work/times.csv" || status=1
done
exit $status
