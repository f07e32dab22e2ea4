#pragma once
#include "scanner/tags/TagFields.h"

// An APEv2 (or v1) tag at the end of the source, or just before its ID3v1 trailer. Items
// other than the texts wanted (a cover picture above all) are skipped by their size.
TagReadResult ReadApe(ByteSource& source, TagFields& fields);
