#!/bin/sh
# Installs the Debian packages Murivo needs. Packages already present are skipped; run as root or
# with sudo available.
#   setup.sh          everything: build, run and every test (the README's test command)
#   setup.sh --run    only what building and running it needs, with the headless demo
set -eu

# Building and running, and the throwaway desktop of the headless demo.
RUN_PACKAGES="
cmake g++ make pkg-config
qt6-base-dev qt6-qpa-plugins qt6-l10n-tools qt6-tools-dev libglib2.0-dev libglib2.0-bin libxcb1-dev
libxcb-randr0-dev libxcb-shm0-dev libjpeg-dev
libgtest-dev googletest
fonts-nanum gsettings-desktop-schemas qt6-wayland qt6-image-formats-plugins
xvfb tint2 x11-utils imagemagick
"
# The tests: real tray hosts and desktop services, the package checks, the Windows build under
# Wine, the sanitizer build and the fuzz target (clang), the screenshots and the benchmarks.
TEST_PACKAGES="
trayer xdotool openbox librsvg2-bin
dbus dbus-x11 python3 python3-gi python3-dbus mate-desktop-common cinnamon-desktop-data
feh hyperfine time dunst xwallpaper hsetroot x11-xserver-utils
xfconf sway swaybg grim nodejs
xfdesktop4 pcmanfm pcmanfm-qt caja dconf-service dconf-gsettings-backend plasma-desktop gnome-shell
cinnamon cinnamon-session cinnamon-settings-daemon
gjs kwin-wayland xwayland xserver-xorg-core xserver-xorg-video-dummy
dpkg-dev file desktop-file-utils appstream lintian man-db
at-spi2-core python3-pyatspi
g++-mingw-w64-x86-64-posix wine64 wine ninja-build locales nsis unzip python3-pefile
clang libclang-rt-14-dev
"

PACKAGES="$RUN_PACKAGES"
if [ "${1:-}" != "--run" ]; then
    PACKAGES="$RUN_PACKAGES $TEST_PACKAGES"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
