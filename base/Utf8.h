#pragma once
// UTF-8 text without the platform: decoding and encoding code points, the tag encodings
// (ISO-8859-1 and UTF-16 in either byte order) turned into UTF-8, and cutting a text to a
// fixed buffer at a character boundary. Pure functions over bytes, shared by the tag readers,
// the search's folding and the library's conversion of old texts, and built natively for the
// sanitizer and fuzzing runs.
#include <cstddef>
#include <cstdint>
#include <string>

namespace utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[at], and how many bytes it takes (at least 1 while at < length). A
// byte that does not start a well-formed sequence (a stray continuation byte, an overlong or
// cut sequence, a surrogate, a value past U+10FFFF) decodes as U+FFFD and takes one byte.
char32_t Decode(const char* text, size_t length, size_t at, size_t* taken);

// Appends the UTF-8 form of a code point; a surrogate or a value past U+10FFFF appends U+FFFD.
void Append(std::string& out, char32_t cp);

// True when every byte belongs to a well-formed sequence.
bool IsValid(const char* text, size_t length);

// The longest prefix of text that fits in maxBytes without cutting a character: the byte
// count to keep. A malformed byte counts as a character of its own.
size_t FitLength(const char* text, size_t length, size_t maxBytes);

// Copies src into dst (size bytes, size > 0), cut at a character boundary so that it and its
// end mark fit. Answers the bytes copied.
size_t CopyCut(char* dst, size_t size, const char* src);

// ISO-8859-1 bytes as UTF-8: every byte is the code point of its value.
std::string FromLatin1(const unsigned char* bytes, size_t length);

// UTF-16 as UTF-8, in the byte order given; an unpaired surrogate becomes U+FFFD and a last
// odd byte is dropped.
std::string FromUtf16(const unsigned char* bytes, size_t length, bool bigEndian);

// Well-formed UTF-8 as it is; any other byte string is taken as ISO-8859-1, the one encoding
// in which every byte string is a text. For texts whose encoding a format leaves open.
std::string FromUnknown(const unsigned char* bytes, size_t length);

}  // namespace utf8
