"""The real murivo.exe under Wine on a throwaway X server with a real tray host (tint2) and no
window manager: with one, Wine's docked icon sometimes misses clicks under load, and without one
nothing but Wine itself places the windows."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402,F401

MURIVO_EXE = os.environ.get("MURIVO_EXE", "")
WINE_PREFIX = os.environ.get("MURIVO_WINE_DESKTOP_PREFIX", "")
RUN_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
APPID = "{B50DD55A-F29D-433C-9413-27089F9E03F0}"
BROWSER_KEY = r"HKCU\Software\Wine\WineBrowser"
BROWSER_STAND_IN = "murivo-test-browser"

# Wine draws dialog and menu text in its own faces; they fall back to Nanum Gothic for Hangul.
FONT_LINK_FACES = ("MS Shell Dlg", "MS Shell Dlg 2", "Tahoma", "DejaVu Sans", "Segoe UI")


def _multi_sz(text):
    data = text.encode("utf-16-le") + b"\0\0\0\0"
    return "hex(7):" + ",".join("%02x" % b for b in data)


def windows_path(path):
    """The Unix path as the Windows program sees it (drive Z: is the root)."""
    return "Z:" + path.replace("/", "\\")


def utf16_ini(lines):
    """A settings file as the program creates one: UTF-16LE with a byte order mark, CR LF."""
    return b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le")


class WineDesktop(harness.Desktop):
    """Xvfb, tint2, a private Wine session (its own wineserver) in the test prefix, and a program
    folder with a copy of murivo.exe, where its murivo.ini goes."""

    def __init__(self):
        super().__init__()
        self.env.update({
            "WINEPREFIX": WINE_PREFIX,
            "WINEDEBUG": "-all",
            # A crashing program must not wait for a debugger, and Wine's menu builder must not
            # write entries and icons into the real home.
            "WINEDLLOVERRIDES": "winedbg.exe=d;winemenubuilder.exe=d",
        })
        self.use_korean_locale()
        self.program_dir = os.path.join(self.tmp, "program")
        os.makedirs(self.program_dir)
        self.exe = os.path.join(self.program_dir, "murivo.exe")
        shutil.copy(MURIVO_EXE, self.exe)
        self.ini = os.path.join(self.program_dir, "murivo.ini")
        self.tray = None

    def use_korean_locale(self):
        """A Korean user: Wine takes its locale and interface language from the Unix locale,
        compiled here into the test's own folder (the machine need not have it)."""
        locales = os.path.join(self.tmp, "locale")
        os.makedirs(locales)
        subprocess.run(["localedef", "-i", "ko_KR", "-f", "UTF-8", os.path.join(locales, "ko_KR.UTF-8")],
                       check=True, capture_output=True)
        self.env.update({"LOCPATH": locales, "LC_ALL": "ko_KR.UTF-8", "LANG": "ko_KR.UTF-8"})
        self.env.pop("LANGUAGE", None)

    def start(self):
        self.start_x()
        self.tray = harness.start_tint2(self)
        # One server for the whole test: each Wine process then starts quickly, and the shell
        # (explorer.exe, which docks the icons) lives on this display only. Wine's services and
        # shell keep the standard streams they were started with: they get none, so that no
        # captured output of a later call waits for them.
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-k"], env=self.env, **quiet)
        subprocess.run(["wineserver", "-w"], env=self.env, **quiet)
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, **quiet)
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, **quiet)
        self.link_korean_fonts()
        return self

    def link_korean_fonts(self):
        path = os.path.join(self.tmp, "fontlink.reg")
        lines = ["Windows Registry Editor Version 5.00", "",
                 r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]"]
        lines += ['"%s"=%s' % (face, _multi_sz("NanumGothic.ttf,NanumGothic")) for face in FONT_LINK_FACES]
        with open(path, "w", encoding="utf-16") as f:
            f.write("\r\n".join(lines) + "\r\n")
        self.wine(["regedit", "/S", path], check=True)

    def wine(self, args, **kw):
        kw.setdefault("stdin", subprocess.DEVNULL)
        return subprocess.run(["wine"] + list(args), env=self.env, capture_output=True, **kw)

    def start_murivo(self, *args):
        return self.spawn(["wine", self.exe] + list(args), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def record_browser(self):
        """Puts a recording stand-in for the web browser first in the PATH of the programs started
        after this call, and names it as Wine's browser: ShellExecuteW gives an http(s) address
        to winebrowser, which starts the first program of HKCU\\Software\\Wine\\WineBrowser
        "Browsers" it finds on PATH. No browser runs here; the stand-in writes its arguments to a
        file, one a line, and exits. Returns a function that gives those arguments once written,
        else None."""
        folder = os.path.join(self.tmp, "browser")
        os.makedirs(folder)
        record = os.path.join(folder, "arguments")
        program = os.path.join(folder, BROWSER_STAND_IN)
        with open(program, "w") as f:
            # Written beside the record, then renamed into place: the test never reads half of it.
            f.write("#!%s\nimport os, sys\nrecord = %r\nwith open(record + '.part', 'w') as f:\n"
                    "    f.write(''.join(arg + '\\n' for arg in sys.argv[1:]))\n"
                    "os.replace(record + '.part', record)\n" % (sys.executable, record))
        os.chmod(program, 0o755)
        self.env["PATH"] = folder + os.pathsep + self.env.get("PATH", "")
        self.wine(["reg", "add", BROWSER_KEY, "/v", "Browsers", "/d", BROWSER_STAND_IN, "/f"], check=True)

        def arguments():
            if not os.path.exists(record):
                return None
            with open(record) as f:
                return f.read().splitlines()
        return arguments

    def reg_value(self, key, name=None):
        """The value's data as reg.exe prints it, or None when the value (or key) is missing
        (reg.exe's status 1). Any other answer, or a success that prints no value, is no answer
        at all, and reg.exe is asked again."""
        args = ["reg", "query", key] + (["/v", name] if name else ["/ve"])

        def query():
            result = self.wine(args)
            if result.returncode == 1:
                return [None]
            for line in result.stdout.decode("utf-8", "replace").splitlines():
                parts = line.strip().split(None, 2)
                if result.returncode == 0 and len(parts) >= 2 and parts[1].startswith("REG_"):
                    return [parts[2] if len(parts) == 3 else ""]
            print("reg.exe answered %d: %r %r" % (result.returncode, result.stdout, result.stderr),
                  file=sys.stderr)
            return None
        return wait_for(query, what="an answer of reg.exe")[0]

    def wallpaper(self):
        return self.reg_value(r"HKCU\Control Panel\Desktop", "Wallpaper")

    # --- windows on the X server -------------------------------------------------------------

    def docked_icons(self):
        """Wine's tray icons: 22x22 windows of its shell embedded into tint2's panel."""
        windows = harness.window_tree(self)
        return [w for w in windows.values()
                if "explorer.exe" in w.classes and w.parent is not None and (w.width, w.height) == (22, 22)
                and "tint2" in harness.top_level(windows, w).classes and harness.is_viewable(self, w.id)]

    def settled_geometry(self, wid):
        """The window's place and size on the screen (x, y, width, height) once two looks in a
        row agree: the tray lays its icons out, and a menu is mapped at one size and place and
        then given its own."""
        last = [None]

        def same_twice():
            now = self.geometry(wid)
            agreed, last[0] = now == last[0], now
            return agreed and now
        return wait_for(same_twice, what="the window to stay in place")

    def geometry(self, wid):
        out = self.run(["xwininfo", "-id", wid]).stdout
        value = lambda label: int([l for l in out.splitlines() if label in l][0].split()[-1])
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width:"),
                value("Height:"))

    def origin(self, wid):
        return self.geometry(wid)[:2]

    def program_windows(self, title=None):
        """The program's viewable top-level windows (dialogs, the popup menu), by title."""
        found = []
        for w in harness.window_tree(self).values():
            if w.parent is None and "murivo.exe" in w.classes and w.width > 30 and harness.is_viewable(self, w.id):
                if title is None or w.name == title:
                    found.append(w)
        return found

    def command(self, verb):
        """Sends a tray menu command to the running program the way a second start does
        (murivo.exe --pause, --next, ...)."""
        result = self.wine([self.exe, "--" + verb])
        assert result.returncode == 0, (verb, result.returncode, result.stderr)

    # The tray menu's rows from the top; the separators are no rows.
    MENU_ROWS = ("pause", "settings", "next", "previous", "navigate", "update", "quit")

    def menu(self, verb):
        """Chooses a row of the real tray menu: a right-click on the docked icon, then a click on
        the row. (Keys reach the menu only once Wine has taken the focus change, which nothing
        on the X side tells.)"""
        menu = self.open_tray_menu()
        # A menu takes a row on the release of a press it saw, and closes at once. A menu still
        # open after the click took no row: it is looked at again (it may have been mapped at
        # another size or place first) and the row clicked again.
        for _ in range(3):
            x, y, width, height = self.settled_geometry(menu.id)
            rows = wait_for(lambda: self.menu_rows(menu.id, width, height),
                            what="the rows of the tray menu")
            row = [str(x + 40), str(y + rows[self.MENU_ROWS.index(verb)])]  # on the text
            self.run(["xdotool", "mousemove"] + row + ["click", "1"])
            try:
                wait_for(lambda: not self.popup_menus(), timeout=5, what="the tray menu to close")
                return
            except AssertionError:
                print("the click on the menu row at %s was lost (menu at %s, rows %s): clicking again"
                      % (row, (x, y), rows), file=sys.stderr)
        wait_for(lambda: not self.popup_menus(), what="the tray menu to close")

    def menu_rows(self, wid, width, height):
        """The rows' middles, from the menu's top, found by their text on a picture of the menu:
        bands of dark pixels at least 5 high; a separator is a thin light line. None until every
        row is drawn."""
        shot = os.path.join(self.tmp, "menu.png")
        self.run(["import", "-window", wid, shot])
        pixels = self.run(["convert", shot, "-colorspace", "gray", "-threshold", "50%", "txt:-"]).stdout
        dark_lines = set()
        for line in pixels.splitlines()[1:]:
            where, _, colour = line.partition(":")
            x, y = (int(n) for n in where.split(","))
            if ("black" in colour or "#000000" in colour) and 4 <= x < width - 4:  # not the frame
                dark_lines.add(y)
        bands, start = [], None
        for y in range(height + 1):
            if y in dark_lines and start is None:
                start = y
            elif y not in dark_lines and start is not None:
                if y - start >= 5:
                    bands.append((start + y) // 2)
                start = None
        return bands if len(bands) == len(self.MENU_ROWS) else None

    def popup_menus(self):
        """The program's popup menu: an override-redirect window of its own."""
        return [w for w in self.program_windows()
                if "Override Redirect State: yes" in self.run(["xwininfo", "-id", w.id]).stdout]

    def open_tray_menu(self, attempts=4):
        """Right-clicks the docked icon until the program's menu is on screen, and returns it.
        Under load, Wine's shell now and then docks an icon that loses every click of the session
        (the X server delivers them to the icon's window, whose event mask takes them, but no
        notice reaches the program; moving or resizing the window does not help). A click that
        did not bring the menu within the deadline counts as lost: the icon is docked anew by
        restarting the tray host, which Wine answers by docking it again, and clicked again."""
        for _ in range(attempts):
            docked = wait_for(self.docked_icons, timeout=30, what="the icon in tint2")[0]
            x, y = self.settled_geometry(docked.id)[:2]
            self.run(["xdotool", "mousemove", str(x + 11), str(y + 11), "click", "3"])
            try:
                return wait_for(self.popup_menus, timeout=5, what="the tray menu")[0]
            except AssertionError:
                print("the click on the docked icon was lost: docking it anew", file=sys.stderr)
                self.redock()
        raise AssertionError("no tray menu after %d clicks, each on a newly docked icon" % attempts)

    def redock(self, attempts=3):
        for _ in range(attempts):
            harness.kill_tray_host(self, self.tray)
            wait_for(lambda: not self.docked_icons(), what="the icon to leave the tray")
            self.tray = harness.start_tint2(self)
            try:
                wait_for(self.docked_icons, timeout=10, what="the icon docked again")
                return
            except AssertionError:
                pass  # Wine sometimes misses the new tray host: another one comes
        raise AssertionError("Wine did not dock the icon again after %d tray hosts" % attempts)

    def keys(self, window, keys):
        # Keys go to the window with the input focus, which nothing but this call gives it.
        self.run(["xdotool", "windowfocus", "--sync", window.id])
        self.run(["xdotool", "key", "--delay", "30"] + keys)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        super().close()
