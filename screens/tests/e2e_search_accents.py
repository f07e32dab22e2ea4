"""Accented titles found with the on-screen keyboard, which types A to Z only: "bjork" lists
the titles of Björk, "motorhead" the one of Motörhead, "beyonce" and "ros" (Sigur Rós)
theirs, each word typed tap by tap and nothing else listed with it; a title in another script
is found by its own letters, so "kino" finds nothing of Кино."""
import os
import sqlite3
import subprocess
import sys
import time
from contextlib import closing

import tdharness
from tdharness import E2ETestCase, poll
from tdlayout import B, SEARCH_BUTTON

FIXTURES = os.path.join(tdharness.SOURCE, 'tools', 'fixtures', 'make_fixtures.py')
SCANFOLDER = os.path.join(tdharness.BUILD, 'playback', 'scanfolder.exe')
SEARCH_LIST = 1505
# Tags given to the first scanned titles, as a scan of files tagged so would store them.
TAGS = [('Björk', 'Jóga'), ('Björk', 'Hyperballad'), ('Motörhead', 'Ace of Spades'), ('Sigur Rós', 'Hoppípolla'),
        ('Beyoncé', 'Halo'), ('Кино', 'Группа крови')]
TYPED = {
    'bjork': ['Björk - Jóga', 'Björk - Hyperballad'],
    'motorhead': ['Motörhead - Ace of Spades'],
    'beyonce': ['Beyoncé - Halo'],
    'ros': ['Sigur Rós - Hoppípolla'],
    'kino': [],
}


class SearchAccents(E2ETestCase):
    def retag(self, lib):
        """Scans the generated files, then gives the first titles the tags above."""
        self.assertEqual(self.s.wait_exit(self.s.start(SCANFOLDER, self.s.windows_path(lib)), 120), 0)
        with closing(sqlite3.connect(os.path.join(self.s.data_folder(), 'Tunedeck.sql'))) as c:
            ids = [r[0] for r in c.execute('SELECT id FROM Tmedia WHERE id > 0 ORDER BY id')]
            for media, (artist, title) in zip(ids, TAGS):
                c.execute('INSERT INTO Tartist(val) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM Tartist WHERE val = ?)',
                          (artist, artist))
                c.execute('INSERT INTO Ttitle(val) VALUES(?)', (title,))
                c.execute('UPDATE Tmedia SET artist = (SELECT id FROM Tartist WHERE val = ?), '
                          'title = (SELECT MAX(id) FROM Ttitle WHERE val = ?) WHERE id = ?', (artist, title, media))
            c.commit()

    def results(self):
        rc, out = self.s.wintool('items', tdharness.MAIN_WINDOW, SEARCH_LIST)
        self.assertEqual(rc, 0, 'no result list')
        return out.splitlines()[1:]

    def test_words_typed_without_accents_find_the_accented_titles(self):
        lib = os.path.join(self.s.out, 'lib')
        subprocess.run([sys.executable, FIXTURES, lib, '--files', '12', '--duration', '1', '--untagged-every', '0',
                        '--cache', os.path.join(tdharness.BUILD, 'e2e-out', 'fixture-cache')],
                       check=True, stdout=subprocess.DEVNULL)
        self.retag(lib)
        self.s.start_tunedeck()
        self.s.tap_child(SEARCH_BUTTON)
        search = self.s.screen('RVIX_MDDB')
        self.s.tap_rect(search, 0, 0, B, B)  # the keyboard shown
        time.sleep(0.5)
        keys = {c['text']: c for c in self.s.tree(tdharness.MAIN_WINDOW)
                if c['parent'] == 'KV_KEYBOARD' and c['visible']}
        for word, expected in TYPED.items():
            for letter in word:
                self.s.tap_centre(keys[letter])
                time.sleep(0.2)
            found = []

            def listed():
                found[:] = self.results()
                return sorted(r.split(' [')[0] for r in found) == sorted(expected)
            if not poll(listed, 20, 0.5):
                self.s.screenshot(f'search-{word}')
                self.fail(f'"{word}" listed {found}, not {expected}')
            self.s.screenshot(f'search-{word}')
            for _ in word:
                self.s.tap_centre(keys['bcksp'])
                time.sleep(0.1)


if __name__ == '__main__':
    tdharness.main()
