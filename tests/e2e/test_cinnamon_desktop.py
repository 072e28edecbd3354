"""The real binary on the real Cinnamon 5.6 session: cinnamon-session starts the cinnamon
compositor and csd-background, which draws org.cinnamon.desktop.background (real dconf) as the
root window's picture once the session says it is running; the screen is read back. One test:
the session is heavy to start. Skipped where cinnamon-session is not installed."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import real_desktop  # noqa: E402
from harness import wait_for  # noqa: E402

CINNAMON = {"XDG_CURRENT_DESKTOP": "X-Cinnamon"}


@unittest.skipUnless(shutil.which("cinnamon-session") and shutil.which("cinnamon"), "Cinnamon is not installed")
class CinnamonDesktopTest(harness.DesktopTestCase):
    def test_background_shows_each_picture_without_a_flash(self):
        desk = self.desk
        # Parts of the session ask the system bus for the login manager; a private bus stands in
        # for it (nothing needs to answer on it).
        system_bus = desk.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        desk.env["DBUS_SYSTEM_BUS_ADDRESS"] = system_bus.stdout.readline().strip()
        harness.start_session_bus(desk)
        desk.env["GSETTINGS_BACKEND"] = "dconf"
        session, session_log = harness.spawn_logged(desk, ["cinnamon-session", "--session", "cinnamon"],
                                                    "cinnamon-session.log", CINNAMON)
        # csd-background draws nothing before the session runs, then publishes its root picture.
        wait_for(lambda: "pixmap id" in desk.run(["xprop", "-root", "_XROOTPMAP_ID"]).stdout or session.poll() is not None,
                 timeout=90, what="csd-background's first picture")
        self.assertIsNone(session.poll(), harness.read_text(session_log)[-2000:])

        reader = real_desktop.ScreenReader(desk.display)
        self.addCleanup(reader.close)
        # Above the bottom panel, at the centre and at the left edge.
        checks = real_desktop.ApplyChecks(self, desk, lambda: reader.pixel(640, 400), [(640, 400), (3, 400)])
        picture, log = checks.run_murivo(CINNAMON, "GSettings keeps")
        self.assertIn("wallpaper backend cinnamon", harness.read_text(log))


if __name__ == "__main__":
    unittest.main()
