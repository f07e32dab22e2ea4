"""The main window with real taps: screen buttons and their latches, the attenuation button,
and the layout of buttons by the launcher's unit, with and without the launcher."""
import os
import time

import tdharness
from tdharness import E2ETestCase

SCREEN_BUTTONS = [1001, 1002, 1003, 1004, 1005, 1006, 1007]
ATTENUATION = 1009
BM_GETCHECK = 0x00F0


class MainWindow(E2ETestCase):
    def buttons(self):
        return {c['id']: c for c in self.s.children(tdharness.MAIN_WINDOW) if c['class'] == 'KV_DESTBUTTON'}

    def latch(self, button_id):
        rc, out = self.s.wintool('childmsg', tdharness.MAIN_WINDOW, button_id, BM_GETCHECK, 0, 0)
        self.assertEqual(rc, 0)
        return int(out.strip())

    def latches(self):
        return [self.latch(i) for i in SCREEN_BUTTONS]

    def tap(self, button):
        self.s.tap_centre(button)

    def assert_layout(self, unit, w0, client_width, client_height):
        buttons = self.buttons()
        self.assertEqual(sorted(buttons), SCREEN_BUTTONS + [ATTENUATION])
        for i, bid in enumerate(SCREEN_BUTTONS):
            b = buttons[bid]
            self.assertEqual((b['x'], b['y'], b['width'], b['height']),
                             (w0 + i * unit, client_height - unit, unit, unit), f'button {bid}')
        a = buttons[ATTENUATION]
        self.assertEqual((a['x'], a['y']), (client_width - unit, client_height - unit))

    def test_screen_buttons_latch_and_playlists_stays_disabled(self):
        proc, g = self.s.start_on_empty_library()
        self.assert_layout(48, 0, g['client_width'], g['client_height'])
        self.assertEqual(self.latches(), [1, 0, 2, 0, 0, 0, 0])
        buttons = self.buttons()
        self.tap(buttons[1002])
        self.assertEqual(self.latches(), [0, 1, 2, 0, 0, 0, 0])
        self.tap(buttons[1005])
        self.assertEqual(self.latches(), [0, 0, 2, 0, 1, 0, 0])
        self.tap(buttons[1003])  # disabled: nothing changes
        self.assertEqual(self.latches(), [0, 0, 2, 0, 1, 0, 0])
        self.s.screenshot('search-latched')
        self.tap(buttons[ATTENUATION])
        self.assertEqual(self.latch(ATTENUATION), 1)
        self.s.screenshot('attenuated')
        self.tap(buttons[ATTENUATION])
        self.assertEqual(self.latch(ATTENUATION), 0)
        self.tap(buttons[1002])
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        # The tuner was the active source at exit: the next start shows it first.
        self.assertEqual(self.s.config()['RunMode'], '1')
        proc, g = self.s.start_tunedeck()  # the player stays hidden, so no empty-library notice
        self.assertEqual(self.latches(), [0, 1, 2, 0, 0, 0, 0])
        self.assertEqual(self.s.close_tunedeck(proc), 0)

    def test_small_window_is_enlarged_to_the_minimum_without_launcher(self):
        proc, g = self.s.start_on_empty_library()
        g = self.s.parse_geometry(self.s.wintool('resize', tdharness.MAIN_WINDOW, 300, 200)[1].strip())
        time.sleep(0.5)
        g = self.s.find_window(tdharness.MAIN_WINDOW)
        # B = 48, W0 = 0: at least 10B = 480 wide and 3*10B/4 = 360 high.
        self.assertEqual((g['client_width'], g['client_height']), (480, 360))
        self.assert_layout(48, 0, 480, 360)
        self.s.screenshot('minimum')
        self.assertEqual(self.s.close_tunedeck(proc), 0)

    def test_launcher_sets_the_unit_and_the_first_button(self):
        self.s.start(os.path.join(tdharness.TOOLS, 'wintool.exe'), 'launcher', '100', '60')
        self.s.wait_window('RVIX_STRTBTTN')
        proc, g = self.s.start_on_empty_library()
        self.assertEqual((g['width'], g['height']), (640, 480))  # 8B high, 4/3 as wide
        self.assert_layout(60, 100, g['client_width'], g['client_height'])
        self.s.screenshot('with-launcher')
        self.s.wintool('resize', tdharness.MAIN_WINDOW, 400, 300)
        time.sleep(0.5)
        g = self.s.find_window(tdharness.MAIN_WINDOW)
        # W0 + 8B = 580, 10B = 600; 3*580/4 = 435, 3*600/4 = 450.
        self.assertEqual((g['client_width'], g['client_height']), (600, 450))
        self.assert_layout(60, 100, 600, 450)
        self.assertEqual(self.s.close_tunedeck(proc), 0)


if __name__ == '__main__':
    tdharness.main()
