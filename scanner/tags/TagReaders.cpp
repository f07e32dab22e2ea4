#include "scanner/tags/TagReaders.h"
#include "scanner/tags/Aiff.h"
#include "scanner/tags/Ape.h"
#include "scanner/tags/Asf.h"
#include "scanner/tags/Id3v1.h"
#include "scanner/tags/Id3v2.h"
#include "scanner/tags/RiffInfo.h"
#include <cwchar>

namespace {

constexpr int kExtensionsPerReader = 4;

struct TagReaderEntry {
    const wchar_t* extensions[kExtensionsPerReader];  // upper case; unused places null
    TagReaderFn read;
};

// The order is the merging rule: a field found by an earlier reader stays. The modern tags
// come first, ID3v1, whose texts are cut at 30 bytes and have no room for most genres, last.
const TagReaderEntry kTagReaders[] = {
    {{L"MP3", L"MP2", L"MP1", L"MPA"}, &ReadId3v2},
    {{L"MP3"}, &ReadApe},
    {{L"WAV", L"AVI"}, &ReadRiffInfo},
    {{L"AIF", L"AIFF", L"AIFC"}, &ReadAiff},
    {{L"WMA", L"WMV", L"ASF"}, &ReadAsf},
    {{L"MP3"}, &ReadId3v1},
};

bool Takes(const TagReaderEntry& entry, const wchar_t* extension) {
    for (const wchar_t* e : entry.extensions)
        if (e && wcscmp(e, extension) == 0) return true;
    return false;
}

}  // namespace

TagFields ReadFileTags(ByteSource& source, const wchar_t* extension) {
    TagMerge merge;
    if (!extension) return merge.Fields();
    for (const TagReaderEntry& entry : kTagReaders) {
        if (!Takes(entry, extension)) continue;
        TagFields found;
        if (entry.read(source, found) == kTagFound) merge.Add(found);
    }
    return merge.Fields();
}
