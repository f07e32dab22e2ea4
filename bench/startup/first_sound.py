#!/usr/bin/env python3
"""Times a program from its start to the first audible sample it plays on PulseAudio's null
sink: records the sink's monitor from before the start, runs the command, and prints the
microseconds from the exec to the first 5 ms block whose RMS passes the threshold (and the
epoch microseconds of the exec, for placing a program's own trace beside it).
    first_sound.py [--timeout S] [--threshold RMS] -- command...
Each block's time is when the recorder received it, less the share of the block after the
loud sample: the sink's own latency is in the figure, as it is in what a listener hears, and
is the same for every program timed this way. The command is ended once the sound is heard
(its process group is killed), or at the timeout."""
import argparse
import array
import math
import os
import signal
import subprocess
import sys
import time

RATE, CHANNELS, BYTES = 44100, 2, 2
BLOCK = RATE // 200  # 5 ms of frames


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--timeout', type=float, default=30)
    ap.add_argument('--threshold', type=float, default=0.02)
    ap.add_argument('--keep', type=float, default=0.0, help='seconds to let the program run after the sound')
    ap.add_argument('command', nargs=argparse.REMAINDER)
    a = ap.parse_args()
    command = a.command[1:] if a.command and a.command[0] == '--' else a.command
    rec = subprocess.Popen(['parec', '-d', 'auto_null.monitor', '--format=s16le', f'--rate={RATE}',
                            f'--channels={CHANNELS}', '--latency-msec=5'], stdout=subprocess.PIPE)
    frame = CHANNELS * BYTES
    # Samples flow once the sink is awake: only then is the program started.
    first = rec.stdout.read(BLOCK * frame)
    if not first:
        sys.exit('first_sound: parec records nothing from auto_null.monitor')
    exec_us = time.time_ns() // 1000
    prog = subprocess.Popen(command, start_new_session=True)
    heard = None
    end = time.time() + a.timeout
    pending = b''
    while time.time() < end:
        data = rec.stdout.read1(65536) if hasattr(rec.stdout, 'read1') else os.read(rec.stdout.fileno(), 65536)
        arrived = time.time_ns() // 1000
        if not data:
            break
        pending += data
        whole = len(pending) // (BLOCK * frame) * BLOCK * frame
        blocks, pending = pending[:whole], pending[whole:]
        samples = array.array('h', blocks)
        count = len(samples) // (BLOCK * CHANNELS)
        for b in range(count):
            chunk = samples[b * BLOCK * CHANNELS:(b + 1) * BLOCK * CHANNELS]
            rms = math.sqrt(sum(s * s for s in chunk) / len(chunk)) / 32768.0
            if rms >= a.threshold:
                after = (count - b - 1) * BLOCK + len(pending) // frame
                heard = arrived - after * 1_000_000 // RATE
                break
        if heard is not None:
            break
    if heard is not None and a.keep:
        time.sleep(a.keep)
    try:
        os.killpg(prog.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    prog.wait()
    rec.terminate()
    rec.wait()
    if heard is None:
        print(f'none {exec_us}')
        return 1
    print(f'{heard - exec_us} {exec_us}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
