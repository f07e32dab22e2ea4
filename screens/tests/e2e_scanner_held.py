"""Quit, and "Delete database", while the Scanner's thread is held inside a library operation:
a "Clean database" waiting for the lock another program holds on the library file. The
program closes within its usual time, with exit code 0 and no message box; the thread never
writes the library after that, not even once the lock is let go; both files are sound and the
next start is normal."""
import os
import sqlite3
import time
from contextlib import closing

import tdharness
from tdharness import E2ETestCase
from tdsettings import OK_BUTTON, SettingsScreen

CLEAN, DELETE = 7, 8
# A text no title uses: the clean-up removes it.
ORPHAN = "INSERT INTO Talbum(val) VALUES('Orphaned album')"


class HeldScanner(SettingsScreen, E2ETestCase):
    def library(self):
        return os.path.join(self.s.data_folder(), 'Tunedeck.sql')

    def orphans(self):
        with closing(sqlite3.connect(f'file:{self.library()}?mode=ro', uri=True)) as c:
            return c.execute("SELECT COUNT(*) FROM Talbum WHERE val = 'Orphaned album'").fetchone()[0]

    def assert_sound(self):
        for name in ('Tunedeck.sql', 'Tunedeck.cfg'):
            with closing(self.s.db(name)) as c:
                self.assertEqual(c.execute('PRAGMA integrity_check').fetchone()[0], 'ok', name)

    def start_with_orphan(self):
        proc, _ = self.s.start_on_empty_library()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        with closing(sqlite3.connect(self.library())) as c:
            c.execute(ORPHAN)
            c.commit()
        proc, _ = self.s.start_on_empty_library()
        self.open_settings()
        return proc

    def clean_while_locked(self):
        """Taps "Clean database" while another program holds the library locked: the clean-up
        waits for the lock inside the library."""
        self.select_option(CLEAN)
        holder = sqlite3.connect(self.library(), isolation_level=None, timeout=0)
        holder.execute('BEGIN EXCLUSIVE')
        self.tap(self.widget('RVIX_STTNGS', OK_BUTTON))
        time.sleep(1.0)
        return holder

    def next_start_cleans_up(self):
        proc = self.s.start_on_empty_library()[0]
        self.open_settings()
        self.select_option(CLEAN)
        self.tap(self.widget('RVIX_STTNGS', OK_BUTTON))
        self.wait_for('the clean-up', lambda: self.orphans() == 0)
        self.s.assert_no_dialogs()
        self.assertEqual(self.s.close_tunedeck(proc), 0)

    def test_quit_while_the_clean_up_waits_for_a_lock(self):
        proc = self.start_with_orphan()
        holder = self.clean_while_locked()
        start = time.time()
        code = self.s.close_tunedeck(proc, timeout=30)
        took = time.time() - start
        print(f'quit took {took:.1f} s')
        holder.execute('ROLLBACK')
        holder.close()
        self.assertEqual(code, 0)
        # The Scanner waited its usual time for the held thread (so the lock did hold it), and
        # not much more.
        self.assertGreater(took, 2.0)
        self.assertLess(took, 8.0)
        time.sleep(1.0)
        self.assertEqual(self.orphans(), 1, 'the clean-up ran after the program had closed')
        self.assert_sound()
        self.next_start_cleans_up()

    def test_delete_database_while_the_clean_up_waits_for_a_lock(self):
        proc = self.start_with_orphan()
        holder = self.clean_while_locked()
        self.select_option(DELETE)
        self.tap(self.widget('RVIX_STTNGS', OK_BUTTON))
        self.s.dismiss_dialog(('Are you really sure?', 'Delete database'))
        time.sleep(4.0)  # the Scanner's wait for its thread, then the deletion
        holder.execute('ROLLBACK')
        holder.close()
        time.sleep(1.5)  # a thread still using the old connection would go on now
        self.s.assert_no_dialogs()
        self.assertEqual(self.orphans(), 0)
        with closing(self.s.db('Tunedeck.sql')) as c:
            self.assertEqual(c.execute('SELECT COUNT(*) FROM Tgenre').fetchone()[0], 148)
        self.assert_sound()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        with closing(sqlite3.connect(self.library())) as c:
            c.execute(ORPHAN)
            c.commit()
        self.next_start_cleans_up()


if __name__ == '__main__':
    tdharness.main()
