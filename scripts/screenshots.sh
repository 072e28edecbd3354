#!/bin/sh
# Screenshots for docs/manual.md, taken from the real program on a throwaway X server with a window
# manager, one function per picture. Builds nothing: pass the build folder (default: build/).
#   scripts/screenshots.sh [build-folder]    -> docs/*.png
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$top/build"}" && pwd)
murivo="$build/src/murivo"
docs="$top/docs"
[ -x "$murivo" ] || { echo "no $murivo: build first (scripts/build.sh)" >&2; exit 1; }
if [ -z "$(fc-list :lang=ko family)" ]; then
    echo "no Korean font: install fonts-nanum (scripts/setup.sh)" >&2
    exit 1
fi

# A short fixed place, because its paths show in the pictures.
work=/tmp/murivo-shots
rm -rf "$work"
mkdir -p "$work/home/.config" "$work/runtime" "$docs"
chmod 700 "$work/runtime"

pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Polls a command until it succeeds; fails after about ten seconds.
wait_until() {
    what=$1
    shift
    tries=0
    until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -le 200 ] || { echo "timed out waiting for $what" >&2; exit 1; }
        sleep 0.05
    done
}

# xprop succeeds for a missing property too; the window id shows that a manager is there.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

start_desktop() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
    pids="$pids $!"
    exec 3>&-
    wait_until "Xvfb" test -s "$work/display"
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    export XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
    export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
    unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION SESSION_MANAGER
    openbox --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
    pids="$pids $!"
    wait_until "openbox" wm_running
}

# Captures a window with its frame once two captures in a row are the same: painted and settled.
capture_settled() {
    window=$1
    out=$2
    import -frame -window "$window" "$work/a.png"
    tries=0
    while :; do
        import -frame -window "$window" "$work/b.png"
        if [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" = "0" ]; then
            break
        fi
        mv "$work/b.png" "$work/a.png"
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "window $window never settled" >&2; exit 1; }
    done
    # Strip the time stamps so an unchanged picture gives unchanged bytes.
    convert "$work/b.png" -strip -define png:exclude-chunks=date,time "$out"
}

dialog_window() {
    xdotool search --onlyvisible --name '^윈도우 배경 화면 자동 변경 \(Ver 0\.1\)$' | head -n 1
}
dialog_shown() { [ -n "$(dialog_window)" ]; }

shot_settings_dialog() {
    mkdir -p "$work/사진/가족 여행" "$work/사진/풍경"
    cat >"$work/murivo.ini" <<INI
[WallPaper]
FOLDER CNT=2
Folder 00=$work/사진/풍경
Folder 01=$work/사진/가족 여행
IntervalType=3
Random=1
StartOnBooting=0
SetupOnStart=1
INI
    "$murivo" --config "$work/murivo.ini" >"$work/murivo.log" 2>&1 &
    app=$!
    pids="$pids $app"
    wait_until "the settings dialog" dialog_shown
    capture_settled "$(dialog_window)" "$docs/settings-dialog.png"
    kill "$app"
    wait "$app" || true
    echo "$docs/settings-dialog.png"
}

# Captures a part of the screen ("WxH+X+Y") once two captures in a row are the same.
capture_area_settled() {
    area=$1
    out=$2
    # Whole-screen captures, cropped afterwards.
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "$area" +repage "$work/a.png"
    tries=0
    while :; do
        import -window root "$work/screen.png"
        convert "$work/screen.png" -crop "$area" +repage "$work/b.png"
        if [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" = "0" ]; then
            break
        fi
        mv "$work/b.png" "$work/a.png"
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "area $area never settled" >&2; exit 1; }
    done
    convert "$work/b.png" -strip -define png:exclude-chunks=date,time "$out"
}

