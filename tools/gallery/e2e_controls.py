"""The touch controls under a real pointer: the control gallery driven with xdotool on its own
display, results read back from the gallery's status line and from screenshots."""
import os
import time
import unittest

import tdharness
from tdharness import Session

GALLERY = os.path.join(tdharness.TOOLS, 'gallery.exe')
IDLE_INSIDE = (65, 102, 150)
PRESSED_INSIDE = (99, 121, 173)
DISABLED_INSIDE = (152, 157, 162)
TRACK_INSIDE = (201, 211, 227)


def key_rects(A, B):
    """The keyboard's key rectangles (x, y, w, h) by index, as the keyboard lays them out."""
    h = B // 4
    w0 = 2 * A // 31
    u = 2 * A // 29
    r = {}

    def row(first, first_w, count, w, y):
        x = 0
        r[first] = (x, y, first_w, h)
        x += first_w
        for i in range(1, count + 1):
            r[first + i] = (x, y, w, h)
            x += w
        return x

    x = row(0, w0, 13, w0, 0)
    r[14] = (x, 0, A - x, h)
    x = row(15, u + u // 3, 12, u, h)
    r[28] = (x, h, A - x, h)
    x = row(29, u * 15 // 8, 11, u, 2 * h)
    r[41] = (x, 2 * h, A - x, h)
    x = row(43, u * 7 // 3, 10, u, 3 * h)
    half = (A - x) // 2
    r[54] = (x, 3 * h, half, h)
    r[55] = (x + half, 3 * h, A - x - half, h)
    return r


KEY_INDEX = {'shift': 43, 'bcksp': 14, 'space': 29, 'enter': 41}
for i, ch in enumerate('qwertyuiop'):
    KEY_INDEX[ch] = 16 + i
for i, ch in enumerate('asdfghjkl'):
    KEY_INDEX[ch] = 30 + i
for i, ch in enumerate('zxcvbnm'):
    KEY_INDEX[ch] = 44 + i


class Controls(unittest.TestCase):
    # Pointer moves go without --sync: xdotool waits about 15 s for a move to a spot the
    # pointer is already on. Events reach the display in order anyway.
    """One gallery for all cases, in order; each case leaves the gallery as it found it."""

    @classmethod
    def setUpClass(cls):
        cls.s = Session('Controls')
        cls.proc = cls.s.start(GALLERY)
        cls.s.wait_window('TD_GALLERY')
        time.sleep(1.0)
        cls.read_layout()

    @classmethod
    def tearDownClass(cls):
        try:
            cls.s.assert_no_dialogs()
        finally:
            cls.s.close()

    @classmethod
    def read_layout(cls):
        cls.items = {c['id']: c for c in cls.s.children('TD_GALLERY')}

    def status(self):
        rows = {c['id']: c['text'] for c in self.s.children('TD_GALLERY')}
        st = dict(kv.split('=', 1) for kv in rows[2500].split())
        st['edit'] = rows[2501][len('edit='):] if rows[2501].startswith('edit=') else ''
        return {k: (int(v) if v.lstrip('-').isdigit() else v) for k, v in st.items()}

    def move(self, x, y):
        self.s.xdotool('mousemove', x, y)
        time.sleep(0.03)

    def down(self, x, y):
        self.move(x, y)
        self.s.xdotool('mousedown', 1)

    def up(self, x, y):
        self.move(x, y)
        self.s.xdotool('mouseup', 1)

    def tap(self, x, y):
        """Press and release at once, as a quick finger does."""
        self.move(x, y)
        self.s.xdotool('click', 1)
        time.sleep(0.05)

    def centre(self, cid):
        c = self.items[cid]
        return c['screen_x'] + c['width'] // 2, c['screen_y'] + c['height'] // 2

    def face(self, shot, cid):
        """A pixel of a button's face below and left of its caption."""
        c = self.items[cid]
        return self.s.pixel(shot, c['screen_x'] + 12, c['screen_y'] + c['height'] - 10)

    # ---- buttons -------------------------------------------------------------------------
    def test_1_tap_sends_one_click_on_release(self):
        x, y = self.centre(2001)
        self.down(x, y)
        time.sleep(0.2)
        st = self.status()
        self.assertEqual((st['p2001'], st['c2001']), (1, 0), 'pushed on press, no click yet')
        self.assertEqual(self.face(self.s.screenshot('idle-pressed'), 2001), PRESSED_INSIDE)
        self.up(x, y)
        time.sleep(0.2)
        st = self.status()
        self.assertEqual((st['p2001'], st['c2001']), (1, 1))
        self.assertEqual(self.face(self.s.screenshot('idle-released'), 2001), IDLE_INSIDE)

        # Dragged off and released outside: no click.
        self.down(x, y)
        self.move(x, y + 200)
        time.sleep(0.1)
        self.assertEqual(self.face(self.s.screenshot('idle-dragged-off'), 2001), IDLE_INSIDE)
        self.up(x, y + 200)
        time.sleep(0.2)
        st = self.status()
        self.assertEqual((st['p2001'], st['c2001']), (2, 1))

    def test_2_latched_clicks_and_disabled_ignores(self):
        shot = self.s.screenshot('latches')
        self.assertEqual(self.face(shot, 2002), PRESSED_INSIDE)
        self.assertEqual(self.face(shot, 2003), DISABLED_INSIDE)
        self.tap(*self.centre(2002))
        self.tap(*self.centre(2003))
        x, y = self.centre(2003)
        self.down(x, y)
        time.sleep(0.1)
        self.assertEqual(self.face(self.s.screenshot('disabled-pressed'), 2003), DISABLED_INSIDE)
        self.up(x, y)
        time.sleep(0.2)
        st = self.status()
        self.assertEqual((st['p2002'], st['c2002']), (1, 1))
        self.assertEqual((st['p2003'], st['c2003']), (0, 0), 'latch state 2 ignores presses')
        self.assertEqual(self.face(self.s.screenshot('latched-after'), 2002), PRESSED_INSIDE)

    def test_3_held_auto_repeat_button_repeats(self):
        x, y = self.centre(2004)
        start = time.time()
        self.down(x, y)
        time.sleep(0.6)
        self.up(x, y)
        held_for = time.time() - start
        time.sleep(0.2)
        clicks = self.status()['c2004']
        self.assertGreaterEqual(clicks, 4, 'about one click per 100 ms while held')
        self.assertLessEqual(clicks, int(held_for / 0.1) + 1, 'no more than one per period')
        self.tap(x, y)
        time.sleep(0.2)
        self.assertEqual(self.status()['c2004'], clicks + 1, 'a short tap clicks once, on release')

    # ---- slider and scroll bars ----------------------------------------------------------
    def test_4_dragging_the_slider_moves_the_knob_and_notifies(self):
        sl = self.items[1112]
        h = sl['height']
        travel = sl['width'] - 2 * h
        knob_x = sl['screen_x'] + travel * 2500 // 10000
        y = sl['screen_y'] + h // 2
        self.down(knob_x + h, y)
        for dx in range(20, 101, 20):
            self.move(knob_x + h + dx, y)
            time.sleep(0.03)
        self.up(knob_x + h + 100, y)
        time.sleep(0.2)
        st = self.status()
        self.assertGreaterEqual(st['slt'], 2, 'thumb-track reports while dragging')
        self.assertEqual(st['sle'], 1, 'one end at the release')
        expected = 2500 + 100 * 10000 // travel
        self.assertLess(abs(st['slpos'] - expected), 10000 // travel + 2)
        shot = self.s.screenshot('slider-dragged')
        self.assertEqual(self.s.pixel(shot, knob_x + 100 + 10, y + h // 4), IDLE_INSIDE, 'knob at its new place')
        self.assertEqual(self.s.pixel(shot, knob_x + 10, y + h // 4), TRACK_INSIDE, 'track where it was')
        # The disabled slider ignores a drag.
        off = self.items[2161]
        self.down(off['screen_x'] + 10, off['screen_y'] + off['height'] // 2)
        self.up(off['screen_x'] + 200, off['screen_y'] + off['height'] // 2)
        time.sleep(0.2)
        self.assertEqual(self.status()['sle'], 1)

    def test_5_dragging_the_scroll_bar_moves_it_and_notifies(self):
        sb = self.items[2150]
        S = sb['width']
        x = sb['screen_x'] + S // 2
        top = sb['screen_y'] + S + S // 2
        self.down(x, top)
        for dy in range(15, 91, 15):
            self.move(x, top + dy)
            time.sleep(0.03)
        self.up(x, top + 90)
        time.sleep(0.2)
        st = self.status()
        travel = sb['height'] - 3 * S
        self.assertGreaterEqual(st['sbt'], 3)
        self.assertEqual(st['sbe'], 1)
        self.assertLess(abs(st['sbpos'] - 90 * 20 // travel), 2)
        shot = self.s.screenshot('scroll-dragged')
        self.assertEqual(self.s.pixel(shot, sb['screen_x'] + 6, top + 90), IDLE_INSIDE, 'thumb followed')
        # A tap on the track below the thumb pages by 5 on release.
        before = st['sbpos']
        self.tap(x, sb['screen_y'] + sb['height'] - S - 5)
        time.sleep(0.2)
        st = self.status()
        self.assertEqual(st['sbpos'], min(20, before + 5))
        self.assertEqual(st['sbe'], 2)

    def test_6_list_scrolls_by_drag_and_selects_by_tap(self):
        lb = self.items[2100]
        S = lb['height'] and (self.items[2150]['width'])  # both bars are B * 3 / 4 wide
        sb_x = lb['screen_x'] + lb['width'] - S + S // 2
        thumb_y = lb['screen_y'] + S + S // 2
        self.down(sb_x, thumb_y)
        for dy in range(10, 61, 10):
            self.move(sb_x, thumb_y + dy)
            time.sleep(0.03)
        time.sleep(0.1)
        mid = self.status()
        self.up(sb_x, thumb_y + 60)
        time.sleep(0.2)
        st = self.status()
        self.assertGreater(mid['lbtop'], 0, 'the rows move while the thumb is dragged')
        self.assertGreater(st['lbtop'], 0)
        self.assertEqual(st['lbtop'], st['lbthumb'])
        # Tap the second visible row.
        row_y = lb['screen_y'] + 1 + 30 + 15
        self.tap(lb['screen_x'] + 60, row_y)
        time.sleep(0.2)
        st2 = self.status()
        self.assertEqual(st2['lbsel'], st['lbtop'] + 1)
        self.assertGreaterEqual(st2['lbchg'], 1)
        shot = self.s.screenshot('list-selected')
        inner_right = lb['screen_x'] + lb['width'] - S - 2
        self.assertEqual(self.s.pixel(shot, inner_right - 4, row_y), (0, 0, 0), 'selected row is black')
        self.assertIn(self.s.pixel(shot, inner_right - 4, row_y + 30), [(255, 255, 255), TRACK_INSIDE])

    # ---- keyboard ------------------------------------------------------------------------
    def test_7_typing_hello_on_the_keyboard(self):
        kb = self.items[2400]
        rects = key_rects(kb['width'], kb['height'])

        def key_centre(name):
            x, y, w, h = rects[KEY_INDEX[name]]
            return kb['screen_x'] + x + w // 2, kb['screen_y'] + y + h // 2

        for k in ['shift', 'h', 'e', 'l', 'l', 'o']:
            self.tap(*key_centre(k))
        time.sleep(0.2)
        self.assertEqual(self.status()['edit'], 'Hello')
        # Keys act on release.
        x, y = key_centre('x')
        self.down(x, y)
        time.sleep(0.2)
        self.assertEqual(self.status()['edit'], 'Hello')
        self.up(x, y)
        time.sleep(0.2)
        self.assertEqual(self.status()['edit'], 'Hellox')
        self.tap(*key_centre('bcksp'))
        time.sleep(0.2)
        self.assertEqual(self.status()['edit'], 'Hello')

    # ---- the two display sizes -----------------------------------------------------------
    def test_8_gallery_at_two_sizes(self):
        for w, h in [(800, 480), (1024, 600)]:
            self.s.wintool('message', 'TD_GALLERY', 0x8001, w, h)
            time.sleep(1.0)
            self.read_layout()
            shot = self.s.screenshot(f'gallery-{w}x{h}')
            B = h // 10
            self.assertEqual(self.items[2001]['height'], B)
            self.assertEqual(self.face(shot, 2001), IDLE_INSIDE)
            self.assertEqual(self.face(shot, 2002), PRESSED_INSIDE)
            self.assertEqual(self.face(shot, 2003), DISABLED_INSIDE)
            kb = self.items[2400]
            x, y, kw, kh = key_rects(kb['width'], kb['height'])[KEY_INDEX['q']]
            self.assertEqual(self.s.pixel(shot, kb['screen_x'] + x + 6, kb['screen_y'] + y + kh // 2), IDLE_INSIDE)
            sp = self.items[1126]
            self.assertEqual(self.s.pixel(shot, sp['screen_x'], sp['screen_y']), (0, 0, 0), 'spectrum frame')
            r, g, b = self.s.pixel(shot, sp['screen_x'] + sp['width'] // 21 + 3, sp['screen_y'] + sp['height'] - 4)
            self.assertTrue(g > 200 and r < 80, 'spectrum bar green at the bottom')
        self.assertIsNone(self.proc.poll(), 'the gallery is still running')


if __name__ == '__main__':
    unittest.main(verbosity=2)
