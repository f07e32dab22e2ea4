#pragma once
// RVIX_SRTD: browsing by artist, album or title. The left list holds every entry of the mode,
// the right list what belongs to the selected one; titles and albums are played or queued,
// an artist of the right list is opened in the left one.
#include <windows.h>
#include "base/Gdiplus.h"
#include "base/Handles.h"
#include "base/Screen.h"
#include "base/Window.h"
#include "library/MediaRecord.h"
#include "screens/ResultRows.h"

namespace sorted {
// The icon of an entry's level, 0 for none.
int LevelIcon(int entryFlags);
// The text shown for a right-list entry: a file entry shows the part after its last backslash.
std::wstring ShownText(const std::wstring& text, int entryFlags);
}  // namespace sorted

class SortedListsScreen : public Screen, public win::WindowHost {
public:
    explicit SortedListsScreen(SharedContext* context);
    ~SortedListsScreen() override;
    void show(int flag) override;
    HWND Window() const { return Hwnd(); }

protected:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    void ChooseMode(int button);
    void OnLeftSelected();
    void OnRightSelected();
    void OpenArtist();
    void Play(UINT message, int button);
    void OnCommand(int id, int code);
    MediaRecord* SelectedRight() const;
    HWND Control(int id) const { return GetDlgItem(Hwnd(), id); }
    HICON Icon(int number);

    SharedContext* context_;
    int B_;
    int nextInsert_ = 0;
    GdipPtr<Gdiplus::Graphics> graphics_;
    GdipPtr<Gdiplus::SolidBrush> green_;
    ResultRows rows_;
    UniqueIcon icons_[4];
};
