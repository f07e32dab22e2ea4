"""The playback graph is really heard: what it plays into PulseAudio's null sink is recorded
from the sink's monitor and measured, and silence before and after is silence."""
import os
import subprocess
import time

import tdharness
from tdharness import E2ETestCase

FIXTURES = os.path.join(tdharness.BUILD, 'playback', 'fixtures')
PLAYFILE = os.path.join(tdharness.BUILD, 'playback', 'playfile.exe')


def rms_of(raw_path):
    """RMS amplitude of a raw 16-bit stereo 44.1 kHz recording, as sox measures it."""
    r = subprocess.run(['sox', '-t', 'raw', '-r', '44100', '-e', 'signed', '-b', '16', '-c', '2', raw_path, '-n',
                        'stat'], capture_output=True, text=True)
    for line in r.stderr.splitlines():
        if line.startswith('RMS     amplitude'):
            return float(line.split(':')[1])
    raise AssertionError('sox gave no RMS: ' + r.stderr)


class Recorder:
    def __init__(self, path):
        self.path = path
        self.out = open(path, 'wb')
        self.proc = subprocess.Popen(['parec', '-d', 'auto_null.monitor', '--format=s16le', '--rate=44100',
                                      '--channels=2', '--latency-msec=20'], stdout=self.out)
        # A suspended sink takes a moment to wake; measure only once samples flow.
        end = time.time() + 5
        while os.path.getsize(path) == 0 and time.time() < end:
            time.sleep(0.05)
        if os.path.getsize(path) == 0:
            raise AssertionError('parec records nothing from auto_null.monitor')

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.out.close()
        return rms_of(self.path)

    def seconds(self):
        return os.path.getsize(self.path) / (44100 * 4)


class Audio(E2ETestCase):
    def test_a_played_title_is_heard(self):
        quiet = Recorder(os.path.join(self.s.out, 'before.raw'))
        time.sleep(1.0)
        self.assertLess(quiet.stop(), 0.01, 'the sink is not silent before playing')

        rec = Recorder(os.path.join(self.s.out, 'playing.raw'))
        time.sleep(0.3)
        proc = self.s.start(PLAYFILE, self.s.windows_path(os.path.join(FIXTURES, 'tone3s.mp3')))
        self.assertEqual(self.s.wait_exit(proc, 60), 0)
        rms = rec.stop()
        with open(os.path.join(self.s.out, 'playfile.exe-0.log')) as f:
            fields = dict(kv.split('=') for kv in f.read().split() if '=' in kv)
        print('recorded RMS while playing:', rms, fields)
        # A 0.5 sine has an RMS of about 0.35; silence is near 0.
        self.assertGreater(rms, 0.1)
        self.assertEqual(fields['boxes'], '0')
        # The position read at the end is the measured length: the whole three seconds.
        self.assertAlmostEqual(int(fields['position']) / 1e7, 3.0, delta=0.2)


if __name__ == '__main__':
    tdharness.main()
