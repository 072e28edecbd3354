"""murivo.exe under Wine when the tray host goes and comes back. A test of its own: after a tray
host restart, Wine's shell takes no more clicks on the icons of later programs in that session."""

import unittest

import test_wine_program
from wine_desktop import harness, wait_for


class WineTrayHostTest(test_wine_program.WineProgramTest):
    # Only the test below, on the fixture of the program tests.
    test_rotation_and_the_menu = None
    test_settings_dialog_cancel_ok_and_autostart = None
    test_navigation_window_in_korean_where_its_template_puts_it = None
    test_registration_switches = None

    def test_icon_docks_again_when_the_tray_host_restarts(self):
        # Wine's shell owns the icons and docks them again into a new tray host by itself; the
        # program hears nothing of it. (Killing the shell itself, explorer.exe, leaves Wine with
        # no notification area until the session restarts: Wine 8 starts no new shell, so the
        # TaskbarCreated broadcast, which Qt answers by adding the icon again, never comes.)
        self.write_ini(interval=3)
        proc = self.start()
        harness.kill_tray_host(self.desk, self.desk.tray)
        wait_for(lambda: not self.desk.docked_icons(), what="the icon to leave with the panel")
        self.desk.tray = harness.start_tint2(self.desk)
        wait_for(self.desk.docked_icons, what="the icon in the new panel")
        self.exit_program(proc)


if __name__ == "__main__":
    unittest.main()
