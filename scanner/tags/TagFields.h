#pragma once
// What one tag reader found in a file, as UTF-8 texts, and the one place where the fields of
// several tags and the file name come together.
#include "scanner/MediaBytes.h"
#include "scanner/tags/ByteSource.h"
#include <string>

enum TagReadResult {
    kTagAbsent = 0,  // no tag of this kind (or one too damaged to read anything from)
    kTagFound = 1,   // a tag; the fields it had are filled, a damaged part is left out
};

struct TagFields {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;   // as the tag spells it ("2006", "2006-05-01"); only its leading digits count
    std::string genre;  // a name, or a genre number as "17" or "(17)"
    int track = -1;     // -1: none
};

// The fields a tag reader looks for.
enum TagFieldId { kTagNone, kTagTitle, kTagArtist, kTagAlbum, kTagYear, kTagGenre, kTagTrack };

// Keeps a text a tag gives for a field (made fit with TagText; the track as its number) unless
// the tag gave one before: the first of two frames or items for a field counts.
void KeepTagText(TagFields& fields, TagFieldId field, const std::string& text);

// A tag's text made fit for a field: cut at its first zero (the end of the first of several
// texts), blanks trimmed at both ends.
std::string TagText(std::string text);
// The number of a track text ("6", "6/15", " 6"); -1 when it starts with no digit.
int TrackNumber(const std::string& text);

// A tag reader: fills the fields it finds in the bytes.
typedef TagReadResult (*TagReaderFn)(ByteSource& source, TagFields& fields);

// Fields of a file as its tags are read: a field a reader found stays, later readers only
// fill what is still missing. The readers run modern tags first and ID3v1 last, so a modern
// tag wins and ID3v1 fills its gaps.
class TagMerge {
public:
    void Add(const TagFields& found);
    const TagFields& Fields() const { return fields_; }

private:
    TagFields fields_;
};

// The genre of a text: the id of a seeded genre for a number in the list ("17", "(17)",
// "(17)Rock") or a name that matches a seeded one in any letter case; otherwise -1 and the
// name to keep in a genre row of its own ("" for no genre at all).
int SeededGenre(const std::string& text, std::string& name);

// The merged fields in the library's working values: texts cut to their buffers at a
// character boundary, the file name's title when no tag has one, the year's first four
// characters, the genre as a seeded id or a name. NormalizeTagText is not applied here.
void ToTagValues(const TagFields& fields, const std::string& fileTitle, TagValues& values);
