#include "library/FoldedLike.h"
#include "base/Utf8.h"
#include "library/SearchFold.h"
#include <memory>
#include <string>

namespace {

// A statement's pattern, folded once and kept with the statement while the pattern stays the
// same (it is a constant in every statement of the program), with a buffer for the texts.
struct KeptPattern {
    std::string pattern;
    char32_t escape;
    searchfold::LikePattern like;
    std::string scratch;
};

void DropKeptPattern(void* kept) { delete static_cast<KeptPattern*>(kept); }

// like(pattern, text) and like(pattern, text, escape): "text LIKE pattern [ESCAPE escape]".
void FoldedLike(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const char* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int patternBytes = sqlite3_value_bytes(argv[0]);
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int textBytes = sqlite3_value_bytes(argv[1]);
    if (!pattern || !text) return;
    if (patternBytes > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const char* given = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
        const int givenBytes = sqlite3_value_bytes(argv[2]);
        if (!given) return;
        size_t taken = 0;
        if (givenBytes > 0) escape = utf8::Decode(given, static_cast<size_t>(givenBytes), 0, &taken);
        if (givenBytes == 0 || taken != static_cast<size_t>(givenBytes)) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    auto* kept = static_cast<KeptPattern*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<KeptPattern> fresh;
    if (!kept || kept->escape != escape ||
        kept->pattern.compare(0, std::string::npos, pattern, static_cast<size_t>(patternBytes)) != 0) {
        fresh.reset(new KeptPattern{std::string(pattern, static_cast<size_t>(patternBytes)), escape,
                                    searchfold::LikePattern(pattern, static_cast<size_t>(patternBytes), escape), {}});
        kept = fresh.get();
    }
    sqlite3_result_int(context, kept->like.Matches(text, static_cast<size_t>(textBytes), kept->scratch) ? 1 : 0);
    // SQLite owns it from here, and drops it at once when it cannot keep it.
    if (fresh) sqlite3_set_auxdata(context, 0, fresh.release(), &DropKeptPattern);
}

}  // namespace

int UseFoldedLike(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function(db, "like", 2, flags, nullptr, &FoldedLike, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "like", 3, flags, nullptr, &FoldedLike, nullptr, nullptr);
    return rc;
}
