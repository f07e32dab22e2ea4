"""What the end-to-end tests of the scanner share: a generated library registered as the user's
library folder, the settings screen's rescan tapped like a person would, the running
program found and killed like a power cut, and the library files read back and checked."""
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import threading
import time

import tdharness
from tdlayout import B, SETTINGS_BUTTON, settings_row

FIXTURES = os.path.join(tdharness.SOURCE, 'tools', 'fixtures', 'make_fixtures.py')
FIXTURE_CACHE = os.path.join(tdharness.BUILD, 'e2e-out', 'fixture-cache')


def make_library(folder, *args):
    """Generates a fixture tree and returns its manifest rows as dictionaries."""
    subprocess.run([sys.executable, FIXTURES, folder, '--clean', '--cache', FIXTURE_CACHE, *[str(a) for a in args]],
                   check=True, stdout=subprocess.DEVNULL)
    rows = []
    with open(folder.rstrip('/') + '.manifest.tsv', encoding='utf-8') as f:
        header = f.readline().rstrip('\n').split('\t')
        for line in f:
            row = dict(zip(header, line.rstrip('\n').split('\t')))
            for k in ('stored', 'year', 'track', 'genre', 'hash'):
                row[k] = int(row[k])
            rows.append(row)
    return rows


class Library:
    """The program's library and configuration files of one session, read from outside."""

    def __init__(self, session):
        self.s = session

    def path(self, name='Tunedeck.sql'):
        return os.path.join(self.s.data_folder(), name)

    def add_root(self, folder):
        """Registers the folder as a library folder, as adding it on the settings screen leaves
        it; the program must not be running."""
        with sqlite3.connect(self.path()) as c:
            c.execute('INSERT INTO Troot(val) VALUES(?)', (self.s.windows_path(folder),))
        c.close()

    def query(self, sql, *params, path=None):
        """Rows of a query with texts as bytes: the library holds 8-bit text of the code page.
        path: another copy of the library file."""
        c = sqlite3.connect(f'file:{path or self.path()}?mode=ro', uri=True)
        try:
            c.text_factory = bytes
            return c.execute(sql, params).fetchall()
        finally:
            c.close()

    def titles(self):
        """Titles stored so far; 0 while the file cannot be read (a writer holds it)."""
        try:
            return self.query('SELECT COUNT(*) FROM Tmedia WHERE id > 0')[0][0]
        except sqlite3.Error:
            return 0

    def media(self, path=None):
        """Every title by hash: path, title, artist, album, year text, track, genre, rating."""
        rows = self.query(
            'SELECT m.hash, f.val, t.val, a.val, al.val, y.val, m.track, m.genre, m.rating, m.id FROM Tmedia m '
            'LEFT JOIN Tfile f ON f.id = m.file LEFT JOIN Ttitle t ON t.id = m.title '
            'LEFT JOIN Tartist a ON a.id = m.artist LEFT JOIN Talbum al ON al.id = m.album '
            'LEFT JOIN Tyear y ON y.id = m.year WHERE m.id > 0', path=path)
        out = {}
        for r in rows:
            if r[0] in out:
                raise AssertionError(f'two titles with hash {r[0]}')
            out[r[0]] = dict(path=r[1], title=r[2], artist=r[3], album=r[4], year=r[5], track=r[6], genre=r[7],
                             rating=r[8], id=r[9])
        return out

    def modified(self):
        """The library file's modification time and size: they change with every write."""
        try:
            st = os.stat(self.path())
            return st.st_mtime_ns, st.st_size
        except OSError:
            return None

    def integrity(self, name, scratch):
        """PRAGMA integrity_check of a copy of the file with its journal, as the next opener
        finds them: a journal left by a killed writer is rolled back first, as it would be.
        Returns (answer, whether a journal was left, the checked copy)."""
        os.makedirs(scratch, exist_ok=True)
        copy = os.path.join(scratch, name)
        for suffix in ('', '-journal'):
            if os.path.exists(copy + suffix):
                os.remove(copy + suffix)
        shutil.copyfile(self.path(name), copy)
        journal = os.path.exists(self.path(name) + '-journal')
        if journal:
            shutil.copyfile(self.path(name) + '-journal', copy + '-journal')
        c = sqlite3.connect(copy)
        try:
            answer = '; '.join(r[0] for r in c.execute('PRAGMA integrity_check'))
        finally:
            c.close()
        return answer, journal, copy


def wait_until(what, check, timeout, session=None, step=0.3):
    end = time.time() + timeout
    while time.time() < end:
        if check():
            return
        time.sleep(step)
    if session:
        session.screenshot('timeout')
    raise AssertionError(f'{what} did not happen within {timeout} s')


