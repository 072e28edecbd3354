"""The tray icon on X11 tray hosts (XEmbed): tint2 and trayer under Xvfb, the real binary."""

import os
import signal
import unittest

import harness
from harness import wait_for


class TrayIconOnXEmbedHosts(harness.DesktopTestCase):
    def start_murivo_logged(self):
        ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [])
        return harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini], "murivo.log",
                                    harness.TRAY_LOG_ENV)

    def wait_icon(self, host_class):
        return wait_for(lambda: harness.embedded_icons(self.desk, host_class),
                        what="the icon inside %s" % host_class)[0]

    def log_lines(self, path):
        return [line for line in harness.read_text(path).splitlines() if line.startswith("murivo.tray:")]

    def wait_log(self, path, line, count=1):
        wait_for(lambda: self.log_lines(path).count("murivo.tray: " + line) >= count,
                 what="%d x %r in the log" % (count, line))

    def test_icon_shows_comes_back_after_a_host_restart_and_leaves_at_exit(self):
        host = harness.start_tint2(self.desk)
        proc, log = self.start_murivo_logged()
        icon = self.wait_icon("tint2")
        self.assertEqual(self.log_lines(log)[0], "murivo.tray: add icon 132 ok")
        self.assertEqual((icon.width, icon.height), (22, 22))

        # A right-button click reaches the frame as the callback message with WM_RBUTTONUP.
        self.desk.run(["xdotool", "mousemove", str(icon.x + 11), str(icon.y + 11), "click", "3"], check=True)
        self.wait_log(log, "callback 0x807b id 132 lParam 0x205")

        harness.kill_tray_host(self.desk, host)
        self.assertEqual(harness.embedded_icons(self.desk, "tint2"), [])
        harness.start_tint2(self.desk)
        self.wait_icon("tint2")
        # The tray's return is noticed and the shown icon is added again.
        self.wait_log(log, "notice: xembed tray manager appeared")
        self.wait_log(log, "add icon 132 ok", count=2)

        self.assertEqual(self.stop(proc, signal.SIGTERM), 0)
        self.assertIn("murivo.tray: delete icon 132 ok", self.log_lines(log))
        self.assertEqual(harness.app_windows(self.desk), [])

    def test_icon_started_before_any_host_appears_when_the_host_starts(self):
        proc, log = self.start_murivo_logged()
        self.wait_log(log, "add icon 132 failed")
        self.assertEqual(harness.tray_selection_owner(self.desk), 0)
        harness.start_trayer(self.desk)
        self.wait_icon("trayer")
        self.wait_log(log, "notice: xembed tray manager appeared")

        # The add had failed, so the icon counts as never added: the service takes it away.
        self.assertEqual(self.stop(proc, signal.SIGINT), 0)
        lines = self.log_lines(log)
        self.assertIn("murivo.tray: closing: removing icon 132", lines)
        self.assertNotIn("murivo.tray: delete icon 132 ok", lines)
        self.assertEqual(harness.app_windows(self.desk), [])

    def test_work_area_change_adds_the_shown_icon_again(self):
        harness.start_tint2(self.desk)
        proc, log = self.start_murivo_logged()
        self.wait_icon("tint2")
        # The program reads the work area when it gets to the change: a second change made before
        # that finds the first one undone, which is no change at all. So each waits for the last.
        for changes, area in enumerate(("0,0,1280,770", "0,0,1280,800"), start=1):
            self.desk.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", area],
                          check=True)
            self.wait_log(log, "notice: work area changed", count=changes)
            self.wait_log(log, "add icon 132 ok", count=changes + 1)
        self.assertEqual(len(harness.embedded_icons(self.desk, "tint2")), 1)
        self.assertEqual(self.stop(proc), 0)


if __name__ == "__main__":
    unittest.main()
