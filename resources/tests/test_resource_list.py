"""ResourceIds.h against what make_images.py draws: the build stops on any difference."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import make_images  # noqa: E402

HEADER = os.path.join(os.path.dirname(HERE), 'ResourceIds.h')


class ResourceListTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.icons, cls.bitmaps = make_images.load_pictures()
        with open(HEADER) as f:
            cls.text = f.read()

    def check(self, text):
        with tempfile.NamedTemporaryFile('w', suffix='.h', delete=False) as f:
            f.write(text)
        try:
            make_images.check_listed(self.icons, self.bitmaps, f.name)
        finally:
            os.unlink(f.name)

    def test_the_list_names_every_drawn_image_once(self):
        self.check(self.text)
        icons, bitmaps = make_images.listed_resources(HEADER)
        self.assertEqual(set(icons), set(self.icons))
        self.assertEqual(set(bitmaps), set(self.bitmaps))

    def test_each_difference_stops_the_build(self):
        cases = [
            ('an icon drawn but not listed', self.text.replace('#define IDI_HELP 229\n', ''), 'icon 229'),
            ('a bitmap drawn but not listed', self.text.replace('#define IDB_LOGO 3003\n', ''), 'bitmap 3003'),
            ('a name without a picture', self.text + '#define IDI_SPARE 299\n', 'IDI_SPARE (299)'),
            ('an icon listed as a bitmap', self.text.replace('#define IDI_CLEAR 238', '#define IDB_CLEAR 238'),
             'IDB_CLEAR (238)'),
            ('a number named twice', self.text + '#define IDI_HELP_AGAIN 229\n', 'repeats number 229'),
        ]
        for what, text, message in cases:
            with self.subTest(what):
                self.assertNotEqual(text, self.text)
                with self.assertRaises(SystemExit) as raised:
                    self.check(text)
                self.assertIn(message, str(raised.exception))


if __name__ == '__main__':
    unittest.main()
