#!/bin/sh
# Sets up, builds and starts Murivo. On a desktop it runs there with your settings; on a machine
# without a display it shows itself working on a throwaway desktop and saves screenshots.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --run
"$top/scripts/build.sh" "$top/build"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$top/build/src/murivo" "$@"
fi
exec "$top/scripts/demo-headless.sh" "$top/build"
