#pragma once
// LIKE on a library connection compares as the search does: texts and the pattern's letters
// folded (library/SearchFold.h), so "val LIKE '%bjork%'" holds for "Björk". Both forms are
// replaced, with and without ESCAPE; NULL in gives NULL out, as before.
#include <sqlite3.h>

// SQLite's result code of registering the function on the connection.
int UseFoldedLike(sqlite3* db);
