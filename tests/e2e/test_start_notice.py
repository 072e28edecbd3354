"""A start with nothing to rotate: the real binary under Xvfb tells the user once to choose picture
folders, through the desktop's notification service (dunst, the real one, on a private session
bus) with a button that opens the settings dialog, or on standard error without one; folders
that hold no picture it takes are named with the file types taken. A start that opens the
settings dialog says nothing."""

import json
import os
import unittest

import harness
import tray_menu_common as common
from harness import wait_for
from test_setup_on_start import find_dialog

NO_FOLDERS = "사진 폴더를 고르십시오"
NO_PICTURES = "폴더에 배경으로 쓸 그림이 없습니다"


class StartNotice(harness.DesktopTestCase):
    def write_ini(self, folders, setup_on_start=0):
        return harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), folders, interval=9,
                                 setup_on_start=setup_on_start)

    def start(self, ini):
        return harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini], "murivo.log")

    def command(self, ini, verb):
        return self.desk.run([harness.MURIVO_BIN, "--config", ini, verb]).returncode

    def test_no_folders_notice_opens_the_settings_from_its_button(self):
        harness.start_session_bus(self.desk)
        harness.spawn_logged(self.desk, ["dunst"], "dunst.log")
        wait_for(lambda: self.desk.run(["dunstctl", "count"]).returncode == 0, what="dunst on the bus")
        ini = self.write_ini([])
        proc, log = self.start(ini)
        displayed = lambda: self.desk.run(["dunstctl", "count", "displayed"]).stdout.strip()
        wait_for(lambda: displayed() not in ("", "0"), what="the notice on screen")
        self.assertEqual(self.desk.run(["dunstctl", "action", "0"]).returncode, 0)
        wait_for(lambda: find_dialog(self.desk), timeout=20, what="the settings dialog")

        self.desk.run(["dunstctl", "close-all"])
        history = json.loads(self.desk.run(["dunstctl", "history"]).stdout)["data"][0]
        notes = [n for n in history if n["summary"]["data"] == NO_FOLDERS]
        self.assertEqual(len(notes), 1, history)
        self.assertIn("murivo --settings", notes[0]["body"]["data"])
        self.assertNotIn(NO_FOLDERS, harness.read_text(log), "the notice went to stderr as well")
        self.assertEqual(self.command(ini, "--quit"), 0)
        self.assertEqual(proc.wait(timeout=10), 0)

    def test_folders_without_pictures_it_takes_are_named_on_stderr(self):
        folders = [os.path.join(self.desk.tmp, name) for name in ("그림 하나", "second")]
        for folder in folders:
            os.makedirs(folder)
            for name in ("a.png", "b.webp", "c.jpeg", "jpg"):
                open(os.path.join(folder, name), "w").close()
        ini = self.write_ini(folders)
        proc, log = self.start(ini)
        wait_for(lambda: NO_PICTURES in harness.read_text(log), what="the notice on stderr")
        line = [l for l in harness.read_text(log).splitlines() if NO_PICTURES in l]
        self.assertEqual(len(line), 1)
        for part in folders + [".jpg, .bmp"]:
            self.assertIn(part, line[0])
        self.assertNotIn(NO_FOLDERS, harness.read_text(log))
        # A command answered from the event loop comes after the start's notices.
        self.assertEqual(self.command(ini, "--next"), 0)
        self.assertEqual(harness.read_text(log).count(NO_PICTURES), 1)
        self.assertEqual(self.command(ini, "--quit"), 0)
        self.assertEqual(proc.wait(timeout=10), 0)

    def test_the_notice_names_the_extensions_the_settings_name(self):
        folder = os.path.join(self.desk.tmp, "pictures")
        os.makedirs(folder)
        open(os.path.join(folder, "a.gif"), "w").close()
        ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [folder], interval=9,
                                platform={"Extensions": "jpg PNG .webp"})
        proc, log = self.start(ini)
        wait_for(lambda: NO_PICTURES in harness.read_text(log), what="the notice on stderr")
        self.assertIn(".jpg, .png, .webp", harness.read_text(log))
        self.assertEqual(self.command(ini, "--quit"), 0)
        self.assertEqual(proc.wait(timeout=10), 0)

    def test_a_start_with_the_settings_dialog_says_nothing(self):
        ini = self.write_ini([], setup_on_start=1)
        proc, log = self.start(ini)
        wait_for(lambda: find_dialog(self.desk), timeout=20, what="the settings dialog")
        self.assertEqual(self.command(ini, "--quit"), 0)
        self.assertEqual(proc.wait(timeout=10), 0)
        text = harness.read_text(log)
        self.assertNotIn(NO_FOLDERS, text)
        self.assertNotIn(NO_PICTURES, text)


if __name__ == "__main__":
    unittest.main()
