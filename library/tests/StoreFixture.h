#pragma once
// A freshly created library and configuration in a temporary folder, message boxes captured,
// and a few ways to put titles into it and read them back.
#include "base/MessageBoxCapture.h"
#include "base/Text.h"
#include "library/LibraryStore.h"
#include "library/tests/DbQuery.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        store.OpenAll();
        ASSERT_TRUE(store.UserDb() && store.ScannerDb() && store.ConfigDb());
        ASSERT_EQ(boxes.Count(), 0u);
    }
    // Runs setup SQL on the user connection; a failure fails the test.
    void Sql(const std::string& sql) {
        char* error = nullptr;
        int rc = sqlite3_exec(store.UserDb(), sql.c_str(), nullptr, nullptr, &error);
        ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql;
    }
    Rows Lib(const std::string& sql) { return Query(store.UserDb(), sql); }
    std::string LibScalar(const std::string& sql) { return Scalar(store.UserDb(), sql); }
    // The saved play queue in the configuration file: replaced by ids, as an exit saves it;
    // read back as "id,id,..." in queue order ("" when empty).
    void SaveQueueOnFile(const std::vector<int>& ids) {
        std::string sql = "DELETE FROM Tplaying;";
        for (int id : ids) sql += " INSERT INTO Tplaying (id) VALUES(" + std::to_string(id) + ");";
        ASSERT_EQ(sqlite3_exec(store.ConfigDb(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    std::string QueueOnFile() {
        return Scalar(store.ConfigDb(), "SELECT ifnull(group_concat(id), '') FROM (SELECT id FROM Tplaying ORDER BY x);");
    }
    int Scan(const char* artist, const char* album, const char* title, const char* path, unsigned long hash,
             int genre = 17, int year = 1999, int track = 1) {
        return store.StoreScannedFile(artist, album, title, genre, year, path, track, hash);
    }
    // Tmedia id of the row with this hash, 0 when there is none.
    int IdOfHash(unsigned long hash) {
        return atoi(LibScalar("SELECT id FROM Tmedia WHERE hash=" + std::to_string(hash) + ";").c_str());
    }

    TempFolder folder;
    MessageBoxCapture boxes;
    LibraryStore store{folder.Path().c_str()};
};

// Takes a GlobalAlloc'ed wide string, frees it and returns its text ("<null>" for none).
inline std::wstring TakeText(wchar_t* text) {
    if (!text) return L"<null>";
    std::wstring result = text;
    GlobalFree(text);
    return result;
}
