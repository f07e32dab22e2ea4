"""A long run of the real player: autoplay through 200 short titles, started by taps, while
the program's kernel handles, GDI objects, windows and memory are sampled from outside. After
the warm-up titles they must stay flat; the library and configuration files must show that
every title really played to its end.

The player builds a DirectShow graph for every title, and the platform's own DirectShow may
leave handles behind per graph (Wine 8 leaves registry keys and an event). A probe measures
that with a bare graph in the same session first; only growth beyond it counts against the
program."""
import os
import time

import tdharness
from tdharness import E2ETestCase
from tdplayer import PlayerLibrary

TITLES = 200
WARM_UP = 20          # titles played before the baseline is taken
SAMPLE_EVERY = 30     # titles between samples
TIME_LIMIT = 900      # seconds for all titles
PROBE_ROUNDS = 3
# Largest growth after the warm-up that is not a leak: a title that left one handle of a kind,
# one GDI object or one window behind would add 180 of them.
HANDLE_SLACK = 10
GROWTH = {'gdi_table': 30, 'windows': 3}
MEMORY_GROWTH_KB = 16 * 1024
GRAPHPROBE = os.path.join(tdharness.TOOLS, 'graphprobe.exe')


def linux_process(prefix, program):
    """The Linux process id of a Wine program running in the given prefix."""
    for pid in os.listdir('/proc'):
        if not pid.isdigit():
            continue
        try:
            with open(f'/proc/{pid}/cmdline', 'rb') as f:
                cmdline = f.read()
            with open(f'/proc/{pid}/environ', 'rb') as f:
                environ = f.read().split(b'\0')
        except OSError:
            continue
        if program.encode() in cmdline and f'WINEPREFIX={prefix}'.encode() in environ:
            return int(pid)
    return None


def proc_memory_kb(pid):
    fields = {}
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            key, _, value = line.partition(':')
            if key in ('VmRSS', 'RssAnon'):
                fields[key] = int(value.split()[0])
    return fields


def kinds(text):
    """'Event:3,Key:108' -> {'Event': 3, 'Key': 108}"""
    return {k: int(v) for k, v in (item.rsplit(':', 1) for item in text.split(',') if ':' in item)}


class Soak(PlayerLibrary, E2ETestCase):
    def played(self):
        """Titles started after the first: each start puts the title before it into the history,
        whose row numbers keep counting while old rows are trimmed."""
        with self.s.db('Tunedeck.cfg') as c:
            return c.execute('SELECT MAX(x) FROM Thistory').fetchone()[0] or 0

    def sample(self, label, pid):
        rc, out = self.s.wintool('resources', tdharness.MAIN_WINDOW)
        self.assertEqual(rc, 0, 'the main window is gone')
        counts = dict(kv.split('=', 1) for kv in out.split())
        counts = {k: (kinds(v) if k == 'handle_kinds' else int(v)) for k, v in counts.items()}
        memory = proc_memory_kb(pid)
        counts['rss_kb'], counts['anon_kb'] = memory['VmRSS'], memory['RssAnon']
        counts['played'] = self.played()
        counts['label'] = label
        print(f'{label:>9}: played {counts["played"]:3}  handles {counts["handles"]:4}  '
              f'GDI {counts["gdi_table"]:5}  windows {counts["windows"]:4}  '
              f'working set {counts["working_set"] // 1024:7} KB  RSS {counts["rss_kb"]:7} KB  '
              f'anonymous {counts["anon_kb"]:7} KB', flush=True)
        return counts

    def platform_leak_per_graph(self, title):
        """Handles by kind that a bare DirectShow graph playing the title leaves behind."""
        proc = self.s.start(GRAPHPROBE, self.s.windows_path(title), str(PROBE_ROUNDS))
        self.assertEqual(self.s.wait_exit(proc, 120), 0, 'the bare graph did not play the title')
        with open(os.path.join(self.s.out, f'graphprobe.exe-{len(self.s.procs) - 1}.log')) as f:
            rounds = [dict(kv.split('=', 1) for kv in line.split()) for line in f if line.startswith('round=')]
        first, last = kinds(rounds[0]['handle_kinds']), kinds(rounds[-1]['handle_kinds'])
        leak = {k: (last.get(k, 0) - first.get(k, 0)) / (len(rounds) - 1) for k in set(first) | set(last)}
        print('the platform leaves per graph: ' + (', '.join(f'{k} {v:g}' for k, v in sorted(leak.items()) if v)
                                                   or 'nothing'))
        return leak

    def test_autoplay_through_200_short_titles_keeps_resources_flat(self):
        ids, paths = self.make_library([1.0] * TITLES)
        platform = self.platform_leak_per_graph(paths[ids[0]])
        self.s.set_config(Shuffle=0)
        proc, _ = self.s.start_tunedeck()
        pid = linux_process(self.s.prefix, 'Tunedeck.exe')
        self.assertIsNotNone(pid, 'no Linux process for Tunedeck.exe')
        samples = [self.sample('start', pid)]

        # Clear fills the empty queue with autoplay picks; Next starts its head.
        self.tap('clear')
        self.tap('next')
        self.wait_for('the first title to end', lambda: self.played() >= 1, 30)
        began = time.time()
        next_sample = WARM_UP
        while True:
            played = self.played()
            if played >= next_sample:
                samples.append(self.sample('warm' if next_sample == WARM_UP else f'{played}', pid))
                self.assertEqual(self.s.dialogs(), [])
                next_sample += SAMPLE_EVERY
            if played >= TITLES:
                break
            self.assertLess(time.time() - began, TIME_LIMIT, f'only {played} titles played')
            time.sleep(2)
        elapsed = time.time() - began
        samples.append(self.sample('end', pid))
        self.assertEqual(self.s.close_tunedeck(proc), 0)

        with self.s.db('Tunedeck.sql') as c:
            ended = c.execute('SELECT COUNT(*) FROM Tmedia WHERE id > 0 AND playtime > 0').fetchone()[0]
        print(f'{self.played()} titles started after the first in {elapsed:.0f} s; {ended} of {TITLES} titles '
              f'played to their end; load average {os.getloadavg()[0]:.2f}')
        # In order, autoplay goes through the whole library before it comes back to a title.
        self.assertGreaterEqual(ended, TITLES - 5)

        warm, end = samples[1], samples[-1]
        graphs = end['played'] - warm['played']
        for kind in set(warm['handle_kinds']) | set(end['handle_kinds']):
            grew = end['handle_kinds'].get(kind, 0) - warm['handle_kinds'].get(kind, 0)
            expected = platform.get(kind, 0) * graphs
            if grew or expected:
                print(f'{kind} handles grew by {grew} over {graphs} titles; the platform alone: {expected:g}')
            self.assertLessEqual(grew, expected + HANDLE_SLACK + 2 * platform.get(kind, 0),
                                 f'{kind} handles grew from {warm["handle_kinds"].get(kind, 0)} to '
                                 f'{end["handle_kinds"].get(kind, 0)}')
        for key, bound in GROWTH.items():
            self.assertLessEqual(end[key] - warm[key], bound, f'{key} grew from {warm[key]} to {end[key]}')
        self.assertLessEqual(end['anon_kb'] - warm['anon_kb'], MEMORY_GROWTH_KB,
                             f'anonymous memory grew from {warm["anon_kb"]} KB to {end["anon_kb"]} KB')


if __name__ == '__main__':
    tdharness.main()
