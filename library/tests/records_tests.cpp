/*
 * Tests for the library store's record handling: scanning tagged files into Tmedia rows whose
 * words live once in value tables, choosing each row's root folder, reading, copying, deleting and
 * writing back records, and turning record fields into wide text. Each test drives the fixture's
 * store and its Scan helper, then checks the database through a second reading path (Lib,
 * LibScalar) and counts the error boxes the store showed. Scan returns 0 when it inserts a row, 1
 * when it updates one and -1 when it fails. Failures are expected to show exactly one box each;
 * boxes.Count() of 0 means nothing was reported.
 */
#include "library/StoreStatements.h"
#include "library/tests/StoreFixture.h"
#include <windows.h>
#include <chrono>
#include <thread>

namespace {

using RecordsTest = LibraryFixture;

// Turns each id column back into its word through a subselect, so expected rows compare texts
// rather than ids that depend on insert order. Row id 0 is left out.
const char* kRowColumns =
    "SELECT (SELECT val FROM Ttitle WHERE id=title), (SELECT val FROM Ttitle WHERE id=title_org), "
    "(SELECT val FROM Tartist WHERE id=artist), (SELECT val FROM Talbum WHERE id=album), track, "
    "(SELECT val FROM Tyear WHERE id=year), genre, (SELECT val FROM Tfile WHERE id=file), root, "
    "invalid, playtime, rating FROM Tmedia WHERE id<>0 ORDER BY id;";

}  // namespace

// The second scan of the same hash finds the existing row and returns 1 instead of adding a second
// row. The hash 4000000000 is above the signed 32-bit maximum of 2147483647, so the stored value
// shows whether it was kept unsigned.
TEST_F(RecordsTest, ScanningTheSameHashTwiceInsertsOnceThenUpdates) {
    EXPECT_EQ(Scan("Artist", "Album", "Song", "Z:\\m\\a.mp3", 4000000000ul), 0);
    EXPECT_EQ(Scan("Artist", "Album", "Song", "Z:\\m\\a.mp3", 4000000000ul), 1);
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Tmedia WHERE id<>0;"), "1");
    // The hash is stored as the unsigned number, and each text once.
    EXPECT_EQ(LibScalar("SELECT hash FROM Tmedia WHERE id<>0;"), "4000000000");
    // Track 1, year 1999 and genre 17 are the values Scan uses when the test gives none. Root 0
    // means no root was registered. Invalid 0 and the NULL play time and rating are the state of a
    // new row.
    EXPECT_EQ(Lib(kRowColumns),
              (Rows{{"Song", "Song", "Artist", "Album", "1", "1999", "17", "Z:\\m\\a.mp3", "0", "0", "NULL", "NULL"}}));
    // The title text is shared by title and title_org, so one Ttitle row serves both.
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Ttitle WHERE val='Song';"), "1");
    EXPECT_EQ(boxes.Count(), 0u);
}

// Scan's extra arguments are genre, year and track, so this row starts with genre 17, year 1999
// and track 3.
TEST_F(RecordsTest, RescanOverwritesCurrentAndOriginalButKeepsUserState) {
    ASSERT_EQ(Scan("Artist", "Album", "Old title", "Z:\\m\\a.mp3", 7, 17, 1999, 3), 0);
    // The user's state and an edited value in the row.
    Sql("INSERT INTO Ttitle(val) VALUES('Edited');"
        "UPDATE Tmedia SET invalid=1, playtime=200, rating=5, "
        "title=(SELECT id FROM Ttitle WHERE val='Edited') WHERE hash=7;");
    // New tags, found under another path; genre 0 and track 0 are not written.
    ASSERT_EQ(Scan("Artist 2", "Album 2", "New title", "Z:\\m\\moved.mp3", 7, 0, 2001, 0), 1);
    // Title, artist, album, year and path follow the new scan, even over the user's edited title.
    // Track 3 and genre 17 survive because the new values were 0. Invalid 1, play time 200 and
    // rating 5 belong to the user and are kept.
    EXPECT_EQ(Lib(kRowColumns), (Rows{{"New title", "New title", "Artist 2", "Album 2", "3", "2001", "17",
                                       "Z:\\m\\moved.mp3", "0", "1", "200", "5"}}));
    // After the rescan every original column equals its current column, so the originals follow
    // the file rather than the user.
    EXPECT_EQ(LibScalar("SELECT artist_org=artist AND album_org=album AND year_org=year AND track_org=track "
                        "AND genre_org=genre FROM Tmedia WHERE hash=7;"),
              "1");
}

