#pragma once
// The tuner screen's geometry and small display rules: formulas of the layout unit B and the
// client size, kept free of windows so they are tested directly.
#include <string>

// Control ids of the tuner screen.
enum TunerControlId : int {
    kIdSeekDown = 1601,
    kIdStepDown = 1603,
    kIdNoFunction = 1606,
    kIdStepUp = 1602,
    kIdSeekUp = 1600,
    kIdTrafficButton = 1127,
    kIdAppendPreset = 1122,
    kIdSpare = 1123,
    kIdRange = 1608,
    kIdMono = 1609,
    kIdToggle = 1108,
    kIdHelp = 1124,
    kIdInsertPreset = 1118,
    kIdPresetUp = 1604,
    kIdPresetDown = 1605,
    kIdDeletePreset = 1111,
    kIdTunePreset = 1109,
    kIdPresetList = 1607,
    kIdFrequencySlider = 1112,
    kIdStationLine = 1113,
    kIdSpectrum = 1126,
    kIdRadioTextLine = 1114,
    kIdSmallTicker = 1125,
};

// Icon resources of the tuner screen.
enum TunerIcon : int {
    kIconTunePreset = 209,
    kIconDeletePreset = 215,
    kIconReplacePreset = 228,
    kIconHelp = 229,
    kIconAddPreset = 233,
    kIconToggle = 235,
    kIconSeekUp = 239,
    kIconSeekDown = 240,
    kIconStepUp = 241,
    kIconStepDown = 242,
    kIconPresetUp = 243,
    kIconPresetDown = 244,
    kIconSignalFirst = 245,
    kIconSignalCount = 6,
    kIconRadio = 252,
    kIconTraffic = 253,
};

struct ControlRect {
    int x, y, w, h;
};

struct TunerLayout {
    int b, h1, y2;
    int width, height;
    ControlRect frequencyBox;  // the white box, inside the off-screen image of 4B x Y2

    TunerLayout(int unitB, int clientWidth, int clientHeight);
    // The rectangle of a control of the screen; all zero for an unknown id.
    ControlRect Control(int id) const;
};

// Signal image 0 to 5 for a level in dBuV.
int SignalImage(int signal);
// A preset's list text: the trimmed station name and the frequency, or the frequency alone
// while no name is known.
std::wstring PresetText(const std::wstring& stationText, double megahertz);
// The redraw rule: the first dirty poll and then every 33rd redraw.
int RedrawDue(unsigned dirtyPollsBefore);

// Latch states (0 enabled, 2 disabled) of the preset buttons for a selection.
struct PresetButtons {
    int up, down, remove, tune;
    int insertIcon;
};
PresetButtons PresetButtonsFor(int selected, int count);
