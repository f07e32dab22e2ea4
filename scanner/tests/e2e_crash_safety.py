"""Power cuts during a scan: a library folder of 5,000 generated MP3 files is rescanned from
the settings screen and the program's Wine process is killed outright (SIGKILL) at a random
moment of the walk, 20 times; each start is the next scan that gets killed (once every file is
stored, each title is put out of date first, so that the rescan writes). After every kill
both database files pass SQLite's integrity check, every title stored so far is whole, and
the next start shows no message box. A last rescan, left to finish, completes the library.

The kill moments come from a seeded generator (TD_CRASH_SEED, default 11) and are logged,
so a failing round can be replayed."""
import os
import random
import sqlite3
import time

import tdharness
from tdharness import E2ETestCase
from tdscan import DialogWatch, Library, Log, Screens, make_library, power_cut, wait_quiet, wait_until

FILES = 5000
KILLS = 20
SEED = int(os.environ.get('TD_CRASH_SEED', '11'))
EARLIEST, LATEST = 0.2, 7.0  # seconds from the rescan tap to the kill


class CrashSafety(E2ETestCase):
    def expected(self, manifest, lib):
        root = self.s.windows_path(lib)
        return {r['hash']: (root + '\\' + r['path'].replace('/', '\\'), r['title']) for r in manifest}

    def check_titles_whole(self, expected, path=None):
        """Every stored title is one of the tree's files with its own path and title: no title
        is half written."""
        media = self.lib.media(path)
        for h, m in media.items():
            self.assertIn(h, expected, f'a title with an unknown hash {h}')
            path, title = expected[h]
            self.assertEqual((m['path'], m['title']), (path.encode('ascii'), title.encode('ascii')))
        return len(media)

    def untouched(self):
        """Titles the last rescan has not reached yet (-1 while the file cannot be read)."""
        try:
            rows = self.lib.query('SELECT COUNT(*), SUM(title = 1) FROM Tmedia WHERE id > 0')[0]
        except sqlite3.Error:
            return -1
        return FILES - rows[0] + (rows[1] or 0)

    def start_and_check(self, titles):
        """Starts the program; it shows no message box, except the empty-library notice while
        no title was stored yet."""
        proc, _ = self.s.start_tunedeck(60)
        if titles == 0:
            self.s.dismiss_dialog(self.s.EMPTY_LIBRARY)
        else:
            # The empty-library check runs a second after the start; a box that comes later is
            # seen by the watch during the scan.
            time.sleep(1.5)
            self.s.assert_no_dialogs()
        return proc

    def test_kills_during_scans_leave_both_files_sound(self):
        lib = os.path.join(self.s.out, 'lib')
        log = Log(self.s, 'kills.log')
        made = time.time()
        manifest = make_library(lib, '--files', FILES, '--per-folder', 50, '--duration', 1)
        self.assertEqual(len(manifest), FILES)
        log(f'{FILES} files generated in {time.time() - made:.1f} s; seed {SEED}')
        expected = self.expected(manifest, lib)
        self.lib = Library(self.s)
        screens = Screens(self.s)

        # First start on an empty library creates both files; then the folder is registered
        # as the user's library folder.
        proc, _ = self.s.start_on_empty_library(60)
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.lib.add_root(lib)

        rng = random.Random(SEED)
        delays = [rng.uniform(EARLIEST, LATEST) for _ in range(KILLS)]
        survived, journals, journal = 0, 0, False
        began = time.time()
        titles = 0
        for n, delay in enumerate(delays, 1):
            if titles and not journal:
                # A rescan writes only what differs from the file: every stored title's original
                # album is put out of date, so the walk writes again as a first scan does. A
                # journal left by the kill stays for the program's own start to roll back.
                with sqlite3.connect(self.lib.path()) as c:
                    c.execute('UPDATE Tmedia SET album_org = album_org + 100000 WHERE id > 0')
                c.close()
            proc = self.start_and_check(titles)
            screens.rescan()
            tapped = time.time()
            # Boxes are looked for on the side, so the kill comes at its planned moment.
            with DialogWatch(self.s, period=0.5) as watch:
                time.sleep(max(0.0, delay - (time.time() - tapped)))
                changed = self.lib.modified()
                moment = time.time() - tapped
                power_cut(self.s, proc)
            watch.check()
            writing = changed is not None and time.time_ns() - changed[0] < 1_500_000_000
            library, journal, copy = self.lib.integrity('Tunedeck.sql', os.path.join(self.s.out, 'check'))
            config, _, _ = self.lib.integrity('Tunedeck.cfg', os.path.join(self.s.out, 'check'))
            journals += journal
            log(f'kill {n:2d}: planned {delay:.2f} s, killed {moment:.2f} s after the rescan tap; '
                f'{titles} titles before; library written in the last 1.5 s: {writing}; '
                f'journal left: {journal}; integrity {library} / {config}')
            self.assertEqual(library, 'ok', f'library file after kill {n}')
            self.assertEqual(config, 'ok', f'configuration file after kill {n}')
            # Read from the checked copy: the program's next start rolls a journal back, and
            # until then the file itself is not for reading.
            before = titles
            titles = self.check_titles_whole(expected, copy)
            log(f'         {titles} whole titles')
            self.assertGreaterEqual(titles, before, 'titles stored before the kill were lost')
            survived += 1
        log(f'{survived} of {KILLS} kills survived in {time.time() - began:.0f} s; '
            f'{journals} left a journal to roll back')

        # Every title's text is put out of date, so that only a walk over every file can
        # bring all of them back; then one rescan is left to finish. A rescan opens only the
        # files it has no note of as they are listed now (a change made behind its back, to
        # the library rather than the files, is not seen), so the notes go too.
        proc = self.start_and_check(titles)
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        before = self.check_titles_whole(expected)
        with sqlite3.connect(self.lib.path()) as c:
            c.execute('UPDATE Tmedia SET title = 1, title_org = 1 WHERE id > 0')
            c.execute('DELETE FROM Tseen')
        c.close()
        proc = self.start_and_check(before)
        scan_began = time.time()
        screens.rescan()
        wait_until('every file stored and its title read again', lambda: self.untouched() == 0, 600, self.s, step=2)
        ended = wait_quiet(self.lib, 5, 300)
        log(f'last rescan: {before} titles before, {FILES} after; walk took about {ended - scan_began:.0f} s')
        self.s.assert_no_dialogs()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(self.check_titles_whole(expected), FILES)
        self.assertEqual(self.lib.query('SELECT COUNT(*) FROM Tmedia WHERE id > 0 AND title = 1')[0][0], 0)
        self.assertEqual(sorted(self.lib.media()), sorted(expected))
        for name in ('Tunedeck.sql', 'Tunedeck.cfg'):
            self.assertEqual(self.lib.integrity(name, os.path.join(self.s.out, 'check'))[0], 'ok')


if __name__ == '__main__':
    tdharness.main()
