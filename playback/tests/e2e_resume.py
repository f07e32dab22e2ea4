"""A power cut while the player plays: the program's Wine process is killed outright (SIGKILL)
at a random moment, seeded and printed, and the next start must find the same queue and resume
the same title, or at worst the one before it, no more than half a minute of play before where
it was. Each trial starts from the same saved title and queue; several titles play in a row so
that a cut can fall on any of them, and near a change of title."""
import os
import random
import time

import tdharness
from tdaudio import Recorder
from tdharness import E2ETestCase
from tdplayer import PlayerLibrary
from tdscan import power_cut

SEED = 1919
TRIALS = 3
# Longer than the half minute between saves, so that a cut late in a title tests the periodic
# save and not only the one at its start.
TITLE_SECONDS = 40
MAX_LOST = 30
# Where a title stands is known to the test only from the wall clock and the history rows it
# polls: a graph starts a moment after its row appears, and a poll sees a row a moment late.
SLACK = 3


class Resume(PlayerLibrary, E2ETestCase):
    def heard_within(self, seconds, label):
        deadline = time.time() + seconds
        n = 0
        while True:
            rec = Recorder(os.path.join(self.s.out, f'{label}-{n}.raw'))
            time.sleep(1.0)
            rms = rec.stop()
            if rms > 0.1 or time.time() >= deadline:
                print(f'{label}: RMS {rms:.4f}')
                return rms
            n += 1

    def play_until_cut(self, order, cut_after):
        """Starts the program on order[0] with order[1:] queued, watches the titles change and
        cuts the power cut_after seconds after the start. Returns the index in order of the
        title that was playing and how far into it the cut came."""
        self.s.set_config(CurrentMedia=order[0], CurrentPosition=0, CurrentState=0, Shuffle=0, Repeat=0)
        self.save_queue(order[1:])
        earlier = len(self.history())
        proc, _ = self.s.start_tunedeck()
        starts = [time.time()]
        cut_at = starts[0] + cut_after
        while True:
            # Each title start puts the one before it in the history.
            started = len(self.history()) - earlier
            while len(starts) <= started:
                starts.append(time.time())
            if time.time() >= cut_at:
                break
            time.sleep(min(0.2, max(0.0, cut_at - time.time())))
        cut = time.time()
        power_cut(self.s, proc)
        return len(starts) - 1, cut - starts[-1]

    def test_the_queue_and_title_survive_a_power_cut(self):
        ids, _ = self.make_library([TITLE_SECONDS] * 8)
        order = ids[:6]
        rng = random.Random(SEED)
        # Past the first half minute: before it, the state the test saved is still close enough.
        moments = [round(rng.uniform(MAX_LOST + SLACK, 2.2 * TITLE_SECONDS), 1) for _ in range(TRIALS)]
        print(f'seed {SEED}: power cuts {moments} s after the start')
        for trial, cut_after in enumerate(moments):
            with self.subTest(trial=trial, cut_after=cut_after):
                self.one_trial(order, cut_after, trial)

    def one_trial(self, order, cut_after, trial):
        playing, at = self.play_until_cut(order, cut_after)
        cfg = self.s.config()
        media, position = int(cfg.get('CurrentMedia', 0)), int(cfg.get('CurrentPosition', 0))
        saved_queue = self.queue()
        print(f'trial {trial}: cut {at:.1f} s into title {playing} (id {order[playing]}); on file: '
              f'title {media} at {position} s, queue {saved_queue}')
        self.s.screenshot(f'trial{trial}-after-cut')

        if media == order[playing]:
            lost = at - position
            still_queued = order[playing + 1:]
        elif playing > 0 and media == order[playing - 1]:
            # Cut just as the next title started: the one before it, from its last save.
            lost = at + TITLE_SECONDS - position
            still_queued = order[playing:]
        else:
            self.fail(f'the file resumes title {media}; title {order[playing]} was playing')
        self.assertLessEqual(lost, MAX_LOST + SLACK, 'more than half a minute of play lost')
        self.assertGreaterEqual(lost, -SLACK, 'resumes past where it was')
        # The queue behind the title, in its order; autoplay may have topped it up behind them.
        self.assertGreaterEqual(len(saved_queue), len(still_queued))
        self.assertEqual(saved_queue[:len(still_queued)], still_queued)

        # The next start plays from there with that queue.
        earlier = len(self.history())
        proc, _ = self.s.start_tunedeck()
        started = time.time()
        self.assertGreater(self.heard_within(8, f'trial{trial}-resumed'), 0.1)
        running = time.time() - started
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        ended = self.history()[earlier:]
        cfg = self.s.config()
        if ended:
            # Resumed near its end, the title finished while the test listened.
            self.assertEqual(ended[0], media)
            self.assertEqual(self.queue()[:len(saved_queue) - len(ended)], saved_queue[len(ended):])
        else:
            self.assertEqual(int(cfg['CurrentMedia']), media)
            self.assertGreaterEqual(int(cfg['CurrentPosition']), position)
            self.assertLessEqual(int(cfg['CurrentPosition']), position + int(running) + SLACK)
            self.assertEqual(self.queue(), saved_queue)
        self.s.assert_no_dialogs()


if __name__ == '__main__':
    tdharness.main()
