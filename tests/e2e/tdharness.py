"""End-to-end harness: drives the real Tunedeck.exe like a person would.

Each Session has its own Wine prefix (a copy of the build's prepared one), its own Xvfb
display, and its own output folder for screenshots. Pointer input goes through xdotool,
window lookups through tools/wintool.exe running in the same Wine session, and the
database files are read back from the prefix's application-data folder.
"""
import getpass
import os
import shutil
import sqlite3
import subprocess
import time
import unittest

BUILD = os.environ.get('TD_BUILD') or os.path.abspath(os.path.join(os.path.dirname(__file__), '../../build'))
SOURCE = os.environ.get('TD_SOURCE') or os.path.abspath(os.path.join(os.path.dirname(__file__), '../..'))
TUNEDECK = os.path.join(BUILD, 'Tunedeck.exe')
TOOLS = os.path.join(BUILD, 'tools')
# The class of Tunedeck's main window, which holds every screen.
MAIN_WINDOW = 'RVIXPLR_MN'


def copy_prefix(source, target):
    """A copy of the build's prepared prefix. Unit tests run in that prefix at the same time:
    they make and remove folders in its Temp folders, and its server rewrites the registry
    files through temporary files. What vanishes during the copy was never the prefix's own."""
    def temp_contents(folder, names):
        in_users = os.path.basename(os.path.dirname(os.path.dirname(folder))) == 'users'
        return names if in_users and os.path.basename(folder) == 'Temp' else []
    try:
        shutil.copytree(source, target, symlinks=True, ignore=temp_contents)
    except shutil.Error as e:
        lasting = [err for err in e.args[0] if os.path.lexists(err[0])]
        if lasting:
            raise


