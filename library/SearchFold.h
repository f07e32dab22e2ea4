#pragma once
// How the search compares texts: both the typed text and every title, artist and path are
// folded, and a text is found when its folded form holds the folded typed text. Folding
// decomposes a letter and drops its diacritical marks, folds case, and spells ß, æ, ø and ł
// out as ss, ae, o and l, so "bjork" finds "Björk" on a keyboard of A to Z; letters of other
// scripts stay themselves with their case folded ("песни" finds "ПЕСНИ"). A byte that is not
// part of well-formed UTF-8 is the replacement character. The result is well-formed UTF-8, so
// a byte match of two folded texts is a match of whole characters.
//
// The same rule serves the search held in memory and SQLite's LIKE on the library's
// connections (FoldedLike.h), so both find the same rows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace searchfold {

// Appends the folded form of text[0, length) to out.
void FoldInto(std::string& out, const char* text, size_t length);
// The folded form of a NUL-terminated text; a null text folds to "".
std::string Fold(const char* text);

// A LIKE pattern matched against folded texts: % is any run of characters, _ one character
// (of the folded text), the escape character makes the next character a literal one, and the
// literal characters are folded as texts are.
class LikePattern {
public:
    // escape: the escape character, or 0 for none. An escape at the very end stands for
    // nothing, and a pattern ending in it matches no text (as SQLite's own LIKE does).
    LikePattern(const char* pattern, size_t length, char32_t escape);
    virtual ~LikePattern() = default;
    // Whether a text, folded here (into scratch, whose buffer is reused), matches.
    bool Matches(const char* text, size_t length, std::string& scratch) const;
    // Whether an already folded text matches.
    bool MatchesFolded(const char* folded, size_t length) const;

private:
    static constexpr int kOne = -1;  // _
    static constexpr int kRun = -2;  // %
    std::vector<int> units_;         // bytes of folded literals, kOne and kRun
    std::string inner_;              // for "%literal%", the literal: a plain search
    bool plain_ = false;
    bool never_ = false;
};

}  // namespace searchfold
