"""What was heard: the PulseAudio null sink's monitor recorded while a test runs, and measured."""
import os
import subprocess
import time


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


def heard_after(out_folder, tap, seconds, name='now.raw'):
    """RMS of what the sink plays in the seconds after tap() (a person's tap that should start
    a title), recorded into name in the test's output folder."""
    rec = Recorder(os.path.join(out_folder, name))
    tap()
    time.sleep(seconds)
    return rec.stop()
