"""An awkward library folder, rescanned from the settings screen: names with SQL's own
characters (quotes, semicolons, comments, LIKE wildcards), names outside the code page, tags
with quotes and ISO-8859-1 bytes, empty, short and cut-off files, twins, folders named like
media files, folders nested past the walk's 25 levels, paths near and over 260 characters,
and a link back to the library folder itself, which a walk that followed it would go round to
the depth limit. The walk ends without a crash or any message box but the depth warning; the
library holds exactly the titles it should, and every text reads back as it was written."""
import os
import time

import tdharness
from tdharness import E2ETestCase
from tdscan import Library, Log, Screens, make_library, tap_ok, wait_quiet

DEPTH_WARNINGS = ('Recurse depth over 25', 'Recurse depth maximum, skipping directory')
ENCODING = 'utf-8'  # of every text the library keeps


def walked(row):
    """Whether the walk reaches the file: not past level 24, not in a folder too long to enter."""
    if row['kind'] == 'unreached':
        return False
    return not (row['kind'].startswith('deep') and int(row['kind'][4:]) > 24)


class AwkwardLibrary(E2ETestCase):
    def test_awkward_names_tags_and_paths(self):
        lib = os.path.join(self.s.out, 'lib')
        log = Log(self.s, 'awkward.log')
        manifest = make_library(lib, '--files', 0, '--awkward', '--deep', 27)
        os.symlink('.', os.path.join(lib, 'Again'))  # Wine lists it as a folder (a reparse point)
        library = Library(self.s)
        root = self.s.windows_path(lib)
        media = [r for r in manifest if r['kind'] != 'other']
        kept = [r for r in media if r['stored'] and walked(r)]
        hashes = {r['hash'] for r in kept}

        proc, _ = self.s.start_on_empty_library(60)
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        library.add_root(lib)
        proc, _ = self.s.start_on_empty_library(60)
        began = time.time()
        Screens(self.s).rescan()
        # The walk stops at the depth warning until it is answered; any other box is a fault.
        warnings = []
        end = time.time() + 300
        while time.time() < end:
            boxes = self.s.dialogs()
            if boxes:
                caption, text = boxes[0]
                self.assertEqual((caption, text.strip() in DEPTH_WARNINGS), ('Error', True), boxes)
                warnings.append(text.strip())
                tap_ok(self.s)
                time.sleep(1)
                continue
            try:
                if hashes <= set(library.media()):
                    break
            except Exception:
                pass  # the scanner is writing
            time.sleep(0.5)
        wait_quiet(library, 4, 120)
        self.s.assert_no_dialogs()
        log(f'walk of {len(manifest)} entries ended after about {time.time() - began:.0f} s; '
            f'depth warnings: {warnings}')
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(len(warnings), 1)

        stored = library.media()
        self.assertEqual([m['path'] for m in stored.values() if b'\\Again\\' in m['path']], [])
        # Exactly the files that can be kept are there: twins share one title; empty files,
        # paths that do not fit and files the walk does not reach are not.
        self.assertEqual(set(stored), hashes)
        missing = [r['path'] for r in media if not r['stored'] or not walked(r)]
        log(f'{len(media)} media files, {len(stored)} titles kept; not kept: {len(missing)}')

        def text(t):
            return t.encode(ENCODING)

        checked = 0
        for r in kept:
            m = stored[r['hash']]
            path = root + '\\' + r['path'].replace('/', '\\')
            with self.subTest(path=r['path']):
                if r['kind'] == 'twin':
                    twins = {text(root + '\\' + t['path'].replace('/', '\\')) for t in kept if t['hash'] == r['hash']}
                    self.assertIn(m['path'], twins)
                else:
                    self.assertEqual(m['path'], text(path))
                self.assertLessEqual(len(m['path']), 511 if r['artist'] == 'Video' else 259)
                self.assertEqual(m['title'], text(r['title']))
                self.assertEqual(m['artist'], text(r['artist']))
                self.assertEqual(m['album'], text(r['album']))
                self.assertEqual(int(m['year']), r['year'])
                self.assertEqual(m['track'], r['track'])
                self.assertEqual(m['genre'] or 0, r['genre'])
                checked += 1
        log(f'{checked} titles compared text for text')
        for name in ('Tunedeck.sql', 'Tunedeck.cfg'):
            self.assertEqual(library.integrity(name, os.path.join(self.s.out, 'check'))[0], 'ok')


if __name__ == '__main__':
    tdharness.main()
