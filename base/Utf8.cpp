/*
 * Decodes and encodes UTF-8 code points by hand, replacing malformed input with U+FFFD, and builds
 * on this for validation, cutting at character boundaries, and converting Latin-1, UTF-16 and
 * unknown bytes to UTF-8. Decode reports through taken how many bytes it used, and that is 1 for
 * every bad byte, so each loop over it moves forward.
 */
#include "base/Utf8.h"

namespace utf8 {

char32_t Decode(const char* text, size_t length, size_t at, size_t* taken) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    *taken = 1;
    if (at >= length) return kReplacement;
    const unsigned char c = s[at];
    if (c < 0x80) return c;
    int more;
    char32_t cp, min;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms; 0xF4 is
    // the last lead byte whose sequences can stay at or below U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3, cp = c & 0x07, min = 0x10000;
    } else {
        return kReplacement;
    }
    // The continuation bytes must all lie inside the text. With length 5, at 3 and a lead byte
    // that needs 3 more, 2 <= 3 and the sequence is rejected.
    if (length - at <= static_cast<size_t>(more)) return kReplacement;  // cut short
    for (int i = 1; i <= more; ++i) {
        const unsigned char n = s[at + static_cast<size_t>(i)];
        if ((n & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (n & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 yields 0, below 0x800), values past U+10FFFF from F4 leads,
    // and encoded surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    *taken = static_cast<size_t>(more) + 1;
    return cp;
}

void Append(std::string& out, char32_t cp) {
    // Values that are not code points are written as U+FFFD instead.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // For example, U+1F600 becomes F0 9F 98 80.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValid(const char* text, size_t length) {
    for (size_t at = 0; at < length;) {
        size_t taken;
        // A well-formed U+FFFD takes three bytes; a replacement for a bad byte takes one.
        if (Decode(text, length, at, &taken) == kReplacement && taken == 1) return false;
        at += taken;
    }
    return true;
}

size_t FitLength(const char* text, size_t length, size_t maxBytes) {
    size_t keep = 0;
    while (keep < length) {
        size_t taken;
        // A bad byte counts as one byte, so invalid input is cut byte by byte instead of being
        // refused.
        Decode(text, length, keep, &taken);
        // Stops before a character that would pass maxBytes. With maxBytes 4 and "aé€" (1, 2 and 3
        // bytes), keep ends at 3.
        if (keep + taken > maxBytes) break;
        keep += taken;
    }
    return keep;
}

size_t CopyCut(char* dst, size_t size, const char* src) {
    if (size == 0) return 0;
    size_t length = 0;
    while (src[length] && length < size) ++length;  // no need to look further than fits
    // A character that starts inside the buffer may end past it: look at its whole length.
    size_t full = length;
    while (src[full] && full < size + 3) ++full;
    // size - 1 leaves room for the terminator. With size 4 and "ab€", the € needs 3 bytes, 5 > 3,
    // and "ab" is copied.
    const size_t keep = FitLength(src, full, size - 1);
    for (size_t i = 0; i < keep; ++i) dst[i] = src[i];
    dst[keep] = '\0';
    return keep;
}

std::string FromLatin1(const unsigned char* bytes, size_t length) {
    std::string out;
    out.reserve(length);
    // Each byte value is its own code point, so bytes 0x80 to 0xFF each become two UTF-8 bytes.
    for (size_t i = 0; i < length; ++i) Append(out, bytes[i]);
    return out;
}

std::string FromUtf16(const unsigned char* bytes, size_t length, bool bigEndian) {
    std::string out;
    out.reserve(length);
    auto unit = [&](size_t i) -> char32_t {
        return bigEndian ? (static_cast<char32_t>(bytes[i]) << 8) | bytes[i + 1]
                         : (static_cast<char32_t>(bytes[i + 1]) << 8) | bytes[i];
    };
    // A trailing odd byte is ignored.
    for (size_t i = 0; i + 1 < length; i += 2) {
        char32_t u = unit(i);
        // A high surrogate joins the low one after it; i + 3 < length makes sure both bytes of the
        // low unit exist. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < length) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                Append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        Append(out, u);  // a lone surrogate appends U+FFFD
    }
    return out;
}

std::string FromUnknown(const unsigned char* bytes, size_t length) {
    const char* text = reinterpret_cast<const char*>(bytes);
    // Bytes that decode as valid UTF-8 are kept as they are; anything else is read as Latin-1.
    if (IsValid(text, length)) return std::string(text, length);
    return FromLatin1(bytes, length);
}

}  // namespace utf8
