"""The memory stick with the music is not in when the program starts, or is pulled while a title
plays: the player must not race from title to title in silence. It stops with one box naming
the missing folder and writes no history; once the folder is back and a drive's arrival is
announced, the title plays again and is heard."""
import os
import subprocess
import sys
import time

import tdharness
from tdaudio import Recorder
from tdharness import E2ETestCase, MAIN_WINDOW
from tdplayer import PlayerLibrary

FAILFS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'failfs.py')
WM_DEVICECHANGE = 0x0219
DBT_DEVICEARRIVAL = 0x8000


def cpu_seconds(pid):
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


class MissingStick(PlayerLibrary, E2ETestCase):
    def assert_heard_after_a_drive_arrives(self):
        """Tells the main window that a drive arrived, as Windows does, and listens."""
        rec = Recorder(os.path.join(self.s.out, 'back.raw'))
        self.s.wintool('message', MAIN_WINDOW, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0)
        time.sleep(2.5)
        rms = rec.stop()
        print(f'RMS once the files are back: {rms:.4f}')
        self.assertGreater(rms, 0.1)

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
        self.assert_heard_after_a_drive_arrives()
        # The saved title played first; once it ends, it is the first title of the history.
        self.wait_for('the first title to end', lambda: self.history() == [ids[0]], timeout=15)
        self.assertEqual(self.s.dialogs(), [])
        # Nothing of the queue was lost on the way: it is written back whole at exit.
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(self.queue()[:len(ids) - 2], ids[2:])

    def mount_stick(self, source, mountpoint, flag):
        """The pullable stick of failfs.py over source; skips the test where FUSE is not at hand."""
        if not os.path.exists('/dev/fuse'):
            self.skipTest('no /dev/fuse')
        if subprocess.run([sys.executable, '-c', 'import fusepy'], capture_output=True).returncode != 0 and \
                subprocess.run([sys.executable, '-c', 'import fuse'], capture_output=True).returncode != 0:
            self.skipTest('no fusepy (Debian: python3-fusepy)')
        os.makedirs(mountpoint)
        with open(os.path.join(self.s.out, 'failfs.log'), 'w') as log:
            fs = subprocess.Popen([sys.executable, FAILFS, source, mountpoint, flag], stdout=subprocess.DEVNULL,
                                  stderr=log)

        def unmount():
            # After the session's tearDown: no program of it holds a file there any more.
            subprocess.run(['umount', '-l', mountpoint], capture_output=True)
            fs.terminate()
            fs.wait(10)
        self.addCleanup(unmount)
        end = time.time() + 10
        while time.time() < end and not os.path.ismount(mountpoint):
            if fs.poll() is not None:
                self.skipTest('FUSE would not mount here')
            time.sleep(0.1)
        if not os.path.ismount(mountpoint):
            self.skipTest('FUSE would not mount here')

    def test_a_stick_pulled_while_a_title_plays_stops_once_and_it_plays_on_where_it_broke_off(self):
        # WAV files, large enough that a title is still being read from the stick as it plays.
        source = os.path.join(self.s.out, 'stick-files')
        os.makedirs(os.path.join(source, 'Music'))
        for i in range(5):
            subprocess.run(['sox', '-q', '-n', '-r', '44100', '-c', '2', '-b', '16',
                            os.path.join(source, 'Music', f'{i}.wav'), 'synth', '30', 'sine', str(300 + 50 * i),
                            'vol', '0.5'], check=True)
        stick, flag = os.path.join(self.s.out, 'stick'), os.path.join(self.s.out, 'pulled')
        self.mount_stick(source, stick, flag)
        music = os.path.join(stick, 'Music')
        scan = self.s.start(os.path.join(tdharness.BUILD, 'playback', 'scanfolder.exe'), self.s.windows_path(music))
        self.assertEqual(self.s.wait_exit(scan, 120), 0)
        with self.s.db('Tunedeck.sql') as c:
            ids = [r[0] for r in c.execute('SELECT m.id FROM Tmedia m JOIN Tfile f ON f.id = m.file '
                                           'WHERE m.id > 0 ORDER BY f.val')]
        self.assertEqual(len(ids), 5)
        self.s.set_config(CurrentMedia=ids[0], CurrentPosition=0, CurrentState=2, Shuffle=0, Repeat=0)
        self.save_queue(ids[1:])

        proc, _ = self.s.start_tunedeck()
        time.sleep(5)
        open(flag, 'w').close()  # the stick is pulled
        box = self.s.wait_dialog(30)
        self.assertEqual(box, [('Tunedeck', f'The folder {self.s.windows_path(music)} is not there. '
                                            'Playback goes on when it is back.')])
        time.sleep(3)
        self.assertEqual(len(self.s.dialogs()), 1)
        self.s.dismiss_dialog()
        self.assertEqual(self.history(), [])
        # What played of the title that broke off is not its length.
        self.assertEqual(self.playtime(ids[0]), 0)

        os.remove(flag)  # the stick is back
        self.assert_heard_after_a_drive_arrives()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        cfg = self.s.config()
        # The title that broke off went on from about where it was, not from its start.
        self.assertEqual(cfg['CurrentMedia'], str(ids[0]))
        self.assertGreaterEqual(int(cfg['CurrentPosition']), 5)
        self.assertEqual(self.queue()[:4], ids[1:])
        self.assertEqual(self.history(), [])


if __name__ == '__main__':
    tdharness.main()
