"""The player's side of the end-to-end tests: a generated library of real MP3 files scanned into
the database, the saved title and queue, the library and configuration read back, and the
player's buttons tapped where the layout formulas put them."""
import os
import sqlite3
import subprocess
import sys

import tdharness
from tdlayout import player_buttons

FIXTURES = os.path.join(tdharness.SOURCE, 'tools', 'fixtures', 'make_fixtures.py')
SCANFOLDER = os.path.join(tdharness.BUILD, 'playback', 'scanfolder.exe')


class PlayerLibrary:
    """Mixed into an E2ETestCase (it uses self.s and the assertions)."""

    def make_library(self, durations, per_folder=20, albums=10):
        lib = os.path.join(self.s.out, 'lib')
        subprocess.run([sys.executable, FIXTURES, lib, '--files', str(len(durations)), '--per-folder', str(per_folder),
                        '--albums', str(albums),
                        '--untagged-every', '0', '--duration', *[str(d) for d in durations],
                        '--cache', os.path.join(tdharness.BUILD, 'e2e-out', 'fixture-cache')],
                       check=True, stdout=subprocess.DEVNULL)
        proc = self.s.start(SCANFOLDER, self.s.windows_path(lib))
        self.assertEqual(self.s.wait_exit(proc, 120), 0)
        with self.s.db('Tunedeck.sql') as c:
            rows = c.execute('SELECT m.id, f.val FROM Tmedia m JOIN Tfile f ON f.id = m.file '
                             'WHERE m.id > 0 ORDER BY f.val').fetchall()
        self.assertEqual(len(rows), len(durations))
        # Files are named in generation order, so sorting by path gives the durations' order.
        return [r[0] for r in rows], {r[0]: self.linux_path(r[1]) for r in rows}

    @staticmethod
    def linux_path(windows_path):
        return windows_path[2:].replace('\\', '/')

    def save_queue(self, ids):
        with sqlite3.connect(os.path.join(self.s.data_folder(), 'Tunedeck.cfg')) as c:
            c.execute('DELETE FROM Tplaying')
            c.executemany('INSERT INTO Tplaying (id) VALUES (?)', [(i,) for i in ids])

    def queue(self):
        with self.s.db('Tunedeck.cfg') as c:
            return [r[0] for r in c.execute('SELECT id FROM Tplaying ORDER BY x')]

    def history(self):
        with self.s.db('Tunedeck.cfg') as c:
            return [r[0] for r in c.execute('SELECT id FROM Thistory ORDER BY x')]

    def score(self, media_id):
        with self.s.db('Tunedeck.sql') as c:
            return c.execute('SELECT rating FROM Tmedia WHERE id = ?', (media_id,)).fetchone()[0] or 0

    def playtime(self, media_id):
        with self.s.db('Tunedeck.sql') as c:
            return c.execute('SELECT playtime FROM Tmedia WHERE id = ?', (media_id,)).fetchone()[0] or 0

    def player_origin(self):
        for child in self.s.children(tdharness.MAIN_WINDOW):
            if child['class'] == 'RVIX_PLYR':
                return child
        raise AssertionError('no player screen')

    def tap(self, name):
        p = self.player_origin()
        self.s.tap_rect(p, *player_buttons(p['width'], p['height'])[name])
