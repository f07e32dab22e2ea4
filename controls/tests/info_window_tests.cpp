/*
 * Checks the about and help windows as real windows over a visible popup host. For the about
 * window it checks placement inside the host, owner, logo child, bitmap and credits text. For the
 * help window it checks that its text cannot be changed. Both must close only after a press
 * followed by a release inside them. The fixture member keeps GDI+ up for each whole test, and
 * each test gets a fresh host from SetUp that TearDown destroys.
 */
#include "base/Gdiplus.h"
#include "controls/InfoWindows.h"
#include "tests/support/Pump.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class InfoWindowTest : public ::testing::Test {
protected:
    // The host is a visible popup at screen 100,50 sized 480x336, so the about window's expected
    // rectangle can be checked directly in screen coordinates.
    void SetUp() override {
        host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 50, 480, 336, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override {
        DestroyWindow(host);
    }
    GdiplusScope gdiplus;  // from before SetUp to after TearDown
    HWND host = nullptr;
};

}  // namespace

TEST_F(InfoWindowTest, AboutWindowSitsInsideTheSettingsScreenWithItsLogo) {
    HWND about = OpenAboutWindow(GetModuleHandleW(nullptr), host, 48);
    ASSERT_NE(about, nullptr);
    RECT r;
    GetWindowRect(about, &r);
    // The about window is inset 72 pixels from the host's left, right and top and 24 from its
    // bottom: it starts at 172,122 on screen and is 480 - 144 = 336 wide and 336 - 96 = 240 high.
    EXPECT_EQ(r.left, 100 + 72);
    EXPECT_EQ(r.top, 50 + 72);
    EXPECT_EQ(r.right - r.left, 480 - 144);
    EXPECT_EQ(r.bottom - r.top, 336 - 96);
    EXPECT_EQ(GetWindow(about, GW_OWNER), host);
    // Child id 2007 is the logo; its screen corner is converted to the about window's client
    // coordinates so the 24,24 offset is measured inside it.
    HWND logo = GetDlgItem(about, 2007);
    ASSERT_NE(logo, nullptr);
    RECT lr;
    GetWindowRect(logo, &lr);
    POINT p = {lr.left, lr.top};
    ScreenToClient(about, &p);
    EXPECT_EQ(p.x, 24);
    EXPECT_EQ(p.y, 24);
    EXPECT_NE(SendMessageW(logo, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_NE(std::wstring(kAboutText).find(L"Database powered by SqLite3\nMultimedia by Microsoft DirectShow"),
              std::wstring::npos);
    // Painting here runs the window's drawing before the mouse messages are sent.
    UpdateWindow(about);

    // A release without a press inside does not close it; a tap does.
    SendMessageW(about, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // The close, if any, may be posted, so pending messages are pumped before IsWindow is checked.
    PumpPending();
    EXPECT_TRUE(IsWindow(about));
    SendMessageW(about, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(about, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    PumpPending();
    EXPECT_FALSE(IsWindow(about));
}

TEST_F(InfoWindowTest, HelpWindowKeepsItsFixedTextAndClosesOnATap) {
    RECT over = {110, 60, 400, 300};
    HWND help = OpenHelpWindow(GetModuleHandleW(nullptr), host, over, 48);
    ASSERT_NE(help, nullptr);
    // WM_SETTEXT still reports success, yet the caption read back stays empty.
    EXPECT_TRUE(SendMessageW(help, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"changed")));
    wchar_t text[32] = {};
    GetWindowTextW(help, text, 32);
    EXPECT_STREQ(text, L"");
    UpdateWindow(help);
    SendMessageW(help, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageW(help, WM_LBUTTONUP, 0, 0);
    PumpPending();
    EXPECT_FALSE(IsWindow(help));
}