// A rescan writes only what differs; what the row must end up holding is as before.
TEST_F(RecordsTest, RescanWritesNothingForAnUnchangedFileAndStillMendsTheOriginals) {
    ASSERT_EQ(Scan("Artist", "Album", "Old title", "Z:\\m\\a.mp3", 7), 0);
    // sqlite3_total_changes counts rows changed on the connection since it opened. An unchanged
    // total shows the second scan ran no write at all.
    const int before = sqlite3_total_changes(store.ScannerDb());
    ASSERT_EQ(Scan("Artist", "Album", "Old title", "Z:\\m\\a.mp3", 7), 1);
    EXPECT_EQ(sqlite3_total_changes(store.ScannerDb()), before) << "an unchanged file was written again";

    // The user renamed the title; then the file itself was retagged to that name. The row's
    // current words already match the file, its original title does not.
    Sql("INSERT INTO Ttitle(val) VALUES('Edited');"
        "UPDATE Tmedia SET title=(SELECT id FROM Ttitle WHERE val='Edited') WHERE hash=7;");
    // The scan still has work to do here: title_org still points at 'Old title', and it must move
    // to 'Edited' even though the current title needs no change.
    ASSERT_EQ(Scan("Artist", "Album", "Edited", "Z:\\m\\a.mp3", 7), 1);
    EXPECT_EQ(LibScalar("SELECT (SELECT val FROM Ttitle WHERE id=title_org) FROM Tmedia WHERE hash=7;"), "Edited");
}

// Within one of the Scanner's transactions, the files of a folder share the answers to
// "which root?" and "which artist, album, year?". After the commit the user side may add a
// root or drop a text; the next transaction asks again.
TEST_F(RecordsTest, AnswersSharedByAFoldersFilesDoNotOutliveTheTransaction) {
    // AddRoot returns 1 when it adds a new root.
    ASSERT_EQ(store.AddRoot(L"Z:\\m"), 1);
    ASSERT_TRUE(store.BeginScannerWrite());
    ASSERT_EQ(Scan("Gone artist", "Album", "One", "Z:\\m\\a\\1.mp3", 1), 0);
    ASSERT_EQ(Scan("Gone artist", "Album", "Two", "Z:\\m\\a\\2.mp3", 2), 0);
    store.CommitScannerWrite();
    // A more precise root for the folder, and the artist's text deleted, its id taken by
    // another text.
    ASSERT_EQ(store.AddRoot(L"Z:\\m\\a"), 1);
    // With the artist text deleted, the new text may take the freed id. A cached answer from the
    // first transaction would then point the new row at 'Someone else'.
    Sql("DELETE FROM Tmedia WHERE hash IN (1, 2); DELETE FROM Tartist WHERE val='Gone artist';"
        "INSERT INTO Tartist(val) VALUES('Someone else');");
    ASSERT_TRUE(store.BeginScannerWrite());
    ASSERT_EQ(Scan("Gone artist", "Album", "Three", "Z:\\m\\a\\3.mp3", 3), 0);
    store.CommitScannerWrite();
    // 'Gone artist' and the longer root 'Z:\m\a' show that both lookups were asked again after the
    // commit.
    EXPECT_EQ(Lib("SELECT (SELECT val FROM Tartist WHERE id=artist), (SELECT val FROM Troot WHERE id=root) "
                  "FROM Tmedia WHERE hash=3;"),
              (Rows{{"Gone artist", "Z:\\m\\a"}}));
    EXPECT_EQ(boxes.Count(), 0u);
}

