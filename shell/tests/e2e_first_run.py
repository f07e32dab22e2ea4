"""A first run from scripts/run.sh, as a new user starts it: the folders (the demo library
when none is given) are scanned into the library before Tunedeck starts, a music title of
theirs is the current one and is heard with no tap, and closing Tunedeck ends the script
together with the display it started."""
import csv
import os
import signal
import subprocess
import time

import tdharness
from tdaudio import Recorder
from tdharness import MAIN_WINDOW, E2ETestCase, poll

RUN = os.path.join(tdharness.SOURCE, 'scripts', 'run.sh')
MAKE_FIXTURES = os.path.join(tdharness.SOURCE, 'tools', 'fixtures', 'make_fixtures.py')
DEMO = os.path.join(tdharness.BUILD, 'demo-library')


def media_in(manifest):
    """Paths (relative to the tree) of the files the library takes, from a fixture manifest."""
    with open(manifest, newline='') as f:
        return {row['path'] for row in csv.DictReader(f, delimiter='\t')
                if row['kind'] != 'other' and row['stored'] == '1'}


class FirstRun(E2ETestCase):
    def run_script(self, *folders, display=True):
        env = dict(self.s.env, TUNEDECK_BUILD=tdharness.BUILD, TUNEDECK_PREFIX=self.s.prefix)
        if not display:
            del env['DISPLAY']
        self.log_path = os.path.join(self.s.out, 'run.sh.log')
        log = open(self.log_path, 'w')
        proc = subprocess.Popen([RUN, *folders], env=env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        log.close()
        self.s.procs.append(proc)
        return proc

    def tearDown(self):
        # A script left running is stopped as Ctrl+C would stop it, so that it takes down
        # what it started.
        for p in self.s.procs:
            if p.args[0] == RUN and p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
                try:
                    p.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    pass
        super().tearDown()

    def log(self):
        with open(self.log_path) as f:
            return f.read()

    def library(self, tree):
        """Stored paths below tree, and the current title's path."""
        with self.s.db('Tunedeck.sql') as db:
            paths = [p for (p,) in db.execute('SELECT f.val FROM Tmedia m JOIN Tfile f ON f.id = m.file '
                                              'WHERE m.id > 0')]
            current = self.s.config().get('CurrentMedia')
            row = db.execute('SELECT f.val, a.val FROM Tmedia m JOIN Tfile f ON f.id = m.file '
                             'JOIN Tartist a ON a.id = m.artist WHERE m.id = ?', (current,)).fetchone()
        prefix = self.s.windows_path(tree) + '\\'
        stored = {p[len(prefix):].replace('\\', '/') for p in paths if p.startswith(prefix)}
        return stored, row

    def close_and_wait(self, proc):
        rc, _ = self.s.wintool('close', MAIN_WINDOW)
        self.assertEqual(rc, 0, 'no main window to close')
        try:
            return proc.wait(timeout=90)
        except subprocess.TimeoutExpired:
            raise AssertionError('run.sh still runs after Tunedeck closed:\n' + self.log()) from None

    def test_the_demo_library_is_scanned_first_and_plays_with_no_tap(self):
        proc = self.run_script()
        # The first run of a clone makes the demo library first (about a minute here).
        self.s.wait_window(MAIN_WINDOW, timeout=400)
        time.sleep(1.0)  # the resumed title's graph is built and run right after the window shows
        rec = Recorder(os.path.join(self.s.out, 'playing.raw'))
        time.sleep(3.0)
        rms = rec.stop()
        self.s.screenshot('playing')
        print('recorded RMS after the start:', rms)
        self.assertGreater(rms, 0.05, 'nothing heard from the resumed title')

        stored, current = self.library(DEMO)
        self.assertEqual(media_in(DEMO + '.manifest.tsv'), stored)
        self.assertIsNotNone(current, 'no current title stored')
        self.assertTrue(current[0].lower().endswith('.mp3'), current)
        self.assertNotEqual(current[1], 'Video')
        self.assertEqual(self.close_and_wait(proc), 0)

    def test_a_folder_of_ones_own_without_a_display(self):
        music = os.path.join(self.s.out, 'My Music')
        subprocess.run(['python3', MAKE_FIXTURES, music, '--clean', '--files', '3', '--duration', '20'],
                       check=True, stdout=subprocess.DEVNULL)
        proc = self.run_script(music, display=False)
        # run.sh starts a display of its own and names it.
        if not poll(lambda: 'virtual display :' in self.log(), 300, 0.5):
            self.fail('run.sh named no display of its own:\n' + self.log())
        display = self.log().split('virtual display ')[1].split('.')[0].split()[0]
        self.assertNotEqual(display, self.s.display)
        self.s.env['DISPLAY'] = display
        self.s.wait_window(MAIN_WINDOW, timeout=120)

        stored, current = self.library(music)
        self.assertEqual(media_in(music + '.manifest.tsv'), stored)
        self.assertIsNotNone(current)
        self.assertTrue(current[0].startswith(self.s.windows_path(music) + '\\'), current)
        self.assertEqual(self.close_and_wait(proc), 0)
        # Nothing of the display is left once the script has ended.
        gone = subprocess.run(['xdpyinfo', '-display', display], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode != 0
        self.s.env['DISPLAY'] = self.s.display
        self.assertTrue(gone, f'the display {display} run.sh started still runs')
        self.assertFalse(os.path.exists(f'/tmp/.X{display[1:]}-lock'))


if __name__ == '__main__':
    tdharness.main()
