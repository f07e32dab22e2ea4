#pragma once
// The tuner screen's geometry and small display rules: formulas of the layout unit B and the
// client size, kept free of windows so they are tested directly.
#include <string>
#include "resources/ResourceIds.h"

// Control ids of the tuner screen. Scoped, because the player names its controls alike
// (kIdHelp, kIdSpectrum).
namespace tuner {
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
}  // namespace tuner

// Icons of the tuner screen, by what they mean here.
enum TunerIcon : int {
    kIconTunePreset = IDI_NOW,
    kIconDeletePreset = IDI_CANCEL,
    kIconReplacePreset = IDI_NOTEPAD,
    kIconHelp = IDI_HELP,
    kIconAddPreset = IDI_FOLDER_RESCAN,
    kIconToggle = IDI_REPEAT,
    kIconSeekUp = IDI_SEEK_UP,
    kIconSeekDown = IDI_SEEK_DOWN,
    kIconStepUp = IDI_STEP_UP,
    kIconStepDown = IDI_STEP_DOWN,
    kIconPresetUp = IDI_PRESET_UP,
    kIconPresetDown = IDI_PRESET_DOWN,
    kIconSignalFirst = IDI_SIGNAL_0,
    kIconSignalCount = IDI_SIGNAL_5 - IDI_SIGNAL_0 + 1,
    kIconRadio = IDI_RADIO,
    kIconTraffic = IDI_TRAFFIC,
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
