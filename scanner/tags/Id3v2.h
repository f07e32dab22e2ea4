#pragma once
#include "scanner/tags/TagFields.h"

// An ID3v2.2, 2.3 or 2.4 tag at the start of the source (MPEG audio files).
TagReadResult ReadId3v2(ByteSource& source, TagFields& fields);
// An ID3v2 tag whose header is at offset at: the start of an MPEG file, or the ID3 chunk of
// a WAV or AIFF file. Frames other than the text frames wanted (a picture above all) are
// skipped by their size without being read.
TagReadResult ReadId3v2At(ByteSource& source, uint64_t at, TagFields& fields);

// Removes the unsynchronisation scheme: every 0xFF 0x00 pair loses its zero.
void RemoveUnsynchronisation(std::string& bytes);
