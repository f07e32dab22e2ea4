"""Music named and tagged in every script, as a real collection holds it: files and folders
named in Cyrillic, Greek, Japanese and with a typographic apostrophe, carrying ID3v2 tags in
UTF-16 and UTF-8 and an ASF tag, are scanned; their titles are stored and listed under their
own names; letters typed on the A-Z keyboard find accented titles; a title in a Cyrillic
folder plays and is heard. A library folder named in Cyrillic is added through the folder
selection screen, a file is added to it, and after a rescan and "Clean database" the new
title is there and no title is lost."""
import os
import struct
import subprocess
import time

import tdharness
from tdaudio import heard_after
from tdharness import E2ETestCase
from tdlayout import B, PLAYER_BUTTON, SEARCH_BUTTON, SETTINGS_BUTTON, settings_row
from tdscan import Library, Screens, wait_quiet, wait_until
from tdsettings import OK_BUTTON, SettingsScreen

RESULTS = 1505
FOLDER_LIST = 1806
CLEAN_DATABASE = 7


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3v2(version, fields):
    """An ID3v2.3 tag with UTF-16 texts, or an ID3v2.4 tag with UTF-8 texts."""
    frames = b''
    for frame_id, text in fields.items():
        if version == 3:
            data = b'\x01\xff\xfe' + text.encode('utf-16-le') + b'\x00\x00'
            frames += frame_id.encode() + struct.pack('>I', len(data)) + b'\x00\x00' + data
        else:
            data = b'\x03' + text.encode('utf-8') + b'\x00'
            frames += frame_id.encode() + syncsafe(len(data)) + b'\x00\x00' + data
    return b'ID3' + bytes([version, 0, 0]) + syncsafe(len(frames)) + frames


