"""Scanning and using the library at once: while the scanner walks a tree of 6,000 generated
files (and, once it is through, walks it again), a person searches with the on-screen
keyboard, plays a found title with NOW, votes on it and sometimes skips it, for at least two
minutes. No message box may appear at any time (a watcher looks every two seconds), and no
score change may be lost: at the end every title's score in the library is exactly the sum of
the changes the taps made (+3 NOW, +5 / -5 votes, -1 Next)."""
import os
import random
import re
import time

import tdharness
from tdharness import E2ETestCase
from tdlayout import B, PLAYER_BUTTON, SEARCH_BUTTON, player_buttons
from tdscan import DialogWatch, Library, Log, Screens, make_library, wait_until

FILES = 6000
SOAK_SECONDS = float(os.environ.get('TD_SOAK_SECONDS', '130'))
SEED = int(os.environ.get('TD_SOAK_SEED', '5'))
# Every twentieth file is an "Alpha" title; those last 40 s, so a vote made right after NOW
# lands on the title NOW started. The others last a second and keep autoplay busy.
DURATIONS = [40] + [1] * 19
PLAY_WORD = 'alp'
# Letters that only their word holds (not "riv", which Drive holds too); the search also
# matches the whole file path, so they must not occur in the test's folder either.
OTHER_WORDS = {'kit': 'kite', 'oce': 'ocean', 'tid': 'tide', 'mot': 'motor', 'sig': 'signal', 'pul': 'pulse',
               'gla': 'glass'}
SEARCH_LIST = 1505
HINT = 'Enter 3 characters to start query...'


