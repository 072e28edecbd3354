"""The settings dialog at program start: the real binary under Xvfb with a tray host. The dialog
comes before the tray icon; OK saves what it shows, Cancel saves nothing and the stored folders
rotate all the same."""

import os
import signal
import unittest

import harness
from harness import wait_for

TITLE = "윈도우 배경 화면 자동 변경 (Ver 0.1)"
# Template rectangles (dialog units of the 277 x 201 template) of the controls clicked here.
TEMPLATE = (277, 201)
OK_BUTTON = (160, 180, 50, 14)
CANCEL_BUTTON = (220, 180, 50, 14)
SHUFFLE_BOX_INDICATOR = (14, 159, 10, 10)


def find_dialog(desk):
    pattern = "^" + TITLE.replace("(", "\\(").replace(")", "\\)").replace(".", "\\.") + "$"
    out = desk.run(["xdotool", "search", "--onlyvisible", "--name", pattern]).stdout.split()
    return out[0] if out else None


def dialog_size(desk, wid):
    out = desk.run(["xdotool", "getwindowgeometry", "--shell", wid]).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


class SettingsDialogAtStart(harness.DesktopTestCase):
    def setUp(self):
        super().setUp()
        harness.start_tint2(self.desk)
        self.folder = os.path.join(self.desk.tmp, "사진 모음")
        os.makedirs(self.folder)
        harness.make_picture(os.path.join(self.folder, "red.jpg"), "red")
        self.ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [self.folder],
                                     interval=11, random=0, setup_on_start=1)
        with open(self.ini, "rb") as f:
            self.ini_before = f.read()
        self.proc, self.log = harness.spawn_logged(
            self.desk, [harness.MURIVO_BIN, "--config", self.ini], "murivo.log", harness.TRAY_LOG_ENV)
        self.dialog = wait_for(lambda: find_dialog(self.desk), timeout=20, what="the settings dialog")

    def tray_lines(self):
        return [l for l in harness.read_text(self.log).splitlines() if l.startswith("murivo.tray: add icon")]

    def click(self, rect):
        """Clicks the middle of a template rectangle, scaled to the dialog's real size."""
        width, height = dialog_size(self.desk, self.dialog)
        x = round((rect[0] + rect[2] / 2) * width / TEMPLATE[0])
        y = round((rect[1] + rect[3] / 2) * height / TEMPLATE[1])
        self.desk.run(["xdotool", "mousemove", "--window", self.dialog, str(x), str(y), "click", "1"],
                      check=True)

    def test_dialog_comes_first_and_ok_saves_it(self):
        # The title the window manager shows, exactly: nothing appended.
        title = self.desk.run(["xprop", "-id", self.dialog, "-notype", "_NET_WM_NAME"]).stdout
        self.assertEqual(title.strip(), '_NET_WM_NAME = "%s"' % TITLE)
        self.assertEqual(self.tray_lines(), [], "the icon was added before the dialog closed")
        self.assertEqual(harness.embedded_icons(self.desk, "tint2"), [])
        self.click(SHUFFLE_BOX_INDICATOR)
        self.click(OK_BUTTON)
        expected = ("[WallPaper]\nFOLDER CNT=1\nFolder 00=%s\nIntervalType=11\nRandom=1\n"
                    "StartOnBooting=0\nSetupOnStart=1\n" % self.folder)
        wait_for(lambda: harness.read_text(self.ini) == expected, what="the saved settings")
        wait_for(lambda: not find_dialog(self.desk), what="the dialog to close")
        wait_for(lambda: harness.embedded_icons(self.desk, "tint2"), what="the tray icon")
        self.assertEqual(self.stop(self.proc, signal.SIGTERM), 0)

    def test_cancel_saves_nothing_and_the_stored_folders_rotate(self):
        self.click(CANCEL_BUTTON)
        wait_for(lambda: not find_dialog(self.desk), what="the dialog to close")
        wait_for(lambda: harness.embedded_icons(self.desk, "tint2"), what="the tray icon")
        # Interval type 11 ticks every second; the folder's only picture covers the root window.
        wait_for(lambda: all(abs(a - b) <= 8 for a, b in zip(self.desk.pixel(640, 400), (255, 0, 0))),
                 timeout=20, what="the stored folder's picture as the wallpaper")
        with open(self.ini, "rb") as f:
            self.assertEqual(f.read(), self.ini_before)
        self.assertFalse(os.path.exists(os.path.join(self.desk.env["XDG_CONFIG_HOME"], "autostart")))
        self.assertEqual(self.stop(self.proc, signal.SIGTERM), 0)


if __name__ == "__main__":
    unittest.main()
