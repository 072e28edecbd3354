"""The real binary on the real LXDE desktop: pcmanfm --desktop --profile LXDE draws it, and the
screen is read back. Skipped where pcmanfm is not installed."""

import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import real_desktop  # noqa: E402
from harness import wait_for  # noqa: E402


@unittest.skipUnless(shutil.which("pcmanfm"), "pcmanfm is not installed")
class LxdeDesktopTest(harness.DesktopTestCase):
    def test_desktop_shows_each_picture_without_a_flash(self):
        desk = self.desk
        harness.start_session_bus(desk)
        harness.spawn_logged(desk, ["pcmanfm", "--desktop", "--profile", "LXDE"], "pcmanfm.log")
        wait_for(lambda: real_desktop.root_window_has_child(desk, "pcmanfm"), timeout=20,
                 what="pcmanfm's desktop window")
        reader = real_desktop.ScreenReader(desk.display)
        self.addCleanup(reader.close)
        checks = real_desktop.ApplyChecks(self, desk, lambda: reader.pixel(640, 400), [(640, 400), (3, 3)])
        picture, log = checks.run_murivo({"XDG_CURRENT_DESKTOP": "LXDE"}, "pcmanfm took")
        self.assertIn("wallpaper backend lxde", harness.read_text(log))
        # pcmanfm keeps the picture in its profile.
        config = os.path.join(desk.env["XDG_CONFIG_HOME"], "pcmanfm/LXDE/desktop-items-0.conf")
        stored = re.search(r"^wallpaper=(.*)$", harness.read_text(config), re.M)
        self.assertIn(stored and stored.group(1), (picture, checks.second))


if __name__ == "__main__":
    unittest.main()
