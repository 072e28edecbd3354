#!/bin/sh
# The Windows packages: cpack in the Windows build folder makes the portable zip and the NSIS
# installer; under Wine the installer refuses a system older than Windows 10, installs silently,
# its Start-menu entry starts the program through the shell, a silent upgrade while the program
# runs replaces it and starts it again, and the silent uninstaller ends it and leaves nothing
# behind but the user's murivo.ini.
# Usage: test_windows_package.sh BUILD-FOLDER VERSION   (inside the Wine session of test-windows.sh)
set -eu
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
cd "$build"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -f murivo-*-win64.zip murivo-*-win64-setup.exe
cpack >cpack.log 2>&1 || { cat cpack.log; fail "cpack"; }
zip=murivo-$version-win64.zip
setup=murivo-$version-win64-setup.exe
[ -f "$zip" ] || fail "no $zip"
[ -f "$setup" ] || fail "no $setup"
listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$listing" = "murivo-$version-win64/README.txt murivo-$version-win64/murivo.exe " ] ||
    fail "zip holds: $listing"
# Notepad takes a file without a byte order mark for the ANSI code page.
bom=$(unzip -p "$zip" "murivo-$version-win64/README.txt" | head -c 3 | od -An -tx1 | tr -d ' ')
[ "$bom" = "efbbbf" ] || fail "README.txt starts with $bom, not a UTF-8 byte order mark"
/usr/bin/python3 "$here/setup_resources.py" "$setup" "$version" || fail "the installer's resources"
scratch=$(mktemp -d)
unzip -q "$zip" -d "$scratch"
packaged_exe=$scratch/murivo-$version-win64/murivo.exe

drive_c=$WINEPREFIX/drive_c
installed="$drive_c/Program Files/Murivo"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Murivo"
appdata=$(wine cmd /c 'echo %APPDATA%' 2>/dev/null </dev/null | tr -d '\r')
appdata_unix=$(winepath -u "$appdata" 2>/dev/null </dev/null)
localappdata=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null </dev/null | tr -d '\r')
user_installed="$(winepath -u "$localappdata" 2>/dev/null </dev/null)/Programs/Murivo"
run_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
user_run_key='HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
appid='HKCR\AppID\{B50DD55A-F29D-433C-9413-27089F9E03F0}'
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Murivo'
setup_version_key="HKCU\\Software\\Wine\\AppDefaults\\$setup"
has_key() {
    wine reg query "$@" >/dev/null 2>&1 </dev/null
}
# The installed program's settings file, as its own start finds it (the folder is writable).
installed_ini='C:\Program Files\Murivo\murivo.ini'
# Asks the program of that settings file to pause or resume, from the packaged copy: 0 when it
# runs and took the command, 3 when none runs.
toggle_pause() {
    status=0
    wine "$packaged_exe" --config "$installed_ini" --pause </dev/null >/dev/null 2>&1 || status=$?
    return "$status"
}
# Until the program takes commands (twice, so that it is left as it was).
wait_running() {
    deadline=$(($(date +%s) + 60))
    until toggle_pause; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "$1: Murivo not running after 60 s"
        sleep 0.2
    done
    toggle_pause || fail "$1: Murivo took one command, not the next"
}
# Until no program of that settings file answers.
wait_gone() {
    deadline=$(($(date +%s) + 60))
    while :; do
        status=0
        toggle_pause || status=$?
        [ "$status" -ne 3 ] || return 0
        [ "$(date +%s)" -lt "$deadline" ] || fail "$1: a Murivo still answers after 60 s (status $status)"
        sleep 0.2
    done
}
# Whatever happens, no program, installation or settings of this test outlive it.
cleanup() {
    wine "$packaged_exe" --config "$installed_ini" --quit </dev/null >/dev/null 2>&1 || true
    wine reg delete "$setup_version_key" /f </dev/null >/dev/null 2>&1 || true
    rm -rf "$scratch" "$installed" "$user_installed" "$appdata_unix/murivo"
}
trap cleanup EXIT

# A fresh prefix says Windows 7: the installer refuses it, as it would the real one.
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the installer ran on Windows 7"
[ ! -e "$installed" ] || fail "installed on Windows 7"
wine reg add "$setup_version_key" /v Version /d win10 /f </dev/null >/dev/null 2>&1

wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "silent install"
[ -f "$installed/murivo.exe" ] || fail "murivo.exe not installed"
[ -f "$installed/README.txt" ] || fail "README.txt not installed"
[ -f "$menu/Murivo.lnk" ] || fail "no Start-menu entry in $menu"
has_key "$uninstall_key" || fail "no uninstall entry"
for value in NoModify NoRepair EstimatedSize; do
    wine reg query "$uninstall_key" /v "$value" </dev/null 2>/dev/null | grep -q REG_DWORD ||
        fail "uninstall entry: $value is no REG_DWORD"
