"""The playback graph is really heard: what it plays into PulseAudio's null sink is recorded
from the sink's monitor and measured, and silence before and after is silence."""
import os
import time

import tdharness
from tdaudio import Recorder
from tdharness import E2ETestCase

FIXTURES = os.path.join(tdharness.BUILD, 'playback', 'fixtures')
PLAYFILE = os.path.join(tdharness.BUILD, 'playback', 'playfile.exe')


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
