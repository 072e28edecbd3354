#!/bin/sh
# Screenshots for the README, taken from the real program on a throwaway X server with a window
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

start_desktop
shot_settings_dialog
