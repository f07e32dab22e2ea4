"""The tuner screen of the real program against the substitute System Access Service: station
name, stereo and frequency, seek by tap, presets across a restart, traffic announcements
switching screens, and the service stopping and coming back."""
import time

import tdharness
from tdlayout import PLAYER_BUTTON, SEARCH_BUTTON, TUNER_BUTTON
from tdtuner import CITY, KELVAR, TunerSession


class Tuner(TunerSession):
    def test_station_seek_and_presets_survive_a_restart(self):
        self.start_service()
        proc = self.open_tuner()
        tuner = self.control(cls='RVIX_TNR')
        # Seek up from 87.5 MHz finds the first station of the table.
        self.tap(1600)
        self.wait_for(lambda: self.state()['channel'] == str(KELVAR), 10, 'seek did not find 101.1 MHz')
        time.sleep(2.5)  # name and text arrive, the display redraws
        shot = self.s.screenshot('kelvar')
        self.assertGreater(self.stereo_ink(shot, tuner), 2, 'STEREO is not shown')
        self.tap(1122)   # append the station to the presets
        self.tap(1600)
        self.wait_for(lambda: self.state()['channel'] == str(CITY), 10, 'seek did not find 104.5 MHz')
        time.sleep(2.5)
        shot = self.s.screenshot('city')
        self.assertEqual(self.stereo_ink(shot, tuner), 0, 'a mono station shows STEREO')
        self.tap(1122)
        # With a preset selected, the top add button does nothing; the other one still appends.
        presets = self.control(1607)
        self.s.click(presets['screen_x'] + 120, presets['screen_y'] + 13)
        self.tap(1118)
        self.tap(1122)
        # Reception options are stored and applied again after the restart.
        self.tap(1608)
        self.tap(1609)
        self.assertEqual(self.control(1609)['text'], 'MON')
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(self.state()['powered'], '0', 'the tuner was not powered down at exit')
        with self.s.db('Tunedeck.cfg') as cfg:
            rows = cfg.execute('SELECT name, channel FROM Tstations ORDER BY x').fetchall()
        # The table holds the list bottom-up, so a load inserting each row on top restores its order.
        self.assertEqual(rows, [('CITY 104 (104.5 MHz)', CITY), ('CITY 104 (104.5 MHz)', CITY),
                                ('KELVAR (101.1 MHz)', KELVAR)])
        cfg = self.s.config()
        self.assertEqual((cfg['TunerChannel'], cfg['TunerRange'], cfg['TunerMono']), (str(CITY), '1', '1'))

        # The next start comes back on the stored channel with the presets in order.
        proc = self.open_tuner()
        self.wait_for(lambda: self.state()['channel'] == str(CITY), 10, 'not back on the stored channel')
        state = self.state()
        self.assertEqual(int(state['r2'], 16) & 0x2000, 0x2000, 'forced mono not applied')
        self.assertEqual(int(state['r5'], 16) >> 8, 0x19, 'DX seek threshold not applied')
        self.assertEqual(self.control(1609)['text'], 'MON')
        self.s.screenshot('restarted')
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        with self.s.db('Tunedeck.cfg') as cfg:
            self.assertEqual(cfg.execute('SELECT name, channel FROM Tstations ORDER BY x').fetchall(), rows)

    def test_held_seek_announcement_and_service_loss(self):
        self.start_service()
        proc = self.open_tuner()
        seek = self.control(1600)
        centre = (seek['screen_x'] + seek['width'] // 2, seek['screen_y'] + seek['height'] // 2)
        # Held down, seek-up starts a new seek every second: two stations in 2.4 s (a third
        # seek, to the band edge, when the release reaches the program late on a busy machine).
        self.s.press(*centre)
        time.sleep(2.4)
        self.s.release(*centre)
        time.sleep(0.3)
        self.assertIn(self.state()['channel'], (str(CITY), '205'))
        for _ in range(2):
            if self.state()['channel'] != str(KELVAR):
                self.tap(1601)
        self.wait_for(lambda: self.state()['channel'] == str(KELVAR), 10, 'seek down did not find 101.1 MHz')

        # A traffic announcement brings the tuner to the front and its end returns to the screen
        # that was shown.
        self.tap(1127)  # TA on
        self.wait_for(lambda: self.s.config().get('TrafficAnnouncement') == '1', 5, 'TA was not stored')
        self.tap(SEARCH_BUTTON)
        self.wait_for(lambda: not self.tuner_visible(), 5, 'the tuner screen stayed')
        self.assertEqual(self.send('ta on'), 'ok')
        self.wait_for(self.tuner_visible, 10, 'the announcement did not bring the tuner')
        self.s.screenshot('announcement')
        self.assertEqual(self.send('ta off'), 'ok')
        self.wait_for(lambda: not self.tuner_visible(), 10, 'the end of the announcement did not switch back')
        # The listener had the radio on while on the search screen: it stays on.
        time.sleep(0.5)
        self.assertEqual(self.state()['audio'], '1', 'the end of the announcement muted the radio')

        # The service going away disables the tuning controls at once; a new one is found again.
        self.tap(TUNER_BUTTON)
        self.wait_for(self.tuner_visible, 10, 'the tuner screen did not show')
        corner = (seek['screen_x'] + 8, seek['screen_y'] + 8)
        enabled = self.s.pixel(self.s.screenshot('connected'), *corner)
        self.assertEqual(self.send('stop'), 'ok')
        self.s.wait_exit(self.service, 10)
        stopped = time.time()
        self.wait_for(lambda: self.s.pixel(self.s.screenshot('stopped'), *corner) != enabled, 10,
                      'the controls were not disabled')
        self.assertLess(time.time() - stopped, 3.5)
        self.start_service()
        self.wait_for(lambda: self.state().get('powered') == '1', 10, 'no reconnection')
        self.wait_for(lambda: self.s.pixel(self.s.screenshot('reconnected'), *corner) == enabled, 10,
                      'the controls were not enabled again')
        self.assertEqual(self.s.close_tunedeck(proc), 0)

    def test_help_window_and_announcements_giving_back_the_source(self):
        self.start_service()
        proc = self.open_tuner()
        # The help button shows the help window over the presets; a second tap takes it away.
        self.tap(1124)
        help_window = self.s.wait_window('RVIX_HELP', 10)
        presets = self.control(1607)
        self.assertGreaterEqual(help_window['y'], presets['screen_y'])
        self.s.screenshot('help')
        self.tap(1124)
        self.wait_for(lambda: self.s.find_window('RVIX_HELP') is None, 10, 'the help window stayed')

        self.tap(1600)
        self.wait_for(lambda: self.state()['channel'] == str(KELVAR), 10, 'seek did not find 101.1 MHz')
        self.tap(1127)  # TA on
        self.wait_for(lambda: self.s.config().get('TrafficAnnouncement') == '1', 5, 'TA was not stored')
        # Rows: the source chosen before moving to the search screen, and what is heard after.
        for source, button, audio in (('the radio', TUNER_BUTTON, '1'), ('the player', PLAYER_BUTTON, '0')):
            self.tap(button)
            self.tap(SEARCH_BUTTON)
            self.wait_for(lambda: not self.tuner_visible(), 5, f'{source}: the tuner screen stayed')
            self.wait_for(lambda: self.state()['audio'] == audio, 5, f'{source}: not the source')
            self.assertEqual(self.send('ta on'), 'ok')
            self.wait_for(self.tuner_visible, 10, f'{source}: the announcement did not bring the tuner')
            self.wait_for(lambda: self.state()['audio'] == '1', 5, f'{source}: the announcement is not heard')
            self.assertEqual(self.send('ta off'), 'ok')
            self.wait_for(lambda: not self.tuner_visible(), 10, f'{source}: the end did not switch back')
            self.assertIsNotNone(self.control(cls='RVIX_MDDB'), f'{source}: not back on the search screen')
            time.sleep(0.5)
            self.assertEqual(self.state()['audio'], audio, f'{source}: the radio is not as it was')
        # The player was the source: the next start must come up on the player, not the tuner.
        self.assertEqual(self.s.close_tunedeck(proc), 0)
        self.assertEqual(self.s.config().get('RunMode'), '0')


if __name__ == '__main__':
    tdharness.main()
