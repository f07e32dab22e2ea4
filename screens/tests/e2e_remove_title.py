"""The remove-file dialog over the playing title, with taps: REMOVE marks it invalid, keeps its
file, and the sorted lists no longer offer it; DELETE removes exactly that title's row and
file, also when the title itself waits in the queue; a file already gone is reported and
only its row goes."""
import os
import subprocess
import sys
import time
from contextlib import closing

import tdharness
from tdharness import E2ETestCase

FIXTURES = os.path.join(tdharness.SOURCE, 'tools', 'fixtures', 'make_fixtures.py')
SCANFOLDER = os.path.join(tdharness.BUILD, 'playback', 'scanfolder.exe')


class RemoveTitle(E2ETestCase):
    def answer(self, button_id, label):
        self.s.tap_child(1123, parent='RVIX_PLYR')
        self.s.wait_window('RVIX_REMOVE')
        time.sleep(0.5)
        self.s.screenshot(label)
        self.s.tap_child(button_id, 'RVIX_REMOVE')
        # The dialog goes after the player's answer, which may be a message box first.
        end = time.time() + 10
        while time.time() < end and self.s.find_window('RVIX_REMOVE') and not self.s.dialogs():
            time.sleep(0.2)
        time.sleep(1)

    def rows(self):
        with closing(self.s.db('Tunedeck.sql')) as c:
            return {r[0]: (r[1], r[2][2:].replace('\\', '/'), r[3]) for r in c.execute(
                'SELECT m.id, m.invalid, f.val, t.val FROM Tmedia m JOIN Tfile f ON f.id = m.file '
                'JOIN Ttitle t ON t.id = m.title WHERE m.id > 0')}

    def media(self):
        """Every Tmedia row, whole, by id."""
        with closing(self.s.db('Tunedeck.sql')) as c:
            return {r[0]: r for r in c.execute('SELECT * FROM Tmedia WHERE id > 0')}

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
        self.s.tap_child(1004, parent=tdharness.MAIN_WINDOW)
        time.sleep(1)
        self.s.screenshot('sorted')
        rc, out = self.s.wintool('items', tdharness.MAIN_WINDOW, 1405)
        listed = out.splitlines()[1:]
        self.assertNotIn(after[ids[0]][2], listed)
        self.assertIn(after[ids[1]][2], listed)
        self.assertEqual(self.s.close_tunedeck(proc), 0)

    def assert_only_it_went(self, gone, before, media_before):
        """The title's row is gone, every other row is exactly as it was, its file is gone and
        every other file is still there, and no queue row is left of it."""
        self.assertEqual(self.media(), {i: r for i, r in media_before.items() if i != gone})
        for i in before:
            self.assertEqual(os.path.exists(before[i][1]), i != gone, before[i][1])
        rc, out = self.s.wintool('items', tdharness.MAIN_WINDOW, 1115)
        queue = out.splitlines()[1:]
        self.assertTrue(queue)
        self.assertFalse([row for row in queue if before[gone][2] in row], queue)

    def test_delete_removes_exactly_the_playing_file_and_reports_one_already_gone(self):
        # Eight titles picked in order fill the queue with every one of them, the playing title
        # too: the advance must not start it again from the file being deleted.
        proc, before, ids = self.start_playing_first()
        rc, out = self.s.wintool('items', tdharness.MAIN_WINDOW, 1115)
        self.assertTrue([row for row in out.splitlines()[1:] if before[ids[0]][2] in row])
        media_before = self.media()
        self.answer(2003, 'delete-asked')
        self.s.screenshot('deleted')
        self.assertEqual(self.s.dialogs(), [])
        self.assert_only_it_went(ids[0], before, media_before)
        del before[ids[0]]

        # The title that followed plays now; its file goes behind the program's back.
        with closing(self.s.db('Tunedeck.sql')) as c:
            [(stored,)] = c.execute('SELECT f.val FROM Tmedia m JOIN Tfile f ON f.id = m.file WHERE m.id = ?',
                                    (ids[1],)).fetchall()
        os.remove(before[ids[1]][1])
        media_before = self.media()
        self.answer(2003, 'delete-gone-asked')
        self.s.screenshot('gone-reported')
        self.s.dismiss_dialog(('Tunedeck', 'The file is already gone: ' + stored))
        # The row goes once the box has returned, which under Wine can take a second or two.
        self.wait_for('the row of the title already gone', lambda: ids[1] not in self.media(), 15)
        self.assert_only_it_went(ids[1], before, media_before)
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(int(self.s.config()['CurrentMedia']), ids[2])


if __name__ == '__main__':
    tdharness.main()