class ScanAndUse(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.typed = 0
        self.keys = None
        self.box = None
        self.last = None

    # ---- the search screen ---------------------------------------------------------------
    def items(self):
        for attempt in range(3):
            rc, out = self.s.wintool('items', tdharness.MAIN_WINDOW, SEARCH_LIST)
            if rc == 0:
                break
            # Asked again: a probe that could not get through is not a program gone.
            time.sleep(1)
        else:
            self.s.screenshot('no-result-list')
            self.fail('no result list: ' + self.s.describe(self.proc))
        lines = out.splitlines()
        return int(lines[0]), lines[1:]

    def key(self, caption):
        if self.keys is None:
            self.keys = {c['text']: c for c in self.s.tree(tdharness.MAIN_WINDOW)
                         if c['parent'] == 'KV_KEYBOARD' and c['visible']}
        k = self.keys[caption]
        self.s.tap_centre(k)

    def search(self, letters, word):
        """Types the letters on the on-screen keyboard (after taking back the last ones) and
        waits for results that all hold the word."""
        self.screens.tap_main_button(SEARCH_BUTTON)
        for _ in range(self.typed):
            self.key('bcksp')
        self.typed = 0
        for letter in letters:
            self.key(letter)
            self.typed += 1
        self.last = None  # a new list has no selection
        found = []

        def listed():
            _, rows = self.items()
            found[:] = rows
            return rows and HINT not in rows and all(word in r.lower() for r in rows)
        wait_until(f'results for "{letters}"', listed, 90, self.s, step=0.5)
        return found

    def choose(self, rows):
        """Taps one of the visible results and returns its text."""
        if self.box is None:
            self.box = next(c for c in self.s.tree(tdharness.MAIN_WINDOW)
                            if c['class'].upper() == 'LISTBOX' and c['id'] == SEARCH_LIST)
        box = self.box
        # Another row than the one chosen last: only a change of the selection enables NOW.
        k = self.rng.choice([i for i in range(min(len(rows), box['height'] // 24)) if i != self.last] or [0])
        self.last = k
        self.s.click(box['x'] + 200, box['y'] + 24 * k + 12)
        # The list answers the probe's question before it gets to the tap when the program is
        # busy: wait for the tap to show.
        chosen = []

        def selected():
            index, now = self.items()
            chosen[:] = now[k:k + 1]
            return index == k
        wait_until(f'result {k} selected', selected, 60, self.s, step=0.5)
        return chosen[0]

    def tap_now(self):
        search = self.screens.screen('RVIX_MDDB')
        X = search['width'] // 2
        Q = X // 4
        self.s.tap_rect(search, X + Q, 0, Q, B)

    # ---- the player ----------------------------------------------------------------------
    def tap_player(self, name):
        p = self.screens.screen('RVIX_PLYR')
        place = {'down': 'thumb_down', 'up': 'thumb_up'}.get(name, name)
        self.s.tap_rect(p, *player_buttons(p['width'], p['height'])[place])

    def test_search_vote_and_play_while_scanning(self):
        lib = os.path.join(self.s.out, 'lib')
        for letters in [PLAY_WORD, *OTHER_WORDS]:
            self.assertNotIn(letters, lib.lower(), 'the search would match every path')
        log = Log(self.s, 'soak.log')
        manifest = make_library(lib, '--files', FILES, '--per-folder', 50, '--duration', *DURATIONS)
        self.assertEqual(len(manifest), FILES)
        self.rng = random.Random(SEED)
        self.screens = Screens(self.s)
        library = Library(self.s)

        proc, _ = self.s.start_on_empty_library(60)
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        library.add_root(lib)
        self.s.set_config(SearchLimit=1, OnScreenKeyboard=1, Shuffle=1)
        proc, _ = self.s.start_on_empty_library(60)
        self.proc = proc
        self.screens.rescan()
        wait_until('the first titles stored', lambda: library.titles() >= 200, 120, self.s)

        expected = {}  # title -> score change made by the taps
        votes = searches = plays = nexts = rescans = 0
        with DialogWatch(self.s) as watch:
            began = time.time()
            cycle = 0
            while time.time() - began < SOAK_SECONDS:
                cycle += 1
                titles = library.titles()
                letters = self.rng.choice(sorted(OTHER_WORDS))
                rows = self.search(letters, OTHER_WORDS[letters])
                searches += 1
                rows = self.search(PLAY_WORD, 'alpha')
                searches += 1
                # Several titles from one search: the list keeps its results while the player
                # is shown.
                for play in range(3):
                    if play:
                        self.screens.tap_main_button(SEARCH_BUTTON)
                    text = self.choose(rows)
                    title = re.search(r'Song \d{5} Alpha', text).group(0)
                    self.tap_now()
                    plays += 1
                    expected[title] = expected.get(title, 0) + 3
                    self.screens.tap_main_button(PLAYER_BUTTON)
                    for thumb in self.rng.sample(['up', 'down'], self.rng.choice([1, 1, 2])):
                        self.tap_player(thumb)
                        expected[title] += 5 if thumb == 'up' else -5
                        votes += 1
                    if self.rng.random() < 0.3:
                        self.tap_player('next')
                        expected[title] -= 1
                        nexts += 1
                # Once the first walk is through, the next one is asked for, so the scanner
                # never rests during the soak.
                if titles == FILES and cycle % 3 == 0:
                    self.screens.rescan()
                    rescans += 1
                watch.check()
                log(f'cycle {cycle}: {time.time() - began:.0f} s, {titles} titles stored, {title}: '
                    f'{expected[title]:+d} so far')
            soaked = time.time() - began
            stored = library.titles()
            # The last taps are handled before the program saves and ends.
            time.sleep(2)
            watch.check()
            self.assertEqual(self.s.close_tunedeck(proc, 60), 0)
            watch.check()
        log(f'soak of {soaked:.0f} s: {searches} searches, {plays} titles played with NOW, {votes} votes, '
            f'{nexts} skipped with Next, {rescans} rescans asked for; {stored} of {FILES} titles stored at the '
            f'end; {watch.looks} looks for message boxes, none found')

        scores = {m['title'].decode('ascii'): m['rating'] or 0 for m in library.media().values()}
        lost = {t: (scores.get(t), change) for t, change in expected.items() if scores.get(t) != change}
        extra = {t: s for t, s in scores.items() if s and t not in expected}
        log(f'score changes made: {sum(abs(c) for c in expected.values())} over {len(expected)} titles; '
            f'titles whose score differs: {len(lost)}; titles changed without a tap: {len(extra)}')
        self.assertEqual(lost, {})
        self.assertEqual(extra, {})
        self.assertGreaterEqual(soaked, 120)


if __name__ == '__main__':
    tdharness.main()
