"""The settings screen's option list, tapped like a person: the screen opened with its button,
an option row brought into view with the scroll arrows and selected."""
import time

import tdharness
from tdlayout import SETTINGS_BUTTON

OPTIONS = 2008
ROW = 24
OK_BUTTON = 2009


class SettingsScreen:
    """Mixed into an E2ETestCase (it uses self.s, tap_until and the assertions)."""

    def widget(self, parent, control_id):
        return self.layout[(parent, control_id)]

    def tap(self, c, dy=None):
        self.s.click(c['x'] + c['width'] // 2, c['y'] + (c['height'] // 2 if dy is None else dy))
        time.sleep(0.3)

    def options(self):
        """The selected row and the texts of the option list."""
        rc, out = self.s.wintool('items', tdharness.MAIN_WINDOW, OPTIONS)
        lines = out.splitlines()
        return int(lines[0]), lines[1:]

    def selected_option(self):
        return self.options()[0]

    def open_settings(self):
        b = self.s.child(SETTINGS_BUTTON)

        def shown():
            self.layout = {(c['parent'], c['id']): c for c in self.s.tree(tdharness.MAIN_WINDOW) if c['visible']}
            return ('KV_LISTBOX', OPTIONS) in self.layout
        # Right after the start-up notice is closed, the first tap can go unseen.
        self.tap_until('settings screen shown', lambda: self.s.tap_centre(b), shown)

    def select_option(self, index):
        """Taps the option row like a person: the lowest visible row tells where the list stands,
        the scroll arrows bring the row into view."""
        rows = self.widget('KV_LISTBOX', OPTIONS)
        scroll = self.widget('KV_LISTBOX', OPTIONS + 1)
        visible = rows['height'] // ROW
        for _ in range(12):
            self.tap(rows, (visible - 1) * ROW + ROW // 2)
            top = self.selected_option() - (visible - 1)
            if top <= index < top + visible:
                self.tap(rows, (index - top) * ROW + ROW // 2)
                break
            self.tap(scroll, scroll['height'] - 12 if index >= top + visible else 12)
        self.assertEqual(self.selected_option(), index)
