"""A screenshot tour of the whole program at the car screens' sizes: 512 x 384 without the
launcher (B = 48), 800 x 480 and 1024 x 600 with a launcher whose start button makes the window
8B high. Each size shows the player with a title, the next-song popup, the help window, the
remove dialog, the tuner, the sorted lists, search, settings with its about window, and a video
in the window and in full screen. The screenshots stay in the test's output folder.

Where the program draws a text in a box of its own, the box's inner edge where the text ends is
measured on the screenshot: a digit or a line cut there is a text that did not fit."""
import os
import sqlite3
import subprocess
import time

import tdharness
from tdharness import E2ETestCase, poll
from tdplayer import PlayerLibrary

WINTOOL = os.path.join(tdharness.TOOLS, 'wintool.exe')
STARTWITH = os.path.join(tdharness.TOOLS, 'startwith.exe')
SCANVIDEOS = os.path.join(tdharness.BUILD, 'playback', 'video', 'scanvideos.exe')
WHITE, BLACK, PANEL = (255, 255, 255), (0, 0, 0), (200, 255, 200)
ROW = 24  # the settings option list's row height
# (label, window width, height, B); the first is the program's own default without a launcher.
SIZES = [('512x384', 512, 384, 48), ('800x480', 800, 480, 60), ('1024x600', 1024, 600, 75)]
PLAYER, TUNER, SORTED, SEARCH, VIDEO, SETTINGS = 1001, 1002, 1004, 1005, 1006, 1007
HELP_BUTTON, REMOVE_BUTTON, NEXT_BUTTON = 1124, 1123, 1102
POPUP_HIDE, REMOVE_CANCEL, LOGO = 1117, 2004, 2007
OPTIONS = 2008


def time_panel(B):
    """Inside of the player's time panel box at the right, where the elapsed time ends, and the
    box's right line: (x, y, w, h) in the player's client area."""
    T, R = 2 * B // 3, 5 * B // 2
    return (3 * B - 3, T + 3, 2, R - T - 6), (3 * B - 1, T + 3, 1, R - T - 6)


def strip_time_box(B):
    """The same for the video strip's time box: an image (3B - 4) x (B - 4) at (2, 2) whose
    outline's right line is its last column."""
    right = 2 + 3 * B - 5
    return (right - 2, 3, 2, B - 6), (right, 2, 1, B - 4)