class Session:
    """One isolated run: prefix, display, processes; torn down by close()."""

    def __init__(self, name, width=1024, height=768):
        self.name = name
        self.out = os.path.join(BUILD, 'e2e-out', name)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.prefix = os.path.join(self.out, 'prefix')
        copy_prefix(os.path.join(BUILD, 'wineprefix'), self.prefix)
        shutil.rmtree(self.data_folder(), ignore_errors=True)
        # Xvfb picks a free display itself and tells us which: no race between parallel tests.
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_fd), '-screen', '0', f'{width}x{height}x24',
                                      '-nolisten', 'tcp'], pass_fds=(write_fd,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            self.display = ':' + f.readline().strip()
        self.env = dict(os.environ)
        self.env.update({
            'WINEPREFIX': self.prefix,
            'DISPLAY': self.display,
            'WINEDEBUG': '-all',
            'WINEDLLOVERRIDES': 'winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d',
        })
        for _ in range(100):
            if subprocess.run(['xdpyinfo', '-display', self.display], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.1)
        self.procs = []
        self.shots = 0
        # Bring the Wine session up once before anything races to start it.
        self.wintool('dialogs')

    # ---- processes -----------------------------------------------------------------------
    def start(self, program=TUNEDECK, *args):
        # Output goes to a file: a pipe would stay open as long as any Wine helper process
        # that inherited it lives, and readers would wait for that.
        log = open(os.path.join(self.out, f'{os.path.basename(program)}-{len(self.procs)}.log'), 'w')
        proc = subprocess.Popen(['wine', program, *args], env=self.env, cwd=self.out,
                                stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(proc)
        return proc

    def start_tunedeck(self, timeout=30):
        proc = self.start()
        try:
            geometry = self.wait_window(MAIN_WINDOW, timeout)
        except AssertionError as e:
            raise AssertionError(f'{e}; {self.describe(proc)}') from None
        return proc, geometry

    EMPTY_LIBRARY = ('Tunedeck', 'Please go to the settings window to add one or more folders containing music or '
                     'video files.')

    def start_on_empty_library(self, timeout=30):
        """Starts the program on a library without titles: the player says so once, and the user
        closes that notice."""
        proc, geometry = self.start_tunedeck(timeout)
        self.dismiss_dialog(self.EMPTY_LIBRARY)
        return proc, geometry

    def wintool(self, *args, timeout=60):
        out_path = os.path.join(self.out, 'wintool.out')
        for attempt in range(3):
            with open(out_path, 'w') as out:
                r = subprocess.run(['wine', os.path.join(TOOLS, 'wintool.exe'), *[str(a) for a in args]], env=self.env,
                                   stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=timeout)
            with open(out_path) as out:
                text = out.read()
            # 127 with no output: Wine did not get the probe running at all, even with the
            # program on screen and answering; the probe has done nothing yet, so it is
            # simply started again. Its own answers are 0, 1 and 2.
            if r.returncode != 127 or text:
                break
        return r.returncode, text

    @staticmethod
    def parse_geometry(line):
        return {k: int(v, 0) for k, v in (kv.split('=') for kv in line.split())}

    def wait_window(self, cls, timeout=30):
        rc, out = self.wintool('wait', cls, int(timeout * 1000), timeout=timeout + 30)
        if rc != 0:
            raise AssertionError(f'no window of class {cls} within {timeout} s; dialogs: {self.dialogs()}')
        return self.parse_geometry(out.strip().splitlines()[-1])

    def find_window(self, cls):
        rc, out = self.wintool('find', cls)
        return self.parse_geometry(out.strip().splitlines()[-1]) if rc == 0 else None

    def children(self, cls):
        rc, out = self.wintool('children', cls)
        rows = []
        for line in out.splitlines():
            f = line.split('\t')
            if len(f) >= 10:
                rows.append({'class': f[0], 'id': int(f[1]), 'visible': int(f[2]), 'x': int(f[3]), 'y': int(f[4]),
                             'width': int(f[5]), 'height': int(f[6]), 'screen_x': int(f[7]), 'screen_y': int(f[8]),
                             'text': f[9]})
        return rows

    def tree(self, cls):
        """Every window below the top-level window of class cls, with its parent's class and its
        screen rectangle (wintool tree)."""
        rc, out = self.wintool('tree', cls)
        rows = []
        for line in out.splitlines():
            f = line.split('\t')
            if len(f) >= 9:
                rows.append({'class': f[0], 'id': int(f[1]), 'parent': f[2], 'visible': int(f[3]), 'x': int(f[4]),
                             'y': int(f[5]), 'width': int(f[6]), 'height': int(f[7]), 'text': f[8]})
        return rows

    def dismiss_dialog(self, expected=None, timeout=20):
        """Waits for a message box, checks it when told what to expect, and presses Enter on it."""
        boxes = self.wait_dialog(timeout)
        if expected is not None and tuple(t.strip() for t in boxes[0]) != tuple(t.strip() for t in expected):
            raise AssertionError(f'expected message box {expected}, found {boxes}')
        self.xdotool('key', 'Return')
        end = time.time() + timeout
        while time.time() < end and len(self.dialogs()) >= len(boxes):
            time.sleep(0.2)
        return boxes[0]

    def wait_dialog(self, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            boxes = self.dialogs()
            if boxes:
                return boxes
            time.sleep(0.2)
        raise AssertionError(f'no message box within {timeout} s')

    def dialogs(self):
        """Every open message box as (caption, text)."""
        rc, out = self.wintool('dialogs')
        return [tuple(line.split('\t', 1)) for line in out.splitlines() if '\t' in line]

    def describe(self, proc):
        """What became of a started program, for a failure message: running or its exit code,
        the main window, and the last lines it printed (Wine reports an unhandled exception
        there whatever WINEDEBUG says)."""
        state = 'running' if proc.poll() is None else f'exited with {proc.returncode}'
        window = 'a main window' if self.find_window(MAIN_WINDOW) else 'no main window'
        log = os.path.join(self.out, f'{os.path.basename(proc.args[1])}-{self.procs.index(proc)}.log')
        try:
            with open(log, errors='replace') as f:
                tail = f.read()[-1500:]
        except OSError:
            tail = ''
        return f'program {state}, {window}; its output ends: {tail!r}; {self.threads()}'

    def threads(self):
        """The state of each thread of the programs running in this test's prefix, as Linux
        sees them: a hung program shows where its threads wait."""
        found = []
        for pid in filter(str.isdigit, os.listdir('/proc')):
            try:
                with open(f'/proc/{pid}/environ', 'rb') as f:
                    if f'WINEPREFIX={self.prefix}'.encode() not in f.read().split(b'\0'):
                        continue
                with open(f'/proc/{pid}/cmdline', 'rb') as f:
                    name = os.path.basename(f.read().split(b'\0')[0].decode(errors='replace').replace('\\', '/'))
                tasks = []
                for tid in sorted(os.listdir(f'/proc/{pid}/task'), key=int):
                    with open(f'/proc/{pid}/task/{tid}/stat') as f:
                        state = f.read().rsplit(')', 1)[1].split()[0]
                    with open(f'/proc/{pid}/task/{tid}/wchan') as f:
                        tasks.append(f'{state}:{f.read().strip() or "-"}')
                found.append(f'{name}[{pid}] ' + ' '.join(tasks))
            except OSError:
                continue
        return 'threads: ' + ('; '.join(found) if found else 'no program of this prefix runs')

    def wait_exit(self, proc, timeout=30):
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f'program did not exit within {timeout} s; dialogs: {self.dialogs()}')
        return proc.returncode

    def close_tunedeck(self, proc, timeout=30):
        """Closes the main window the way the close box does and returns the exit code."""
        rc, _ = self.wintool('close', MAIN_WINDOW)
        if rc != 0:
            raise AssertionError('no main window to close: ' + self.describe(proc))
        return self.wait_exit(proc, timeout)

    # ---- input and output ----------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(['xdotool', *[str(a) for a in args]], env=self.env, check=True)

    # No --sync on mousemove: when the pointer already stands there it waits for a motion
    # event that never comes (about 15 s), and a held button would keep repeating meanwhile.
    def click(self, x, y, button=1):
        self.xdotool('mousemove', x, y)
        time.sleep(0.1)
        self.xdotool('click', button)
        time.sleep(0.2)

    def tap_centre(self, window):
        """Taps the middle of a window as children() or tree() found it on the screen."""
        x = window['screen_x'] if 'screen_x' in window else window['x']
        y = window['screen_y'] if 'screen_y' in window else window['y']
        self.click(x + window['width'] // 2, y + window['height'] // 2)

    def tap_rect(self, origin, x, y, w, h):
        """Taps the middle of the rectangle (x, y, w, h) given in the client area of origin, a
        window as children() found it: for places that a layout formula gives."""
        self.click(origin['screen_x'] + x + w // 2, origin['screen_y'] + y + h // 2)

    def child(self, control_id, cls=MAIN_WINDOW, parent=None):
        """A control by its id: a direct child of the top-level window of class cls or, given the
        class of its parent, a shown control anywhere below that window."""
        if parent is None:
            rows = [c for c in self.children(cls) if c['id'] == control_id]
        else:
            rows = [c for c in self.tree(cls) if c['parent'] == parent and c['id'] == control_id and c['visible']]
        if not rows:
            raise AssertionError(f'no control {control_id} in {parent or cls}')
        return rows[0]

    def screen(self, cls):
        """The main window's screen of window class cls, as children() lists it."""
        for c in self.children(MAIN_WINDOW):
            if c['class'] == cls:
                return c
        raise AssertionError(f'no {cls} screen')

    def tap_child(self, control_id, cls=MAIN_WINDOW, parent=None):
        """Taps a control by its id, where it is on the screen now (see child())."""
        self.tap_centre(self.child(control_id, cls, parent))

    def press(self, x, y):
        self.xdotool('mousemove', x, y)
        time.sleep(0.1)
        self.xdotool('mousedown', 1)

    def release(self, x, y):
        self.xdotool('mousemove', x, y)
        time.sleep(0.1)
        self.xdotool('mouseup', 1)

    def screenshot(self, label):
        self.shots += 1
        path = os.path.join(self.out, f'{self.shots:02d}-{label}.png')
        subprocess.run(['import', '-display', self.display, '-window', 'root', path], check=True)
        return path

    def image(self, path):
        """The whole screenshot in memory, for checking many pixels at once."""
        return Image(path)

    def pixel(self, path, x, y):
        out = subprocess.run(['convert', path, '-format', f'%[pixel:p{{{x},{y}}}]', 'info:-'],
                             capture_output=True, text=True, check=True).stdout.strip()
        return parse_colour(out)

    # ---- data -------------------------------------------------------------------------------
    def data_folder(self):
        return os.path.join(self.prefix, 'drive_c', 'users', getpass.getuser(), 'AppData', 'Roaming', 'Kelvar')

    def db(self, name):
        """Read-only connection to Tunedeck.sql or Tunedeck.cfg of this session."""
        path = os.path.join(self.data_folder(), name)
        if not os.path.exists(path):
            raise AssertionError(f'{name} does not exist')
        return sqlite3.connect(f'file:{path}?mode=ro', uri=True)

    def config(self):
        with self.db('Tunedeck.cfg') as c:
            return dict(c.execute('SELECT tag, value FROM Tconfig'))

    def set_config(self, **values):
        path = os.path.join(self.data_folder(), 'Tunedeck.cfg')
        with sqlite3.connect(path) as c:
            for k, v in values.items():
                c.execute('INSERT OR REPLACE INTO Tconfig VALUES(?, ?)', (k, str(v)))

    def windows_path(self, linux_path):
        return 'Z:' + os.path.abspath(linux_path).replace('/', '\\')

    # ---- teardown ---------------------------------------------------------------------------
    def assert_no_dialogs(self):
        open_boxes = self.dialogs()
        if open_boxes:
            self.screenshot('dialog-left-open')
            raise AssertionError('message box left open: ' + '; '.join(f'[{c}] {t}' for c, t in open_boxes))

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
        subprocess.run(['wineserver', '-k'], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(['wineserver', '-w'], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=30)
        self.xvfb.kill()
        self.xvfb.wait()
        # Keep screenshots and the databases, drop the bulky prefix.
        data = self.data_folder()
        if os.path.isdir(data):
            shutil.copytree(data, os.path.join(self.out, 'Kelvar'), dirs_exist_ok=True)
        shutil.rmtree(self.prefix, ignore_errors=True)


class Image:
    def __init__(self, path):
        size = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, text=True,
                              check=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], capture_output=True, check=True).stdout

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def colours(self, x0, y0, x1, y1, step=1):
        return {self.pixel(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)}


def parse_colour(text):
    """'srgb(1,2,3)' or 'srgba(...)' -> (r, g, b)."""
    inner = text[text.index('(') + 1:text.index(')')]
    parts = [p.strip() for p in inner.split(',')][:3]
    return tuple(int(round(float(p.rstrip('%')) * (2.55 if p.endswith('%') else 1))) for p in parts)


class E2ETestCase(unittest.TestCase):
    """A test case with a fresh Session per test; it fails if a message box is left open."""

    def setUp(self):
        self.s = Session(f'{type(self).__name__}.{self._testMethodName}')

    def tearDown(self):
        try:
            self.s.assert_no_dialogs()
        finally:
            self.s.close()

    def tap_until(self, what, tap, check, timeout=20, again=3.0):
        """Taps, and taps again every few seconds like a person whose tap went unseen (a busy or
        just started program), until check() is true. Only for taps that do no harm twice."""
        end = time.time() + timeout
        while time.time() < end:
            tap()
            if poll(check, min(again, max(0.2, end - time.time()))):
                return
        self.s.screenshot('timeout')
        raise AssertionError(f'{what} did not happen within {timeout} s of taps')

    def wait_for(self, what, check, timeout=20, step=0.2):
        """Waits until check() is true; a screenshot of the moment it gave up goes with the failure."""
        if not poll(check, timeout, step):
            self.s.screenshot('timeout')
            raise AssertionError(f'{what} did not happen within {timeout} s')


def poll(check, timeout, step=0.2):
    end = time.time() + timeout
    while time.time() < end:
        if check():
            return True
        time.sleep(step)
    return False

def main():
    unittest.main(verbosity=2)
