"""The tuner screen of the real program while the substitute System Access Service fails: the
service is stopped and started again twenty times, and answers "ERR", noise, nothing at all, or
closes the pipe in the middle of replies for stretches. After each fault the screen must come
back by itself with its station name, radio text and frequency display, and all the while the
main window must keep answering: a probe times WM_NULL round trips to it back to back from a
second process, as a touch would have to wait."""
import os
import subprocess
import time

import tdharness
from tdlayout import B
from tdtuner import KELVAR, SERVICE, TunerSession

STATION_LINE, RADIO_TEXT_LINE, SEEK_UP = 1113, 1114, 1600
RESTARTS = 20
# The longest the user interface may be held: one exchange's 26 attempts, each allowed 100 ms to
# reach the pipe. (Idle, a failed exchange costs the 250 ms reply wait or a few ms per refused
# attempt, and a reconnection some sixty exchanges of a few ms; a loaded machine stretches
# those.) The round trips measured are printed.
WORST_RESPONSE_MS = 26 * 100

# Fault stretches: the command that starts one, its cure, and whether the screen gives the
# tuner up meanwhile (its tuning controls disabled) or stays connected on nonsense values.
STRETCHES = [
    ('ERR to every request', 'err on', 'err off', True),
    ('garbage that reads as values', 'reply garbage', 'reply normal', False),
    ('noise of any length', 'reply noise', 'reply normal', False),
    ('silence: requests taken, never answered', 'hang on', 'hang off', True),
    ('the pipe closed with no reply', 'reply drop', 'reply normal', True),
    ('the pipe closed in the middle of a reply', 'reply cut', 'reply normal', True),
    ('replies too short', 'reply short', 'reply normal', True),
]
STRETCH_SECONDS = 4


class Responsiveness:
    """wintool respond running beside the test until stopped."""

    def __init__(self, session):
        self.s = session
        self.stop_file = os.path.join(session.out, 'respond.stop')
        self.out_path = os.path.join(session.out, 'respond.out')
        with open(self.out_path, 'w') as out:
            self.proc = subprocess.Popen(['wine', os.path.join(tdharness.TOOLS, 'wintool.exe'), 'respond',
                                          tdharness.MAIN_WINDOW, '3600000', session.windows_path(self.stop_file)],
                                         env=session.env, stdout=out, stderr=subprocess.DEVNULL,
                                         stdin=subprocess.DEVNULL)

    def stop(self):
        open(self.stop_file, 'w').close()
        self.proc.wait(timeout=60)
        seconds, summary = [], {}
        with open(self.out_path) as f:
            for line in f:
                fields = dict(kv.split('=', 1) for kv in line.split())
                if 'time' in fields:
                    seconds.append((float(fields['time']), float(fields['worst_ms'])))
                else:
                    summary = {k: float(v) for k, v in fields.items()}
        return seconds, summary


