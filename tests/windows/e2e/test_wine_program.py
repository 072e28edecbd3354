"""murivo.exe under Wine: the icon, the rotation through the desktop's wallpaper value, the tray
menu's commands, the settings dialog beside the executable, the navigation window and the
registration switches."""

import os
import subprocess
import time
import unittest
import urllib.parse

import wine_desktop
from wine_desktop import harness, utf16_ini, wait_for, windows_path


class WineProgramTest(unittest.TestCase):
    def setUp(self):
        # A session of its own for each test: in a Wine session that has shown the icons of
        # earlier programs, the shell sometimes takes no click on a later one.
        self.desk = wine_desktop.WineDesktop().start()
        self.addCleanup(self.desk.close)
        # No autostart value from an earlier test or run.
        self.desk.wine(["reg", "delete", wine_desktop.RUN_KEY, "/v", "Murivo", "/f"])
        self.pics = os.path.join(self.desk.tmp, "pictures")
        os.makedirs(self.pics, exist_ok=True)
        self.pictures = [windows_path(harness.make_picture(os.path.join(self.pics, "%d.jpg" % i), colour))
                         for i, colour in enumerate(("red", "lime", "blue"))]

    def write_ini(self, interval, start_on_booting=0, home_page=None):
        self.ini_lines = ["[WallPaper]", "FOLDER CNT=1", "Folder 00=" + windows_path(self.pics),
                          "IntervalType=%d" % interval, "Random=0",
                          "StartOnBooting=%d" % start_on_booting, "SetupOnStart=0"]
        if home_page is not None:
            self.ini_lines += ["[Platform]", "HomePage=" + home_page]
        with open(self.desk.ini, "wb") as f:
            f.write(utf16_ini(self.ini_lines))

    def start(self):
        proc = self.desk.start_murivo()
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        wait_for(self.desk.docked_icons, timeout=30, what="the icon in tint2")
        return proc

    def exit_program(self, proc, by_menu=False):
        if by_menu:
            self.desk.menu("quit")  # 종료
        else:
            self.desk.command("quit")
        self.assertEqual(proc.wait(timeout=30), 0)
        wait_for(lambda: not self.desk.docked_icons(), what="the icon to go")

    def test_rotation_and_the_menu(self):
        # A path with a trailing slash, a query and a fragment: the search address keeps none of
        # them.
        home_page = "https://murivo.example.org/releases/?from=tray#latest"
        self.write_ini(interval=11, home_page=home_page)  # one second
        opened = self.desk.record_browser()
        proc = self.start()
        # The list in found order, the first tick applying the second picture.
        seen = []
        def advance():
            value = self.desk.wallpaper()
            if value in self.pictures and (not seen or seen[-1] != value):
                seen.append(value)
            return len(seen) >= 3
        wait_for(advance, timeout=20, what="three changes of the wallpaper")
        start = self.pictures.index(seen[0])
        self.assertEqual(seen, [self.pictures[(start + k) % 3] for k in range(3)])

        self.desk.menu("pause")  # 일시 정지
        paused = self.desk.wallpaper()
        deadline = time.monotonic() + 2.5
        while time.monotonic() < deadline:  # two ticks' time with no change
            self.assertEqual(self.desk.wallpaper(), paused)
        at = self.pictures.index(paused)
        self.desk.menu("next")  # 다음 배경으로
        wait_for(lambda: self.desk.wallpaper() == self.pictures[(at + 1) % 3], what="the next picture")
        self.desk.menu("previous")  # 이전 배경으로
        wait_for(lambda: self.desk.wallpaper() == self.pictures[at], what="the previous picture")
        self.desk.menu("pause")  # 중지해제
        wait_for(lambda: self.desk.wallpaper() != self.pictures[at], what="the rotation to resume")

        self.desk.menu("update")  # 프로그램 업데이트 확인
        args = wait_for(opened, what="the browser to be started")
        self.assertEqual(args, [update_search_address(home_page)])

        self.exit_program(proc, by_menu=True)

    def dialog(self, title):
        return wait_for(lambda: self.desk.program_windows(title), what="the window " + title)[0]

    def gone(self, title):
        wait_for(lambda: not self.desk.program_windows(title), what="the window %s to go" % title)

    def run_value(self):
        return self.desk.reg_value(wine_desktop.RUN_KEY, "Murivo")

    def test_settings_dialog_cancel_ok_and_autostart(self):
        title = "윈도우 배경 화면 자동 변경 (Ver 0.1)"
        self.write_ini(interval=3)
        with open(self.desk.ini, "rb") as f:
            before = f.read()
        proc = self.start()
        # Tab order from OK: Cancel, folder list, add, delete, then the autostart box.
        to_autostart = ["Tab"] * 5 + ["space"]

        self.desk.menu("settings")  # 윈도우 바탕화면 배경 설정
        self.desk.keys(self.dialog(title), to_autostart + ["Escape"])
        self.gone(title)
        with open(self.desk.ini, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertIsNone(self.run_value())

        self.desk.command("settings")  # as a second start sends it
        self.desk.keys(self.dialog(title), to_autostart + ["Return"])  # Return presses OK
        self.gone(title)
        wait_for(lambda: self.run_value() is not None, what="the Run value")
        self.assertEqual(self.run_value(), '"%s"' % windows_path(self.desk.exe))
        with open(self.desk.ini, "rb") as f:
            self.assertEqual(f.read(), utf16_ini([line.replace("StartOnBooting=0", "StartOnBooting=1")
                                                  for line in self.ini_lines]))

        self.desk.command("settings")
        self.desk.keys(self.dialog(title), to_autostart + ["Return"])
        self.gone(title)
        wait_for(lambda: self.run_value() is None, what="the Run value to go")
        with open(self.desk.ini, "rb") as f:
            self.assertEqual(f.read(), before)
        self.exit_program(proc)

    def test_navigation_window_in_korean_where_its_template_puts_it(self):
        title = "윈도우 배경 탐색"
        self.write_ini(interval=3)
        proc = self.start()
        self.desk.menu("navigate")  # 윈도우 바탕화면 빠른 탐색
        window = self.dialog(title)
        # The frame at the corner of the work area, inside it; the X window is its client area,
        # right of the border and below the caption that no window manager draws here. Centred,
        # it would start near (470, 320).
        x, y = self.desk.origin(window.id)
        self.assertGreater(x, 0)
        self.assertLess(x, 12)
        self.assertLess(y, 40)
        # Hangul drawn, not boxes: the captions "다음 배경" and "이전 배경" differ in their
        # first two syllables, and boxes would look alike.
        shot = os.path.join(self.desk.tmp, "navigation.png")
        wait_for(lambda: self.desk.screenshot(shot) and captions_differ(shot, x, y, window),
                 what="two different captions")

        # The buttons are the system's command links: a click on one steps the list.
        def click(top):  # the button's template rectangle starts at (16, top), 126x34 units
            self.desk.run(["xdotool", "mousemove", str(x + round(window.width * 79 / 167)),
                           str(y + round(window.height * (top + 17) / 84)), "click", "1"])
        def step(top, away_from):
            click(top)
            return wait_for(lambda: self.desk.wallpaper() in self.pictures and self.desk.wallpaper() != away_from
                            and self.desk.wallpaper(), what="a new picture")
        first = step(6, self.desk.wallpaper())  # 다음 배경
        second = step(44, first)  # 이전 배경
        self.assertEqual(step(6, second), first)
        self.exit_program(proc)

    def test_registration_switches(self):
        key = "HKCR\\AppID\\" + wine_desktop.APPID
        result = self.desk.wine([self.desk.exe, "/Register"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(self.desk.reg_value(key), "Murivo")
        self.assertEqual(self.desk.reg_value(r"HKCR\AppID\Murivo.EXE", "AppID"), wine_desktop.APPID)
        result = self.desk.wine([self.desk.exe, "/Unregister"])
        self.assertEqual(result.returncode, 0)
        self.assertIsNone(self.desk.reg_value(key))
        self.assertIsNone(self.desk.reg_value(r"HKCR\AppID\Murivo.EXE", "AppID"))
        self.assertEqual(self.desk.wine(["reg", "query", r"HKCR\AppID"]).returncode, 0)
        self.assertFalse(self.desk.docked_icons(), "the switches run without an icon")


def update_search_address(home_page):
    """The home page's search page for wallpapers: its path without trailing slashes, then
    /search/배경 percent-encoded as UTF-8; no query, no fragment."""
    parts = urllib.parse.urlsplit(home_page)
    path = parts.path.rstrip("/") + "/search/" + urllib.parse.quote("배경")
    return urllib.parse.urlunsplit((parts.scheme, parts.netloc, path, "", ""))


def captions_differ(shot, x, y, window):
    """Compares the title rows of the two buttons (template: 16,6 and 16,44 of 167x84 units)."""
    def crop(top):
        top_px = y + round(window.height * top / 84)
        out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (window.width // 2, window.height // 8, x + window.width // 8, top_px),
                              "-threshold", "50%", "txt:-"], capture_output=True, text=True).stdout
        return [line.split()[-1] for line in out.splitlines() if not line.startswith("#")]
    first, second = crop(8), crop(46)
    ink = lambda pixels: sum(p != "white" and p != "#FFFFFF" for p in pixels)
    return first and ink(first) > 20 and ink(second) > 20 and first != second


if __name__ == "__main__":
    unittest.main()
