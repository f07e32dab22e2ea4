#include "base/Handles.h"
#include "base/MessageBoxCapture.h"
#include "base/Text.h"
#include <gtest/gtest.h>

// Texts already in a database file must survive a trip through the user interface byte for
// byte, including the bytes the ANSI code page leaves undefined.
TEST(Text, EveryByteRoundTripsThroughWideText) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::wstring wide = WidenAnsi(all);
    EXPECT_EQ(wide.size(), all.size());
    EXPECT_EQ(NarrowAnsi(wide), all);
}

TEST(Text, EmptyAndNull) {
    EXPECT_EQ(WidenAnsi(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(NarrowAnsi(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(NarrowAnsi(L"Caf\u00e9 'quoted'"), "Caf\xe9 'quoted'");
}

TEST(MessageBoxSeam, CaptureRecordsTextAndAnswers) {
    MessageBoxCapture capture(IDYES);
    EXPECT_EQ(ShowMessageBoxA(nullptr, "no such table: Tmedia", "SQLite error", MB_ICONERROR), IDYES);
    EXPECT_EQ(ShowMessageBoxW(nullptr, L"second", L"Tunedeck", MB_OK), IDYES);
    auto boxes = capture.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text8(), "no such table: Tmedia");
    EXPECT_EQ(boxes[0].Caption8(), "SQLite error");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes[1].text, L"second");
}

TEST(Handles, MoveTransfersOwnershipAndClosesOnce) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    UniqueHandle a(event);
    UniqueHandle b(std::move(a));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(b.Get(), event);
    b.Reset();
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(event, &flags));
    UniqueHandle invalid(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(invalid.Valid());
}
