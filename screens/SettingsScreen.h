#pragma once
// RVIX_STTNGS: the option table (SettingsOptions.h), the library folders and the Scanner's status line.
#include <windows.h>
#include <memory>
#include <string>
#include "base/Gdiplus.h"
#include "base/Handles.h"
#include "base/Pace.h"
#include "base/Screen.h"
#include "base/Window.h"
#include "scanner/CountReport.h"
#include "screens/SettingsOptions.h"

class Scanner;

namespace settings {
// The status line: counts and the folder being walked; the files skipped and the main reason
// only when a walk skipped some.
std::wstring StatusText(unsigned long added, unsigned long updated, const wchar_t* folder, unsigned long skipped = 0,
                        const wchar_t* reason = nullptr);

struct Box {
    int x, y, w, h;
};
// Every control and box of the screen for a client size W x H and unit B.
struct Layout {
    int D, E;
    Box options, on, off, quit, logo, folders, add, remove, rescan, idle;
    Box description, status, statusText;
};
Layout ComputeLayout(int W, int H, int B);

}  // namespace settings

class SettingsScreen : public Screen, public win::WindowHost {
public:
    explicit SettingsScreen(SharedContext* context);
    ~SettingsScreen() override;
    void show(int flag) override;

    HWND Window() const { return Hwnd(); }
    Scanner* GetScanner() const { return scanner_.get(); }
    // What the status line shows now.
    std::wstring StatusLine() const {
        return settings::StatusText(added_, updated_, folder_.c_str(), skipped_, SkipReasonText(skipReason_));
    }
    // How often the status line has been drawn.
    int StatusDraws() const { return statusDraws_; }

    // The actions of the option table.
    void CleanDatabase();
    void DeleteDatabase();
    void DeleteConfiguration();

protected:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCreate(HWND hwnd);
    void CreateControls();
    void OnSize();
    void OnCommand(int id, int code);
    void OnOptionSelected();
    void OnOnOrOk();
    void OnOff();
    void ReplaceOptionItem(int index, const settings::OptionRow* row, int value);
    void AddFolder();
    void OnFolderChosen(wchar_t* path);
    void RemoveFolder();
    void Rescan();
    void Draw();
    void DrawStatus();
    void StatusChanged();
    void PostDrawStatus();
    HWND Control(int id) const { return GetDlgItem(Hwnd(), id); }
    const settings::OptionRow* SelectedRow(int* index) const;

    SharedContext* context_;
    int B_;
    std::unique_ptr<Scanner> scanner_;
    UniqueGdiObject logo_;
    GdipPtr<Gdiplus::Graphics> graphics_;
    GdipPtr<Gdiplus::SolidBrush> black_;
    GdipPtr<Gdiplus::SolidBrush> white_;
    GdipPtr<Gdiplus::Pen> pen_;
    GdipPtr<Gdiplus::Font> font_;
    GdipPtr<Gdiplus::StringFormat> format_;
    settings::Layout layout_ = {};
    const wchar_t* description_ = nullptr;
    // The description's font when it had to be made smaller to fit its box, and for which text.
    GdipPtr<Gdiplus::Font> fitted_;
    const wchar_t* fittedFor_ = nullptr;
    unsigned long added_ = 0;
    unsigned long updated_ = 0;
    unsigned long skipped_ = 0;  // by the last walk, with the reason most of them had
    FileOutcome skipReason_ = FileOutcome::kAdded;
    std::wstring folder_;
    Pace statusPace_;
    bool statusTimer_ = false;
    bool drawPosted_ = false;
    int statusDraws_ = 0;
    std::wstring lastAdded_;
};
