#pragma once
// Which tag readers a file's extension calls for, in the order their fields count.
#include "scanner/tags/TagFields.h"

// Runs every reader for the extension (upper case, without the dot) over the source and
// merges what they find: the fields of the file's tags before the file name's title.
TagFields ReadFileTags(ByteSource& source, const wchar_t* extension);
