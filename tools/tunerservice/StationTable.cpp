/*
 * Reads the substitute tuner's station table from INI-like text. A "[station]" line opens a
 * record, and each following "key = value" line sets one field of it, with MHz and seconds turned
 * into the kHz and millisecond fields of Station. Blank lines and lines starting with '#' are
 * skipped. LoadStationTable reads the whole file into memory and passes it to ParseStationTable,
 * which stops at the first bad line and names it in *error.
 */
#include "tools/tunerservice/StationTable.h"
#include <windows.h>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {
// Strips blanks, tabs, CR and LF at both ends; an all-blank string gives "".
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// "40-55" in seconds.
int ParsePeriod(const std::string& text, TrafficPeriod* period) {
    char* end = nullptr;
    double begin = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '-') return 0;
    const char* second = end + 1;
    double until = std::strtod(second, &end);
    // Rejects a missing end number, a period ending before it begins and a negative start. "40-55"
    // gives 40000 to 55000 ms, and "1.5-2" gives 1500 to 2000.
    if (end == second || until < begin || begin < 0) return 0;
    period->beginMs = static_cast<uint64_t>(begin * 1000);
    period->endMs = static_cast<uint64_t>(until * 1000);
    return 1;
}

int ParseNumber(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // Succeeds only when a number was read and nothing but blanks follows it, so "101.1 MHz"
    // fails.
    return end != text.c_str() && Trim(end).empty();
}
}  // namespace

int ParseStationTable(const std::string& text, std::vector<Station>* stations, std::string* error) {
    stations->clear();
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    Station* current = nullptr;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        auto fail = [&](const char* why) {
            *error = "line " + std::to_string(lineNumber) + ": " + why;
            return 0;
        };
        if (trimmed == "[station]") {
            stations->emplace_back();
            // current points into the vector and is taken again after each emplace_back, because
            // growth may move the elements.
            current = &stations->back();
            continue;
        }
        size_t eq = trimmed.find('=');
        if (eq == std::string::npos) return fail("expected key = value");
        if (!current) return fail("a key before the first [station]");
        std::string key = Trim(trimmed.substr(0, eq));
        // Texts keep their blanks: the value starts right after "= ".
        std::string raw = line.substr(line.find('=') + 1);
        // Only one blank after '=' is dropped, so "text =   A" keeps two leading blanks in raw,
        // while value, used for numbers and flags, is fully trimmed.
        if (!raw.empty() && raw[0] == ' ') raw.erase(0, 1);
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.pop_back();
        std::string value = Trim(raw);
        double number = 0;
        if (key == "frequency") {
            // "101.1" becomes 101100 kHz; rounding keeps a product like 101099.99 from truncating
            // to 101099.
            if (!ParseNumber(value, &number) || number < 60 || number > 120) return fail("frequency in MHz expected");
            current->frequencyKhz = static_cast<int>(std::lround(number * 1000));
        } else if (key == "signal") {
            if (!ParseNumber(value, &number) || number < 0 || number > 255) return fail("signal 0 to 255 expected");
            current->signal = static_cast<int>(number);
        } else if (key == "stereo" || key == "tp" || key == "group2b") {
            if (value != "0" && value != "1") return fail("0 or 1 expected");
            int flag = value == "1";
            if (key == "stereo") current->stereo = flag;
            else if (key == "tp") current->trafficProgramme = flag;
            else current->radioTextGroup2B = flag;
        } else if (key == "pi") {
            current->pi = static_cast<uint16_t>(std::strtoul(value.c_str(), nullptr, 16));
        } else if (key == "name") {
            // The length is taken from raw, so blanks around the name count towards the 8
            // characters.
            if (raw.size() > 8) return fail("a name has at most 8 characters");
            current->name = raw;
        } else if (key == "text") {
            if (raw.size() > 64) return fail("a radio text has at most 64 characters");
            current->texts.push_back(raw);
        } else if (key == "textseconds") {
            if (!ParseNumber(value, &number) || number <= 0) return fail("seconds expected");
            current->textMs = static_cast<uint64_t>(number * 1000);
        } else if (key == "ta") {
            std::istringstream periods(value);
            std::string one;
            // One bad item fails the whole line, and periods from several ta lines of a station
            // add up.
            while (std::getline(periods, one, ',')) {
                TrafficPeriod period;
                if (!ParsePeriod(Trim(one), &period)) return fail("ta = begin-end seconds, comma separated");
                current->announcements.push_back(period);
            }
        } else if (key == "tacycle") {
            if (!ParseNumber(value, &number) || number < 0) return fail("seconds expected");
            current->announcementCycleMs = static_cast<uint64_t>(number * 1000);
        } else {
            return fail("unknown key");
        }
    }
    // Checked only after all lines, because frequency may come anywhere in its record; this error
    // carries no line number.
    for (const Station& s : *stations) {
        if (s.frequencyKhz == 0) {
            *error = "a station without frequency";
            return 0;
        }
    }
    return 1;
}

int LoadStationTable(const wchar_t* path, std::vector<Station>* stations, std::string* error) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot open the station table";
        return 0;
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return ParseStationTable(text, stations, error);
}
