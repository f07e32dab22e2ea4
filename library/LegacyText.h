#pragma once
// Library and configuration files written before the program kept its texts in UTF-8 hold
// them in the code page of the machine that wrote them. Such a file is converted once, when
// it is opened: every text value that is not well-formed UTF-8 is read in the legacy code
// page and written back as UTF-8; numbers, ids and texts that are already UTF-8 (plain ASCII
// among them) stay as they are. The file's user version then marks it as converted, so later
// opens cost one pragma.
#include <sqlite3.h>
#include <cstddef>
#include <string>

enum class LegacyTextResult {
    kAlreadyUtf8,  // marked as converted before: nothing read
    kConverted,    // looked through (perhaps nothing needed converting) and marked
    kFailed,       // could not be written (read-only, locked, damaged): left as it was
};

// Converts the texts of one code page to UTF-8.
typedef std::string (*LegacyDecoder)(const char* bytes, size_t length);

// The user version a converted file carries.
constexpr int kUtf8TextsVersion = 1;

// Converts every table's texts in one transaction. A file of another, later user version is
// left alone.
LegacyTextResult ConvertLegacyTexts(sqlite3* db, LegacyDecoder decode);

// The system's ANSI code page as UTF-8, which is what the program's narrow texts were before
// its manifest made UTF-8 its code page.
std::string FromSystemCodePage(const char* bytes, size_t length);