class Tone:
    """Tones made once per run, each of its own pitch so that no two files share a hash."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.count = 0

    def make(self, ext, seconds, **metadata):
        self.count += 1
        wav = os.path.join(self.folder, f'tone{self.count}.wav')
        subprocess.run(['sox', '-n', '-r', '44100', '-c', '2', wav, 'synth', str(seconds), 'sine',
                        str(300 + 37 * self.count), 'vol', '0.5'], check=True)
        out = os.path.join(self.folder, f'tone{self.count}.{ext}')
        if ext == 'mp3':
            subprocess.run(['lame', '--quiet', '-b', '128', wav, out], check=True)
        else:
            meta = [a for k, v in metadata.items() for a in ('-metadata', f'{k}={v}')]
            subprocess.run(['ffmpeg', '-loglevel', 'error', '-y', '-i', wav, '-c:a', 'wmav2', *meta, out], check=True)
        with open(out, 'rb') as f:
            return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


# (path below the library folder, tag version, tags, what the library must hold as title and artist)
TREE = [
    ('Кино/Группа крови.mp3', 3, {'TIT2': 'Группа крови', 'TPE1': 'Кино', 'TALB': 'Группа крови', 'TRCK': '1/11'}),
    ('Ελληνικά/Σαββατόβραδο.mp3', 4, {'TIT2': 'Σαββατόβραδο', 'TPE1': 'Μελίνα Μερκούρη'}),
    ('日本/夜に駆ける.mp3', 3, {'TIT2': '夜に駆ける', 'TPE1': 'Ayase'}),
    ('Don’t Stop.mp3', 4, {'TIT2': 'Don’t Stop Me Now', 'TPE1': 'Queen'}),
    ('Motörhead/Ace.mp3', 3, {'TIT2': 'Ace of Spades', 'TPE1': 'Motörhead'}),
    ('Sigur Rós/Hoppípolla.mp3', 4, {'TIT2': 'Hoppípolla', 'TPE1': 'Sigur Rós'}),
]
WMA = ('Björk - Jóga.wma', {'title': 'Jóga', 'artist': 'Björk', 'album': 'Homogenic'})


class EveryScript(SettingsScreen, E2ETestCase):
    def items(self, list_id):
        rc, out = self.s.wintool('items', tdharness.MAIN_WINDOW, list_id)
        self.assertEqual(rc, 0, f'no list {list_id}')
        lines = out.splitlines()
        return int(lines[0]), lines[1:]

    def titles(self, library):
        return {m['title'].decode('utf-8'): m for m in library.media().values()}

    def keyboard(self):
        return {c['text']: c for c in self.s.tree(tdharness.MAIN_WINDOW) if c['parent'] == 'KV_KEYBOARD' and c['visible']}

    def search(self, screen, text):
        """Clears the search field with the keyboard's back key and types the text."""
        keys = self.keyboard()
        for _ in range(12):
            self.s.tap_centre(keys['bcksp'])
            time.sleep(0.05)
        for letter in text:
            self.s.tap_centre(keys[letter])
            time.sleep(0.25)
        time.sleep(1.0)
        return self.items(RESULTS)[1]

    def test_names_and_tags_in_every_script(self):
        tones = Tone(os.path.join(self.s.out, 'tones'))
        lib = os.path.join(self.s.out, 'lib')
        for path, version, tags in TREE:
            write(os.path.join(lib, path), id3v2(version, tags) + tones.make('mp3', 20 if 'Кино' in path else 2))
        write(os.path.join(lib, WMA[0]), tones.make('wma', 2, **WMA[1]))
        library = Library(self.s)

        proc, _ = self.s.start_on_empty_library(60)
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        library.add_root(lib)
        proc, _ = self.s.start_on_empty_library(60)
        Screens(self.s).rescan()
        wait_until('every file stored', lambda: library.titles() == len(TREE) + 1, 120, self.s)
        wait_quiet(library, 3, 60)
        self.s.assert_no_dialogs()

        # Stored under their own names and with their tags' texts, not "?" or short names.
        root = self.s.windows_path(lib)
        stored = self.titles(library)
        for path, _, tags in TREE:
            with self.subTest(path=path):
                self.assertIn(tags['TIT2'], stored)
                m = stored[tags['TIT2']]
                self.assertEqual(m['artist'].decode('utf-8'), tags['TPE1'])
                self.assertEqual(m['path'].decode('utf-8'), root + '\\' + path.replace('/', '\\'))
        self.assertEqual(stored['Jóga']['artist'].decode('utf-8'), 'Björk')
        self.assertEqual(stored['Jóga']['album'].decode('utf-8'), 'Homogenic')
        self.assertEqual(stored['Группа крови']['track'], 1)

        # The search screen: folded letters typed on the A-Z keyboard.
        self.s.tap_child(SEARCH_BUTTON)
        search = self.s.screen('RVIX_MDDB')
        self.s.tap_rect(search, 0, 0, B, B)
        time.sleep(0.5)
        for typed, expected in (('bjork', 'Jóga'), ('motorhead', 'Ace of Spades'), ('ros', 'Hoppípolla')):
            with self.subTest(typed=typed):
                results = self.search(search, typed)
                self.s.screenshot(f'search-{typed}')
                self.assertTrue(any(expected in r for r in results), results)
        # Every MP3's path holds "mp3": the list shows the titles of every script as they are.
        results = self.search(search, 'mp3')
        self.s.screenshot('search-mp3')
        for _, _, tags in TREE:
            self.assertTrue(any(tags['TIT2'] in r for r in results), (tags['TIT2'], results))

        # The title in the Cyrillic folder, tapped and played with NOW, is heard. The keyboard
        # is put away first, so that every result row is in view.
        self.s.tap_rect(search, 0, 0, B, B)
        time.sleep(0.5)
        row = next(i for i, r in enumerate(results) if 'Группа крови' in r)
        rows = next(c for c in self.s.tree(tdharness.MAIN_WINDOW) if c['class'].upper() == 'LISTBOX' and c['id'] == RESULTS)
        self.s.click(rows['x'] + 200, rows['y'] + 24 * row + 12)
        time.sleep(0.5)
        X = search['width'] // 2
        rms = heard_after(self.s.out, lambda: self.s.tap_rect(search, X + X // 4, 0, X // 4, B), 4)
        self.s.screenshot('playing')
        print('RMS while playing:', rms)
        self.assertGreater(rms, 0.05)
        self.s.tap_child(PLAYER_BUTTON)
        time.sleep(0.5)
        self.s.screenshot('player')

        # A library folder named in Cyrillic, chosen on the folder selection screen.
        outer = os.path.join(self.s.out, 'more')
        songs = os.path.join(outer, 'Песни')
        write(os.path.join(songs, 'Звезда.mp3'), id3v2(3, {'TIT2': 'Звезда', 'TPE1': 'Кино'}) + tones.make('mp3', 2))
        self.s.tap_child(SETTINGS_BUTTON)
        settings = self.s.screen('RVIX_STTNGS')
        H = settings['height']
        self.s.tap_rect(settings, 0, H // 2, B, settings_row(H))
        self.s.wait_window('RVIX_SELDIR')
        time.sleep(1)
        kids = {c['id']: c for c in self.s.children('RVIX_SELDIR')}
        # GO and OK take taps once an item is selected: the first one is, as a person would.
        first = kids[2002]
        self.s.click(first['screen_x'] + 40, first['screen_y'] + 12)
        time.sleep(0.3)
        field = kids[2001]
        self.s.click(field['screen_x'] + 20, field['screen_y'] + field['height'] // 2)
        self.s.xdotool('key', 'End', 'shift+Home', 'BackSpace')
        self.s.xdotool('type', '--delay', '30', self.s.windows_path(outer))
        self.s.tap_centre(kids[2005])  # GO
        time.sleep(1.5)
        rc, out = self.s.wintool('items', 'RVIX_SELDIR', 2002)
        folders = out.splitlines()[1:]
        self.s.screenshot('folder-list')
        self.assertIn('  Песни', folders)
        listbox = next(c for c in self.s.tree('RVIX_SELDIR') if c['class'].upper() == 'LISTBOX')
        self.s.click(listbox['x'] + 60, listbox['y'] + 24 * folders.index('  Песни') + 12)
        time.sleep(0.5)
        self.s.tap_centre(kids[2003])  # OK
        wait_until('folder selection closed', lambda: self.s.find_window('RVIX_SELDIR') is None, 10, self.s)
        wait_until('the Cyrillic folder scanned', lambda: 'Звезда' in self.titles(library), 60, self.s)
        self.assertIn(self.s.windows_path(songs), self.items(FOLDER_LIST)[1])
        with self.s.db('Tunedeck.sql') as c:
            roots = [r[0] for r in c.execute('SELECT val FROM Troot')]
        self.assertIn(self.s.windows_path(songs), roots)

        # A new file in it, a rescan, then "Clean database": found, and nothing lost.
        write(os.path.join(songs, 'Пачка сигарет.mp3'),
              id3v2(4, {'TIT2': 'Пачка сигарет', 'TPE1': 'Кино'}) + tones.make('mp3', 2))
        before = set(self.titles(library))
        Screens(self.s).rescan()
        wait_until('the new title found', lambda: 'Пачка сигарет' in self.titles(library), 60, self.s)
        wait_quiet(library, 3, 60)
        self.open_settings()
        self.select_option(CLEAN_DATABASE)
        self.tap(self.widget('RVIX_STTNGS', OK_BUTTON))
        time.sleep(0.5)
        if self.s.dialogs():
            self.s.dismiss_dialog()
        time.sleep(2)
        wait_quiet(library, 3, 60)
        after = set(self.titles(library))
        self.s.screenshot('cleaned')
        self.assertEqual(after, before | {'Пачка сигарет'})
        self.s.assert_no_dialogs()
        self.assertEqual(self.s.close_tunedeck(proc), 0)


if __name__ == '__main__':
    tdharness.main()
