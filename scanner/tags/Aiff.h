#pragma once
#include "scanner/tags/TagFields.h"

// The ID3v2 tag in the "ID3 " chunk of an AIFF or AIFC file.
TagReadResult ReadAiff(ByteSource& source, TagFields& fields);
