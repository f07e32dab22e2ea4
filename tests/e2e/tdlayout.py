"""Where Tunedeck puts what a person taps, for the tests that tap a place a layout formula gives
rather than a control found by its id: the layout unit, the main window's screen buttons and the
player's button rectangles."""
B = 48  # no launcher window: the layout unit is 48
PLAYER_BUTTON, TUNER_BUTTON, SEARCH_BUTTON, SETTINGS_BUTTON = 1001, 1002, 1005, 1007


def player_buttons(W, H):
    """Button rectangles (x, y, w, h) in the player's client area, by the layout formulas."""
    T, R = 2 * B // 3, 5 * B // 2
    w5 = (W - 5 * B) // 5
    return {
        'previous': (0, R, w5, B),
        'play': (w5, R, w5, B),
        'stop': (2 * w5, R, w5, B),
        'pause': (3 * w5, R, w5, B),
        'next': (4 * w5, R, W - 5 * B - 4 * w5, B),
        'thumb_down': (0, 0, 3 * B // 2, T),
        'thumb_up': (3 * B // 2, 0, 3 * B - 3 * B // 2, T),
        'clear': (W - B, R, B, B),
        'list': (0, R + B, W, H - R - B),
    }


def settings_row(H):
    """Height of one of the settings screen's buttons below its middle (add, remove, rescan, one
    under the other from H // 2), on a screen H high."""
    return (((H // 2 - B - 2) // 24) * 24 + 3) // 3