# A panel at the bottom with a notification area, for the icon.
start_tray_host() {
    cat >"$work/tint2rc" <<'RC'
rounded = 0
border_width = 0
background_color = #303840 100
border_color = #000000 0
panel_items = S
panel_size = 100% 30
panel_position = bottom center horizontal
panel_background_id = 1
systray_padding = 4 4 4
systray_background_id = 0
systray_icon_size = 22
RC
    tint2 -c "$work/tint2rc" >/dev/null 2>&1 &
    pids="$pids $!"
}

# Murivo's icon in the panel: its 22x22 window's absolute "X Y".
tray_icon_at() {
    xwininfo -root -tree | awk '/"murivo"/ && / 22x22\+/ { print $NF; exit }' | tr '+' ' '
}
tray_icon_shown() { [ -n "$(tray_icon_at)" ]; }

# The open popup menu: Murivo's tall override-redirect window (a tooltip is one line high).
menu_window() {
    for id in $(xwininfo -root -tree | awk '/"murivo"/ { print $1 }'); do
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        case "$info" in *IsViewable*) ;; *) continue ;; esac
        case "$info" in *"Override Redirect State: yes"*) ;; *) continue ;; esac
        height=$(echo "$info" | awk '/Height:/ { print $2 }')
        [ "$height" -gt 100 ] && { echo "$id"; return 0; }
    done
    return 1
}
menu_shown() { menu_window >/dev/null; }
menu_gone() { ! menu_window >/dev/null; }

# Right-clicks the icon; two spots in turn, since two right clicks on one spot in quick
# succession make a double click, which opens nothing.
clicks=0
open_tray_menu() {
    set -- $(tray_icon_at)
    clicks=$((clicks + 1))
    spot=$((clicks % 2 ? 6 : 16))
    xdotool mousemove $(($1 + spot)) $(($2 + spot)) click 3
    wait_until "the tray menu" menu_shown
}

# Picks a menu row with the keyboard: the number of Down presses (separators are skipped).
pick_menu_row() {
    keys=""
    i=0
    while [ "$i" -lt "$1" ]; do keys="$keys Down"; i=$((i + 1)); done
    xdotool key --delay 30 $keys Return
    wait_until "the menu to close" menu_gone
}

navi_window() { xdotool search --onlyvisible --name '^윈도우 배경 탐색$' | head -n 1; }
navi_shown() { [ -n "$(navi_window)" ]; }

start_tray_program() {
    mkdir -p "$work/배경"
    convert -size 1024x768 gradient:'#2f5d8a'-'#7fa7cc' "$work/배경/하늘.jpg"
    cat >"$work/tray.ini" <<INI
[WallPaper]
FOLDER CNT=1
Folder 00=$work/배경
IntervalType=9
Random=0
StartOnBooting=0
SetupOnStart=0
INI
    "$murivo" --config "$work/tray.ini" >"$work/tray.log" 2>&1 &
    tray_app=$!
    pids="$pids $tray_app"
    wait_until "the tray icon" tray_icon_shown
    # The next picture, so that the desktop shows one behind the menu.
    open_tray_menu
    pick_menu_row 3
}

shot_tray_menu() {
    open_tray_menu
    info=$(xwininfo -id "$(menu_window)")
    x=$(echo "$info" | awk '/Absolute upper-left X:/ { print $4 }')
    y=$(echo "$info" | awk '/Absolute upper-left Y:/ { print $4 }')
    width=$(echo "$info" | awk '/Width:/ { print $2 }')
    top=$((y - 24))
    capture_area_settled "$((x + width + 24))x$((768 - top))+0+$top" "$docs/tray-menu.png"
    xdotool key Escape
    wait_until "the menu to close" menu_gone
    echo "$docs/tray-menu.png"
}

shot_navigation() {
    open_tray_menu
    pick_menu_row 5
    wait_until "the navigation window" navi_shown
    capture_settled "$(navi_window)" "$docs/navigation.png"
    echo "$docs/navigation.png"
}

start_desktop
shot_settings_dialog
start_tray_host
start_tray_program
shot_tray_menu
shot_navigation
kill "$tray_app"
wait "$tray_app" || true
