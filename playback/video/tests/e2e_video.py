"""The video window end to end: a generated clip of ffmpeg's SMPTE colour bars (MJPEG in AVI,
which Wine's DirectShow plays here) is scanned into the library and restored at start, which
brings up the video screen in the main window. Double taps
with xdotool switch to full screen and back, the choice is stored as Fullscreen, and after a
restart the stored value is kept while the video starts in the window again."""
import os
import subprocess
import sys
import time
import unittest

import tdharness
import tdlayout
from tdharness import E2ETestCase

SCANVIDEOS = os.path.join(tdharness.BUILD, 'playback', 'video', 'scanvideos.exe')
B = 48  # no launcher window: the layout unit is 48
VW, VH = 320, 240
WS_CHILD = 0x40000000
# The seven bars across the upper two thirds of the pattern, at 75 %.
BARS = [(191, 191, 191), (191, 191, 0), (0, 191, 191), (0, 191, 0), (191, 0, 191), (191, 0, 0), (0, 0, 191)]


def fit(W, H, vw=VW, vh=VH):
    """The destination rectangle of the picture in a W x H window, "Widescreen" off."""
    left, top, right, bottom = 0, 0, W, H
    if H * vw < W * vh:
        excess = W - H * vw // vh
        left += excess // 2
        right -= excess // 2
    else:
        excess = H - vh * W // vw
        top += excess // 2
        bottom -= excess // 2
    return left, top, right, bottom


