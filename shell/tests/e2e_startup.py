"""Start-up and shutdown of the real program: files, first geometry, stored geometry,
start-up information, maximized exit, single instance, broken data files."""
import os
import sqlite3
import time

import tdharness
from tdharness import E2ETestCase

# The tables as created, then what the Scanner last saw of each file, kept beside them.
LIBRARY_TABLES = ['Ttitle', 'Tartist', 'Talbum', 'Tyear', 'Tgenre', 'Tfile', 'Ttype', 'Troot', 'Tfolder', 'Tmedia',
                  'Tseen']


class Startup(E2ETestCase):
    def test_first_start_creates_both_files_and_a_512x384_window(self):
        proc, g = self.s.start_on_empty_library()
        self.assertEqual((g['width'], g['height']), (512, 384))
        self.assertEqual(g['visible'], 1)
        shot = self.s.screenshot('first-start')
        # Between the last screen button and the attenuation button the main window's blue shows.
        settings = next(c for c in self.s.children(tdharness.MAIN_WINDOW) if c['id'] == 1007)
        self.assertEqual(self.s.pixel(shot, settings['screen_x'] + settings['width'] + 20, settings['screen_y'] + 10),
                         (0, 0, 192))

        with self.s.db('Tunedeck.sql') as lib:
            names = [r[0] for r in lib.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid")]
            self.assertEqual(names, LIBRARY_TABLES)
            self.assertEqual(lib.execute('SELECT count(*), min(id), max(id) FROM Tgenre').fetchone(), (148, 0, 147))
            self.assertEqual(lib.execute('SELECT val FROM Tgenre WHERE id = 42').fetchone(), ('',))
            self.assertEqual(lib.execute('SELECT val FROM Tgenre WHERE id = 99').fetchone(), ('Acoustic ',))
            self.assertEqual(lib.execute('SELECT id FROM Tmedia').fetchall(), [(0,)])
        with self.s.db('Tunedeck.cfg') as cfg:
            names = [r[0] for r in cfg.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid")]
            self.assertEqual(names, ['Tconfig', 'Tplaying', 'Thistory', 'Tstations'])

        self.assertEqual(self.s.close_tunedeck(proc), 0)
        cfg = self.s.config()
        self.assertEqual(cfg['RunMode'], '0')
        self.assertEqual((cfg['WindowWidth'], cfg['WindowHeight']), ('512', '384'))
        self.assertIn('WindowPosX', cfg)
        self.assertIn('WindowPosH', cfg)

    def test_stored_height_gives_four_thirds_width(self):
        proc, _ = self.s.start_on_empty_library()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        with sqlite3.connect(os.path.join(self.s.data_folder(), 'Tunedeck.cfg')) as c:
            c.execute("DELETE FROM Tconfig WHERE tag IN ('WindowWidth', 'WindowPosX', 'WindowPosH')")
            c.execute("UPDATE Tconfig SET value = '600' WHERE tag = 'WindowHeight'")
        proc, g = self.s.start_on_empty_library()
        self.assertEqual((g['width'], g['height']), (800, 600))
        self.assertEqual(self.s.close_tunedeck(proc), 0)

    def test_startup_information_overrides_stored_geometry(self):
        proc, _ = self.s.start_on_empty_library()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.s.set_config(WindowHeight=500, WindowWidth=700, WindowPosX=10, WindowPosH=20)
        launcher = self.s.start(os.path.join(tdharness.TOOLS, 'startwith.exe'), '40', '50', '640', '480',
                                self.s.windows_path(tdharness.TUNEDECK))
        g = self.s.wait_window(tdharness.MAIN_WINDOW)
        self.s.dismiss_dialog(self.s.EMPTY_LIBRARY)
        self.assertEqual((g['x'], g['y'], g['width'], g['height']), (40, 50, 640, 480))
        self.s.wintool('close', tdharness.MAIN_WINDOW)
        self.assertEqual(self.s.wait_exit(launcher), 0)  # startwith passes on the program's exit code
        cfg = self.s.config()
        self.assertEqual((cfg['WindowPosX'], cfg['WindowPosH'], cfg['WindowWidth'], cfg['WindowHeight']),
                         ('40', '50', '640', '480'))

    def test_quitting_maximized_keeps_geometry_but_stores_run_mode(self):
        proc, _ = self.s.start_on_empty_library()
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.s.set_config(WindowHeight=450, WindowWidth=600, WindowPosX=30, WindowPosH=40)
        with sqlite3.connect(os.path.join(self.s.data_folder(), 'Tunedeck.cfg')) as c:
            c.execute("DELETE FROM Tconfig WHERE tag = 'RunMode'")
        proc, g = self.s.start_on_empty_library()
        self.assertEqual((g['x'], g['y'], g['width'], g['height']), (30, 40, 600, 450))
        self.s.wintool('show', tdharness.MAIN_WINDOW, 3)
        g = self.s.find_window(tdharness.MAIN_WINDOW)
        self.assertTrue(g['style'] & 0x01000000, 'window should be maximized')
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        cfg = self.s.config()
        self.assertEqual(cfg['RunMode'], '0')
        self.assertEqual((cfg['WindowPosX'], cfg['WindowPosH'], cfg['WindowWidth'], cfg['WindowHeight']),
                         ('30', '40', '600', '450'))

    def test_second_instance_closes_the_first_which_saves_first(self):
        first = self.s.start(os.path.join(tdharness.TOOLS, 'startwith.exe'), '70', '80', '520', '390',
                             self.s.windows_path(tdharness.TUNEDECK))
        g = self.s.wait_window(tdharness.MAIN_WINDOW)
        self.s.dismiss_dialog(self.s.EMPTY_LIBRARY)
        self.assertEqual((g['x'], g['y']), (70, 80))
        second = self.s.start()
        self.assertEqual(self.s.wait_exit(first), 0)
        # The second reads what the first saved on its way out.
        g2 = self.s.wait_window(tdharness.MAIN_WINDOW)
        self.s.dismiss_dialog(self.s.EMPTY_LIBRARY)
        self.assertNotEqual(g2['hwnd'], g['hwnd'])
        self.assertEqual((g2['x'], g2['y'], g2['width'], g2['height']), (70, 80, 520, 390))
        self.assertIsNone(second.poll())
        self.assertEqual(self.s.close_tunedeck(second), 0)
        self.assertIsNone(self.s.find_window(tdharness.MAIN_WINDOW))

    def test_two_starts_at_the_same_moment_leave_one_program(self):
        # A launcher and an auto-start start the program together: one replaces the other.
        both = [self.s.start(), self.s.start()]
        end = time.time() + 60
        while time.time() < end and all(p.poll() is None for p in both):
            time.sleep(0.2)
        ended = [p for p in both if p.poll() is not None]
        self.assertEqual(len(ended), 1, 'both programs still run' if not ended else 'both programs ended')
        self.assertEqual(ended[0].returncode, 0)
        survivor = next(p for p in both if p.poll() is None)
        self.s.wait_window(tdharness.MAIN_WINDOW)
        self.s.dismiss_dialog(self.s.EMPTY_LIBRARY)
        time.sleep(2)
        self.assertIsNone(survivor.poll())
        self.assertEqual(self.s.close_tunedeck(survivor), 0)
        self.assertIsNone(self.s.find_window(tdharness.MAIN_WINDOW))


class BrokenFiles(E2ETestCase):
    def damaged_files(self, name):
        return [n for n in os.listdir(self.s.data_folder()) if n.startswith(name + '.damaged-')]

    def test_library_file_that_is_not_a_database_is_set_aside(self):
        os.makedirs(self.s.data_folder())
        junk = b'not a database\n' * 10
        with open(os.path.join(self.s.data_folder(), 'Tunedeck.sql'), 'wb') as f:
            f.write(junk)
        proc = self.s.start()
        # One box says where the old file went; the new library is empty, which is said next.
        box = self.s.dismiss_dialog()
        self.assertEqual(box[0], 'Tunedeck')
        aside = self.damaged_files('Tunedeck.sql')
        self.assertEqual(len(aside), 1)
        self.assertRegex(aside[0], r'^Tunedeck\.sql\.damaged-\d{8}-\d{4}$')
        self.assertIn(aside[0], box[1])
        self.s.dismiss_dialog(self.s.EMPTY_LIBRARY)
        g = self.s.wait_window(tdharness.MAIN_WINDOW)
        self.assertEqual((g['width'], g['height']), (512, 384))
        self.assertEqual(self.s.dialogs(), [])
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        with open(os.path.join(self.s.data_folder(), aside[0]), 'rb') as f:
            self.assertEqual(f.read(), junk)
        with self.s.db('Tunedeck.sql') as lib:
            self.assertEqual(lib.execute('SELECT count(*) FROM Tgenre').fetchone(), (148,))
        self.assertEqual(self.s.config()['WindowHeight'], '384')

    def test_folder_in_place_of_the_configuration_is_set_aside(self):
        os.makedirs(os.path.join(self.s.data_folder(), 'Tunedeck.cfg'))
        proc = self.s.start()
        self.s.wait_dialog()
        self.s.screenshot('set-aside')
        box = self.s.dismiss_dialog()
        self.assertEqual(box[0], 'Tunedeck')
        aside = self.damaged_files('Tunedeck.cfg')
        self.assertEqual(len(aside), 1)
        self.assertIn(aside[0], box[1])
        g = self.s.wait_window(tdharness.MAIN_WINDOW)
        self.s.dismiss_dialog(self.s.EMPTY_LIBRARY)
        self.assertEqual((g['width'], g['height']), (512, 384))
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(self.s.config()['WindowHeight'], '384')
        with self.s.db('Tunedeck.sql') as lib:
            self.assertEqual(lib.execute('SELECT count(*) FROM Tgenre').fetchone(), (148,))


if __name__ == '__main__':
    tdharness.main()
