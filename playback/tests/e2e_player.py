"""The player end to end: a generated library of real MP3 files is scanned into the database,
the program is started on a saved title and queue, and a person's taps (xdotool, at the
buttons' places from the layout formulas) are checked by what is heard from the null sink and
what the library and configuration files hold afterwards."""
import os
import time

import tdharness
from tdaudio import Recorder
from tdharness import E2ETestCase
from tdplayer import PlayerLibrary


class Player(PlayerLibrary, E2ETestCase):
    def heard(self, seconds, label):
        rec = Recorder(os.path.join(self.s.out, f'{label}.raw'))
        time.sleep(seconds)
        rms = rec.stop()
        print(f'{label}: RMS {rms:.4f}')
        return rms

    def heard_within(self, seconds, label):
        # A new graph needs a moment to start its decoder, longer on a loaded machine: listen
        # in one-second windows until sound comes or the time is up.
        deadline = time.time() + seconds
        n = 0
        while True:
            rms = self.heard(1.0, f'{label}-{n}')
            if rms > 0.1 or time.time() >= deadline:
                return rms
            n += 1

    def test_playing_advancing_votes_pause_and_resume(self):
        ids, _ = self.make_library([4] + [30] * 9)
        first, second, third = ids[0], ids[1], ids[2]
        self.s.set_config(CurrentMedia=first, CurrentPosition=0, Shuffle=0)
        self.save_queue(ids[1:6])

        proc, _ = self.s.start_tunedeck()
        self.s.wait_window(tdharness.MAIN_WINDOW)
        self.assertGreater(self.heard(1.5, 'first-title'), 0.1)
        self.s.screenshot('first-title')

        # The 4-second title ends by itself, its measured length is kept and the head plays.
        self.wait_for('the next title', lambda: self.history() == [first])
        self.assertEqual(self.playtime(first), 4)
        self.assertGreater(self.heard(1.0, 'second-title'), 0.1)

        # Next skips the second title and costs it one point.
        self.tap('next')
        self.wait_for('the skip', lambda: self.history() == [first, second])
        self.assertEqual(self.score(second), -1)
        self.tap('thumb_up')
        self.wait_for('thumb up', lambda: self.score(third) == 5)
        self.tap('thumb_down')
        self.wait_for('thumb down', lambda: self.score(third) == 0)
        self.s.screenshot('voted')

        # Previous plays the second title again; the third waits at the head of the queue.
        self.tap('previous')
        self.wait_for('the step back', lambda: self.history() == [first, second, third])

        self.tap('pause')
        time.sleep(0.5)
        self.assertLess(self.heard(1.0, 'paused'), 0.01)
        self.s.screenshot('paused')
        self.tap('pause')
        self.assertGreater(self.heard(1.5, 'resumed'), 0.1)

        self.assertEqual(self.s.close_tunedeck(proc), 0)
        cfg = self.s.config()
        self.assertEqual(int(cfg['CurrentMedia']), second)
        position = int(cfg['CurrentPosition'])
        saved_queue = self.queue()
        # A screenful (the list is 5 rows high here), the history row not among them.
        self.assertEqual(len(saved_queue), 5)
        self.assertNotIn(third, saved_queue)

        # The next start resumes the same title at the same place with the same queue.
        proc, _ = self.s.start_tunedeck()
        started = time.time()
        self.assertGreater(self.heard(1.5, 'resumed-after-restart'), 0.1)
        running = time.time() - started
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        cfg = self.s.config()
        self.assertEqual(int(cfg['CurrentMedia']), second)
        self.assertGreaterEqual(int(cfg['CurrentPosition']), position)
        self.assertLessEqual(int(cfg['CurrentPosition']), position + int(running) + 2)
        self.assertEqual(self.queue(), saved_queue)

        # A second instance started while the first plays takes over where it was.
        first_proc, _ = self.s.start_tunedeck()
        time.sleep(2)
        second_proc = self.s.start()
        self.assertEqual(self.s.wait_exit(first_proc, 30), 0)
        taken_over = int(self.s.config()['CurrentPosition'])
        self.s.wait_window(tdharness.MAIN_WINDOW)
        self.assertGreater(self.heard(1.5, 'second-instance'), 0.1)
        self.assertEqual(self.s.close_tunedeck(second_proc), 0)
        cfg = self.s.config()
        self.assertEqual(int(cfg['CurrentMedia']), second)
        self.assertGreaterEqual(int(cfg['CurrentPosition']), taken_over)
        self.assertEqual(self.queue(), saved_queue)

    def test_bad_titles_end_cleanly_and_the_queue_goes_on(self):
        ids, paths = self.make_library([30] * 6)
        deleted, not_audio, empty, good, beyond = ids[0], ids[1], ids[2], ids[3], ids[4]
        os.remove(paths[deleted])
        with open(paths[not_audio], 'wb') as f:
            f.write(b'this is not audio\n' * 500)
        open(paths[empty], 'wb').close()

        # The saved title is gone from the library; the saved queue names a deleted row too.
        self.s.set_config(CurrentMedia=99999, CurrentPosition=12, Shuffle=0)
        self.save_queue([deleted, 99998, not_audio, empty, good])
        proc, _ = self.s.start_tunedeck()
        time.sleep(1.5)
        self.assertLess(self.heard(1.0, 'nothing-restored'), 0.01)
        self.assertEqual(self.history(), [])

        # Next starts the head: three bad files in a row, none of them heard, so playback stops
        # and says so once, and none of them goes to the history.
        self.tap('next')
        box = self.s.wait_dialog(20)
        self.assertEqual(len(box), 1, box)
        self.assertEqual(box[0][0], 'Tunedeck')
        self.assertIn('cannot be played', box[0][1])
        self.s.dismiss_dialog()
        self.assertEqual(self.history(), [])
        # Next skips the first of them; the other two are skipped on the way to a title that plays.
        self.tap('next')
        self.assertGreater(self.heard_within(8, 'good-title'), 0.1)
        self.assertEqual(self.history(), [])
        for bad in (deleted, not_audio, empty):
            self.assertEqual(self.playtime(bad), 0)
        self.s.assert_no_dialogs()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(int(self.s.config()['CurrentMedia']), good)
        self.assertNotIn(99998, self.queue())

        # A saved position past the end: the title ends at once and the queue goes on; its
        # stored length is not the bogus position.
        self.s.set_config(CurrentMedia=beyond, CurrentPosition=5000)
        proc, _ = self.s.start_tunedeck()
        self.wait_for('the end of the sought title', lambda: self.history()[-1:] == [beyond])
        self.assertLessEqual(self.playtime(beyond), 31)
        self.assertGreater(self.heard_within(8, 'after-beyond'), 0.1)
        self.assertEqual(self.s.close_tunedeck(proc), 0)

    def test_a_title_that_breaks_off_part_way_is_followed_by_the_next(self):
        """A file that plays for a few seconds and then holds nothing but noise (a damaged copy
        on the stick). Wine's decoders end such a file early with EC_COMPLETE; a decoder that
        gives up sends EC_ERRORABORT instead. Either way the next title must be heard."""
        ids, paths = self.make_library([30] * 3)
        broken, following = ids[0], ids[1]
        with open(paths[broken], 'r+b') as f:
            data = bytearray(f.read())
            cut = len(data) // 10  # about three seconds of sound
            data[cut:] = os.urandom(len(data) - cut)
            f.seek(0)
            f.write(data)

        self.s.set_config(CurrentMedia=broken, CurrentPosition=0, Shuffle=0, Repeat=0)
        self.save_queue([following])
        proc, _ = self.s.start_tunedeck()
        self.assertGreater(self.heard_within(5, 'broken-title-starts'), 0.1)
        self.wait_for('the end of the broken title', lambda: self.history()[:1] == [broken], timeout=30)
        self.assertGreater(self.heard_within(8, 'the-next-title'), 0.1)
        # Where the graph reports the break as an error, the user is told once, and the box
        # does not hold the music up; a person taps it away.
        for caption, text in self.s.dialogs():
            self.assertEqual(caption, 'Error')
            self.assertIn('stopped', text)
            self.s.dismiss_dialog()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(int(self.s.config()['CurrentMedia']), following)


if __name__ == '__main__':
    tdharness.main()
