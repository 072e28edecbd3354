"""What a screen reader reads from the real binary under Xvfb: the accessible objects of the
settings dialog and the navigation window, read over AT-SPI (at-spi2-core's bus on a private
session bus, pyatspi in atspi_tree.py) in Korean and in English. Every control has a name; the
folder list and the interval combo box are named by their labels, the home-page link is a link,
and each command link's note is its description. The tray icon's menu, opened on a real tray
host, reads as a menu of named items."""

import json
import os
import subprocess
import unittest

import harness
import tray_menu_common
from harness import wait_for

TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_tree.py")
MENU = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_menu.py")
CONTROLS = {"push button", "check box", "list", "combo box", "link"}

KOREAN = {
    "LANG": "C.UTF-8",
    "settings": "윈도우 배경 화면 자동 변경 (Ver 0.1)",
    "navigation": "윈도우 배경 탐색",
    "folders": "작업 대상 배경화면 폴더(하위 폴더 포함)",
    "interval": "변경주기",
    "notes": {"다음 배경": "다음 윈도우 배경으로 변경", "이전 배경": "이전 윈도우 배경으로 변경"},
    "menu": [row[0] for row in tray_menu_common.ROWS if row],
}
ENGLISH = {
    "LANG": "en_US.UTF-8",
    "settings": "Automatic Desktop Background Change (Ver 0.1)",
    "navigation": "Background navigation",
    "folders": "Wallpaper folders (subfolders included)",
    "interval": "Interval",
    "notes": {"Next background": "Change to the next desktop background",
              "Previous background": "Change to the previous desktop background"},
    "menu": ["Pause", "Desktop background settings", "Next background", "Previous background",
             "Quick background navigation", "Check for a program update", "Exit"],
}
HOME_PAGE = "http://murivo.example.com"


class ScreenReaderNames(harness.DesktopTestCase):
    def start(self, texts):
        harness.start_session_bus(self.desk)
        self.desk.env.update({"LANG": texts["LANG"], "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        self.desk.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self.ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [self.desk.tmp])
        self.proc, _ = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", self.ini],
                                            "murivo.log")

    def tree(self):
        out = subprocess.run(["/usr/bin/python3", TREE, "Murivo"], env=self.desk.env,
                             capture_output=True, text=True, timeout=30)
        return [json.loads(line) for line in out.stdout.splitlines()]

    def window(self, tree, title):
        """The objects of the top-level window with this title, without the window itself."""
        for i, node in enumerate(tree):
            if node["depth"] == 1 and node["name"] == title:
                inside = []
                for child in tree[i + 1:]:
                    if child["depth"] <= 1:
                        break
                    inside.append(child)
                return inside
        return None

    def check(self, texts):
        self.start(texts)
        wait_for(lambda: self.desk.run([harness.MURIVO_BIN, "--config", self.ini, "--settings"]).returncode == 0,
                 what="the running Murivo")
        self.assertEqual(self.desk.run([harness.MURIVO_BIN, "--config", self.ini, "--navigate"]).returncode, 0)
        def both():
            tree = self.tree()
            settings, navigation = self.window(tree, texts["settings"]), self.window(tree, texts["navigation"])
            return (settings, navigation) if settings and navigation else None
        settings, navigation = wait_for(both, timeout=30, what="both windows over AT-SPI")

        controls = [n for n in settings + navigation if n["role"] in CONTROLS and n["depth"] == 2]
        self.assertEqual([n for n in controls if not n["name"]], [], "controls without a name")
        by_role = lambda role: [n["name"] for n in settings if n["role"] == role and n["depth"] == 2]
        self.assertEqual(by_role("list"), [texts["folders"]])
        self.assertEqual(by_role("combo box"), [texts["interval"]])
        self.assertEqual(by_role("link"), [HOME_PAGE])
        notes = {n["name"]: n["description"] for n in navigation if n["role"] == "push button"}
        self.assertEqual(notes, texts["notes"])

        self.assertEqual(self.desk.run([harness.MURIVO_BIN, "--config", self.ini, "--quit"]).returncode, 0)
        self.assertEqual(self.proc.wait(timeout=10), 0)

    def test_in_korean(self):
        self.check(KOREAN)

    def test_in_english(self):
        self.check(ENGLISH)

    def check_menu(self, texts):
        harness.start_tint2(self.desk)
        self.start(texts)
        icon = wait_for(lambda: harness.embedded_icons(self.desk, "tint2"), what="the icon inside tint2")[0]
        listener = subprocess.Popen(["/usr/bin/python3", MENU, "Murivo", "30"], env=self.desk.env,
                                    stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: listener.poll() is None and listener.kill())
        self.assertEqual(listener.stdout.readline().strip(), "ready")
        self.desk.run(["xdotool", "mousemove", str(icon.x + 5), str(icon.y + 5), "click", "3"], check=True)
        # The keyboard moves the focus into the menu, as a screen reader's user does.
        wait_for(lambda: self.desk.run(["xdotool", "key", "Down"]).returncode == 0 and listener.poll() is not None,
                 timeout=40, interval=0.5, what="a menu item taking the focus")
        items = [json.loads(line) for line in listener.stdout.read().splitlines()]
        listener.stdout.close()
        self.assertEqual([n["role"] for n in items],
                         ["separator" if row is None else "menu item" for row in tray_menu_common.ROWS])
        names = [n["name"] for n in items if n["role"] == "menu item"]
        self.assertEqual(names, texts["menu"])
        self.desk.run(["xdotool", "key", "Escape"], check=True)
        self.assertEqual(self.desk.run([harness.MURIVO_BIN, "--config", self.ini, "--quit"]).returncode, 0)
        self.assertEqual(self.proc.wait(timeout=10), 0)

    def test_tray_menu_in_korean(self):
        self.check_menu(KOREAN)

    def test_tray_menu_in_english(self):
        self.check_menu(ENGLISH)


if __name__ == "__main__":
    unittest.main()
