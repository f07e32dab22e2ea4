/*
 * Tests the configuration key/value functions of LibraryStore on a fresh store in a temporary
 * folder. Each test writes through SetConfig or SetConfigInt, or inserts rows into Tconfig by
 * hand, then checks the raw stored text and what GetConfig hands back. Message boxes are captured,
 * so each test can assert that no error was shown, or exactly which ones were. The cases cover
 * number kinds and clamping, absent keys, buffer ownership, quoted strings, unknown kinds and
 * failing SQL.
 */
#include "base/MessageBoxCapture.h"
#include "library/LibraryStore.h"
#include "library/tests/DbQuery.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace {

// Members are built in declaration order, so the folder exists before the store opens in it. They
// are destroyed in reverse order, so the store is gone before the folder is removed.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { store.OpenAll(); }
    std::string Stored(const char* key) {
        return Scalar(store.ConfigDb(), std::string("SELECT value FROM Tconfig WHERE tag = '") + key + "';");
    }
    TempFolder folder;
    MessageBoxCapture boxes;
    LibraryStore store{folder.Path().c_str()};
};

// Write with kind and expect stored as the text, then read with readKind and expect readBack.
// Reading with a different kind shows that the stored text does not depend on the kind it was
// written with.
struct IntCase {
    int kind;
    int written;
    const char* stored;
    int readKind;
    int readBack;
};

}  // namespace

// For example, a bool of 5 is stored as "1" and reads back as int 1, while int 42 read as a bool
// gives 1.
TEST_F(ConfigTest, NumberKindsStoreTheirTextAndReadBack) {
    const IntCase cases[] = {
        {kConfigBool, 5, "1", kConfigInt, 1},  // a bool is normalised before it is stored
        {kConfigBool, 0, "0", kConfigBool, 0},
        {kConfigBool, -7, "1", kConfigBool, 1},
        {kConfigInt, -123456, "-123456", kConfigInt, -123456},
        {kConfigInt, 2147483647, "2147483647", kConfigLong, 2147483647},
        {kConfigLong, -2147483647 - 1, "-2147483648", kConfigLong, -2147483647 - 1},
        {kConfigInt, 42, "42", kConfigBool, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.written);
        EXPECT_EQ(store.SetConfig("TestKey", &c.written, c.kind), 1);
        EXPECT_EQ(Stored("TestKey"), c.stored);
        // The preset 12345 would show if a successful read left the caller's int unwritten.
        int out = 12345;
        void* p = &out;
        EXPECT_EQ(store.GetConfig("TestKey", &p, c.readKind), 1);
        EXPECT_EQ(p, &out);
        EXPECT_EQ(out, c.readBack);
    }
    // Every case reuses TestKey, so seven writes must leave a single row.
    EXPECT_EQ(Scalar(store.ConfigDb(), "SELECT count(*) FROM Tconfig;"), "1");
    EXPECT_EQ(boxes.Count(), 0u);
}

