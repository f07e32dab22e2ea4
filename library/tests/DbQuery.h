#pragma once
// Reads a database back the way a person would check it: one query, rows of texts.
#include "library/Sqlite.h"
#include <sqlite3.h>
#include <string>
#include <vector>

using Rows = std::vector<std::vector<std::string>>;

inline Rows Query(sqlite3* db, const std::string& sql) {
    Rows rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        rows.push_back({"ERROR", sqlite3_errmsg(db)});
        return rows;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            row.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    return rows;
}

inline std::string Scalar(sqlite3* db, const std::string& sql) {
    Rows rows = Query(db, sql);
    return rows.empty() || rows[0].empty() ? std::string("<none>") : rows[0][0];
}

// Counts the statements a connection starts (every run of a retried statement counts).
class StatementCounter {
public:
    explicit StatementCounter(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void*, void*) {
                ++*static_cast<int*>(ctx);
                return 0;
            },
            &runs_);
    }
    virtual ~StatementCounter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;
    int Runs() const { return runs_; }
    void Reset() { runs_ = 0; }

private:
    sqlite3* db_;
    int runs_ = 0;
};

// Independent connection to a file, for reading back and for holding locks.
class OtherConnection {
public:
    explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    virtual ~OtherConnection() { sqlite3_close(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    sqlite3* Get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};
