#pragma once
// The text form of each configuration value kind. Pure conversions: LibraryStore stores and
// reads the text, and the same code also builds natively for the sanitizer and fuzzing runs.
#include <string>

// Value kinds of the configuration store. The numbers are stored by callers.
enum ConfigKind {
    kConfigBool = 1,
    kConfigInt = 2,
    kConfigLong = 3,
    kConfigString = 4,      // 8-bit string
    kConfigWideString = 5,  // UTF-16 string, stored as UTF-8
};

// The stored text of a value: value points at a 32-bit int (kinds 1 to 3), a char string (4)
// or a wchar_t string (5). False, and text untouched, for an unknown kind.
bool ConfigValueText(const void* value, int kind, std::string& text);

// Converts a stored text (null reads as empty) by the kind. *value non-null: written into the
// caller's storage (an int for kinds 1 to 3, room for the text for 4 and 5); null: a buffer
// is malloc'ed for the caller to free, 4 bytes for kinds 1 to 3 and for an unknown kind, the
// text's length + 1 bytes for kind 4, that many wchar_t for kind 5. 1 when converted; 0 for
// an unknown kind or no memory.
int ConfigValueFromText(const char* text, int kind, void** value);

// The number at the start of a stored text as atoi reads it (leading white space, a sign,
// decimal digits), held to the 32-bit range: a file edited by hand or damaged gives the
// nearest int, the same on every platform, instead of a value the C library leaves undefined.
int ConfigNumber(const char* text);
