#!/bin/sh
# The Debian package as a user gets it: built by cpack from this build folder, unpacked into a
# scratch root, its program started, its files checked against each other and against the
# freedesktop validators.
# Usage: test_package.sh BUILD_FOLDER
set -eu
build=$1
id=net.murivo.Murivo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack"
fi
set -- "$work"/out/murivo_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one murivo_*.deb, got: $*"
deb=$1
echo "package: $(basename "$deb")"

# Dependencies: the libraries from dpkg-shlibdeps plus what the linker cannot see.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
for name in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 libqt6dbus6 libglib2.0-0 \
    libxcb1 qt6-qpa-plugins; do
    case ", $depends," in
    *", $name,"* | *", $name ("*) ;;
    *) fail "Depends lacks $name" ;;
    esac
done
dpkg-deb -f "$deb" Recommends | grep -qw fonts-nanum || fail "Recommends lacks fonts-nanum"

# Debian's own checker: no error and no warning (its informational notes are printed).
# lintian leaves a scratch file of its own in the temp folder: it gets the test's folder.
TMPDIR="$work" lintian --allow-root --info "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -E '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports errors or warnings (above)"
fi

root=$work/root
dpkg -x "$deb" "$root"
share=$root/usr/share
# Exactly these files: nothing missing, nothing of the build (tests, benchmarks) along.
found=$(cd "$root" && find . ! -type d | sort)
echo "$found"
expected=$(sort <<END
./usr/bin/murivo
./usr/libexec/murivo/murivo-desktop.so
./usr/share/applications/$id.desktop
./usr/share/dbus-1/interfaces/$id.xml
./usr/share/doc/murivo/changelog.gz
./usr/share/doc/murivo/copyright
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/16x16/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/32x32/apps/$id.png
./usr/share/icons/hicolor/48x48/apps/$id.png
./usr/share/icons/hicolor/64x64/apps/$id.png
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/ko/man1/murivo.1.gz
./usr/share/man/man1/murivo.1.gz
./usr/share/metainfo/$id.metainfo.xml
END
)
[ "$found" = "$expected" ] || fail "the package's files differ from: $expected"
# Each PNG has the size its folder names (width and height from the IHDR chunk).
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

# The installed program runs and tells the package's version, which is the newest release of the
# metainfo.
version=$(dpkg-deb -f "$deb" Version)
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/murivo" --version) || fail "murivo --version"
echo "murivo --version: $out"
[ "$out" = "murivo $version" ] || fail "--version says '$out', the package is $version"
grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo has no release $version"
gzip -dc "$share/doc/murivo/changelog.gz" | head -n 1 | grep -q "^murivo ($version) " ||
    fail "the changelog's newest entry is not $version"

entry=$share/applications/$id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# The tree as a whole: the metainfo's launchable is the installed desktop entry.
appstreamcli validate-tree --no-net "$root" >"$work/tree.log" 2>&1 ||
    { cat "$work/tree.log" >&2; fail "appstreamcli validate-tree"; }
grep -qx 'Exec="/usr/bin/murivo"' "$entry" || fail "the entry does not start /usr/bin/murivo"
grep -qx "TryExec=/usr/bin/murivo" "$entry" || fail "the entry's TryExec is not /usr/bin/murivo"
grep -qx "Icon=$id" "$entry" || fail "the entry's icon is not $id"
# The windows' class (WM_CLASS), so a dock groups them under the entry.
grep -qx "StartupWMClass=Murivo" "$entry" || fail "the entry's StartupWMClass is not Murivo"
# Launchers and docks offer the commands for the running program as the entry's actions.
grep -qx "Actions=next;previous;pause;settings;" "$entry" || fail "the entry lacks its actions"
for action in next previous pause settings; do
    sed -n "/^\[Desktop Action $action\]/,/^\[/p" "$entry" | grep -qx "Exec=\"/usr/bin/murivo\" --$action" ||
        fail "the entry's action $action does not run murivo --$action"
done

# The entry the program writes for its menu is the installed one for the running executable, so
# it takes the installed one's place with every key, the actions and translations included.
data=$work/data
XDG_DATA_HOME=$data "$root/usr/bin/murivo" --register || fail "murivo --register"
own=$data/applications/$id.desktop
[ -f "$own" ] || fail "--register wrote $(ls "$data/applications") instead of $id.desktop"
desktop-file-validate "$own" || fail "desktop-file-validate $own"
sed "s|$root/usr/bin/murivo|/usr/bin/murivo|" "$own" | diff -u "$entry" - ||
    fail "the --register entry differs from the installed one (above)"

