#!/bin/sh
# A throwaway desktop for machines without a display: Xvfb with a tray host, generated sample
# pictures, Murivo changing the wallpaper every second. Saves screenshots under the build folder.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
murivo="$build/src/murivo"
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/pictures" "$demo/home/.config"

pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

exec 3>"$demo/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids="$!"
exec 3>&-
tries=0
until [ -s "$demo/display" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
DISPLAY=":$(cat "$demo/display")"
export DISPLAY
mkdir -p -m 700 "$demo/runtime"
export HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config" XDG_RUNTIME_DIR="$demo/runtime"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION

# tint2 shows nothing without these root properties, which a window manager would set.
xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1
xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 0
cat >"$demo/tint2rc" <<'TINT2'
panel_items = S
panel_position = bottom right horizontal
panel_size = 160 30
panel_background_id = 0
systray_padding = 4 2 4
systray_icon_size = 24
TINT2
tint2 -c "$demo/tint2rc" >/dev/null 2>&1 &
pids="$pids $!"

i=1
for sample in "#1e5799:#7db9e8:아침" "#f2994a:#f2c94c:낮" "#2d3436:#6c5ce7:저녁" "#00b894:#55efc4:숲"; do
    from=${sample%%:*}; rest=${sample#*:}; to=${rest%%:*}; word=${rest#*:}
    convert -size 1280x800 "gradient:$from-$to" -gravity center -pointsize 96 -fill white \
        -font NanumGothic -annotate 0 "Murivo $i · $word" "$demo/pictures/sample $i.jpg"
    i=$((i + 1))
done

cat >"$demo/murivo.ini" <<INI
[WallPaper]
FOLDER CNT=1
Folder 00=$demo/pictures
IntervalType=11
Random=0
StartOnBooting=0
SetupOnStart=0
INI

"$murivo" --config "$demo/murivo.ini" &
murivo_pid=$!
pids="$pids $murivo_pid"

pixel() { import -window root -crop 1x1+20+20 -depth 8 txt:- 2>/dev/null | tail -n 1 | cut -d' ' -f2; }
last=$(pixel)
shots=0
tries=0
while [ "$shots" -lt 3 ] && [ "$tries" -lt 400 ]; do
    tries=$((tries + 1))
    now=$(pixel)
    if [ "$now" != "$last" ]; then
        shots=$((shots + 1))
        import -window root "$demo/screenshot-$shots.png"
        echo "wallpaper changed: $demo/screenshot-$shots.png"
        last=$now
    fi
    sleep 0.05
done
kill -TERM "$murivo_pid"
status=0
wait "$murivo_pid" || status=$?
if [ "$shots" -lt 3 ]; then
    echo "Murivo changed the wallpaper only $shots times" >&2
    exit 1
fi
echo "Murivo ended with status $status after changing the wallpaper $shots times."
exit "$status"
