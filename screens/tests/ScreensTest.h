#pragma once
// Shared fixture of the screen tests: GDI+ and the touch controls for the whole program, a
// stand-in main window that takes the screens' registrations and player messages, and a
// fresh library in a temporary folder.
#include <windows.h>
#include <string>
#include <vector>
#include "base/MessageBoxCapture.h"
#include "base/Screen.h"
#include "library/LibraryStore.h"
#include "gtest/gtest.h"
#include "tests/support/Pump.h"
#include "tests/support/TempFolder.h"

// A player message as the stand-in main window received it; it owns the record.
struct PlayerMessage {
    UINT msg;
    WPARAM position;
    int id;       // 0 for a group entry, -1 for a null record
    int title;
    int artist;
    int album;
};

class MainStandIn {
public:
    MainStandIn(int width = 800, int height = 600);
    virtual ~MainStandIn();
    MainStandIn(const MainStandIn&) = delete;
    MainStandIn& operator=(const MainStandIn&) = delete;
    HWND Window() const { return hwnd_; }
    HWND registered[7] = {};
    std::vector<PlayerMessage> player;
    int closes = 0;
    // The remove dialog's answers: (answer, id of the record it carried).
    std::vector<std::pair<int, int>> removeAnswers;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
};

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Stores a title through the scanner connection; returns its Tmedia id.
    int AddTitle(const char* artist, const char* album, const char* title, const char* path);
    std::string LibScalar(const std::string& sql);

    TempFolder folder;
    MessageBoxCapture boxes{IDNO};
    LibraryStore* store = nullptr;
    MainStandIn* main = nullptr;
    SharedContext context;
    unsigned long nextHash = 1000;
};

HWND Child(HWND parent, int id);
// A click of a touch button or a selection in a list, as the control would report it.
void Click(HWND parent, int id);
void Select(HWND parent, int listId, int index);
int Latch(HWND parent, int id);
std::vector<std::wstring> Items(HWND list);
std::wstring Text(HWND window);
