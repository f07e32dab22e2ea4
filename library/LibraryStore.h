#pragma once
#include "library/MediaRecord.h"
#include "library/Sqlite.h"

// Value kinds of the configuration store. The numbers are stored by callers.
enum ConfigKind {
    kConfigBool = 1,
    kConfigInt = 2,
    kConfigLong = 3,
    kConfigString = 4,      // 8-bit string
    kConfigWideString = 5,  // UTF-16 string, stored in the ANSI code page
};

constexpr int kBusyRetries = 101;  // after the first run: at most 102 runs in all
constexpr int kUserBusyTimeoutMs = 1000;
constexpr int kScannerBusyTimeoutMs = 2500;
constexpr int kPathMax = 260;

typedef int (*SqlRowCallback)(void* ctx, int columns, char** values, char** names);

// Owns both database files of the data folder and all three connections to them:
// user (UI thread, library file), scanner (Scanner thread, library file) and config
// (UI thread, configuration file). An absent connection makes each operation a no-op.
class LibraryStore {
public:
    // The user's application-data folder followed by "\Kelvar".
    LibraryStore();
    // A data folder of the caller's choosing (tests, tools); created like the default one.
    explicit LibraryStore(const char* dataFolder);
    virtual ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    // Opens (and on first use creates) the library and configuration files. Always 0;
    // failures are shown in message boxes and leave the connection absent.
    int OpenAll();
    void DeleteLibrary();
    void DeleteConfiguration();
    // Scanner thread: drops titles of removed roots and value texts nothing uses.
    void RemoveOrphans();

    // Shows an SQLite error text (caption "SQLite error"), frees it and clears the pointer.
    static void ReportDbError(char** errorText);
    // Runs a statement, again while it answers SQLITE_BUSY (at most 102 runs in all).
    static int ExecRetry(sqlite3* db, const char* sql, SqlRowCallback callback, void* ctx, char** errorText);
    // The same rule for sqlite3_get_table.
    static int GetTableRetry(sqlite3* db, const char* sql, SqlTable& table, char** errorText);

    // Configuration store. *value non-null: the value is written into the caller's storage;
    // null: a buffer is malloc'ed for the caller to free. 1 when the key is present.
    int GetConfig(const char* key, void** value, int kind);
    int GetConfigBool(const char* key);
    int GetConfigInt(const char* key);
    // value points at a 32-bit int (kinds 1 to 3), a char string (4) or a wchar_t string (5).
    int SetConfig(const char* key, const void* value, int kind);
    int SetConfigInt(const char* key, int value) { return SetConfig(key, &value, kConfigInt); }
    int SetConfigBool(const char* key, int value) { return SetConfig(key, &value, kConfigBool); }

    // Scanner thread: inserts the title or updates the row with the same hash.
    // 1 the row existed, 0 it was inserted now, -1 no scanner connection or no memory.
    int StoreScannedFile(const char* artist, const char* album, const char* title, int genre, int year,
                         const char* path, int track, unsigned long hash);

    sqlite3* UserDb() const { return user_.Get(); }
    sqlite3* ScannerDb() const { return scanner_.Get(); }
    sqlite3* ConfigDb() const { return config_.Get(); }
    const char* DataFolder() const { return folder_; }
    const char* LibraryPath() const { return libraryPath_; }
    const char* ConfigPath() const { return configPath_; }

    // The data folder for an application-data folder; ".\Kelvar" when that is unknown.
    static void BuildDataFolder(const char* appData, char* folder, int size);

private:
    void Init(const char* folder);
    void OpenLibrary();
    void OpenConfiguration();
    void CreateLibrarySchema();
    void SeedGenres();

    char folder_[kPathMax] = {};
    char libraryPath_[kPathMax] = {};
    char configPath_[kPathMax] = {};
    SqliteConnection user_;
    SqliteConnection scanner_;
    SqliteConnection config_;
};
