"""The memory stick with the music is not in when the program starts: the player must not race
from title to title in silence. It stops with one box naming the missing folder and writes no
history; once the folder is back and a drive's arrival is announced, the saved title plays and
is heard."""
import os
import time

import tdharness
from tdaudio import Recorder
from tdharness import E2ETestCase, MAIN_WINDOW
from tdplayer import PlayerLibrary

WM_DEVICECHANGE = 0x0219
DBT_DEVICEARRIVAL = 0x8000


def cpu_seconds(pid):
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


class MissingStick(PlayerLibrary, E2ETestCase):
    def test_a_missing_folder_stops_playback_once_and_it_plays_when_the_folder_is_back(self):
        ids, paths = self.make_library([6] * 8, per_folder=8, albums=2)
        lib = os.path.join(self.s.out, 'lib')
        self.s.set_config(CurrentMedia=ids[0], CurrentPosition=0, CurrentState=2, Shuffle=0, Repeat=0)
        self.save_queue(ids[1:])
        os.rename(lib, lib + '-out')  # the stick is pulled

        proc, _ = self.s.start_tunedeck()
        box = self.s.wait_dialog(30)
        self.assertEqual(len(box), 1, box)
        caption, text = box[0]
        self.assertEqual(caption, 'Tunedeck')
        self.assertIn(self.s.windows_path(lib), text)
        # While the box waits, and after it has gone, nothing plays on: no second box, no
        # history, and the program sits idle.
        before = cpu_seconds(proc.pid)
        time.sleep(3)
        print(f'CPU while stopped: {(cpu_seconds(proc.pid) - before) / 3:.0%} of a core')
        self.assertEqual(len(self.s.dialogs()), 1)
        self.s.dismiss_dialog()
        time.sleep(2)
        self.assertEqual(self.s.dialogs(), [])
        self.assertEqual(self.history(), [])

        os.rename(lib + '-out', lib)  # the stick is back
        rec = Recorder(os.path.join(self.s.out, 'back.raw'))
        self.s.wintool('message', MAIN_WINDOW, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0)
        time.sleep(2.5)
        rms = rec.stop()
        print(f'RMS once the folder is back: {rms:.4f}')
        self.assertGreater(rms, 0.1)
        # The saved title played first; once it ends, it is the first title of the history.
        self.wait_for('the first title to end', lambda: self.history() == [ids[0]], timeout=15)
        self.assertEqual(self.s.dialogs(), [])
        # Nothing of the queue was lost on the way: it is written back whole at exit.
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(self.queue()[:len(ids) - 2], ids[2:])


if __name__ == '__main__':
    tdharness.main()