// Leading blanks and trailing text are ignored, text with no digits reads as 0, and values past
// the int range clamp to INT_MAX or INT_MIN. A bool read gives value != 0.
TEST_F(ConfigTest, HandEditedOrDamagedNumbersReadAsTheNearestInt) {
    struct {
        const char* stored;
        int value;
    } cases[] = {
        {" \t-17 apples", -17}, {"+8", 8}, {"apples", 0}, {"", 0},
        {"2147483648", 2147483647}, {"99999999999999999999", 2147483647},
        {"-2147483649", -2147483647 - 1}, {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        sqlite3_exec(store.ConfigDb(), "DELETE FROM Tconfig;", nullptr, nullptr, nullptr);
        // %q doubles any quote in the stored text so the literal stays intact.
        SqlText insert(sqlite3_mprintf("INSERT INTO Tconfig VALUES('CurrentPosition', '%q');", c.stored));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(store.ConfigDb(), insert.Get(), nullptr, nullptr, nullptr));
        for (int kind : {kConfigInt, kConfigLong, kConfigBool}) {
            int out = 12345;
            void* p = &out;
            EXPECT_EQ(store.GetConfig("CurrentPosition", &p, kind), 1);
            EXPECT_EQ(out, kind == kConfigBool ? c.value != 0 : c.value) << "kind " << kind;
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ConfigTest, WritingAKeyTwiceKeepsOneRowWithTheSecondValue) {
    store.SetConfigInt("WindowWidth", 640);
    store.SetConfigInt("WindowWidth", 800);
    EXPECT_EQ(Query(store.ConfigDb(), "SELECT tag, value FROM Tconfig;"), (Rows{{"WindowWidth", "800"}}));
    EXPECT_EQ(store.GetConfigInt("WindowWidth"), 800);
}

// A missing key returns 0. Given storage is left untouched; a null pointer gets a zeroed buffer
// that the caller frees with free; a null out-pointer is accepted.
TEST_F(ConfigTest, AbsentKeyLeavesCallerStorageOrGivesZeroedBuffer) {
    int mine = 99;
    void* p = &mine;
    EXPECT_EQ(store.GetConfig("Popup", &p, kConfigBool), 0);
    EXPECT_EQ(mine, 99);

    void* buffer = nullptr;
    EXPECT_EQ(store.GetConfig("Popup", &buffer, kConfigBool), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(*static_cast<int*>(buffer), 0);
    free(buffer);

    buffer = nullptr;
    EXPECT_EQ(store.GetConfig("Missing", &buffer, kConfigWideString), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(static_cast<wchar_t*>(buffer), L"");
    free(buffer);

    EXPECT_EQ(store.GetConfigBool("Popup"), 0);
    EXPECT_EQ(store.GetConfigInt("Popup"), 0);
    EXPECT_EQ(store.GetConfig("Popup", nullptr, kConfigBool), 0);
}

TEST_F(ConfigTest, StringsWithQuotesRoundTripUnchanged) {
    const char* narrow = "It's a \"test\"; DROP TABLE Tconfig; --";
    EXPECT_EQ(store.SetConfig("Narrow", narrow, kConfigString), 1);
    void* out = nullptr;
    EXPECT_EQ(store.GetConfig("Narrow", &out, kConfigString), 1);
    EXPECT_STREQ(static_cast<char*>(out), narrow);
    free(out);

    const wchar_t* wide = L"O'Brien \u00e9t\u00e9 ''double''";
    EXPECT_EQ(store.SetConfig("Wide", wide, kConfigWideString), 1);
    // The wide string is stored as UTF-8, so each é becomes two bytes.
    EXPECT_EQ(Stored("Wide"), "O'Brien \xc3\xa9t\xc3\xa9 ''double''");
    out = nullptr;
    EXPECT_EQ(store.GetConfig("Wide", &out, kConfigWideString), 1);
    EXPECT_STREQ(static_cast<wchar_t*>(out), wide);
    free(out);

    // Written into caller storage when a buffer is given.
    char mine[64] = {};
    // Pointing p at mine makes GetConfig copy into it rather than allocate.
    void* p = mine;
    EXPECT_EQ(store.GetConfig("Narrow", &p, kConfigString), 1);
    EXPECT_STREQ(mine, narrow);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Scalar(store.ConfigDb(), "SELECT count(*) FROM Tconfig;"), "2");
}

// Kinds outside the known set and null key or value pointers write nothing and return 0.
TEST_F(ConfigTest, UnknownKindReadsAsAbsentAndWritesNothing) {
    int v = 3;
    EXPECT_EQ(store.SetConfig("Odd", &v, 6), 0);
    EXPECT_EQ(store.SetConfig("Odd", &v, 0), 0);
    EXPECT_EQ(Scalar(store.ConfigDb(), "SELECT count(*) FROM Tconfig;"), "0");
    store.SetConfigInt("Odd", 4);
    void* buffer = nullptr;
    EXPECT_EQ(store.GetConfig("Odd", &buffer, 9), 0);
    free(buffer);
    EXPECT_EQ(store.SetConfig(nullptr, &v, kConfigInt), 0);
    EXPECT_EQ(store.SetConfig("Odd", nullptr, kConfigInt), 0);
}

// With Tconfig dropped, SetConfigInt still returns 1, and each failing statement shows one box.
// The later read adds a third box and gives 0.
TEST_F(ConfigTest, SqlErrorsAreReportedAndTheStoreGoesOn) {
    sqlite3_exec(store.ConfigDb(), "DROP TABLE Tconfig;", nullptr, nullptr, nullptr);
    EXPECT_EQ(store.SetConfigInt("RunMode", 1), 1);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);  // the SELECT, then the INSERT it falls back to
    for (const auto& b : shown) {
        EXPECT_EQ(b.Caption8(), "SQLite error");
        EXPECT_EQ(b.Text8(), "no such table: Tconfig");
    }
    EXPECT_EQ(store.GetConfigInt("RunMode"), 0);
    EXPECT_EQ(boxes.Count(), 3u);
}