// One root-matching case: a file path and the root text expected for it.
struct RootCase {
    const char* path;
    const char* root;  // expected Troot.val, "" for none
};

// Roots are registered deliberately out of order, including 'Z:\mus', which is a name prefix of
// 'Z:\music', and a drive root that keeps its backslash.
TEST_F(RecordsTest, RootIsTheLongestRegisteredFolderWithoutTrailingBackslash) {
    ASSERT_EQ(store.AddRoot(L"Z:\\music"), 1);
    ASSERT_EQ(store.AddRoot(L"Z:\\music\\rock"), 1);
    ASSERT_EQ(store.AddRoot(L"D:\\"), 1);
    ASSERT_EQ(store.AddRoot(L"Z:\\mus"), 1);
    const RootCase cases[] = {
        {"Z:\\music\\rock\\live\\a.mp3", "Z:\\music\\rock"},
        {"Z:\\music\\rock\\b.mp3", "Z:\\music\\rock"},
        {"Z:\\music\\pop\\c.mp3", "Z:\\music"},
        {"Z:\\musical\\d.mp3", ""},  // a name prefix is not a folder
        {"D:\\e.mp3", ""},           // "D:\" is never a cut-off prefix
        {"D:\\sub\\f.mp3", ""},
        {"Y:\\other\\g.mp3", ""},
        {"nofolder.mp3", ""},
    };
    // The hash is pre-incremented, so the cases use hashes 101 to 108, one new row each.
    unsigned long hash = 100;
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(Scan("A", "B", "T", c.path, ++hash), 0);
        // Yields 'rootText|rootId'. COALESCE gives an empty text before the bar when the id
        // matches no Troot row. The part before the bar is the chosen root's text.
        std::string root = LibScalar("SELECT COALESCE((SELECT val FROM Troot WHERE id=root), '') || '|' || root "
                                     "FROM Tmedia WHERE hash=" + std::to_string(hash) + ";");
        EXPECT_EQ(root.substr(0, root.find('|')), c.root);
        // When no root is expected the id must be exactly 0, not an id that simply has no Troot
        // row.
        if (!*c.root) {
            EXPECT_EQ(root, "|0");
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RecordsTest, AddAndRemoveRoot) {
    EXPECT_EQ(store.AddRoot(L"Z:\\music"), 1);
    // A duplicate root returns 0 and adds no second row.
    EXPECT_EQ(store.AddRoot(L"Z:\\music"), 0);
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Troot;"), "1");
    // RemoveRoot returns 1 for a path that is not a root, so 1 means no failure was met, not that
    // a row was deleted.
    EXPECT_EQ(store.RemoveRoot(L"Z:\\not a root"), 1);
    EXPECT_EQ(store.RemoveRoot(L"Z:\\music"), 1);
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Troot;"), "0");
    // Bad input adds nothing.
    EXPECT_EQ(store.AddRoot(nullptr), 0);
    EXPECT_EQ(store.AddRoot(L""), 0);
    // A 303-character path. Like null and empty input, it is refused with 0 and shows no box.
    std::wstring tooLong = L"Z:\\" + std::wstring(300, L'x');
    EXPECT_EQ(store.AddRoot(tooLong.c_str()), 0);
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Troot;"), "0");
    EXPECT_EQ(boxes.Count(), 0u);
}

// A removal the library refuses is shown and reported as not done, so the settings list can
// keep the folder the library still holds.
TEST_F(RecordsTest, FailedRootRemovalIsReportedAndKeepsTheRoot) {
    ASSERT_EQ(store.AddRoot(L"Z:\\music"), 1);
    // The trigger makes every delete from Troot fail with this message, so RemoveRoot meets a
    // failure that SQLite reports.
    Sql("CREATE TRIGGER Tkeep BEFORE DELETE ON Troot BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    EXPECT_EQ(store.RemoveRoot(L"Z:\\music"), 0);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    // The box carries the fixed caption and SQLite's own message text.
    EXPECT_EQ(shown[0].Caption8(), "SQLite error");
    EXPECT_EQ(shown[0].Text8(), "disk I/O error");
    EXPECT_EQ(LibScalar("SELECT val FROM Troot;"), "Z:\\music");
}

TEST_F(RecordsTest, AwkwardTextsAreStoredAndReadBackUnchanged) {
    // The texts contain quotes, backslashes, LIKE wildcards, 8-bit bytes, SQL and printf
    // directives, plus an empty text. Each is stored and read back; none may be run or formatted.
    const char* texts[] = {
        "It's \"quoted\"", "back\\slash\\", "100% _pure_", "Mot\xF6rhead \xE9t\xE9 \xBD", "'); DROP TABLE Tmedia; --",
        "%s%d%n", "",
    };
    unsigned long hash = 500;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string path = std::string("Z:\\m\\") + text + ".mp3";
        // Any non-failing result passes, because only the round trip of the texts is checked.
        ASSERT_GE(Scan(text, text, text, path.c_str(), ++hash), 0);
        MediaRecordPtr record(store.ReadRecord(IdOfHash(hash)));
        ASSERT_TRUE(record);
        for (int field : {kFieldTitle, kFieldArtist, kFieldAlbum}) {
            wchar_t* got = nullptr;
            int count = store.GetFieldText(record.Get(), field, &got);
            std::wstring wide = TakeText(got);
            EXPECT_EQ(wide, WidenUtf8(text));
            // The count returned includes the terminating null, so it is the wide length plus 1.
            EXPECT_EQ(count, static_cast<int>(wide.size()) + 1);
        }
        wchar_t* file = nullptr;
        store.GetFieldText(record.Get(), kFieldFile, &file);
        EXPECT_EQ(TakeText(file), WidenUtf8(path));
        // The bytes in the file are the 8-bit text itself.
        EXPECT_EQ(LibScalar("SELECT val FROM Tartist WHERE id=" + std::to_string(record->artist) + ";"), text);
    }
    // Seven texts give seven rows, so no text was merged with another or lost.
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Tmedia WHERE id<>0;"), "7");
    std::wstring root = L"Z:\\it's 100% \u00f6";
    // The second AddRoot of the same wide path returns 0, so the duplicate check sees the
    // converted text.
    EXPECT_EQ(store.AddRoot(root.c_str()), 1);
    EXPECT_EQ(store.AddRoot(root.c_str()), 0);
    // The wide root is stored as UTF-8, so the one wide character becomes two bytes.
    EXPECT_EQ(LibScalar("SELECT val FROM Troot;"), "Z:\\it's 100% \xC3\xB6");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RecordsTest, LookupOrInsertValueFindsInsertsAndRefusesAmbiguity) {
    sqlite3* db = store.UserDb();
    // The empty text is found as the seeded artist with id 1 instead of being inserted again.
    EXPECT_EQ(LibraryStore::LookupOrInsertValue(db, "Tartist", ""), 1);  // the seeded empty artist
    int id = LibraryStore::LookupOrInsertValue(db, "Talbum", "New");
    EXPECT_GT(id, 0);
    // A second lookup of 'New' returns the same id, and the count that follows shows it inserted
    // nothing.
    EXPECT_EQ(LibraryStore::LookupOrInsertValue(db, "Talbum", "New"), id);
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Talbum;"), "1");
    Sql("INSERT INTO Talbum(val) VALUES('Twice'), ('Twice');");
    // Two rows with the same text make the answer ambiguous. The lookup returns 0 and inserts no
    // third row.
    EXPECT_EQ(LibraryStore::LookupOrInsertValue(db, "Talbum", "Twice"), 0);
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Talbum WHERE val='Twice';"), "2");
    // A null value returns 0 without showing a box, unlike the missing table below.
    EXPECT_EQ(LibraryStore::LookupOrInsertValue(db, "Talbum", nullptr), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    // A table that is not there: reported once, result 0, and the lookup ends.
    EXPECT_EQ(LibraryStore::LookupOrInsertValue(db, "Tnothing", "x"), 0);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption8(), "SQLite error");
    EXPECT_EQ(shown[0].Text8(), "no such table: Tnothing");
}

TEST_F(RecordsTest, PersistentLockEndsLookupAndScanWithReportedErrorAndNoWrite) {
    ASSERT_EQ(Scan("Artist", "Album", "Song", "Z:\\m\\a.mp3", 9), 0);
    OtherConnection holder(store.LibraryPath());
    // An exclusive transaction on a second connection keeps every read and write of the store's
    // connection failing with a busy result until it commits.
    ASSERT_EQ(sqlite3_exec(holder.Get(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    // No wait per run: 102 runs per statement take milliseconds.
    sqlite3_busy_timeout(store.ScannerDb(), 0);
    StatementCounter runs(store.ScannerDb());
    EXPECT_EQ(LibraryStore::LookupOrInsertValue(store.ScannerDb(), "Ttitle", "Locked"), 0);
    // Each lookup attempt runs its statement once and retries it kBusyRetries times, so the total
    // run count shows that the retry budget was used in full and not exceeded.
    EXPECT_EQ(runs.Runs(), kLookupAttempts * (kBusyRetries + 1));
    EXPECT_EQ(boxes.Count(), 1u);
    // Both the update of hash 9 and the insert for hash 10 fail with -1. Together with the lookup
    // that makes three boxes, one per failed operation.
    EXPECT_EQ(Scan("Artist", "Album", "Other", "Z:\\m\\a.mp3", 9), -1);
    EXPECT_EQ(Scan("Artist", "Album", "Song", "Z:\\m\\new.mp3", 10), -1);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& box : shown) EXPECT_EQ(box.Text8(), "database is locked");
    sqlite3_exec(holder.Get(), "COMMIT;", nullptr, nullptr, nullptr);
    // After the lock ends, the row still holds the first scan's values, so neither failed scan
    // wrote anything.
    EXPECT_EQ(Lib(kRowColumns),
              (Rows{{"Song", "Song", "Artist", "Album", "1", "1999", "17", "Z:\\m\\a.mp3", "0", "0", "NULL", "NULL"}}));
}

TEST_F(RecordsTest, FailedValueLookupLeavesTheColumnUnwritten) {
    ASSERT_EQ(Scan("Artist", "Album", "Song", "Z:\\m\\a.mp3", 9), 0);
    // Every title lookup fails for good; the rest of the scan still lands.
    Sql("ALTER TABLE Ttitle RENAME TO TtitleAway;");
    // The scan still reports an update, and the new artist lands even though the title could not
    // be resolved.
    EXPECT_EQ(Scan("Artist 2", "Album", "Song 2", "Z:\\m\\a.mp3", 9), 1);
    EXPECT_GE(boxes.Count(), 1u);
    Sql("ALTER TABLE TtitleAway RENAME TO Ttitle;");
    // The title and path stay as before, while the artist moves to 'Artist 2'. A failed lookup
    // leaves its column alone instead of writing a 0 id.
    EXPECT_EQ(Lib(kRowColumns), (Rows{{"Song", "Song", "Artist 2", "Album", "1", "1999", "17", "Z:\\m\\a.mp3", "0",
                                       "0", "NULL", "NULL"}}));
    // Only the id 0 row holds title 0, so the scanned row did not receive 0 from the failed
    // lookup.
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Tmedia WHERE title=0 OR title_org=0;"), "1");  // the placeholder
}

TEST_F(RecordsTest, LockHeldBrieflyDelaysTheScanWhichThenSucceeds) {
    OtherConnection holder(store.LibraryPath());
    ASSERT_EQ(sqlite3_exec(holder.Get(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The holder commits after 400 ms, so the scan must wait through its busy handling and then
    // succeed.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sqlite3_exec(holder.Get(), "COMMIT;", nullptr, nullptr, nullptr);
    });
    auto start = std::chrono::steady_clock::now();
    int result = Scan("Artist", "Album", "Song", "Z:\\m\\a.mp3", 9);
    auto waited = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_EQ(result, 0);
    // The 300 ms lower bound shows the scan really waited for the lock, with margin below the 400
    // ms sleep.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Tmedia WHERE id<>0 AND title>1;"), "1");
}

TEST_F(RecordsTest, AbsentConnectionsGiveTheFailureValues) {
    // This store's connections were never opened, so each call below must return its failure value
    // without showing a box.
    LibraryStore closed((folder.Path() + "\\never-opened").c_str());
    MediaRecord record = {};
    record.id = 1;
    EXPECT_EQ(closed.StoreScannedFile("a", "b", "c", 1, 2000, "Z:\\a.mp3", 1, 1), -1);
    EXPECT_EQ(closed.ReadRecord(1), nullptr);
    EXPECT_EQ(closed.StoreRecordState(&record), 1);
    EXPECT_EQ(closed.AddRoot(L"Z:\\m"), 0);
    EXPECT_EQ(closed.RemoveRoot(L"Z:\\m"), 0);
    // The output pointer starts at a non-null value, so the check below shows that GetFieldText
    // sets it to null on failure.
    wchar_t* text = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(closed.GetFieldText(&record, kFieldTitle, &text), 0);
    EXPECT_EQ(text, nullptr);
    // DeleteRecord without a connection must return quietly.
    closed.DeleteRecord(&record);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RecordsTest, ReadCopyAndDeleteRecords) {
    ASSERT_EQ(Scan("Artist", "Album", "Song", "Z:\\m\\a.mp3", 9, 13, 2004, 7), 0);
    int id = IdOfHash(9);
    // A play time above the signed 32-bit range and a negative rating check how ReadRecord
    // converts these columns.
    Sql("UPDATE Tmedia SET playtime=4000000000, rating=-3 WHERE id=" + std::to_string(id) + ";");
    MediaRecordPtr record(store.ReadRecord(id));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, id);
    EXPECT_EQ(record->track, 7);
    EXPECT_EQ(record->genre, 13);
    EXPECT_EQ(record->playtime, 4000000000u);
    EXPECT_EQ(record->rating, -3);
    // entryFlags and historyPosition are not read from the row and come back as 0.
    EXPECT_EQ(record->entryFlags, 0);
    EXPECT_EQ(record->historyPosition, 0);
    EXPECT_EQ(LibScalar("SELECT val FROM Tyear WHERE id=" + std::to_string(record->year) + ";"), "2004");
    EXPECT_EQ(store.ReadRecord(id + 100), nullptr);

    // historyPosition is set by hand so the byte comparison also covers a field that was not read
    // from the database.
    record->historyPosition = 12;
    MediaRecordPtr copy(LibraryStore::CopyRecord(record.Get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), record.Get());
    EXPECT_EQ(memcmp(copy.Get(), record.Get(), sizeof(MediaRecord)), 0);
    EXPECT_EQ(LibraryStore::CopyRecord(nullptr), nullptr);
    // CopyRecord returns null for the all-ones pointer as well as for null.
    EXPECT_EQ(LibraryStore::CopyRecord(reinterpret_cast<MediaRecord*>(static_cast<intptr_t>(-1))), nullptr);

    store.DeleteRecord(record.Get());
    EXPECT_EQ(store.ReadRecord(id), nullptr);
    // Deleting the record removes its Tmedia row but leaves the file's text in Tfile.
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Tfile;"), "1");
    // The file found again is a new title.
    EXPECT_EQ(Scan("Artist", "Album", "Song", "Z:\\m\\a.mp3", 9), 0);
    EXPECT_EQ(Lib("SELECT playtime, rating FROM Tmedia WHERE hash=9;"), (Rows{{"NULL", "NULL"}}));
    // The rescan reuses the kept file text instead of adding a second Tfile row.
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Tfile;"), "1");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RecordsTest, FieldTextOfGroupEntriesAndOfTitles) {
    Sql("INSERT INTO Tartist(id, val) VALUES(5, 'Group artist'), (6, 'Later artist');"
        "INSERT INTO Tyear(id, val) VALUES(3, 1987);"
        "INSERT INTO Tmedia(id, hash, artist, genre, year, file) VALUES(7, 1, 5, 99, 3, 42);");
    // Record id 0 marks a group entry, whose artist text is taken from the record's own artist id.
    MediaRecord group = {};
    group.artist = 5;
    wchar_t* text = nullptr;
    // 'Group artist' is 12 characters, so the result is 13 with the null.
    EXPECT_EQ(store.GetFieldText(&group, kFieldArtist, &text), 13);
    EXPECT_EQ(TakeText(text), L"Group artist");

    MediaRecord title = {};
    title.id = 7;
    title.artist = 5;
    // For a record with a row id, the row's current artist is used, not the record's stale artist
    // 5.
    Sql("UPDATE Tmedia SET artist=6 WHERE id=7;");  // what the row says now counts
    EXPECT_EQ(store.GetFieldText(&title, kFieldArtist, &text), 13);
    EXPECT_EQ(TakeText(text), L"Later artist");
    // The genre number 99 is turned into its name text. The count 10 includes the trailing space
    // and the null.
    EXPECT_EQ(store.GetFieldText(&title, kFieldGenre, &text), 10);
    EXPECT_EQ(TakeText(text), L"Acoustic ");
    // The year id is turned into the Tyear value 1987, four digits plus the null.
    EXPECT_EQ(store.GetFieldText(&title, kFieldYear, &text), 5);
    EXPECT_EQ(TakeText(text), L"1987");
    group.artist = 1;  // the empty artist: a text of length 0
    // An empty text still returns 1 for its terminating null, which keeps it apart from failure
    // (0).
    EXPECT_EQ(store.GetFieldText(&group, kFieldArtist, &text), 1);
    EXPECT_EQ(TakeText(text), L"");
    // No such row, no such file id, an unknown field: nothing.
    group.artist = 99;
    EXPECT_EQ(store.GetFieldText(&group, kFieldArtist, &text), 0);
    EXPECT_EQ(text, nullptr);
    // The row's file id 42 has no Tfile entry, so the file text fails with 0.
    EXPECT_EQ(store.GetFieldText(&title, kFieldFile, &text), 0);
    EXPECT_EQ(store.GetFieldText(&title, 8, &text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}

// One write-back case: the row's title and title_org ids, the title the record holds, and the
// title id expected in the row afterwards.
struct StateCase {
    const char* name;
    int stored, original, recordValue;
    const char* written;  // the title after the write-back
};

TEST_F(RecordsTest, StoreRecordStateWritesPlayTimeInvalidAndRestoresStrayValues) {
    Sql("INSERT INTO Ttitle(id, val) VALUES(10, 'ten'), (11, 'eleven'), (12, 'twelve');");
    // A record title that equals the row's title or its original leaves the row's title alone. Any
    // other value is thrown away and the title goes back to title_org.
    const StateCase cases[] = {
        {"record agrees with the row", 10, 11, 10, "10"},
        {"record holds the original", 10, 11, 11, "10"},
        {"record differs from both: back to the original", 10, 11, 12, "11"},
    };
    int id = 20;
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases use row ids 21 to 23, which the last case leaves in id for the checks below.
        ++id;
        Sql("INSERT INTO Tmedia(id, hash, invalid, title, title_org, artist, artist_org, playtime, rating) VALUES(" +
            std::to_string(id) + ", 1, 0, " + std::to_string(c.stored) + ", " + std::to_string(c.original) +
            ", 1, 1, NULL, 4);");
        MediaRecordPtr record(store.ReadRecord(id));
        ASSERT_TRUE(record);
        record->title = c.recordValue;
        record->playtime = 165;
        record->invalid = 1;
        // Rating is never written back. The row keeps 4, while play time 165 and invalid 1 are
        // written.
        record->rating = 99;  // not the player's to write back
        EXPECT_EQ(store.StoreRecordState(record.Get()), 0);
        EXPECT_EQ(Lib("SELECT title, title_org, invalid, playtime, rating, artist FROM Tmedia WHERE id=" +
                      std::to_string(id) + ";"),
                  (Rows{{c.written, std::to_string(c.original), "1", "165", "4", "1"}}));
    }
    // Invalid is always written, also back to 0; the same play time is left alone.
    MediaRecordPtr record(store.ReadRecord(id));
    record->invalid = 0;
    EXPECT_EQ(store.StoreRecordState(record.Get()), 0);
    EXPECT_EQ(Lib("SELECT invalid, playtime FROM Tmedia WHERE id=" + std::to_string(id) + ";"), (Rows{{"0", "165"}}));

    // A row that is gone: 1 and nothing written.
    record->id = 999;
    // A snapshot of every row's invalid value. The checks that follow compare against it to show
    // that the missing id and the null record change nothing.
    std::string before = LibScalar("SELECT group_concat(id || ':' || invalid) FROM Tmedia;");
    EXPECT_EQ(store.StoreRecordState(record.Get()), 1);
    EXPECT_EQ(store.StoreRecordState(nullptr), 1);
    EXPECT_EQ(LibScalar("SELECT group_concat(id || ':' || invalid) FROM Tmedia;"), before);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Every statement the store keeps compiles against a new library: a mistyped text would
// otherwise show only when a list row or a file with that set of tags first needs it.
TEST_F(RecordsTest, EveryKeptStatementPreparesOnANewLibrary) {
    // The statement table is made for Talbum, so its value statements work on that table.
    StatementTable statements("Talbum");
    for (int id = 0; id < kStatementCount; ++id) {
        // kScannedUpdate writes no column, so it is skipped here, and the check after the loop
        // expects Get to return null for it.
        if (id == kScannedUpdate) continue;  // writes no column; never run
        sqlite3_stmt* statement = statements.Get(store.ScannerDb(), static_cast<StatementId>(id));
        ASSERT_NE(statement, nullptr) << "statement " << id << ": " << sqlite3_errmsg(store.ScannerDb());
        if (id > kScannedUpdate && id <= kScannedUpdateLast) {
            // sqlite3_bind_parameter_count returns the highest parameter index. Equality shows
            // that every scanned-update statement has the hash as its last parameter, at the same
            // index.
            EXPECT_EQ(sqlite3_bind_parameter_count(statement), kScannedHashParameter) << "statement " << id;
        }
        EXPECT_EQ(sqlite3_db_handle(statement), store.ScannerDb());
    }
    EXPECT_EQ(statements.Get(store.ScannerDb(), kScannedUpdate), nullptr);
    // Without a connection, Get returns null instead of preparing a statement.
    EXPECT_EQ(statements.Get(nullptr, kTitleLookup), nullptr);
    // The value statements of a table made for one value table look in that table.
    sqlite3_stmt* insert = statements.Get(store.ScannerDb(), kValueInsert);
    ASSERT_NE(insert, nullptr);
    // SQLITE_STATIC is enough because the bound text is a string literal that outlives the
    // statement.
    sqlite3_bind_text(insert, 1, "Only here", -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
    // The inserted text appears in Talbum, so kValueInsert targets the table named when the
    // statement table was made.
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Talbum WHERE val='Only here';"), "1");
    statements.Clear();
    EXPECT_EQ(boxes.Count(), 0u);
}
