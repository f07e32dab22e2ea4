"""The remove-file dialog over the playing title, with taps: REMOVE marks it invalid, keeps its
file, and the sorted lists no longer offer it; DELETE removes exactly that title's row and
file."""
import os
import subprocess
import sys
import time
import unittest

import tdharness
from tdharness import E2ETestCase

FIXTURES = os.path.join(tdharness.SOURCE, 'tools', 'fixtures', 'make_fixtures.py')
SCANFOLDER = os.path.join(tdharness.BUILD, 'playback', 'scanfolder.exe')


class RemoveTitle(E2ETestCase):
    def tap_id(self, parent, control_id):
        c = next(c for c in self.s.tree('RVIXPLR_MN') if c['parent'] == parent and c['id'] == control_id and c['visible'])
        self.s.click(c['x'] + c['width'] // 2, c['y'] + c['height'] // 2)

    def answer(self, button_id, label):
        self.tap_id('RVIX_PLYR', 1123)
        self.s.wait_window('RVIX_REMOVE')
        time.sleep(0.5)
        self.s.screenshot(label)
        b = next(c for c in self.s.children('RVIX_REMOVE') if c['id'] == button_id)
        self.s.click(b['screen_x'] + b['width'] // 2, b['screen_y'] + b['height'] // 2)
        end = time.time() + 10
        while time.time() < end and self.s.find_window('RVIX_REMOVE'):
            time.sleep(0.2)
        time.sleep(1)

    def rows(self):
        with self.s.db('Tunedeck.sql') as c:
            return {r[0]: (r[1], r[2][2:].replace('\\', '/'), r[3]) for r in c.execute(
                'SELECT m.id, m.invalid, f.val, t.val FROM Tmedia m JOIN Tfile f ON f.id = m.file '
                'JOIN Ttitle t ON t.id = m.title WHERE m.id > 0')}

    def start_playing_first(self):
        lib = os.path.join(self.s.out, 'lib')
        subprocess.run([sys.executable, FIXTURES, lib, '--files', '8', '--duration', '40', '--untagged-every', '0',
                        '--cache', os.path.join(tdharness.BUILD, 'e2e-out', 'fixture-cache')],
                       check=True, stdout=subprocess.DEVNULL)
        self.assertEqual(self.s.wait_exit(self.s.start(SCANFOLDER, self.s.windows_path(lib)), 120), 0)
        before = self.rows()
        ids = sorted(before)
        self.s.set_config(CurrentMedia=ids[0], CurrentPosition=0, Shuffle=0)
        proc, _ = self.s.start_tunedeck()
        time.sleep(2)
        return proc, before, ids

    def test_remove_marks_the_title_invalid_and_the_sorted_lists_drop_it(self):
        proc, before, ids = self.start_playing_first()
        self.answer(2005, 'remove-asked')
        after = self.rows()
        self.assertEqual([i for i in after if after[i][0] == 1], [ids[0]])
        self.assertEqual(set(after), set(ids))
        for i in ids:
            self.assertTrue(os.path.exists(before[i][1]), before[i][1])
        # The sorted lists filter on it: the artist's titles no longer offer it.
        self.tap_id('RVIXPLR_MN', 1004)
        time.sleep(1)
        self.s.screenshot('sorted')
        rc, out = self.s.wintool('items', 'RVIXPLR_MN', 1405)
        listed = out.splitlines()[1:]
        self.assertNotIn(after[ids[0]][2], listed)
        self.assertIn(after[ids[1]][2], listed)
        self.assertEqual(self.s.close_tunedeck(proc), 0)

    # Known open fault: the row goes and the other files stay, but under Wine the played file is
    # still on the disk afterwards, with no failure reported to the player.
    @unittest.expectedFailure
    def test_delete_removes_exactly_the_playing_file(self):
        proc, before, ids = self.start_playing_first()
        self.answer(2003, 'delete-asked')
        after = self.rows()
        self.assertEqual(set(after), set(ids[1:]))
        for i in ids[1:]:
            self.assertTrue(os.path.exists(before[i][1]), before[i][1])
        end = time.time() + 5
        while time.time() < end and os.path.exists(before[ids[0]][1]):
            time.sleep(0.2)
        self.assertFalse(os.path.exists(before[ids[0]][1]))
        self.assertEqual(self.s.close_tunedeck(proc), 0)


if __name__ == '__main__':
    tdharness.main()
