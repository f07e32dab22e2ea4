/*
 * Computes the tuner screen's control rectangles from the unit B and the client size. Also holds
 * small display rules for the signal icon, preset text, redraw pacing and preset button states.
 */
#include "tuner/TunerLayout.h"
#include "tuner/TunerLink.h"
#include <cstdio>

using namespace tuner;

TunerLayout::TunerLayout(int unitB, int clientWidth, int clientHeight)
    : b(unitB), h1(2 * unitB / 3), y2(5 * unitB / 2), width(clientWidth), height(clientHeight) {
    // With B = 48, h1 = 32, y2 = 120 and the frequency box is {2, 34, 189, 83}.
    frequencyBox = {2, h1 + 2, 4 * b - 3, y2 - h1 - 5};
}

ControlRect TunerLayout::Control(int id) const {
    const int W = width, H = height, B = b;
    // The five seek and step buttons share W - 5B, and the last takes what integer division
    // leaves: W = 643 and B = 48 give w = 80 and seek up 83 wide.
    const int w = (W - 5 * B) / 5;
    switch (id) {
    case kIdTrafficButton: return {W - 7 * B, 0, B, h1};
    case kIdAppendPreset: return {W - 6 * B, 0, B, h1};
    case kIdSpare: return {W - 5 * B, 0, B, h1};
    case kIdRange: return {W - 4 * B, 0, B, h1};
    case kIdMono: return {W - 3 * B, 0, B, h1};
    case kIdToggle: return {W - 2 * B, 0, B, h1};
    case kIdHelp: return {W - B, 0, B, h1};
    case kIdSeekDown: return {0, y2, w, B};
    case kIdStepDown: return {w, y2, w, B};
    case kIdNoFunction: return {2 * w, y2, w, B};
    case kIdStepUp: return {3 * w, y2, w, B};
    case kIdSeekUp: return {4 * w, y2, W - 5 * B - 4 * w, B};
    case kIdInsertPreset: return {W - 5 * B, y2, B, B};
    case kIdPresetUp: return {W - 4 * B, y2, B, B};
    case kIdPresetDown: return {W - 3 * B, y2, B, B};
    case kIdDeletePreset: return {W - 2 * B, y2, B, B};
    case kIdTunePreset: return {W - B, y2, B, B};
    case kIdPresetList: return {0, y2 + B, W, H - y2 - B};
    case kIdFrequencySlider: return {4 * B + 2, 3 * h1 - 5, W - 4 * B - 4, B / 2 + 2};
    case kIdStationLine: return {4 * B + 2, h1 + 2, W - 6 * B - 4, h1 + 6};
    case kIdSpectrum: return {W - 2 * B - 3, h1 + 2, 2 * B + 1, h1 + 6};
    case kIdRadioTextLine: return {4 * B + 2, 2 * h1 + 7, W - 6 * B - 4, B / 2 - 8};
    case kIdSmallTicker: return {W - 2 * B - 3, 2 * h1 + 7, 2 * B + 1, B / 2 - 8};
    default: return {0, 0, 0, 0};
    }
}

int SignalImage(int signal) {
    // 50 dBuV gives 58 / 15 = 3, and the noise level 9 gives 1. An index below zero or at
    // kIconSignalCount and above gives image 0.
    int image = (signal + 8) / 15;
    return image < 0 || image >= kIconSignalCount ? 0 : image;
}

std::wstring PresetText(const std::wstring& stationText, double megahertz) {
    wchar_t text[64];
    // kNoRdsText, or a text that is empty or all blanks, gives the frequency alone. " ABC  " at
    // 101.1 gives "ABC (101.1 MHz)".
    if (stationText == kNoRdsText || stationText.find_first_not_of(L' ') == std::wstring::npos) {
        std::swprintf(text, 64, L"%.1f MHz", megahertz);
        return text;
    }
    size_t first = stationText.find_first_not_of(L' ');
    size_t last = stationText.find_last_not_of(L' ');
    std::wstring name = stationText.substr(first, last - first + 1);
    std::swprintf(text, 64, L"%ls (%.1f MHz)", name.c_str(), megahertz);
    return text;
}

// True for counts 0, 33, 66 and so on.
int RedrawDue(unsigned dirtyPollsBefore) { return dirtyPollsBefore % 33 == 0; }

PresetButtons PresetButtonsFor(int selected, int count) {
    if (selected < 0 || selected >= count) return {2, 2, 2, 2, kIconAddPreset};
    // A single preset (count 1, selected 0) disables both up and down. Remove and tune are enabled
    // for any valid selection.
    return {selected == 0 ? 2 : 0, selected == count - 1 ? 2 : 0, 0, 0, kIconReplacePreset};
}
