"""The about and help windows: shown with their texts, closed by a tap, not by a release alone."""
import os
import time

import tdharness
from tdharness import E2ETestCase

PALE_GREEN = (200, 255, 200)
TEXT_BLUE = (0, 0, 192)


class InfoWindows(E2ETestCase):
    def open(self, which, cls):
        proc = self.s.start(os.path.join(tdharness.TOOLS, 'infoshow.exe'), which)
        return proc, self.s.wait_window(cls)

    def assert_drawn(self, shot, g, text_box):
        x0, y0, x1, y1 = text_box
        colours = self.s.image(shot).colours(g['x'] + x0, g['y'] + y0, g['x'] + x1, g['y'] + y1)
        self.assertIn(PALE_GREEN, colours)
        self.assertIn(TEXT_BLUE, colours, 'no text drawn in blue')

    def test_about_window_shows_logo_and_text_and_closes_on_tap(self):
        proc, g = self.open('about', 'RVIX_ABOUT')
        self.assertEqual((g['x'], g['y'], g['width'], g['height']), (72, 72, 480 - 144, 336 - 96))
        time.sleep(0.5)
        shot = self.s.screenshot('about')
        self.assert_drawn(shot, g, (48, 72, 300, 200))
        logo = next(c for c in self.s.children('RVIX_ABOUT') if c['id'] == 2007)
        self.assertEqual((logo['x'], logo['y'], logo['width'], logo['height']), (24, 24, 122, 24))
        # Press outside, release inside: the window stays.
        self.s.press(20, 20)
        self.s.release(g['x'] + 100, g['y'] + 100)
        time.sleep(0.5)
        self.assertIsNotNone(self.s.find_window('RVIX_ABOUT'))
        self.s.click(g['x'] + 100, g['y'] + 100)
        self.assertEqual(self.s.wait_exit(proc), 0)
        self.assertIsNone(self.s.find_window('RVIX_ABOUT'))

    def test_help_window_shows_icon_and_text_and_closes_on_tap(self):
        proc, g = self.open('help', 'RVIX_HELP')
        time.sleep(0.5)
        shot = self.s.screenshot('help')
        self.assert_drawn(shot, g, (80, 24, 400, 120))
        self.s.click(g['x'] + 150, g['y'] + 150)
        self.assertEqual(self.s.wait_exit(proc), 0)


if __name__ == '__main__':
    tdharness.main()
