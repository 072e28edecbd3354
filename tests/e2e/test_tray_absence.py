"""Where no notification area takes the icon: the real binary under Xvfb says once how to reach
it, through the desktop's notification service (dunst, the real one, on a private session bus)
or, without one, on standard error; with a tray host it says nothing."""

import json
import os
import unittest

import harness
import tray_menu_common as common
from harness import wait_for

SUMMARY = "Murivo 아이콘을 보여 줄 알림 영역이 없습니다"
# The notice comes once the tray host had a few seconds to appear.
NOTICE_WAIT = 5.0


class NoNotificationArea(harness.DesktopTestCase):
    def setUp(self):
        super().setUp()
        folder = common.colour_pictures(self.desk)
        self.ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [folder], interval=9)

    def start(self):
        return harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", self.ini], "murivo.log")

    def notices(self, log):
        return harness.read_text(log).count(SUMMARY)

    def test_without_a_notification_service_it_says_so_once_on_stderr(self):
        proc, log = self.start()
        wait_for(lambda: self.notices(log), timeout=NOTICE_WAIT + 15, what="the notice on stderr")
        text = harness.read_text(log)
        self.assertIn("murivo --next", text)
        self.assertIsNone(common.stays(lambda: self.notices(log), 1, 2.0), "the notice came again")
        self.assertEqual(self.stop(proc), 0)

    def test_the_notification_service_gets_it_where_there_is_one(self):
        harness.start_session_bus(self.desk)
        dunst, dunst_log = harness.spawn_logged(self.desk, ["dunst"], "dunst.log")
        history = lambda: self.desk.run(["dunstctl", "history"])
        wait_for(lambda: history().returncode == 0, what="dunst on the bus")
        proc, log = self.start()

        def shown():
            out = history().stdout
            return out and [n for n in json.loads(out)["data"][0] if n["summary"]["data"] == SUMMARY]
        # dunst keeps a notification out of its history while it is on screen: close it first.
        def closed_and_listed():
            self.desk.run(["dunstctl", "close-all"])
            return shown()
        notes = wait_for(closed_and_listed, timeout=NOTICE_WAIT + 15, what="the notification")
        self.assertEqual(len(notes), 1)
        self.assertIn("murivo --next", notes[0]["body"]["data"])
        self.assertEqual(notes[0]["appname"]["data"], "Murivo")
        self.assertEqual(self.notices(log), 0, "the notice went to stderr as well")
        self.assertEqual(self.stop(proc), 0)

    def test_with_a_tray_host_nothing_is_said(self):
        harness.start_tint2(self.desk)
        proc, log = self.start()
        wait_for(lambda: harness.embedded_icons(self.desk, "tint2"), what="the icon inside tint2")
        self.assertIsNone(common.stays(lambda: self.notices(log), 0, NOTICE_WAIT + 2.0))
        self.assertEqual(self.stop(proc), 0)


if __name__ == "__main__":
    unittest.main()