# Installed under a prefix with a blank and a quote: the entry still validates, GIO still takes
# it and starts that executable (which, without a display, says so and ends), and the README's
# removal command removes every installed file.
prefix="$work/pre fix \"q\""
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install --prefix '$prefix'"; }
odd_entry="$prefix/share/applications/$id.desktop"
desktop-file-validate "$odd_entry" || fail "desktop-file-validate $odd_entry"
launched=$work/launched.log
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" gio launch "$odd_entry" >"$launched" 2>&1 ||
    { cat "$launched" >&2; fail "gio launch $odd_entry"; }
deadline=$(($(date +%s) + 20))
until grep -q "^murivo: " "$launched"; do
    [ "$(date +%s)" -lt "$deadline" ] || { cat "$launched" >&2; fail "GIO did not start $prefix/bin/murivo"; }
    sleep 0.1
done
(cd "$build" && xargs -d '\n' rm -f -- <install_manifest.txt) || fail "the README's removal command"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "the removal command left: $left"

# The manual page names every option that --help lists.
man=$(gzip -dc "$share/man/man1/murivo.1.gz" | sed 's/\\-/-/g')
echo "$man" | grep -q "^\.TH MURIVO 1 .*\"Murivo $version\"" || fail "the manual page is not of $version"
options=$("$root/usr/bin/murivo" --help | grep -Eo -- '--[a-z]+' | sort -u)
[ -n "$options" ] || fail "--help lists no options"
# The Korean page (man -L ko) is of the same version and names them too.
man_ko=$(gzip -dc "$share/man/ko/man1/murivo.1.gz" | sed 's/\\-/-/g')
echo "$man_ko" | grep -q "^\.TH MURIVO 1 .*\"Murivo $version\"" || fail "the Korean page is not of $version"
for option in $options; do
    echo "$man" | grep -q -- "$option" || fail "the manual page lacks $option"
    echo "$man_ko" | grep -q -- "$option" || fail "the Korean manual page lacks $option"
done

# Both pages as man shows them on an 80-column terminal: no tag of a tagged paragraph runs into
# its description.
for page in "$share/man/man1/murivo.1.gz" "$share/man/ko/man1/murivo.1.gz"; do
    gzip -dc "$page" >"$work/page.1"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/page.1" >"$work/page.txt" 2>"$work/man.log" ||
        { cat "$work/man.log" >&2; fail "man -l $page"; }
    /usr/bin/python3 "$(dirname "$0")/check_man_tags.py" "$work/page.1" "$work/page.txt" ||
        fail "$page renders a tag glued to its text"
done

# The page man picks is in the language --help speaks, for the locales the program tells apart
# (compiled here, as a container may have none). Two cases differ, by man's own rules: under C or
# POSIX man shows the English page while the program speaks Korean, and man prefers a page in the
# locale's language to one that LANGUAGE names first (LANG=ko_KR.UTF-8 LANGUAGE=de:en: Korean).
locales=$work/locales
mkdir -p "$locales"
for locale in ko_KR de_DE en_US; do
    localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" 2>/dev/null ||
        fail "localedef $locale.UTF-8"
done
for variables in "LANG=ko_KR.UTF-8" "LANG=de_DE.UTF-8" "LANG=en_US.UTF-8" \
    "LANG=de_DE.UTF-8 LANGUAGE=de:ko"; do
    # shellcheck disable=SC2086
    help=$(env -i LOCPATH="$locales" $variables "$root/usr/bin/murivo" --help | head -n 1)
    # shellcheck disable=SC2086
    page=$(env -i PATH="$PATH" LOCPATH="$locales" MANPATH="$share/man" MANWIDTH=80 $variables \
        man murivo 2>/dev/null | grep -m1 -E '^(NAME|이름)$')
    case "$help|$page" in
    "Usage: murivo [options]|NAME" | "사용법: murivo [옵션]|이름") echo "$variables: $help / $page" ;;
    *) fail "$variables: --help says '$help' but man shows the page headed '$page'" ;;
    esac
done
echo "ok"
