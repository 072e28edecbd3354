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
            # A crashing program must not wait for a debugger.
            "WINEDLLOVERRIDES": "winedbg.exe=d",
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

    def reg_value(self, key, name=None):
        """The value's data as reg.exe prints it, or None when the value (or key) is missing."""
        args = ["reg", "query", key] + (["/v", name] if name else ["/ve"])
        result = self.wine(args)
        if result.returncode != 0:
            return None
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                return parts[2] if len(parts) == 3 else ""
        return None

    def wallpaper(self):
        return self.reg_value(r"HKCU\Control Panel\Desktop", "Wallpaper")

    # --- windows on the X server -------------------------------------------------------------

    def docked_icons(self):
        """Wine's tray icons: 22x22 windows of its shell embedded into tint2's panel."""
        windows = harness.window_tree(self)
        return [w for w in windows.values()
                if "explorer.exe" in w.classes and w.parent is not None and (w.width, w.height) == (22, 22)
                and "tint2" in harness.top_level(windows, w).classes and harness.is_viewable(self, w.id)]

    def origin(self, wid):
        out = self.run(["xwininfo", "-id", wid]).stdout
        value = lambda label: int([l for l in out.splitlines() if label in l][0].split()[-1])
        return value("Absolute upper-left X"), value("Absolute upper-left Y")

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
        (murivo.exe --pause, --next, ...). Wine's shell drops clicks on a docked icon now and
        then under load, so the tests take this road to the same commands."""
        result = self.wine([self.exe, "--" + verb])
        assert result.returncode == 0, (verb, result.returncode, result.stderr)

    def keys(self, window, keys):
        # Keys go to the window with the input focus, which nothing but this call gives it.
        self.run(["xdotool", "windowfocus", "--sync", window.id])
        self.run(["xdotool", "key", "--delay", "30"] + keys)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        super().close()
