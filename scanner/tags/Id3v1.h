#pragma once
#include "scanner/tags/TagFields.h"

constexpr int kId3v1Size = 128;

// The 128-byte trailer of an MP3 file, already read. Its texts are ISO-8859-1 by the tag's
// standard; a field shorter than 30 bytes ends at its first zero. Version 1.1 (byte 125 zero)
// gives the track in byte 126; byte 127 is a genre number.
TagReadResult ParseId3v1(const unsigned char* trailer, size_t length, TagFields& fields);
// The trailer at the end of the source.
TagReadResult ReadId3v1(ByteSource& source, TagFields& fields);
