"""The settings screen across restarts, with taps only: options switched on stay on at the next
start; "Delete player configuration", confirmed, brings every option back to its default at the
next start."""
import time

import tdharness
from tdharness import E2ETestCase

OPTIONS = 2008
ROW = 24
DEFAULTS = ['No popup window for next song', 'Standard video playback', 'Video playback on standard monitor',
            'On screen keyboard is disabled', 'Searching is not restricted', 'Spectrum analyzer disabled',
            'Autoplay does not select video tracks', 'Clean database', 'Delete database',
            'Delete player configuration']


class Settings(E2ETestCase):
    def widget(self, parent, control_id):
        return self.layout[(parent, control_id)]

    def tap(self, c, dy=None):
        self.s.click(c['x'] + c['width'] // 2, c['y'] + (c['height'] // 2 if dy is None else dy))
        time.sleep(0.3)

    def options(self):
        rc, out = self.s.wintool('items', 'RVIXPLR_MN', OPTIONS)
        lines = out.splitlines()
        return int(lines[0]), lines[1:]

    def open_settings(self):
        b = next(c for c in self.s.children('RVIXPLR_MN') if c['id'] == 1007)

        def shown():
            self.layout = {(c['parent'], c['id']): c for c in self.s.tree('RVIXPLR_MN') if c['visible']}
            return ('KV_LISTBOX', OPTIONS) in self.layout
        # Right after the start-up notice is closed, the first tap can go unseen.
        self.tap_until('settings screen shown', lambda: self.s.click(b['screen_x'] + b['width'] // 2,
                                                                    b['screen_y'] + b['height'] // 2), shown)

    def select_option(self, index):
        """Taps the option row like a person: the lowest visible row tells where the list stands,
        the scroll arrows bring the row into view."""
        rows = self.widget('KV_LISTBOX', OPTIONS)
        scroll = self.widget('KV_LISTBOX', OPTIONS + 1)
        visible = rows['height'] // ROW
        for _ in range(12):
            self.tap(rows, (visible - 1) * ROW + ROW // 2)
            top = self.options()[0] - (visible - 1)
            if top <= index < top + visible:
                self.tap(rows, (index - top) * ROW + ROW // 2)
                break
            self.tap(scroll, scroll['height'] - 12 if index >= top + visible else 12)
        self.assertEqual(self.options()[0], index)

    def switch_on(self, index):
        self.select_option(index)
        self.tap(self.widget('RVIX_STTNGS', 2009))
        self.assertNotEqual(self.options()[1][index], DEFAULTS[index])

    def restart(self, proc):
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        proc, _ = self.s.start_on_empty_library()
        self.open_settings()
        return proc

    def test_options_survive_a_restart_and_deleting_the_configuration_restores_defaults(self):
        proc, _ = self.s.start_on_empty_library()
        self.open_settings()
        self.assertEqual(self.options()[1], DEFAULTS)
        self.switch_on(4)  # search limit
        self.switch_on(0)  # next-song popup
        self.switch_on(6)  # autoplay may pick videos
        self.s.screenshot('switched-on')
        changed = self.options()[1]

        proc = self.restart(proc)
        self.s.screenshot('after-restart')
        self.assertEqual(self.options()[1], changed)
        config = self.s.config()
        self.assertEqual([config.get(k) for k in ('SearchLimit', 'Popup', 'AutoVideo')], ['1', '1', '1'])

        self.select_option(DEFAULTS.index('Delete player configuration'))
        button = next(c for c in self.s.tree('RVIXPLR_MN') if c['parent'] == 'RVIX_STTNGS' and c['id'] == 2009)
        self.assertEqual(button['text'], 'OK')
        self.tap(self.widget('RVIX_STTNGS', 2009))
        self.s.screenshot('confirm-delete')
        self.s.dismiss_dialog(('Are you really sure?', 'Delete player configuration'))
        time.sleep(0.5)

        proc = self.restart(proc)
        self.s.screenshot('defaults-back')
        self.assertEqual(self.options()[1], DEFAULTS)
        config = self.s.config()
        self.assertEqual([config.get(k, '0') for k in ('SearchLimit', 'Popup', 'AutoVideo')], ['0', '0', '0'])
        self.assertEqual(self.s.close_tunedeck(proc), 0)


if __name__ == '__main__':
    tdharness.main()