def near(colour, expected, tolerance=50):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class VideoWindow(E2ETestCase):
    def make_clip_library(self):
        lib = os.path.join(self.s.out, 'lib')
        os.makedirs(lib)
        clip = os.path.join(lib, 'bars.avi')
        subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', '-f', 'lavfi', '-i',
                        f'smptebars=size={VW}x{VH}:rate=5:duration=120', '-c:v', 'mjpeg', '-q:v', '3', '-f', 'avi',
                        clip], check=True)
        proc = self.s.start(SCANVIDEOS, self.s.windows_path(lib))
        self.assertEqual(self.s.wait_exit(proc, 120), 0)
        with self.s.db('Tunedeck.sql') as c:
            rows = c.execute('SELECT id FROM Tmedia WHERE id > 0').fetchall()
        self.assertEqual(len(rows), 1)
        return rows[0][0]

    def video(self):
        """The video window's screen place: a top-level window in full screen, else a child."""
        g = self.s.find_window('RVIXPLR_VID')
        if g is not None:
            return {'x': g['x'], 'y': g['y'], 'width': g['width'], 'height': g['height'], 'child': False,
                    'visible': g['visible']}
        for c in self.s.children(tdharness.MAIN_WINDOW):
            if c['class'] == 'RVIXPLR_VID':
                return {'x': c['screen_x'], 'y': c['screen_y'], 'width': c['width'], 'height': c['height'],
                        'child': True, 'visible': c['visible']}
        raise AssertionError('no video window')

    def wait_video_shown(self):
        self.wait_for('the video screen', lambda: self.video()['visible'] == 1, 30)

    def player(self):
        for c in self.s.children(tdharness.MAIN_WINDOW):
            if c['class'] == 'RVIX_PLYR':
                return c
        raise AssertionError('no player screen')

    def fullscreen_stored(self):
        value = self.s.config().get('Fullscreen')
        return None if value is None else int(value)

    def double_tap(self, g):
        # Above the strip, which covers the bottom B rows of the window.
        x, y = g['x'] + g['width'] // 2, g['y'] + g['height'] // 3
        self.s.xdotool('mousemove', x, y)
        time.sleep(0.1)
        self.s.xdotool('click', '--repeat', 2, '--delay', 120, 1)
        time.sleep(0.3)

    def leave_fullscreen(self, g):
        """Under Wine here the renderer's GL drawable, left over the screen when the window turns
        top-level, takes no pointer input: the double tap that leaves full screen is delivered to
        the window as the double-click message a tap there makes."""
        WM_LBUTTONDBLCLK, MK_LBUTTON = 0x0203, 1
        x, y = g['width'] // 2, g['height'] // 3
        rc, _ = self.s.wintool('message', 'RVIXPLR_VID', WM_LBUTTONDBLCLK, MK_LBUTTON, (y << 16) | x)
        self.assertEqual(rc, 0)

    @staticmethod
    def bar_points(g):
        """Screen points across the upper quarter of the picture FitVideo puts in window g, one in
        each bar, with the bar's colour."""
        left, top, right, bottom = fit(g['width'], g['height'])
        y = g['y'] + top + (bottom - top) // 4
        return [(g['x'] + left + (2 * i + 1) * (right - left) // 14, y, expected) for i, expected in enumerate(BARS)]

    def picture_faults(self, g, label):
        """What a screenshot shows wrong: bars missing where FitVideo puts the picture, or no
        black where it leaves bars."""
        W, H = g['width'], g['height']
        left = fit(W, H)[0]
        image = self.s.image(self.s.screenshot(label))
        faults = []
        for i, (x, y, expected) in enumerate(self.bar_points(g)):
            colour = image.pixel(x, y)
            if not near(colour, expected):
                faults.append(f'bar {i} at ({x},{y}) is {colour}, not {expected}')
        mid = g['y'] + H // 3
        if left > 4:
            for x in (g['x'] + left // 2, g['x'] + W - left // 2 - 1):
                if not near(image.pixel(x, mid), (0, 0, 0), 20):
                    faults.append(f'no black bar at ({x},{mid}): {image.pixel(x, mid)}')
        elif not near(image.pixel(g['x'] + 2, mid), BARS[0]):
            # The picture reaches the window's edges: the first bar, not black, at the left.
            faults.append('no bars beside a full picture')
        return faults

    def assert_picture(self, g, label):
        """The bars where FitVideo puts the picture, black where it leaves bars; the first
        frames may take a moment after the window shows."""
        faults = []
        deadline = time.monotonic() + 15
        while True:
            faults = self.picture_faults(g, label)
            if not faults or time.monotonic() > deadline:
                break
            time.sleep(1.0)
        self.assertEqual(faults, [], label)

    def assert_windowed(self, player):
        g = self.video()
        self.assertTrue(g['child'], 'the video window is a child of the main window')
        # Where the player is: the main window's client area above the bottom bar.
        self.assertEqual((g['x'], g['y'], g['width'], g['height']),
                         (player['screen_x'], player['screen_y'], player['width'], player['height']))
        return g

    def assert_fullscreen(self):
        g = self.video()
        self.assertFalse(g['child'], 'the full-screen window is top-level')
        self.assertEqual((g['x'], g['y'], g['width'], g['height']), (0, 0, 1024, 768))
        return g

    def test_clip_in_the_window_and_full_screen_across_a_restart(self):
        media = self.make_clip_library()
        self.s.set_config(CurrentMedia=media, CurrentPosition=0, Shuffle=0)

        proc, _ = self.s.start_tunedeck()
        self.wait_video_shown()
        player = self.player()
        g = self.assert_windowed(player)
        self.s.screenshot('windowed')

        self.double_tap(g)
        self.wait_for('full screen', lambda: self.fullscreen_stored() == 1)
        g = self.assert_fullscreen()
        self.s.screenshot('full-screen')

        self.leave_fullscreen(g)
        self.wait_for('back to the window', lambda: self.fullscreen_stored() == 0)
        g = self.assert_windowed(player)
        self.s.screenshot('windowed-again')

        # Leave the program in full screen: the choice is stored and kept.
        self.double_tap(g)
        self.wait_for('full screen', lambda: self.fullscreen_stored() == 1)
        self.assert_fullscreen()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(self.fullscreen_stored(), 1)
        self.assertEqual(int(self.s.config()['CurrentMedia']), media)

        # After the restart the clip resumes in the window; the stored choice is still there.
        proc, _ = self.s.start_tunedeck()
        self.wait_video_shown()
        player = self.player()
        g = self.assert_windowed(player)
        self.assertEqual(self.fullscreen_stored(), 1)
        self.s.screenshot('restarted')
        self.double_tap(g)
        self.wait_for('full screen after the restart', lambda: self.video()['width'] == 1024)
        g = self.assert_fullscreen()
        self.s.screenshot('restarted-full-screen')
        self.leave_fullscreen(g)
        self.wait_for('back to the window', lambda: self.fullscreen_stored() == 0)
        self.assert_windowed(player)
        self.assertEqual(self.s.close_tunedeck(proc), 0)


    def test_picture_where_fitvideo_puts_it_across_a_restart(self):
        media = self.make_clip_library()
        self.s.set_config(CurrentMedia=media, CurrentPosition=0, Shuffle=0)
        for run in ('', 'restarted-'):
            # The program is left in full screen; the restart resumes the clip in the window.
            proc, _ = self.s.start_tunedeck()
            self.wait_video_shown()
            g = self.assert_windowed(self.player())
            # The main window's layout leaves the window relatively wider than the 4:3 clip.
            self.assertGreater(fit(g['width'], g['height'])[0], 4)
            self.assert_picture(g, run + 'windowed')
            self.double_tap(g)
            self.wait_for('full screen', lambda: self.video()['width'] == 1024)
            self.assert_picture(self.assert_fullscreen(), run + 'full-screen')
            self.assertEqual(self.s.close_tunedeck(proc), 0)
            self.assertEqual(self.fullscreen_stored(), 1)

    def test_other_screen_shows_no_picture_while_the_video_plays(self):
        media = self.make_clip_library()
        self.s.set_config(CurrentMedia=media, CurrentPosition=0, Shuffle=0)
        proc, _ = self.s.start_tunedeck()
        self.wait_video_shown()
        g = self.assert_windowed(self.player())
        self.assert_picture(g, 'before-switching')

        self.s.tap_child(tdlayout.PLAYER_BUTTON)
        self.wait_for('the player screen', lambda: self.player()['visible'] == 1)
        self.assertEqual(self.video()['visible'], 0)
        time.sleep(1.0)  # a few frames at 5 per second, were they still drawn
        image = self.s.image(self.s.screenshot('player-screen'))
        shown = [(x, y) for x, y, expected in self.bar_points(g) if near(image.pixel(x, y), expected)]
        self.assertEqual(shown, [], 'video bars over the player screen')
        self.assertEqual(self.s.close_tunedeck(proc), 0)


if __name__ == '__main__':
    tdharness.main()
