"""The settings screen across restarts, with taps only: options switched on stay on at the next
start; "Delete player configuration", confirmed, brings every option back to its default at the
next start."""
import time

import tdharness
from tdharness import E2ETestCase
from tdsettings import OK_BUTTON, SettingsScreen

DEFAULTS = ['No popup window for next song', 'Standard video playback', 'Video playback on standard monitor',
            'On screen keyboard is disabled', 'Searching is not restricted', 'Spectrum analyzer disabled',
            'Autoplay does not select video tracks', 'Clean database', 'Delete database',
            'Delete player configuration']


class Settings(SettingsScreen, E2ETestCase):
    def switch_on(self, index):
        self.select_option(index)
        self.tap(self.widget('RVIX_STTNGS', OK_BUTTON))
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
        button = self.s.child(OK_BUTTON, parent='RVIX_STTNGS')
        self.assertEqual(button['text'], 'OK')
        self.tap(self.widget('RVIX_STTNGS', OK_BUTTON))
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
