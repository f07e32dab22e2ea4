#pragma once
// The settings screen's option table: each row's texts, description, configuration key or
// action, and what its list item and the ON/OFF buttons show for the key's value.
class SettingsScreen;

namespace settings {

enum OptionFlags : int {
    OPT_YESNO = 0x0001,
    OPT_EXEC = 0x0002,
    OPT_FUNCTION = 0x0100,
    OPT_CONFIG = 0x0200,
    OPT_READONLY = 0x1000,
    OPT_CONFIRM = 0x2000,
};

typedef void (SettingsScreen::*OptionAction)();

struct OptionRow {
    int flags;  // 0 ends the table
    const wchar_t* textOn;
    const wchar_t* textOff;
    const wchar_t* description;
    const char* key;        // OPT_CONFIG
    OptionAction action;    // OPT_FUNCTION
};

// The rows in display order, ended by a row with flags 0.
const OptionRow* Options();

// The list text of a row for the value of its key (only yes/no keys show their off text).
const wchar_t* RowText(const OptionRow& row, int value);

// What ON/OK (2009) and OFF (2010) show for a selected row whose key holds `value`.
struct OptionButtons {
    const wchar_t* onText;
    int onLatch;
    const wchar_t* offText;
    int offLatch;
};
OptionButtons ButtonsFor(const OptionRow& row, int value);

// The warning a row with flags that cannot work together gets; null when it is sound.
const wchar_t* FlagConflict(int flags);

}  // namespace settings
