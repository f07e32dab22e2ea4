#pragma once
#include "scanner/tags/TagFields.h"

// The tags of an ASF file (WMA, WMV): title and author of the Content Description object, and
// WM/AlbumTitle, WM/Year, WM/TrackNumber and WM/Genre of the Extended Content Description.
// Only the header objects' headers are read on the way; a picture attribute is skipped.
TagReadResult ReadAsf(ByteSource& source, TagFields& fields);
