"""Colours shared by all pictures."""
WHITE = (255, 255, 255, 255)
LIGHT = (215, 230, 255, 255)
AMBER = (255, 190, 40, 255)
RED = (230, 50, 40, 255)
DARK = (20, 30, 70, 255)
BLUE_BG = (0, 0, 192, 255)
