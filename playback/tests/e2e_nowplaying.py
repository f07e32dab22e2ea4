"""The now-playing display and the next-song popup end to end: a generated library of real MP3
files is scanned in and restored at start. Screenshots taken two seconds apart show the time
panel and the position slider moving while a title plays, and after a restart the restored
title's texts and position are there at once. With another program covering the screen, a title
started after the last one ends brings up the popup with its texts; a tap on its Next starts the
next titles, it closes itself ten seconds later, and with the Popup option off it stays away."""
import os
import time

import tdharness
from tdharness import E2ETestCase
from tdlayout import B
from tdplayer import PlayerLibrary

WINTOOL = os.path.join(tdharness.TOOLS, 'wintool.exe')
R = 5 * B // 2
KVSL_GETPOS = 0x400
BLUE = (0, 0, 192)
LIGHT_GREEN = (200, 255, 200)


def near(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class NowPlaying(PlayerLibrary, E2ETestCase):
    def player_places(self):
        """Screen places (x, y, w, h) of the player's controls by id."""
        rows = [r for r in self.s.tree(tdharness.MAIN_WINDOW) if r['parent'] == 'RVIX_PLYR']
        return {r['id']: (r['x'], r['y'], r['width'], r['height']) for r in rows}

    @staticmethod
    def ink(image, place):
        """Pixels of a ticker's blue text in its place on the screen (tickers keep their text
        to themselves, so a screenshot is how a person and this test read them)."""
        x, y, w, h = place
        return sum(1 for j in range(y, y + h) for i in range(x, x + w) if near(image.pixel(i, j), BLUE, 60))

    def slider_position(self):
        rc, out = self.s.wintool('descmsg', tdharness.MAIN_WINDOW, 'RVIX_PLYR', 1112, KVSL_GETPOS, 0, 0)
        self.assertEqual(rc, 0)
        return int(out.strip())

    @staticmethod
    def region(image, x, y, w, h):
        return [image.pixel(i, j) for j in range(y, y + h) for i in range(x, x + w)]

    def test_time_panel_and_slider_advance_and_a_restart_shows_the_title_at_once(self):
        ids, _ = self.make_library([200, 30])
        title = ids[0]
        self.s.set_config(CurrentMedia=title, CurrentPosition=75, Shuffle=0)

        proc, _ = self.s.start_tunedeck()
        # At once: no waiting for the texts or the position of the restored title. The album and
        # score lines are empty until a title starts.
        shot = self.s.image(self.s.screenshot('at-once'))
        position = self.slider_position()
        places = self.player_places()
        for line in (1113, 1114, 1125):
            self.assertGreater(self.ink(shot, places[line]), 20, f'text in line {line}')
        self.assertGreaterEqual(position, 3750)  # 75 s of 200 s
        self.assertLess(position, 3750 + 5 * 50)

        p = self.player_origin()
        panel = (p['screen_x'], p['screen_y'], 3 * B, R)
        track = places[1112]
        first = self.s.image(self.s.screenshot('playing'))
        first_position = self.slider_position()
        time.sleep(2.0)
        second = self.s.image(self.s.screenshot('two-seconds-later'))
        second_position = self.slider_position()
        # Two seconds of 200: about 100 of the slider's 10000.
        self.assertGreaterEqual(second_position - first_position, 60)
        self.assertLessEqual(second_position - first_position, 200)
        self.assertNotEqual(self.region(first, *panel), self.region(second, *panel), 'the time panel changed')
        self.assertNotEqual(self.region(first, *track), self.region(second, *track), 'the slider knob moved')
        # The panel is the white box with blue digits.
        self.assertIn(BLUE, set(self.region(second, *panel)))

        self.assertEqual(self.s.close_tunedeck(proc), 0)
        saved = int(self.s.config()['CurrentPosition'])
        self.assertGreaterEqual(saved, 77)

        # After a restart the title is where it was left, texts and slider from the first look.
        proc, _ = self.s.start_tunedeck()
        shot = self.s.image(self.s.screenshot('restarted'))
        position = self.slider_position()
        for line in (1113, 1114, 1125):
            self.assertGreater(self.ink(shot, places[line]), 20, f'text in line {line}')
        self.assertGreaterEqual(position, saved * 50)
        self.assertLess(position, saved * 50 + 5 * 50)
        self.assertEqual(self.s.close_tunedeck(proc), 0)

    # ---- the popup ----------------------------------------------------------------------------
    def popup(self):
        return self.s.find_window('RVIX_POPUP')

    def popup_shown(self):
        g = self.popup()
        return g is not None and g['visible'] == 1

    def popup_ticker(self, image, g):
        """The popup's title line as it is on the screen."""
        c = next(c for c in self.s.children('RVIX_POPUP') if c['id'] == 1113)
        place = (c['screen_x'], c['screen_y'], c['width'], c['height'])
        return self.ink(image, place), self.region(image, *place)

    def filled(self, image, g):
        """How much of the countdown track is blue, in pixels along its middle row."""
        y = g['y'] + 3 + 2 * B + 6 + (B // 2 - 14) // 2
        x0 = g['x'] + 3 + 6
        return sum(1 for x in range(x0, x0 + 6 * B - 14) if near(image.pixel(x, y), BLUE))

    def test_popup_announces_titles_while_another_program_covers_the_player(self):
        # One artist per title: the popup's line shows "artist - title" and is narrower than
        # that, so titles of one artist would look alike on the screen until the line scrolls.
        ids, paths = self.make_library([6, 30, 30, 14, 30], per_folder=1, albums=1)
        short, second, gone, third, fourth = ids
        os.remove(paths[gone])
        self.s.set_config(CurrentMedia=short, CurrentPosition=0, Shuffle=0, Popup=1)
        self.save_queue([second, gone, third, fourth])

        proc, _ = self.s.start_tunedeck()
        # Another program comes to the front and covers the whole screen.
        self.s.start(WINTOOL, 'cover')
        self.s.wait_window('TD_COVER')
        self.assertFalse(self.popup_shown(), 'the restored title is not announced')

        # The short title ends; the next one is announced over the other program.
        self.wait_for('the popup', self.popup_shown, 15)
        g = self.popup()
        self.assertEqual((g['x'], g['y'], g['width'], g['height']), ((1024 - 6 * B) // 2, (768 - 5 * B // 2) // 2,
                                                                     6 * B + 6, 5 * B // 2 + 6))
        self.assertEqual(self.history(), [short])
        children = {c['id']: c for c in self.s.children('RVIX_POPUP')}
        self.assertEqual(children[1117]['text'], 'HIDE')
        self.assertEqual(sorted(children), [1001, 1008, 1102, 1105, 1113, 1117])
        early = self.s.image(self.s.screenshot('popup'))
        time.sleep(1.0)
        later = self.s.image(self.s.screenshot('popup-one-second-later'))
        self.assertTrue(near(later.pixel(g['x'] + 3 + 120, g['y'] + 3 + 45), LIGHT_GREEN), 'light green face')
        self.assertGreater(self.filled(later, g), self.filled(early, g), 'the countdown bar fills')
        ink, second_line = self.popup_ticker(early, g)
        self.assertGreater(ink, 20, 'the title is shown')

        # A tap on the popup's Next: the title whose file is gone cannot play; it is skipped
        # without a word and without a trace in the history, and the one after it is announced
        # with a fresh countdown.
        self.s.click(g['x'] + 3 + 5 * B + B // 2, g['y'] + 3 + B // 2)
        tapped = time.time()
        self.wait_for('the title after the missing one', lambda: self.s.config().get('CurrentMedia') == str(third), 15)
        self.assertEqual(self.history(), [short, second])
        time.sleep(0.3)
        shot = self.s.image(self.s.screenshot('next-announced'))
        self.assertTrue(self.popup_shown())
        ink, third_line = self.popup_ticker(shot, g)
        self.assertGreater(ink, 20, 'the next title is shown')
        self.assertNotEqual(third_line, second_line, 'another title is announced')
        self.assertEqual(self.s.dialogs(), [])
        self.wait_for('the popup to close itself', lambda: not self.popup_shown(), 20)
        shown_for = time.time() - tapped
        print(f'popup closed {shown_for:.1f} s after the tap on Next')
        self.assertGreater(shown_for, 8.5)

        # Popup off: the next title comes without it.
        self.s.set_config(Popup=0)
        self.wait_for('the fourth title', lambda: self.history() == [short, second, third], 20)
        for _ in range(8):
            self.assertFalse(self.popup_shown(), 'no popup with the option off')
            time.sleep(0.25)
        self.s.screenshot('option-off')
        self.assertEqual(self.s.close_tunedeck(proc), 0)


if __name__ == '__main__':
    tdharness.main()
