"""The video window end to end: a generated clip of ffmpeg's SMPTE colour bars (MJPEG in AVI,
which Wine's DirectShow plays here) is scanned into the library and restored at start; the
screen shows the bars where FitVideo puts the picture and black bars beside it. Double taps
with xdotool switch to full screen and back, the choice is stored as Fullscreen, and after a
restart the stored value is kept while the video starts in the window again."""
import os
import subprocess
import sys
import time

import tdharness
from tdharness import E2ETestCase

SCANFOLDER = os.path.join(tdharness.BUILD, 'playback', 'scanfolder.exe')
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
        proc = self.s.start(SCANFOLDER, self.s.windows_path(lib))
        self.assertEqual(self.s.wait_exit(proc, 120), 0)
        with self.s.db('Tunedeck.sql') as c:
            rows = c.execute('SELECT id FROM Tmedia WHERE id > 0').fetchall()
        self.assertEqual(len(rows), 1)
        return rows[0][0]

    def video(self):
        g = self.s.find_window('RVIXPLR_VID')
        self.assertIsNotNone(g, 'no video window')
        return g

    def wait_for(self, what, check, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            if check():
                return
            time.sleep(0.2)
        self.s.screenshot('timeout')
        raise AssertionError(f'{what} did not happen within {timeout} s')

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

    def assert_picture(self, g, label):
        """The bars where FitVideo puts the picture, black where it leaves bars."""
        W, H = g['client_width'], g['client_height']
        left, top, right, bottom = fit(W, H)
        time.sleep(1.0)  # a few frames at 5 per second
        shot = self.s.screenshot(label)
        y = g['y'] + top + (bottom - top) // 4
        for i, expected in enumerate(BARS):
            x = g['x'] + left + (2 * i + 1) * (right - left) // 14
            colour = self.s.pixel(shot, x, y)
            self.assertTrue(near(colour, expected), f'{label}: bar {i} at ({x},{y}) is {colour}, not {expected}')
        mid = g['y'] + H // 3
        if left > 4:
            for x in (g['x'] + left // 2, g['x'] + W - left // 2 - 1):
                self.assertTrue(near(self.s.pixel(shot, x, mid), (0, 0, 0), 20), f'{label}: no black bar at x {x}')
        else:
            # The picture reaches the window's edges: the first bar, not black, at the left.
            self.assertTrue(near(self.s.pixel(shot, g['x'] + 2, mid), BARS[0]), f'{label}: bars beside a full picture')
        return shot

    def assert_windowed(self, main):
        g = self.video()
        self.assertTrue(g['style'] & WS_CHILD, 'the video window is a child of the main window')
        self.assertEqual((g['x'], g['y']), (main['x'], main['y']))
        self.assertEqual((g['width'], g['height']), (main['client_width'], main['client_height'] - B))
        return g

    def assert_fullscreen(self):
        g = self.video()
        self.assertFalse(g['style'] & WS_CHILD, 'the full-screen window is top-level')
        self.assertEqual((g['x'], g['y'], g['width'], g['height']), (0, 0, 1024, 768))
        return g

    def test_clip_in_the_window_and_full_screen_across_a_restart(self):
        media = self.make_clip_library()
        self.s.set_config(CurrentMedia=media, CurrentPosition=0, Shuffle=0)

        proc, main = self.s.start_tunedeck()
        self.s.wait_window('RVIXPLR_VID')
        g = self.assert_windowed(main)
        # The main window's layout leaves the window relatively wider than the 4:3 clip.
        self.assertGreater(fit(g['client_width'], g['client_height'])[0], 4)
        self.assert_picture(g, 'windowed')

        self.double_tap(g)
        self.wait_for('full screen', lambda: self.fullscreen_stored() == 1)
        g = self.assert_fullscreen()
        self.assert_picture(g, 'full-screen')

        self.double_tap(g)
        self.wait_for('back to the window', lambda: self.fullscreen_stored() == 0)
        g = self.assert_windowed(main)
        self.assert_picture(g, 'windowed-again')

        # A window sized to nothing is put back by its next paint; nothing is left broken.
        self.s.wintool('resize', 'RVIXPLR_VID', 0, 0)
        self.wait_for('the window back at its size', lambda: self.video()['width'] == main['client_width'])
        self.assert_picture(self.assert_windowed(main), 'after-zero-size')

        # Leave the program in full screen: the choice is stored and kept.
        self.double_tap(g)
        self.wait_for('full screen', lambda: self.fullscreen_stored() == 1)
        self.assert_fullscreen()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(self.fullscreen_stored(), 1)
        self.assertEqual(int(self.s.config()['CurrentMedia']), media)

        # After the restart the clip resumes in the window; the stored choice is still there.
        proc, main = self.s.start_tunedeck()
        self.s.wait_window('RVIXPLR_VID')
        g = self.assert_windowed(main)
        self.assertEqual(self.fullscreen_stored(), 1)
        self.assert_picture(g, 'restarted')
        self.double_tap(g)
        self.wait_for('full screen after the restart', lambda: self.video()['width'] == 1024)
        g = self.assert_fullscreen()
        self.assert_picture(g, 'restarted-full-screen')
        self.double_tap(g)
        self.wait_for('back to the window', lambda: self.fullscreen_stored() == 0)
        self.assert_windowed(main)
        self.assertEqual(self.s.close_tunedeck(proc), 0)


if __name__ == '__main__':
    tdharness.main()