def wait_quiet(library, quiet_seconds, timeout, watcher=None):
    """Waits until the library file has not changed for quiet_seconds: the scanner writes it
    for every file, so a walk has ended (or stopped) by then."""
    end = time.time() + timeout
    last, since = library.modified(), time.time()
    while time.time() < end:
        time.sleep(0.5)
        if watcher:
            watcher.check()
        now = library.modified()
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= quiet_seconds:
            return time.time() - quiet_seconds
    raise AssertionError(f'the library file kept changing for {timeout} s')


class Screens:
    """Taps on the main window's buttons and on the settings screen, at the places the layout
    formulas give them."""

    def __init__(self, session):
        self.s = session
        self.places = {}

    def children(self):
        """The main window's screens and buttons, looked up once: the window keeps its
        geometry across screens and starts."""
        if 'children' not in self.places:
            self.places['children'] = self.s.children(tdharness.MAIN_WINDOW)
        return self.places['children']

    def screen(self, cls):
        for c in self.children():
            if c['class'] == cls:
                return c
        raise AssertionError(f'no {cls} screen')

    def tap_main_button(self, button_id):
        self.s.tap_centre(next(c for c in self.children() if c['id'] == button_id))

    def rescan(self):
        """Settings screen, then the rescan button below the add and remove buttons. The places
        are looked up once: the window keeps its geometry across starts."""
        self.tap_main_button(SETTINGS_BUTTON)
        if 'rescan' not in self.places:
            settings = self.screen('RVIX_STTNGS')
            H = settings['height']
            E = settings_row(H)
            self.places['rescan'] = (settings['screen_x'] + B // 2, settings['screen_y'] + H // 2 + 2 * E + E // 2)
        self.s.click(*self.places['rescan'])


def tap_ok(session):
    """Taps the OK button of the open message box, as a person would; a box that another
    thread shows without an owner does not have the keyboard focus."""
    buttons = session.children('#32770')
    for b in buttons:
        if b['class'].lower() == 'button' and b['text'].replace('&', '') == 'OK':
            session.tap_centre(b)
            return
    raise AssertionError(f'no OK button on the message box: {buttons}')


def tunedeck_pids(session):
    """The Wine processes running Tunedeck.exe in this session's prefix."""
    pids = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/comm') as f:
                if f.read().strip() != 'Tunedeck.exe':
                    continue
            with open(f'/proc/{entry}/environ', 'rb') as f:
                env = f.read().split(b'\0')
        except OSError:
            continue
        if b'WINEPREFIX=' + session.prefix.encode() in env:
            pids.append(int(entry))
    return pids


def power_cut(session, proc):
    """Kills the program's Wine process outright (SIGKILL): no message, no clean-up, as when
    the car's power goes."""
    pids = tunedeck_pids(session)
    if not pids:
        raise AssertionError('no Tunedeck.exe process to kill')
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    end = time.time() + 20
    while time.time() < end and tunedeck_pids(session):
        time.sleep(0.05)
    if tunedeck_pids(session):
        raise AssertionError('Tunedeck.exe survived SIGKILL')
    # The Wine server drops the dead process's windows on its own time; a program started
    # while the old main window is still listed would take it for a running instance, and
    # the test would take it for the new program's window.
    while time.time() < end and session.find_window(tdharness.MAIN_WINDOW):
        time.sleep(0.1)
    if session.find_window(tdharness.MAIN_WINDOW):
        raise AssertionError("the killed program's main window is still listed")
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    return pids


class DialogWatch:
    """Looks for open message boxes every few seconds on a thread of its own, so a box is seen
    while the test is busy tapping; check() fails the test once one was seen."""

    def __init__(self, session, period=2.0):
        self.s = session
        self.period = period
        self.seen = []
        self.looks = 0
        self._stop = threading.Event()
        self._out = os.path.join(session.out, 'dialogwatch.out')
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(timeout=60)

    def dialogs(self):
        with open(self._out, 'w') as out:
            subprocess.run(['wine', os.path.join(tdharness.TOOLS, 'wintool.exe'), 'dialogs'], env=self.s.env,
                           stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=60)
        with open(self._out) as out:
            return [tuple(line.split('\t', 1)) for line in out.read().splitlines() if '\t' in line]

    def _run(self):
        while not self._stop.is_set():
            boxes = self.dialogs()
            self.looks += 1
            if boxes and not self.seen:
                self.seen = boxes
                self.s.screenshot('dialog-seen')
            self._stop.wait(self.period)

    def check(self):
        if self.seen:
            raise AssertionError('message box appeared: ' + '; '.join(f'[{c}] {t}' for c, t in self.seen))


class Log:
    """Prints a line and keeps it in the test's own log file."""

    def __init__(self, session, name):
        self.path = os.path.join(session.out, name)
        open(self.path, 'w').close()

    def __call__(self, text):
        print(text, flush=True)
        with open(self.path, 'a') as f:
            f.write(text + '\n')
