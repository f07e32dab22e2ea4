// Deleting a title's file while another program may hold it, as a scan hashing the file or a
// copy to a stick does in the car: a short hold is waited out, a lasting one is told.
#include "base/MessageBoxCapture.h"
#include "playback/DeleteTitleFile.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <thread>

namespace {
enum class Holder {
    kNone,          // nobody has the file open
    kNoFile,        // the file is gone before the delete
    kBriefly,       // opened without delete sharing, closed after 300 ms
    kThroughout,    // opened without delete sharing until the delete has given up
};

HANDLE OpenWithoutDeleteSharing(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

TEST(DeleteTitleFile, WaitsOutAShortHoldAndTellsWhatIsNotAsAsked) {
    const struct {
        const char* name;
        Holder holder;
        bool deleted;           // what the call returns
        bool fileLeft;          // the file is still on the disk afterwards
        const wchar_t* box;     // the start of the one box shown, or null for none
        UINT icon;
    } cases[] = {
        {"free", Holder::kNone, true, false, nullptr, 0},
        {"gone already", Holder::kNoFile, true, false, L"The file is already gone:\n", MB_ICONINFORMATION},
        {"held briefly", Holder::kBriefly, true, false, nullptr, 0},
        {"held throughout", Holder::kThroughout, false, true, L"The file could not be deleted:\n", MB_ICONWARNING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WideTemp folder;
        const std::wstring path = folder.File(L"title.mp3");
        if (c.holder != Holder::kNoFile) {
            HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(file, "ID3", 3, &written, nullptr);
            CloseHandle(file);
        }
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.holder == Holder::kBriefly || c.holder == Holder::kThroughout) {
            held = OpenWithoutDeleteSharing(path);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        std::thread letGo;
        if (c.holder == Holder::kBriefly) {
            letGo = std::thread([held] {
                Sleep(300);
                CloseHandle(held);
            });
        }

        MessageBoxCapture boxes;
        const bool deleted = DeleteTitleFile(nullptr, path.c_str());
        if (letGo.joinable()) letGo.join();
        if (c.holder == Holder::kThroughout) CloseHandle(held);

        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, c.fileLeft);
        const std::vector<CapturedBox> shown = boxes.Boxes();
        if (!c.box) {
            EXPECT_EQ(shown.size(), 0u);
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, std::wstring(c.box) + path);
        EXPECT_EQ(shown[0].caption, L"Tunedeck");
        EXPECT_EQ(shown[0].type & MB_ICONMASK, c.icon);
    }
}
