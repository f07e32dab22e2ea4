/*
 * Holds the settings table and the rules that turn a row and its key's value into list text and
 * button states. SettingsScreen walks Options() up to the zero row, lists RowText for each, checks
 * each row with FlagConflict, and applies ButtonsFor when a row is selected.
 */
#include "screens/SettingsOptions.h"
#include "controls/ControlIds.h"
#include "screens/SettingsScreen.h"

namespace settings {

namespace {
// Yes/no rows carry a key and two texts; action rows carry a SettingsScreen member and one text,
// which OPT_CONFIRM rows also show as the question. The all-zero row ends the table.
const OptionRow kOptions[] = {
    {OPT_CONFIG | OPT_YESNO, L"Show a popup window for next song", L"No popup window for next song",
     L"Enable or disable the popup window that can be show when the player is not visible.", "Popup", nullptr},
    {OPT_CONFIG | OPT_YESNO, L"Scale video to fill screen (widescreen)", L"Standard video playback",
     L"Scale video playback for normal view (with black bars) or widescreen mode (screen filled).", "Widescreen",
     nullptr},
    {OPT_CONFIG | OPT_YESNO, L"Video is adjusted for 7\" widescreen monitor", L"Video playback on standard monitor",
     L"The video can be scaled to compensate for widescreen scaling of small in-car displays.", "Lilliput", nullptr},
    {OPT_CONFIG | OPT_YESNO, L"On screen keyboard is enabled", L"On screen keyboard is disabled",
     L"Set the default behavior of the on screen keyboard.", "OnScreenKeyboard", nullptr},
    {OPT_CONFIG | OPT_YESNO, L"Searching starts at 3 characters", L"Searching is not restricted",
     L"Searching is quite time-consuming on slow systems. Restriction skips some searches.", "SearchLimit", nullptr},
    {OPT_READONLY | OPT_CONFIG | OPT_YESNO, L"Spectrum analyzer enabled", L"Spectrum analyzer disabled",
     L"The spectrum analyzer works only on an original TRAVO mobile computer.", "Spectrum", nullptr},
    {OPT_CONFIG | OPT_YESNO, L"Autoplay can select video tracks", L"Autoplay does not select video tracks",
     L"Allow the autoplay selection to add videos.", "AutoVideo", nullptr},
    {OPT_FUNCTION | OPT_EXEC, L"Clean database", nullptr, L"Remove unused entries from database.", nullptr,
     &SettingsScreen::CleanDatabase},
    {OPT_CONFIRM | OPT_FUNCTION | OPT_EXEC, L"Delete database", nullptr,
     L"Delete the entire music database.\nDO NOT USE FOR FUN!", nullptr, &SettingsScreen::DeleteDatabase},
    {OPT_CONFIRM | OPT_FUNCTION | OPT_EXEC, L"Delete player configuration", nullptr,
     L"Delete the configuration settings.\nDO NOT USE FOR FUN!", nullptr, &SettingsScreen::DeleteConfiguration},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

const OptionRow* Options() { return kOptions; }

// Only a row with both OPT_CONFIG and OPT_YESNO shows textOff, and only for value 0; other rows
// show textOn, or an empty text when they have none.
const wchar_t* RowText(const OptionRow& row, int value) {
    const bool yesNoKey = (row.flags & (OPT_CONFIG | OPT_YESNO)) == (OPT_CONFIG | OPT_YESNO);
    if (yesNoKey && !value && row.textOff) return row.textOff;
    return row.textOn ? row.textOn : L"";
}

// Starts with both disabled. A yes/no row enables just the button that changes the value: value 1
// gives ON disabled, OFF normal. An exec row gets an enabled OK and a blank OFF. OPT_READONLY then
// disables both.
OptionButtons ButtonsFor(const OptionRow& row, int value) {
    OptionButtons b = {L"ON", kLatchDisabled, L"OFF", kLatchDisabled};
    if (row.flags & OPT_YESNO) {
        b.onLatch = value ? kLatchDisabled : kLatchNormal;
        b.offLatch = value ? kLatchNormal : kLatchDisabled;
    } else if (row.flags & OPT_EXEC) {
        b = {L"OK", kLatchNormal, L"", kLatchDisabled};
    }
    if (row.flags & OPT_READONLY) b.onLatch = b.offLatch = kLatchDisabled;
    return b;
}

// The first mismatch found is returned.
const wchar_t* FlagConflict(int flags) {
    if ((flags & OPT_CONFIG) && (flags & OPT_EXEC)) return L"Exec parameter not possible with database entry";
    if ((flags & OPT_FUNCTION) && (flags & OPT_YESNO)) return L"Yes/no parameter not possible with function entry";
    return nullptr;
}

}  // namespace settings