class TunerFaults(TunerSession):
    """What the screen shows is read from screenshots: the ticker lines draw their texts
    themselves and keep no window text, like the frequency box."""

    def start_service(self):
        # A new RDS group on every status read: each poll gets the next one, so the name and
        # text are complete after a fixed number of polls, whatever the machine's load.
        super().start_service(group_ms=0)

    def send(self, command):
        """One command through a control client that stays up across the service's restarts."""
        if getattr(self, 'console', None) is None:
            self.console = subprocess.Popen(['wine', SERVICE, '--console'], env=self.s.env, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
            self.s.procs.append(self.console)
        self.console.stdin.write(command + '\n')
        self.console.stdin.flush()
        return self.console.stdout.readline().strip()

    def tearDown(self):
        if getattr(self, 'console', None) is not None:
            self.console.stdin.close()
            try:
                self.console.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.console.kill()
            self.console.stdout.close()
        super().tearDown()

    def state(self):
        answer = self.send('state')
        return dict(kv.split('=', 1) for kv in answer.split()) if '=' in answer else {}

    def event(self, what):
        self.events.append((time.time(), what))

    def remember_places(self):
        tuner = self.control(cls='RVIX_TNR')
        box = (tuner['screen_x'] + 2, tuner['screen_y'] + 2 * B // 3 + 2, 4 * B - 3, 5 * B // 2 - 2 * B // 3 - 5)
        self.places = {'frequency box': box}
        for name, cid in (('station name', STATION_LINE), ('radio text', RADIO_TEXT_LINE)):
            c = self.control(cid)
            self.places[name] = (c['screen_x'], c['screen_y'], c['width'], c['height'])
        seek = self.control(SEEK_UP)
        self.seek_corner = (seek['screen_x'] + 8, seek['screen_y'] + 8)

    def shown(self, label):
        """The pixels of the station name, the radio text and the frequency box, and the colour
        of the seek button, as shown now."""
        image = self.s.image(self.s.screenshot(label))
        parts = {name: [image.pixel(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]
                 for name, (x0, y0, w, h) in self.places.items()}
        return parts, image.pixel(*self.seek_corner)

    def differences(self, reference, label):
        parts, _ = self.shown(label)
        return [name for name in parts if parts[name] != reference[name]]

    def wait_recovered(self, reference, enabled, what, timeout=20):
        """The tuner is powered up on the station again and the screen shows it as before."""
        def on_station():
            state = self.state()
            return state.get('powered') == '1' and state.get('channel') == str(KELVAR)
        self.wait_for(on_station, timeout, f'{what}: the tuner was not powered up on 101.1 MHz again')
        end = time.time() + timeout
        while True:
            parts, seek = self.shown('recovered')
            changed = [name for name in parts if parts[name] != reference[name]]
            if not changed and seek == enabled:
                return
            if time.time() > end:
                raise AssertionError(f'{what}: not shown again as before: {changed}, seek button {seek}')
            time.sleep(0.3)

    def wait_fault_shown(self, reference, enabled, disabled, what):
        """The station is no longer shown; with the tuner given up, the tuning controls are
        disabled as well."""
        end = time.time() + 10
        while True:
            parts, seek = self.shown('fault')
            if parts['station name'] != reference['station name'] and (not disabled or seek != enabled):
                return
            if time.time() > end:
                raise AssertionError(f'{what}: the fault was not shown')
            time.sleep(0.3)

    def test_restarts_and_fault_stretches_with_the_screen_answering(self):
        self.start_service()
        proc = self.open_tuner()
        self.remember_places()
        self.tap(SEEK_UP)
        self.wait_for(lambda: self.state()['channel'] == str(KELVAR), 10, 'seek did not find 101.1 MHz')
        # Name and text arrive; the frequency box redraws about once a second.
        reference, enabled = self.shown('reference')
        for _ in range(20):
            time.sleep(1)
            latest, enabled = self.shown('reference')
            if latest == reference:
                break
            reference = latest
        # The station's frequency, name and text are there: plenty of blue text pixels in each.
        for name, pixels in reference.items():
            self.assertGreater(sum(1 for r, g, b in pixels if b > 120 and r < 100), 30, name)

        self.events = []
        probe = Responsiveness(self.s)
        time.sleep(2)
        phases = []
        started = time.time()
        survived = 0
        for cycle in range(RESTARTS):
            self.event(f'restart {cycle}: stop')
            self.assertEqual(self.send('stop'), 'ok')
            self.s.wait_exit(self.service, 10)
            self.wait_fault_shown(reference, enabled, True, f'restart {cycle}')
            self.event(f'restart {cycle}: start')
            self.start_service()
            self.event(f'restart {cycle}: started')
            self.wait_recovered(reference, enabled, f'restart {cycle}')
            self.event(f'restart {cycle}: shown again')
            survived += 1
        phases.append(('service stopped and started', started, time.time()))

        for what, fault, cure, disabled in STRETCHES:
            started = time.time()
            self.event(f'{what}: begins')
            self.assertEqual(self.send(fault), 'ok')
            self.wait_fault_shown(reference, enabled, disabled, what)
            time.sleep(STRETCH_SECONDS)
            self.event(f'{what}: ends')
            self.assertEqual(self.send(cure), 'ok')
            self.wait_recovered(reference, enabled, what)
            self.event(f'{what}: shown again')
            phases.append((what, started, time.time()))

        seconds, summary = probe.stop()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(summary['timeouts'], 0)
        print(f'service restarts survived: {survived} of {RESTARTS}; fault stretches: {len(STRETCHES)} of '
              f'{STRETCH_SECONDS} s; load average {os.getloadavg()[0]:.2f}')
        print(f'main window round trips: {int(summary["samples"])} samples, median {summary["median_ms"]:.1f} ms, '
              f'99th percentile {summary["p99_ms"]:.1f} ms, worst {summary["worst_ms"]:.1f} ms')
        for what, begin, end in phases:
            worst = max((ms for t, ms in seconds if begin - 1 <= t <= end), default=0)
            print(f'  worst round trip while {what}: {worst:.1f} ms')
        before = [(t, e) for t, e in self.events if t <= summary['worst_time']]
        if before:
            print(f'  the worst began {summary["worst_time"] - before[-1][0]:.2f} s after "{before[-1][1]}"')
        self.assertLess(summary['worst_ms'], WORST_RESPONSE_MS, 'the user interface was blocked too long')

    def wait_power_up(self, what):
        """The service lost its tuner (restarted or newly started) and the program powered it up
        again."""
        self.wait_for(lambda: self.state().get('powered') == '1', 20, f'{what}: the tuner was not powered up again')

    def test_audio_follows_the_source_across_reconnections(self):
        self.start_service()
        proc = self.open_tuner()
        self.wait_for(lambda: self.state().get('audio') == '1', 10, 'the tuner screen did not switch the audio on')

        # The tuner is the source: a restarted service powers the tuner up muted, and the program
        # must switch its audio on again by itself.
        for cycle in range(2):
            self.assertEqual(self.send('restart 800'), 'ok')
            self.wait_for(lambda: self.state().get('powered') == '0', 10, 'the restart did not reset the tuner')
            self.wait_power_up(f'restart {cycle}')
            self.wait_for(lambda: self.state().get('audio') == '1', 10,
                          f'restart {cycle}: the radio stayed muted after the reconnection')
            self.s.screenshot(f'restart{cycle}')

        # The program comes up on the tuner before the service runs.
        self.assertEqual(self.send('stop'), 'ok')
        self.s.wait_exit(self.service, 10)
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(self.s.config().get('RunMode'), '1')
        proc, _ = self.s.start_tunedeck()
        self.wait_for(self.tuner_visible, 10, 'the tuner screen was not shown at start')
        time.sleep(3)
        self.start_service()
        self.wait_power_up('service started after the program')
        self.wait_for(lambda: self.state().get('audio') == '1', 10,
                      'the radio stayed muted when the service came after the program')

        # The player is the source: the tuner stays muted through a restart.
        self.tap(1001)
        self.wait_for(lambda: self.state().get('audio') == '0', 10, 'the player button did not mute the tuner')
        self.assertEqual(self.send('restart 800'), 'ok')
        self.wait_for(lambda: self.state().get('powered') == '0', 10, 'the restart did not reset the tuner')
        self.wait_power_up('restart with the player as source')
        end = time.time() + 3
        while time.time() < end:
            self.assertEqual(self.state().get('audio'), '0', 'the radio came on while the player is the source')
            time.sleep(0.3)
        self.assertEqual(self.s.close_tunedeck(proc), 0)


if __name__ == '__main__':
    tdharness.main()
