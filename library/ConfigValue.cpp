/*
 * Converts configuration values between the form callers hold and the text the store keeps.
 * ConfigValueText turns a value of a given kind into text. ConfigValueFromText parses text back,
 * either into the caller's storage or into a zeroed calloc buffer. For the numeric kinds it reads
 * the text with ConfigNumber, so digits past the int range give the nearest int limit.
 */
#include "library/ConfigValue.h"
#include "base/Text.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Size of the buffer made for an int-valued kind or an unknown kind.
constexpr size_t kNumberBytes = 4;
}

int ConfigNumber(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // Counted towards the negative limit, which has one more value than the positive one.
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // The value is held at 2147483648 inside the loop, so no run of digits can overflow. For
        // example "-9999999999" gives INT_MIN at the negation, and "9999999999" gives INT_MAX
        // below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

bool ConfigValueText(const void* value, int kind, std::string& text) {
    // Holds the longest int text, "-2147483648", with its terminator.
    char number[16];
    switch (kind) {
    case kConfigBool:
        snprintf(number, sizeof number, "%d", *static_cast<const int*>(value) != 0);
        text = number;
        return true;
    case kConfigInt:
    case kConfigLong:
        snprintf(number, sizeof number, "%d", *static_cast<const int*>(value));
        text = number;
        return true;
    case kConfigString:
        text = static_cast<const char*>(value);
        return true;
    case kConfigWideString:
        text = NarrowUtf8(static_cast<const wchar_t*>(value));
        return true;
    default:
        return false;
    }
}

int ConfigValueFromText(const char* text, int kind, void** value) {
    if (!text) text = "";
    switch (kind) {
    case kConfigBool:
    case kConfigInt:
    case kConfigLong: {
        if (!*value) *value = calloc(1, kNumberBytes);
        if (!*value) return 0;
        // Empty or non-numeric text reads as 0, so a bool becomes false.
        int number = ConfigNumber(text);
        *static_cast<int*>(*value) = kind == kConfigBool ? (number != 0) : number;
        return 1;
    }
    case kConfigString: {
        size_t n = strlen(text);
        if (!*value) *value = calloc(1, n + 1);
        if (!*value) return 0;
        memcpy(*value, text, n + 1);
        return 1;
    }
    case kConfigWideString: {
        std::wstring wide = WidenUtf8(text);
        // The text's byte count plus its terminator; it sets both the check below and the number
        // of wchar_t allocated.
        size_t room = strlen(text) + 1;
        // Widening never yields more characters than bytes, so the text always fits.
        if (wide.size() >= room) return 0;
        if (!*value) *value = calloc(room, sizeof(wchar_t));
        if (!*value) return 0;
        // Copies the terminator as well, so the result is a complete wide string.
        memcpy(*value, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        return 1;
    }
    default:
        // An unknown kind still gets 4 zeroed bytes when the caller gave none, but it reports 0.
        if (!*value) *value = calloc(1, kNumberBytes);
        return 0;
    }
}
