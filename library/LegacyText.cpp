#include "library/LegacyText.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include <windows.h>
#include <vector>

namespace {

int UserVersion(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version;", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        version = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return version;
}

std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // Doubles each quote, so a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::vector<std::string> Strings(sqlite3* db, const char* sql, int column) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, column);
        // NULL cells become empty strings; a step error ends the list with the rows read so far.
        out.push_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(s);
    return out;
}

// Every text of one column that is not UTF-8, rewritten. False when a statement failed.
bool ConvertColumn(sqlite3* db, const std::string& table, const std::string& column, LegacyDecoder decode) {
    const std::string select = "SELECT rowid, " + Quoted(column) + " FROM " + Quoted(table) + " WHERE typeof(" +
                               Quoted(column) + ") = 'text';";
    const std::string update = "UPDATE " + Quoted(table) + " SET " + Quoted(column) + " = ?1 WHERE rowid = ?2;";
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    bool ok = sqlite3_prepare_v2(db, select.c_str(), -1, &read, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, update.c_str(), -1, &write, nullptr) == SQLITE_OK;
    // Starts as done, so failed prepares are caught by ok alone.
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(read)) == SQLITE_ROW) {
        // The cell is read as a blob before its byte count, so the bytes come back exactly as
        // stored and the count matches that pointer.
        const char* text = static_cast<const char*>(sqlite3_column_blob(read, 1));
        const size_t length = static_cast<size_t>(sqlite3_column_bytes(read, 1));
        if (!text || utf8::IsValid(text, length)) continue;
        const std::string converted = decode(text, length);
        // The converted text is local to this pass of the loop, so SQLite must take its own copy.
        sqlite3_bind_text(write, 1, converted.data(), static_cast<int>(converted.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write, 2, sqlite3_column_int64(read, 0));
        ok = sqlite3_step(write) == SQLITE_DONE;
        // Reset lets the same update run for the next row.
        sqlite3_reset(write);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    // Succeeds only when every write worked and the read ran to its end.
    return ok && rc == SQLITE_DONE;
}

}  // namespace

LegacyTextResult ConvertLegacyTexts(sqlite3* db, LegacyDecoder decode) {
    if (!db) return LegacyTextResult::kFailed;
    const int version = UserVersion(db);
    if (version < 0) return LegacyTextResult::kFailed;
    // Version 0, the default, means not yet converted.
    if (version >= kUtf8TextsVersion) return LegacyTextResult::kAlreadyUtf8;
    // Taken before anything is read, so no other connection writes texts the old way in between.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) return LegacyTextResult::kFailed;
    bool ok = true;
    // Every column of every table, so that no text is missed that a later version added; the
    // names come from the file itself, so they are quoted rather than trusted.
    for (const std::string& table :
         Strings(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';", 0)) {
        char* sql = sqlite3_mprintf("SELECT name FROM pragma_table_info(%Q);", table.c_str());
        // A failed mprintf gives no columns for that table, so the table is skipped.
        std::vector<std::string> names = sql ? Strings(db, sql, 0) : std::vector<std::string>();
        sqlite3_free(sql);
        // Once one column fails, ok short-circuits and no further column is written.
        for (const std::string& column : names) ok = ok && ConvertColumn(db, table, column, decode);
    }
    char* mark = sqlite3_mprintf("PRAGMA user_version = %d;", kUtf8TextsVersion);
    // The version is set inside the same transaction, so a rollback also removes the mark and the
    // next open tries again.
    ok = ok && mark && sqlite3_exec(db, mark, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_free(mark);
    if (ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) return LegacyTextResult::kConverted;
    // Reached on any failure, including a failed commit, leaving the file as it was.
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return LegacyTextResult::kFailed;
}

std::string FromSystemCodePage(const char* bytes, size_t length) {
    UINT codePage = CP_ACP;
    // Receives the page number as a DWORD through LOCALE_RETURN_NUMBER; a failed lookup, a zero or
    // UTF-8 selects 1252 instead.
    DWORD number = 0;
    // The locale's ANSI page, not the process's: the manifest makes the process's UTF-8.
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(wchar_t)) &&
        number != 0 && number != CP_UTF8)
        codePage = number;
    else
        codePage = 1252;
    const int n = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    // Empty input or bytes the page cannot convert yield no count, and the Latin-1 reading is
    // used.
    if (n <= 0) return utf8::FromLatin1(reinterpret_cast<const unsigned char*>(bytes), length);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    // The second call fills the buffer sized by the first.
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), &wide[0], n);
    return NarrowUtf8(wide);
}