def description_box(W, H, B):
    """The settings description box's lowest inner rows, and the screen's background between the
    box and the folder list, in the settings screen's client area."""
    D = ((H // 2 - B - 2) // ROW) * ROW + 2
    x, y, w, h = 0, D - 1, W - 6 * B - 1, B
    return (x + 1, y + h - 3, w - 1, 3), (x, y + h + 1, w, H // 2 - (y + h + 1))


class ScreenTour(PlayerLibrary, E2ETestCase):
    def make_clip(self):
        lib = os.path.join(self.s.out, 'clips')
        os.makedirs(lib)
        subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', '-f', 'lavfi', '-i',
                        'smptebars=size=320x240:rate=5:duration=60', '-c:v', 'mjpeg', '-q:v', '3', '-f', 'avi',
                        os.path.join(lib, 'bars.avi')], check=True)
        proc = self.s.start(SCANVIDEOS, self.s.windows_path(lib))
        self.assertEqual(self.s.wait_exit(proc, 120), 0)
        with self.s.db('Tunedeck.sql') as c:
            return c.execute("SELECT m.id FROM Tmedia m JOIN Tfile f ON f.id = m.file "
                             "WHERE f.val LIKE '%bars.avi'").fetchone()[0]

    def shot(self, size, label):
        return self.s.screenshot(f'{size}-{label}')

    def expect(self, size, what, shot, origin, rect, colour):
        """One row of the table checked at the end: every pixel of rect (x, y, w, h, in the
        client area of origin) is colour."""
        x, y, w, h = rect
        self.checks.append((size, what, shot, (origin['screen_x'] + x, origin['screen_y'] + y, w, h), colour))

    def open_screen(self, button, cls):
        self.s.tap_child(button)
        self.wait_for(f'{cls} shown', lambda: self.s.screen(cls)['visible'] == 1)
        time.sleep(0.5)
        return self.s.screen(cls)

    def start_at(self, W, H, B):
        """Starts the program at W x H as the car computer does, with the launcher's start
        button B high (none for 48), on the short title with the long one and the clip next."""
        self.s.set_config(CurrentMedia=self.short, CurrentPosition=0, Shuffle=0, Repeat=0, Popup=1, Fullscreen=0,
                          RunMode=0)
        self.save_queue([self.long, self.clip])
        with sqlite3.connect(os.path.join(self.s.data_folder(), 'Tunedeck.cfg')) as c:
            c.execute("DELETE FROM Tconfig WHERE tag IN ('WindowWidth', 'WindowHeight', 'WindowPosX', 'WindowPosH')")
        if B != 48:
            # One launcher for the rest of the tour: its start button is resized to each B.
            if not self.launcher:
                self.launcher = self.s.start(WINTOOL, 'launcher', str(B), str(B))
                self.s.wait_window('RVIX_STRTBTTN')
            self.s.wintool('resize', 'RVIX_STRTBTTN', B, B)
            proc = self.s.start(STARTWITH, '0', '0', str(W), str(H), self.s.windows_path(tdharness.TUNEDECK))
            try:
                g = self.s.wait_window(tdharness.MAIN_WINDOW, 60)
            except AssertionError as e:
                raise AssertionError(f'{e}; {self.s.describe(proc)}') from None
        else:
            proc, g = self.s.start_tunedeck(60)
        return proc, g

    def tour(self, size, W, H, B):
        proc, g = self.start_at(W, H, B)
        try:
            self.assertEqual((g['width'], g['height']), (W, H))
            self.visit(size, B)
            self.assertEqual(self.s.close_tunedeck(proc), 0)
        finally:
            # A tour that broke off leaves no program behind for the next size.
            if self.s.find_window(tdharness.MAIN_WINDOW):
                self.s.wintool('close', tdharness.MAIN_WINDOW)
                poll(lambda: proc.poll() is not None, 30)

    def visit(self, size, B):
        # The short title ends behind another program: the popup announces the next one.
        cover = self.s.start(WINTOOL, 'cover')
        try:
            self.s.wait_window('TD_COVER')
            self.wait_for('the popup', lambda: (self.s.find_window('RVIX_POPUP') or {}).get('visible') == 1, 30)
            time.sleep(0.5)
            self.shot(size, 'popup')
            self.s.tap_child(POPUP_HIDE, 'RVIX_POPUP')
        finally:
            cover.kill()
            cover.wait()
        # The player's time is redrawn once a second: the shot waits for the popup and the
        # other program's window to be gone, then for a redraw of the uncovered panel.
        self.wait_for('the popup hidden', lambda: (self.s.find_window('RVIX_POPUP') or {}).get('visible') != 1, 15)
        self.wait_for('the other window gone', lambda: self.s.find_window('TD_COVER') is None, 15)
        time.sleep(1.5)

        player = self.s.screen('RVIX_PLYR')
        shot = self.shot(size, 'player')
        inside, line = time_panel(B)
        self.expect(size, 'player elapsed time', shot, player, inside, WHITE)
        self.expect(size, 'player time panel line', shot, player, line, BLACK)

        self.s.tap_child(HELP_BUTTON, parent='RVIX_PLYR')
        self.s.wait_window('RVIX_HELP')
        time.sleep(0.5)
        self.shot(size, 'help')
        self.s.tap_child(HELP_BUTTON, parent='RVIX_PLYR')
        self.wait_for('help closed', lambda: self.s.find_window('RVIX_HELP') is None)

        self.s.tap_child(REMOVE_BUTTON, parent='RVIX_PLYR')
        self.s.wait_window('RVIX_REMOVE')
        time.sleep(0.5)
        self.shot(size, 'remove-dialog')
        self.s.tap_child(REMOVE_CANCEL, 'RVIX_REMOVE')
        self.wait_for('remove dialog closed', lambda: self.s.find_window('RVIX_REMOVE') is None)

        for button, cls, label in ((TUNER, 'RVIX_TNR', 'tuner'), (SORTED, 'RVIX_SRTD', 'sorted-lists'),
                                   (SEARCH, 'RVIX_MDDB', 'search')):
            self.open_screen(button, cls)
            self.shot(size, label)

        settings = self.open_screen(SETTINGS, 'RVIX_STTNGS')
        rows = next(c for c in self.s.tree(tdharness.MAIN_WINDOW) if c['parent'] == 'KV_LISTBOX' and c['id'] == OPTIONS)
        # The longest description first, then a short one in its place.
        self.s.click(rows['x'] + rows['width'] // 2, rows['y'] + ROW + ROW // 2)
        time.sleep(0.5)
        self.shot(size, 'settings-long-description')
        self.s.click(rows['x'] + rows['width'] // 2, rows['y'] + 3 * ROW + ROW // 2)
        time.sleep(0.5)
        shot = self.shot(size, 'settings')
        bottom, below = description_box(settings['width'], settings['height'], B)
        self.expect(size, 'settings description bottom', shot, settings, bottom, WHITE)
        if below[3] > 0:
            self.expect(size, 'below the settings description', shot, settings, below, PANEL)
        self.s.tap_child(LOGO, parent='RVIX_STTNGS')
        about = self.s.wait_window('RVIX_ABOUT')
        time.sleep(0.5)
        self.shot(size, 'about')
        self.s.click(about['x'] + about['width'] // 2, about['y'] + about['height'] // 2)
        self.wait_for('about closed', lambda: self.s.find_window('RVIX_ABOUT') is None)

        # The video: the next title of the queue.
        self.open_screen(PLAYER, 'RVIX_PLYR')
        self.s.tap_child(NEXT_BUTTON, parent='RVIX_PLYR')
        self.wait_for('the video screen', lambda: self.s.screen('RVIXPLR_VID')['visible'] == 1, 30)
        video = self.s.screen('RVIXPLR_VID')
        time.sleep(3.0)  # the picture is up
        # The tap shows the strip for a few seconds: it is looked for and shot at once. Where the
        # picture needs a window of its own (under Wine), the strip lives in it.
        self.s.click(video['screen_x'] + video['width'] // 2, video['screen_y'] + video['height'] // 3)

        def shown_strip():
            return next((c for top in (tdharness.MAIN_WINDOW, 'RVIXPLR_VIDPIC') for c in self.s.tree(top)
                         if c['class'] == 'RVIXPLR_VIDCNT' and c['visible']), None)
        self.wait_for('the video strip', lambda: shown_strip() is not None, 4)
        strip = shown_strip()
        strip = dict(strip, screen_x=strip['x'], screen_y=strip['y'])
        shot = self.shot(size, 'video')
        inside, line = strip_time_box(B)
        self.expect(size, 'video time box', shot, strip, inside, WHITE)
        self.expect(size, 'video time box line', shot, strip, line, BLACK)
        x, y = video['screen_x'] + video['width'] // 2, video['screen_y'] + video['height'] // 3
        self.s.xdotool('mousemove', x, y)
        time.sleep(0.1)
        self.s.xdotool('click', '--repeat', 2, '--delay', 120, 1)
        self.wait_for('full screen', lambda: self.s.find_window('RVIXPLR_VID') is not None)
        time.sleep(1.0)
        self.shot(size, 'video-full-screen')
        WM_LBUTTONDBLCLK, MK_LBUTTON = 0x0203, 1
        self.s.wintool('message', 'RVIXPLR_VID', WM_LBUTTONDBLCLK, MK_LBUTTON, (100 << 16) | 100)
        self.wait_for('back in the window', lambda: self.s.find_window('RVIXPLR_VID') is None)

    def test_every_screen_at_the_car_sizes_with_texts_inside_their_boxes(self):
        ids, _ = self.make_library([12, 600])
        self.short, self.long = ids
        self.clip = self.make_clip()
        self.checks = []
        self.launcher = None
        for size, W, H, B in SIZES:
            with self.subTest(size=size):
                self.tour(size, W, H, B)
        images = {}
        for size, what, shot, (x, y, w, h), colour in self.checks:
            image = images.setdefault(shot, self.s.image(shot))
            wrong = [(i, j) for j in range(y, y + h) for i in range(x, x + w) if image.pixel(i, j) != colour]
            with self.subTest(size=size, box=what):
                self.assertEqual(wrong[:5], [], f'{len(wrong)} pixels of text reach the edge of {what} in '
                                                f'{os.path.basename(shot)}')
        print(f'screenshots in {self.s.out}')


if __name__ == '__main__':
    tdharness.main()
