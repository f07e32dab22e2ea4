"""The real Stayawake.exe under Wine. Wine has no power-scheme support: the enumeration fails
with error 2 and the current policies cannot be read, so the program must say so in its boxes
and end with exit code 1 without touching the power-policy keys."""
import os
import subprocess

import tdharness
from tdharness import E2ETestCase

STAYAWAKE = os.path.join(tdharness.BUILD, 'Stayawake.exe')
FAILED_0x2 = ('PowerCfg', 'Create powerscheme failed  Exitcode 0x2')  # the box's line breaks read as spaces


class Stayawake(E2ETestCase):
    def reg_query(self, key):
        r = subprocess.run(['wine', 'reg', 'query', key, '/s'], env=self.s.env, capture_output=True, text=True,
                           timeout=60)
        return r.returncode, r.stdout

    def click_ok(self):
        """Clicks the open message box's OK button with the pointer, as a person would."""
        buttons = [c for c in self.s.children('#32770') if c['class'] == 'Button' and c['visible']]
        self.assertEqual(len(buttons), 1, buttons)
        self.assertEqual(buttons[0]['text'], 'OK')
        self.s.tap_centre(buttons[0])

    def test_without_power_support_it_reports_the_failure_and_exits_with_1(self):
        keys = [r'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Controls Folder\PowerCfg',
                r'HKU\.DEFAULT\Control Panel\PowerCfg']
        before = [self.reg_query(k) for k in keys]
        proc = self.s.start(STAYAWAKE)

        # First the failed enumeration, answered with the Enter key; the run goes on.
        self.assertEqual(self.s.wait_dialog(30), [FAILED_0x2])
        self.s.screenshot('enumeration-failed')
        self.s.dismiss_dialog(FAILED_0x2)
        # Then the scheme that cannot be made, answered with a click on OK; the run ends.
        boxes = self.s.wait_dialog(30)
        self.assertEqual(len(boxes), 1, boxes)
        caption, text = boxes[0]
        self.assertEqual(caption, 'PowerCfg')
        self.assertRegex(text, r'^Create powerscheme failed  Exitcode 0x[0-9A-F]+$')
        self.s.screenshot('scheme-not-created')
        self.click_ok()
        self.assertEqual(self.s.wait_exit(proc, 30), 1)
        self.assertEqual(self.s.dialogs(), [])

        # Nothing was opened up: the keys are as the prefix had them.
        self.assertEqual([self.reg_query(k) for k in keys], before)


if __name__ == '__main__':
    tdharness.main()
