"""The running program's folder scan on a large tree, the real binary on Xvfb with tint2: the
icon docks and a click on it is answered while the scan runs, and SIGTERM during a scan ends the
program at once."""

import os
import shutil
import signal
import tempfile
import unittest

import harness
from harness import wait_for

SCAN_LOG_ENV = {"QT_LOGGING_RULES": "murivo.scan=true;murivo.tray.debug=true"}
# The settings name one tree of 10,000 entries this many times: the scan reads each naming anew,
# ten million entries in all, seconds of work, without making them.
NAMINGS = 1000


class ScanOffTheEventLoop(harness.DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree_parent = tempfile.mkdtemp(prefix="murivo-e2e-tree-")
        cls.tree = os.path.join(cls.tree_parent, "tree")
        for d in range(50):
            folder = os.path.join(cls.tree, "d%02d" % d)
            os.makedirs(folder)
            for f in range(200):
                # Two pictures a folder: the list stays small however often the tree is named.
                name = "p%03d.%s" % (f, "jpg" if f % 100 == 0 else "txt")
                open(os.path.join(folder, name), "w").close()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tree_parent)

    def start_scanning(self, namings=NAMINGS):
        ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [self.tree] * namings,
                                interval=2)
        harness.start_tint2(self.desk)
        proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini],
                                         "murivo.log", SCAN_LOG_ENV)
        icon = wait_for(lambda: harness.embedded_icons(self.desk, "tint2"), what="the icon")[0]
        return proc, log, icon

    def scan_lines(self, log):
        return [line for line in harness.read_text(log).splitlines() if line.startswith("murivo.scan:")]

    def assert_scan_under_way(self, log):
        lines = self.scan_lines(log)
        self.assertIn("murivo.scan: scanning %d folders" % NAMINGS, lines)
        self.assertEqual([line for line in lines if "scan done" in line], [])

    def test_the_icon_docks_and_a_click_is_answered_while_the_scan_runs(self):
        proc, log, icon = self.start_scanning()
        self.assert_scan_under_way(log)
        self.desk.run(["xdotool", "mousemove", str(icon.x + 11), str(icon.y + 11), "click", "3"],
                      check=True)
        wait_for(lambda: "murivo.tray: callback 0x807b id 132 lParam 0x205" in harness.read_text(log),
                 what="the loop's answer to the click")
        # The answer came while the scan had not ended.
        self.assert_scan_under_way(log)
        self.desk.run(["xdotool", "key", "Escape"], check=True)
        self.assertEqual(self.stop(proc), 0)

    def test_sigterm_during_a_scan_ends_the_program_at_once(self):
        proc, log, _ = self.start_scanning()
        self.assert_scan_under_way(log)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=2), 0)
        lines = self.scan_lines(log)
        self.assertEqual(len([line for line in lines if "scan called off after" in line]), 1, lines)
        # A scan that went on reading after it was called off is told, or, held past the signal's
        # watchdog, cuts the end short before the icon is taken away.
        self.assertEqual([line for line in lines if "did not stop" in line or "scan done" in line], [])
        self.assertIn("murivo.tray: delete icon 132 ok", harness.read_text(log).splitlines())
        self.assertEqual(harness.app_windows(self.desk), [])

    def test_the_start_notice_waits_for_the_list(self):
        # A start whose folders hold pictures has nothing to tell, though its list comes late.
        proc, log, _ = self.start_scanning(namings=20)
        wait_for(lambda: "murivo.scan: scan done: 2000 pictures" in " ".join(self.scan_lines(log)),
                 timeout=60, what="the end of the scan")
        self.assertEqual(self.stop(proc), 0)
        self.assertNotIn("폴더에 배경으로 쓸 그림이 없습니다", harness.read_text(log))


if __name__ == "__main__":
    unittest.main()
