"""The road of one title, with taps and typing only: a generated library of 3,000 MP3 files is
added on the settings screen through the folder selection screen and scanned; on the search
screen three letters typed on the on-screen keyboard list the matching titles; one is played
with NOW and heard on the null sink; after a restart the queue and the title are back."""
import os
import subprocess
import sys
import time

import tdharness
from tdaudio import heard_after
from tdharness import E2ETestCase
from tdlayout import B, PLAYER_BUTTON, SEARCH_BUTTON, SETTINGS_BUTTON, settings_row

FIXTURES = os.path.join(tdharness.SOURCE, 'tools', 'fixtures', 'make_fixtures.py')
# Enough files that the scan is still running when the first titles are seen, even on a fast
# machine. Only the "Kite" titles (every twentieth, the one played among them) last 40 s; the
# others last a second, to keep the tree small.
FILES = 3000
DURATIONS = ['1'] * 10 + ['40'] + ['1'] * 9
QUEUE_LIST = 1115


class LibraryRoad(E2ETestCase):
    def screen(self, cls):
        for c in self.s.children(tdharness.MAIN_WINDOW):
            if c['class'] == cls:
                return c
        raise AssertionError(f'no {cls} screen')

    def items(self, cls, list_id):
        rc, out = self.s.wintool('items', cls, list_id)
        self.assertEqual(rc, 0, f'no list {list_id} below {cls}')
        lines = out.splitlines()
        return int(lines[0]), lines[1:]

    def titles(self):
        try:
            with self.s.db('Tunedeck.sql') as c:
                return c.execute('SELECT COUNT(*) FROM Tmedia WHERE id > 0').fetchone()[0]
        except Exception:
            return 0

    def status_box(self, shot, settings):
        crop = shot.replace('.png', '-status.png')
        subprocess.run(['convert', shot, '-crop',
                        f"{settings['width'] - B}x{B}+{settings['screen_x']}+{settings['screen_y'] + settings['height'] - B}",
                        crop], check=True)
        with open(crop, 'rb') as f:
            return f.read()

    def test_road_of_one_title(self):
        lib = os.path.join(self.s.out, 'lib')
        subprocess.run([sys.executable, FIXTURES, lib, '--files', str(FILES), '--duration', *DURATIONS, '--per-folder', '20',
                        '--cache', os.path.join(tdharness.BUILD, 'e2e-out', 'fixture-cache')],
                       check=True, stdout=subprocess.DEVNULL)
        proc, g = self.s.start_tunedeck()
        # An empty library: the player first asks for a library folder.
        self.s.dismiss_dialog()

        # 1. Settings screen, folder selection, the library folder typed into the path field.
        self.s.tap_child(SETTINGS_BUTTON)
        settings = self.screen('RVIX_STTNGS')
        W, H = settings['width'], settings['height']
        E = settings_row(H)
        self.s.screenshot('settings')
        self.s.tap_rect(settings, 0, H // 2, B, E)
        seldir = self.s.wait_window('RVIX_SELDIR')
        time.sleep(1)
        self.s.screenshot('folder-selection')
        kids = {c['id']: c for c in self.s.children('RVIX_SELDIR')}
        first = kids[2002]
        self.s.click(first['screen_x'] + 40, first['screen_y'] + 12)  # the first folder item
        field = kids[2001]
        self.s.click(field['screen_x'] + 20, field['screen_y'] + field['height'] // 2)
        self.s.xdotool('key', 'End', 'shift+Home', 'BackSpace')
        self.s.xdotool('type', '--delay', '30', self.s.windows_path(lib))
        self.s.screenshot('path-typed')
        ok = kids[2003]
        self.s.tap_centre(ok)
        self.wait_for('folder selection closed', lambda: self.s.find_window('RVIX_SELDIR') is None, 10)

        # 2. The status line changes while the counts rise, and every file is counted.
        self.wait_for('first titles stored', lambda: self.titles() >= 5, 60)
        shot = self.s.screenshot('scanning')
        early_count, early_status = self.titles(), self.status_box(shot, settings)
        self.wait_for('every file counted', lambda: self.titles() == FILES, 240)
        time.sleep(1)
        shot = self.s.screenshot('scanned')
        self.assertLess(early_count, FILES)
        self.assertNotEqual(self.status_box(shot, settings), early_status)
        _, folders = self.items(tdharness.MAIN_WINDOW, 1806)
        self.assertEqual(folders, [self.s.windows_path(lib)])

        # 3. Search screen: the keyboard shown with its button, three letters typed on it.
        self.s.tap_child(SEARCH_BUTTON)
        search = self.screen('RVIX_MDDB')
        self.s.tap_rect(search, 0, 0, B, B)
        time.sleep(0.5)
        keys = {c['text']: c for c in self.s.tree(tdharness.MAIN_WINDOW)
                if c['parent'] == 'KV_KEYBOARD' and c['visible']}
        for letter in 'kit':
            k = keys[letter]
            self.s.tap_centre(k)
            time.sleep(0.3)
        time.sleep(1)
        self.s.screenshot('search-kit')
        _, results = self.items(tdharness.MAIN_WINDOW, 1505)
        self.assertEqual(len(results), FILES // 20, results)
        self.assertTrue(all('Kite' in r for r in results), results)

        # 4. A title tapped, then NOW: it plays and is heard.
        rows = next(c for c in self.s.tree(tdharness.MAIN_WINDOW)
                    if c['class'].upper() == 'LISTBOX' and c['id'] == 1505)
        self.s.click(rows['x'] + 200, rows['y'] + 24 + 12)  # the second result
        selected, _ = self.items(tdharness.MAIN_WINDOW, 1505)
        self.assertEqual(selected, 1)
        chosen = results[1]
        X = search['width'] // 2
        Q = X // 4
        rms = heard_after(self.s.out, lambda: self.s.tap_rect(search, X + Q, 0, Q, B), 3)
        self.s.screenshot('playing')
        print('RMS while playing:', rms)
        self.assertGreater(rms, 0.05)
        self.s.tap_child(PLAYER_BUTTON)
        time.sleep(0.5)
        self.s.screenshot('player')
        _, queue_before = self.items(tdharness.MAIN_WINDOW, QUEUE_LIST)

        # 5. Restart: the queue and the title come back.
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        config = self.s.config()
        with self.s.db('Tunedeck.sql') as c:
            title = c.execute('SELECT t.val FROM Tmedia m JOIN Ttitle t ON t.id = m.title WHERE m.id = ?',
                              (int(config['CurrentMedia']),)).fetchone()[0]
        self.assertIn(title, chosen)
        proc, g = self.s.start_tunedeck()
        time.sleep(2)
        self.s.screenshot('restarted')
        _, queue_after = self.items(tdharness.MAIN_WINDOW, QUEUE_LIST)
        self.assertEqual(queue_after, queue_before)
        self.assertTrue(queue_before)
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(int(self.s.config()['CurrentMedia']), int(config['CurrentMedia']))


if __name__ == '__main__':
    tdharness.main()