done
answer=$(wine "C:\\Program Files\\Murivo\\murivo.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[ "$answer" = "murivo $version" ] || fail "installed program answered: $answer"

# The Start-menu entry, opened through the shell as a click on it does, starts the program.
printf '[WallPaper]\r\nFOLDER CNT=0\r\nIntervalType=9\r\nSetupOnStart=0\r\n' >"$installed/murivo.ini"
wine start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Murivo\Murivo.lnk' \
    </dev/null >/dev/null 2>&1 || fail "the shell did not open the Start-menu entry"
wait_running "started from the Start menu"

# A silent upgrade while it runs: the program is ended, replaced, and started again. The
# installed copy is made to differ from the package's first (a PE file runs with bytes after it).
wine "$packaged_exe" --config "$installed_ini" --quit </dev/null >/dev/null 2>&1 || fail "--quit"
wait_gone "told to quit"
printf 'old' >>"$installed/murivo.exe"
wine start 'C:\Program Files\Murivo\murivo.exe' </dev/null >/dev/null 2>&1 || fail "start the older copy"
wait_running "the older copy"
wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "silent upgrade while Murivo runs"
# (Each package strips its own copy, which gives it a time stamp of its own: the sizes agree.)
[ "$(tail -c 3 "$installed/murivo.exe")" != old ] &&
    [ "$(wc -c <"$installed/murivo.exe")" = "$(wc -c <"$packaged_exe")" ] ||
    fail "the upgrade kept the old murivo.exe"
wait_running "after the upgrade"

# What a user's time with it leaves: the AppID keys, the Run value in both hives, settings in
# the application-data folder and beside the executable (Wine lets everyone write there).
wine "C:\\Program Files\\Murivo\\murivo.exe" /Register </dev/null >/dev/null 2>&1 || fail "/Register"
has_key "$appid" || fail "/Register wrote no AppID key"
for key in "$run_key" "$user_run_key"; do
    wine reg add "$key" /v Murivo /d '"C:\Program Files\Murivo\murivo.exe"' /f </dev/null >/dev/null 2>&1
done
mkdir -p "$appdata_unix/murivo"
printf '[WallPaper]\r\nFOLDER CNT=0\r\n' >"$appdata_unix/murivo/murivo.ini"

# Uninstalled while it runs. The uninstaller copies itself away and returns at once: wait for
# its work to be done.
wine "C:\\Program Files\\Murivo\\Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "silent uninstall"
deadline=$(($(date +%s) + 60))
while [ -e "$installed/murivo.exe" ] || [ -e "$installed/Uninstall.exe" ] || has_key "$uninstall_key"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "uninstaller still not done after 60 s"
    sleep 0.2
done
wait_gone "after the uninstall"
left=$(cd "$installed" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./murivo.ini " ] || fail "left in the program folder: $left"
[ -f "$appdata_unix/murivo/murivo.ini" ] || fail "the user's settings went"
[ ! -e "$menu" ] || fail "Start-menu entry left"
has_key "$run_key" /v Murivo && fail "Run value left (machine)"
has_key "$user_run_key" /v Murivo && fail "Run value left (user)"
has_key "$appid" && fail "AppID key left"
has_key 'HKCR\AppID\Murivo.EXE' && fail "Murivo.EXE AppID key left"
has_key 'HKLM\Software\Murivo' && fail "HKLM\\Software\\Murivo left"
has_key 'HKCU\Software\Murivo' && fail "HKCU\\Software\\Murivo left"
rm -rf "$installed" "$appdata_unix/murivo"

# For the current user, as a user without the rights for all users installs (Wine gives everyone
# those rights, so /CurrentUser asks for it): into the user's own program folder, with the user's
# Start-menu and uninstall entries and nothing for all users.
user_menu="$appdata_unix/Microsoft/Windows/Start Menu/Programs/Murivo"
user_uninstall_key='HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Murivo'
wine "$setup" /S /CurrentUser </dev/null >/dev/null 2>&1 || fail "silent install for the current user"
[ -f "$user_installed/murivo.exe" ] || fail "murivo.exe not in $user_installed"
[ ! -e "$installed" ] || fail "installed for all users too"
[ -f "$user_menu/Murivo.lnk" ] || fail "no Start-menu entry in $user_menu"
[ ! -e "$menu" ] || fail "a Start-menu entry for all users"
has_key "$user_uninstall_key" || fail "no uninstall entry of the user"
has_key "$uninstall_key" && fail "an uninstall entry for all users"
answer=$(wine "$localappdata\\Programs\\Murivo\\murivo.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[ "$answer" = "murivo $version" ] || fail "program installed for the user answered: $answer"
wine "$localappdata\\Programs\\Murivo\\Uninstall.exe" /S </dev/null >/dev/null 2>&1 ||
    fail "silent uninstall for the current user"
deadline=$(($(date +%s) + 60))
while [ -e "$user_installed" ] || has_key "$user_uninstall_key"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "per-user uninstaller still not done after 60 s"
    sleep 0.2
done
[ ! -e "$user_menu" ] || fail "the user's Start-menu entry left"
echo "Windows packages: zip and installer built, installed (for all users and for the current user), started from the Start menu, upgraded and removed while running"
