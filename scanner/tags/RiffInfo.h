#pragma once
#include "scanner/tags/TagFields.h"

// The tags of a RIFF file (WAV, AVI): an ID3v2 tag in an "id3 " chunk and the texts of the
// LIST INFO chunk (INAM, IART, IPRD, ICRD, IGNR, ITRK). Where both have a field, the ID3
// tag's wins.
TagReadResult ReadRiffInfo(ByteSource& source, TagFields& fields);
