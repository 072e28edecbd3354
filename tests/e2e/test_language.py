"""The program's language with the real binary under Xvfb: the Korean texts under the C locale and
when Korean comes before English, the English translation for English and for every other
language, in the tray menu (read from the StatusNotifierItem's
exported menu on a private session bus), the settings dialog and the navigation window."""

import os
import subprocess
import unittest

import dbus

import harness
import tray_menu_common as common
from harness import wait_for

ITEM = "org.kde.StatusNotifierItem"
DBUSMENU = "com.canonical.dbusmenu"

KOREAN = {
    "menu": ["일시 정지", "윈도우 바탕화면 배경 설정", None, "다음 배경으로", "이전 배경으로",
             "윈도우 바탕화면 빠른 탐색", None, "프로그램 업데이트 확인", "종료"],
    "settings": "윈도우 배경 화면 자동 변경 (Ver 0.1)",
    "navigation": "윈도우 배경 탐색",
}
ENGLISH = {
    "menu": ["Pause", "Desktop background settings", None, "Next background", "Previous background",
             "Quick background navigation", None, "Check for a program update", "Exit"],
    "settings": "Automatic Desktop Background Change (Ver 0.1)",
    "navigation": "Background navigation",
}


class Language(harness.DesktopTestCase):
    def start(self, env):
        self.desk.env.update(env)
        self.bus = dbus.bus.BusConnection(harness.start_session_bus(self.desk))
        self.addCleanup(self.bus.close)
        _, watcher_log = harness.start_sni_watcher(self.desk)
        folder = common.colour_pictures(self.desk)
        self.ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [folder], interval=9)
        self.proc, _ = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", self.ini],
                                            "murivo.log")
        service = wait_for(lambda: [l.split()[1] for l in common.lines(watcher_log)
                                    if l.startswith("registered ")], what="the item")[0]
        item = self.bus.get_object(service, "/StatusNotifierItem")
        path = str(item.Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE))
        self.menu = dbus.Interface(self.bus.get_object(service, path), DBUSMENU)

    def labels(self):
        _, (_, _, children) = self.menu.GetLayout(0, -1, dbus.Array([], signature="s"))
        labels = []
        for _, props, _ in children:
            if not bool(props.get("visible", True)):
                continue
            separator = str(props.get("type", "standard")) == "separator"
            labels.append(None if separator else str(props.get("label", "")))
        return labels

    def window(self, title):
        """The program's viewable top-level windows with this title (read from _NET_WM_NAME, the
        UTF-8 one, whatever locale the program runs in)."""
        env = dict(self.desk.env, LANG="C.UTF-8")
        env.pop("LANGUAGE", None)
        found = []
        for w in harness.app_windows(self.desk):
            if w.parent is not None or not harness.is_viewable(self.desk, w.id):
                continue
            name = subprocess.run(["xprop", "-id", w.id, "-notype", "_NET_WM_NAME"], env=env,
                                  capture_output=True, text=True).stdout.strip()
            if name == '_NET_WM_NAME = "%s"' % title:
                found.append(w.id)
        return found

    def check(self, texts):
        wait_for(lambda: self.labels() == texts["menu"], what="the menu's rows %s" % texts["menu"])
        self.assertEqual(self.desk.run([harness.MURIVO_BIN, "--config", self.ini, "--navigate"]).returncode, 0)
        wait_for(lambda: self.window(texts["navigation"]), what="the navigation window")
        self.assertEqual(self.desk.run([harness.MURIVO_BIN, "--config", self.ini, "--settings"]).returncode, 0)
        wait_for(lambda: self.window(texts["settings"]), what="the settings dialog")
        self.assertEqual(self.desk.run([harness.MURIVO_BIN, "--config", self.ini, "--quit"]).returncode, 0)
        self.assertEqual(self.proc.wait(timeout=10), 0)

    def test_the_c_locale_shows_the_korean_texts(self):
        self.start({"LANG": "C"})
        self.check(KOREAN)

    def test_an_english_locale_shows_the_english_translation(self):
        self.start({"LANG": "en_US.UTF-8"})
        self.check(ENGLISH)

    def test_korean_before_english_in_the_languages_keeps_korean(self):
        self.start({"LANG": "en_US.UTF-8", "LANGUAGE": "ko:en"})
        self.check(KOREAN)

    def test_a_language_without_a_translation_shows_english(self):
        self.start({"LANG": "de_DE.UTF-8"})
        self.check(ENGLISH)

    def test_korean_named_before_english_after_another_language_keeps_korean(self):
        self.start({"LANG": "de_DE.UTF-8", "LANGUAGE": "de:ko"})
        self.check(KOREAN)


if __name__ == "__main__":
    unittest.main()
