/*
 * Checks how the start-up window geometry is chosen and how the launcher's unit is read. A table
 * of cases writes config keys into a fresh store, fills a STARTUPINFOW, and compares what
 * ChooseStartGeometry returns, field by field. Start-up flags win over stored keys, and stored
 * keys win over defaults sized from the launcher unit. The launcher tests create or look for a
 * window of the launcher class, and a last test checks that narrow file calls take UTF-8.
 */
#include "base/MessageBoxCapture.h"
#include "base/Text.h"
#include "library/LibraryStore.h"
#include "shell/Geometry.h"
#include "tests/support/HostWindow.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>

namespace {

struct GeometryCase {
    const char* name;
    DWORD flags;          // start-up information flags
    int siX, siY, siW, siH;
    // Each stored value is written only when it is 0 or more, so a stored 0 is a real value and
    // not an absent key.
    int storedH, storedW, storedX, storedY;  // -1 = key absent
    int unitB;
    WindowGeometry expected;
};

// Expected x and y when neither the start-up info nor the store gives a position, which leaves the
// placement to the system.
const int D = static_cast<int>(CW_USEDEFAULT);

// Defaults scale with the unit: 48 gives 512 by 384 and 60 gives 640 by 480. A stored height of
// 600 alone gives width 800, the same 4:3 shape.
const GeometryCase kCases[] = {
    {"first start", 0, 0, 0, 0, 0, -1, -1, -1, -1, 48, {D, D, 512, 384}},
    {"larger launcher", 0, 0, 0, 0, 0, -1, -1, -1, -1, 60, {D, D, 640, 480}},
    {"stored height only", 0, 0, 0, 0, 0, 600, -1, -1, -1, 48, {D, D, 800, 600}},
    {"stored everything", 0, 0, 0, 0, 0, 500, 700, 10, 20, 48, {10, 20, 700, 500}},
    {"size from start-up info", STARTF_USESIZE, 0, 0, 300, 200, 500, 700, 10, 20, 48, {10, 20, 300, 200}},
    {"position from start-up info", STARTF_USEPOSITION, 33, 44, 0, 0, 500, 700, 10, 20, 48, {33, 44, 700, 500}},
    {"both from start-up info", STARTF_USESIZE | STARTF_USEPOSITION, 5, 6, 640, 480, 500, 700, 10, 20, 48,
     {5, 6, 640, 480}},
    {"stored zero position is a position", 0, 0, 0, 0, 0, -1, -1, 0, 0, 48, {0, 0, 512, 384}},
};

}  // namespace

TEST(StartGeometry, StartupInfoThenStoredKeysThenDefaults) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh folder and store for each case keep one case's keys out of the next, and any
        // message box raised fails the case at the end.
        TempFolder folder;
        MessageBoxCapture boxes;
        LibraryStore store(folder.Path().c_str());
        store.OpenAll();
        if (c.storedH >= 0) store.SetConfigInt("WindowHeight", c.storedH);
        if (c.storedW >= 0) store.SetConfigInt("WindowWidth", c.storedW);
        if (c.storedX >= 0) store.SetConfigInt("WindowPosX", c.storedX);
        // The y position is stored under the key name used here, so the test must write that same
        // key.
        if (c.storedY >= 0) store.SetConfigInt("WindowPosH", c.storedY);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        si.dwFlags = c.flags;
        si.dwX = static_cast<DWORD>(c.siX);
        si.dwY = static_cast<DWORD>(c.siY);
        si.dwXSize = static_cast<DWORD>(c.siW);
        si.dwYSize = static_cast<DWORD>(c.siH);
        WindowGeometry g = ChooseStartGeometry(si, store, c.unitB);
        EXPECT_EQ(g.x, c.expected.x);
        EXPECT_EQ(g.y, c.expected.y);
        EXPECT_EQ(g.width, c.expected.width);
        EXPECT_EQ(g.height, c.expected.height);
        EXPECT_EQ(boxes.Count(), 0u);
    }
}

TEST(LauncherUnit, WithoutLauncherUnitIs48AndW0Zero) {
    // ReadLauncherUnit finds the launcher by this class, so a real launcher in the session would
    // make the no-launcher defaults unreachable.
    if (FindWindowW(L"RVIX_STRTBTTN", nullptr)) GTEST_SKIP() << "a launcher window exists in this session";
    LauncherUnit unit = ReadLauncherUnit();
    EXPECT_EQ(unit.unitB, 48);
    EXPECT_EQ(unit.w0, 0);
    EXPECT_EQ(unit.startButton.bottom, 48);
}

TEST(LauncherUnit, StartButtonWindowSetsUnitAndWidth) {
    ASSERT_TRUE(RegisterTestClass(L"RVIX_STRTBTTN", DefWindowProcW));
    HWND launcher = CreateWindowExW(0, L"RVIX_STRTBTTN", L"", WS_POPUP, 0, 0, 100, 60, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(launcher, nullptr);
    LauncherUnit unit = ReadLauncherUnit();
    // The launcher is a borderless 100 by 60 popup, so its client height becomes the unit (60) and
    // its width becomes w0 (100).
    EXPECT_EQ(unit.unitB, 60);
    EXPECT_EQ(unit.w0, 100);

    // An empty client area counts as no launcher.
    SetWindowPos(launcher, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    unit = ReadLauncherUnit();
    EXPECT_EQ(unit.unitB, 48);
    EXPECT_EQ(unit.w0, 0);
    DestroyWindow(launcher);
    UnregisterClassW(L"RVIX_STRTBTTN", GetModuleHandleW(nullptr));
}

// The program's manifest (linked into this test program as into Tunedeck.exe) makes UTF-8 the
// process code page, so the narrow calls that remain (the C library's, SQLite's file names)
// take the same UTF-8 as the rest of the program: a folder named in Cyrillic is created
// through the narrow call and found again under its own name through the wide one.
TEST(CodePage, TheManifestMakesNarrowCallsUtf8) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    TempFolder folder;
    const std::string narrow = folder.Path() + "\\\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd0\xb8";  // Песни
    ASSERT_TRUE(CreateDirectoryA(narrow.c_str(), nullptr));
    const std::wstring wide = WidenUtf8(folder.Path()) + L"\\\u041f\u0435\u0441\u043d\u0438";
    // The wide look-up finds the folder only if the narrow call read its bytes as UTF-8.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
