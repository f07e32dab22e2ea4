"""The tuner's side of the end-to-end tests: the substitute System Access Service with two
stations, and the program on its tuner screen with ways to look at both."""
import os
import subprocess
import time

import tdharness
from tdharness import E2ETestCase
from tdlayout import B, TUNER_BUTTON

SERVICE = os.path.join(tdharness.TOOLS, 'tunerservice.exe')
STATIONS = """
[station]
frequency = 101.1
signal = 66
stereo = 1
name = KELVAR
text = Kelvar FM news
tp = 1

[station]
frequency = 104.5
signal = 39
stereo = 0
name = CITY 104
"""
KELVAR, CITY = 136, 170


class TunerSession(E2ETestCase):
    """The substitute service, the program on its tuner screen, and ways to look at both."""

    def start_service(self, group_ms=20):
        table = os.path.join(self.s.out, 'stations.txt')
        with open(table, 'w') as f:
            f.write(STATIONS)
        self.service = self.s.start(SERVICE, '--stations', self.s.windows_path(table), '--group-ms', str(group_ms))
        self.wait_for(lambda: self.send('ping') == 'ok', 20, 'the service did not start')

    def send(self, command):
        r = subprocess.run(['wine', SERVICE, '--send', command], env=self.s.env, capture_output=True, text=True,
                           timeout=60)
        return r.stdout.strip()

    def state(self):
        return dict(kv.split('=', 1) for kv in self.send('state').split())

    def wait_for(self, condition, timeout, what):
        end = time.time() + timeout
        while time.time() < end:
            if condition():
                return
            time.sleep(0.2)
        self.s.screenshot('timeout')
        raise AssertionError(what)

    def control(self, cid=None, cls=None):
        """A shown window by control id or class: a screen of the main window, one of its buttons,
        or a control of the tuner screen (other screens reuse the tuner's ids)."""
        rows = self.s.children(tdharness.MAIN_WINDOW)
        _, out = self.s.wintool('children', tdharness.MAIN_WINDOW, 'RVIX_TNR')
        for line in out.splitlines():
            f = line.split('\t')
            if len(f) >= 10:
                rows.append({'class': f[0], 'id': int(f[1]), 'visible': int(f[2]), 'width': int(f[5]),
                             'height': int(f[6]), 'screen_x': int(f[7]), 'screen_y': int(f[8]), 'text': f[9]})
        for c in rows:
            if (cid is None or c['id'] == cid) and (cls is None or c['class'] == cls) and c['visible']:
                return c
        return None

    def tap(self, cid):
        c = self.control(cid)
        if c is None:
            raise AssertionError(f'no control {cid} shown')
        self.s.tap_centre(c)

    def tuner_visible(self):
        return self.control(cls='RVIX_TNR') is not None

    def open_tuner(self):
        # The library is empty: unless the last run ended on the tuner, the player shows first and
        # says so once.
        cfg = os.path.join(self.s.data_folder(), 'Tunedeck.cfg')
        on_tuner = os.path.exists(cfg) and self.s.config().get('RunMode') == '1'
        proc, main = self.s.start_tunedeck() if on_tuner else self.s.start_on_empty_library()
        self.tap(TUNER_BUTTON)
        self.wait_for(self.tuner_visible, 10, 'the tuner screen did not show')
        self.wait_for(lambda: self.state().get('powered') == '1', 10, 'the tuner was not powered up')
        return proc

    def stereo_ink(self, shot, box):
        """Blue text pixels in the band only "STEREO" reaches, left of where "MONO" starts."""
        y0 = box['screen_y'] + 2 * (2 * B // 3) + 9
        ink = 0
        for x in range(4 * B - 74, 4 * B - 64, 2):
            for y in range(y0 + 3, y0 + 14, 2):
                r, g, bl = self.s.pixel(shot, box['screen_x'] + x, y)
                ink += bl > 120 and r < 120
        return ink
