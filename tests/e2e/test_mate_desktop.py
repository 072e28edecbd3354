"""The real binary on the real MATE desktop: caja draws the background from org.mate.background
in the real dconf (dconf-service, started by the private session bus), and the screen is read
back. Skipped where caja is not installed."""

import ast
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import real_desktop  # noqa: E402
import two_monitors  # noqa: E402
from harness import wait_for  # noqa: E402


@unittest.skipUnless(shutil.which("caja"), "caja is not installed")
class MateDesktopTest(harness.DesktopTestCase):
    def test_background_shows_each_picture_without_a_flash(self):
        desk = self.desk
        harness.start_session_bus(desk)
        desk.env["GSETTINGS_BACKEND"] = "dconf"
        harness.spawn_logged(desk, ["caja", "-n", "--force-desktop"], "caja.log")
        wait_for(lambda: real_desktop.root_window_has_child(desk, "Desktop"), timeout=30,
                 what="caja's desktop window")
        reader = real_desktop.ScreenReader(desk.display)
        self.addCleanup(reader.close)
        checks = real_desktop.ApplyChecks(self, desk, lambda: reader.pixel(640, 400), [(640, 400), (3, 3)])
        picture, log = checks.run_murivo({"XDG_CURRENT_DESKTOP": "MATE"}, "GSettings keeps")
        self.assertIn("wallpaper backend mate", harness.read_text(log))
        stored = desk.run(["gsettings", "get", "org.mate.background", "picture-filename"]).stdout.strip()
        self.assertIn(ast.literal_eval(stored), (picture, checks.second))


@unittest.skipUnless(shutil.which("caja"), "caja is not installed")
class MateTwoMonitorsTest(two_monitors.TwoMonitorTestCase):
    def test_the_spanned_picture_shows_each_monitor_a_picture_of_its_shape(self):
        desk = self.desk
        harness.start_session_bus(desk)
        desk.env["GSETTINGS_BACKEND"] = "dconf"
        desk.run(["gsettings", "set", "org.mate.background", "picture-options", "zoom"], check=True)
        harness.spawn_logged(desk, ["caja", "-n", "--force-desktop"], "caja.log")
        wait_for(lambda: real_desktop.root_window_has_child(desk, "Desktop"), timeout=30,
                 what="caja's desktop window")
        two_monitors.check_each_monitor_shows_a_picture_of_its_shape(
            self, desk, {"XDG_CURRENT_DESKTOP": "MATE"}, "a picture per monitor")
        self.assertEqual(desk.run(["gsettings", "get", "org.mate.background", "picture-options"]).stdout.strip(),
                         "'spanned'")
        cache = os.path.join(desk.env["XDG_CACHE_HOME"], "murivo")
        self.assertEqual(len([n for n in os.listdir(cache) if n.endswith(".jpg")]), 1, os.listdir(cache))


if __name__ == "__main__":
    unittest.main()
