#!/bin/sh
# Builds a static Qt for 64-bit Windows (mingw-w64) from Debian's own source of the installed Qt,
# with only what Murivo and its tests use, into a cache folder outside the clone. A stamp of the
# version and the options makes later runs reuse it; anything else rebuilds it.
# Prints the Qt prefix on its last line of output.
# Usage: scripts/build-qt-windows.sh
# Environment: MURIVO_QT_WINDOWS_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/murivo/qt-windows),
#              MURIVO_QT_JOBS (default: the number of cores).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${MURIVO_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/murivo/qt-windows}
jobs=${MURIVO_QT_JOBS:-$(nproc)}

# The host Qt's tools (moc, uic, rcc) generate code for this Qt: both must be the same version.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}

# Static, -O1 everywhere (Qt would build Core and Gui at -O3: the compile time is what counts
# here, and nothing in the program is hot); no OpenGL, D-Bus, network, SQL, printing, XML; the bundled third-party libraries; no
# image plugins (the program decodes no picture on Windows: the desktop does), no FreeType (GDI
# and DirectWrite draw the text). Debian's tarball lacks the Wintab headers (tabletevent).
# Without Direct2D, DirectWrite 3 must go too, or the Windows plugin does not link.
options="
-DCMAKE_BUILD_TYPE=Release
-DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON
-DCMAKE_C_FLAGS_RELEASE=-O1
-DCMAKE_CXX_FLAGS_RELEASE=-O1
-DBUILD_SHARED_LIBS=OFF
-DQT_BUILD_EXAMPLES=OFF
-DQT_BUILD_TESTS=OFF
-DQT_BUILD_BENCHMARKS=OFF
-DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
-DFEATURE_pkg_config=OFF
-DFEATURE_dbus=OFF
-DFEATURE_opengl=OFF
-DINPUT_opengl=no
-DFEATURE_vulkan=OFF
-DFEATURE_sql=OFF
-DFEATURE_network=OFF
-DFEATURE_printsupport=OFF
-DFEATURE_concurrent=OFF
-DFEATURE_xml=OFF
-DFEATURE_zstd=OFF
-DFEATURE_tabletevent=OFF
-DFEATURE_direct2d=OFF
-DFEATURE_directwrite3=OFF
-DFEATURE_freetype=OFF
-DFEATURE_gif=OFF
-DFEATURE_ico=OFF
-DFEATURE_jpeg=OFF
-DFEATURE_system_zlib=OFF
-DFEATURE_system_pcre2=OFF
-DFEATURE_system_png=OFF
-DFEATURE_system_harfbuzz=OFF
-DFEATURE_system_doubleconversion=OFF
-DFEATURE_accessibility=OFF
-DFEATURE_sessionmanager=OFF
-DFEATURE_tuiotouch=OFF
-DFEATURE_vnc=OFF
-DFEATURE_textmarkdownreader=OFF
-DFEATURE_textmarkdownwriter=OFF
-DFEATURE_textodfwriter=OFF
-DFEATURE_pdf=OFF
-DFEATURE_movie=OFF
-DFEATURE_undocommand=OFF
-DFEATURE_undostack=OFF
-DFEATURE_undogroup=OFF
-DFEATURE_undoview=OFF
-DFEATURE_mdiarea=OFF
-DFEATURE_calendarwidget=OFF
-DFEATURE_lcdnumber=OFF
-DFEATURE_dial=OFF
-DFEATURE_fontcombobox=OFF
-DFEATURE_fontdialog=OFF
-DFEATURE_colordialog=OFF
-DFEATURE_wizard=OFF
-DFEATURE_dockwidget=OFF
-DFEATURE_graphicsview=OFF
-DFEATURE_graphicseffect=OFF
-DFEATURE_itemmodeltester=OFF
"
toolchain="$top/cmake/qt-windows-toolchain.cmake"
stamp_text=$(printf 'qtbase %s\n%s\n' "$version" "$options"; cat "$toolchain")
stamp_id=$(printf '%s' "$stamp_text" | sha256sum | cut -c1-12)
prefix="$cache/qt-$upstream-$stamp_id"

if [ -f "$prefix/murivo-stamp" ] && [ "$(cat "$prefix/murivo-stamp")" = "$stamp_text" ]; then
    echo "Qt for Windows: reusing $prefix"
    echo "$prefix"
    exit 0
fi

work="$cache/work-$stamp_id"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/sources" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"

# A scratch apt configuration with the source entries of the machine's own archives; the
# system's configuration stays untouched.
found=""
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*$/Types: deb-src/' "$f" > "$work/apt/sources/$(basename "$f")"
    found=1
done
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$work/apt/sources/main.list"
    [ -s "$work/apt/sources/main.list" ] && found=1
fi
if [ -z "$found" ]; then
    echo "build-qt-windows: no apt sources found in /etc/apt" >&2
    exit 1
fi
apt_scratch() {
    apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources" \
        -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" \
        -o Debug::NoDropPrivs=true -o APT::Sandbox::User=root "$@"
}
echo "Qt for Windows: fetching the source of qt6-base $version"
apt_scratch update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
(cd "$work" && apt_scratch source --download-only "qt6-base=$version") >>"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
dpkg-source -x "$work"/qt6-base_*.dsc "$work/src" >"$work/dpkg-source.log" 2>&1 ||
    { cat "$work/dpkg-source.log" >&2; exit 1; }
rm -f "$work"/qt6-base_*

# The toolchain goes with the installed Qt: its CMake files name it by this path.
mkdir -p "$prefix"
cp "$toolchain" "$prefix/qt-windows-toolchain.cmake"

echo "Qt for Windows: configuring (log: $work/configure.log)"
# shellcheck disable=SC2086
cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/qt-windows-toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    $options >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log" >&2; exit 1; }

echo "Qt for Windows: building with $jobs jobs (log: $work/build.log)"
cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 ||
    { grep -B5 -A20 'FAILED:' "$work/build.log" | head -80 >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -40 "$work/install.log" >&2; exit 1; }

printf '%s' "$stamp_text" > "$prefix/murivo-stamp"
rm -rf "$work"
# Older builds of other options or versions.
for old in "$cache"/qt-* "$cache"/work-*; do
    [ "$old" = "$prefix" ] || rm -rf "$old"
done
echo "$prefix"
