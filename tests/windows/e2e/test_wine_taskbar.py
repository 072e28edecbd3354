"""murivo.exe under Wine puts its icon back when the taskbar is re-created: the registered
"TaskbarCreated" message, which the new taskbar sends to every top-level window, makes it add
the icon again.

Wine 8 cannot re-create its taskbar: once its shell (explorer.exe) is killed no new one starts,
and when the tray host restarts, Wine docks the icons again by itself without a message. So a
probe (tests/windows/TaskbarProbe.cpp) plays the taskbar: it forgets the icon, as a taskbar that
went away does, and sends "TaskbarCreated" to every top-level window. Without the message the
icon stays away."""

import os
import unittest

import wine_desktop
from wine_desktop import harness, utf16_ini, wait_for, windows_path

PROBE = os.environ.get("MURIVO_TASKBAR_PROBE", "")
# Qt's tray icon belongs to this window of the program, under the icon id 0.
ICON_OWNER, ICON_ID = "QTrayIconMessageWindow", "0"


class WineTaskbarTest(unittest.TestCase):
    def test_the_icon_comes_back_when_the_taskbar_is_re_created(self):
        desk = wine_desktop.WineDesktop().start()
        self.addCleanup(desk.close)
        pictures = os.path.join(desk.tmp, "pictures")
        os.makedirs(pictures)
        harness.make_picture(os.path.join(pictures, "0.jpg"), "red")
        with open(desk.ini, "wb") as f:
            f.write(utf16_ini(["[WallPaper]", "FOLDER CNT=1", "Folder 00=" + windows_path(pictures),
                               "IntervalType=3", "Random=0", "StartOnBooting=0", "SetupOnStart=0"]))
        proc = desk.start_murivo()
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        before = wait_for(desk.docked_icons, timeout=30, what="the icon in tint2")[0]

        result = desk.wine([PROBE, ICON_OWNER, ICON_ID])
        self.assertEqual(result.returncode, 0, "the probe found no such icon")
        # Docked anew: another window of Wine's shell in the tray.
        wait_for(lambda: [icon for icon in desk.docked_icons() if icon.id != before.id],
                 what="the icon added again")
        self.assertEqual(len(desk.docked_icons()), 1)

        # The icon added again is the program's own: its menu ends the program.
        desk.menu("quit")  # 종료
        self.assertEqual(proc.wait(timeout=30), 0)
        wait_for(lambda: not desk.docked_icons(), what="the icon to go")


if __name__ == "__main__":
    unittest.main()
