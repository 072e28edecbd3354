#!/bin/sh
# The Windows packages: cpack in the Windows build folder makes the portable zip and the NSIS
# installer; under Wine the installer installs silently, the installed program starts, and the
# silent uninstaller leaves nothing behind but the user's murivo.ini.
# Usage: test_windows_package.sh BUILD-FOLDER VERSION   (inside the Wine session of test-windows.sh)
set -eu
build=$1
version=$2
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

drive_c=$WINEPREFIX/drive_c
installed="$drive_c/Program Files/Murivo"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Murivo"
appdata=$(wine cmd /c 'echo %APPDATA%' 2>/dev/null </dev/null | tr -d '\r')
appdata_unix=$(winepath -u "$appdata" 2>/dev/null </dev/null)
run_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
user_run_key='HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
appid='HKCR\AppID\{B50DD55A-F29D-433C-9413-27089F9E03F0}'
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Murivo'
has_key() {
    wine reg query "$@" >/dev/null 2>&1 </dev/null
}

wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "silent install"
[ -f "$installed/murivo.exe" ] || fail "murivo.exe not installed"
[ -f "$installed/README.txt" ] || fail "README.txt not installed"
[ -f "$menu/Murivo.lnk" ] || fail "no Start-menu entry in $menu"
has_key "$uninstall_key" || fail "no uninstall entry"
answer=$(wine "C:\\Program Files\\Murivo\\murivo.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[ "$answer" = "murivo $version" ] || fail "installed program answered: $answer"

# What a user's time with it leaves: the AppID keys, the Run value in both hives, settings in
# the application-data folder and beside the executable (Wine lets everyone write there).
wine "C:\\Program Files\\Murivo\\murivo.exe" /Register </dev/null >/dev/null 2>&1 || fail "/Register"
has_key "$appid" || fail "/Register wrote no AppID key"
for key in "$run_key" "$user_run_key"; do
    wine reg add "$key" /v Murivo /d '"C:\Program Files\Murivo\murivo.exe"' /f </dev/null >/dev/null 2>&1
done
mkdir -p "$appdata_unix/murivo"
printf '[WallPaper]\r\nFOLDER CNT=0\r\n' >"$appdata_unix/murivo/murivo.ini"
printf '[WallPaper]\r\nFOLDER CNT=0\r\n' >"$installed/murivo.ini"

# The uninstaller copies itself away and returns at once: wait for its work to be done.
wine "C:\\Program Files\\Murivo\\Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "silent uninstall"
deadline=$(($(date +%s) + 60))
while [ -e "$installed/murivo.exe" ] || [ -e "$installed/Uninstall.exe" ] || has_key "$uninstall_key"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "uninstaller still not done after 60 s"
    sleep 0.2
done
left=$(cd "$installed" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./murivo.ini " ] || fail "left in the program folder: $left"
[ -f "$appdata_unix/murivo/murivo.ini" ] || fail "the user's settings went"
[ ! -e "$menu" ] || fail "Start-menu entry left"
has_key "$run_key" /v Murivo && fail "Run value left (machine)"
has_key "$user_run_key" /v Murivo && fail "Run value left (user)"
has_key "$appid" && fail "AppID key left"
has_key 'HKCR\AppID\Murivo.EXE' && fail "Murivo.EXE AppID key left"
rm -rf "$installed" "$appdata_unix/murivo"

# For the current user, as a user without the rights for all users installs (Wine gives everyone
# those rights, so /CurrentUser asks for it): into the user's own program folder, with the user's
# Start-menu and uninstall entries and nothing for all users.
localappdata=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null </dev/null | tr -d '\r')
user_installed="$(winepath -u "$localappdata" 2>/dev/null </dev/null)/Programs/Murivo"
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
echo "Windows packages: zip and installer built, installed (for all users and for the current user), started and removed"
