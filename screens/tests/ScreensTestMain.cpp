#include "base/Messages.h"
#include "library/tests/DbQuery.h"
#include "playback/RemoveDialog.h"
#include "screens/ScreenIds.h"
#include "screens/tests/ScreensTest.h"
#include "tests/support/HostWindow.h"

MainStandIn::MainStandIn(int width, int height) {
    hwnd_ = AttachSharedHost(L"TD_MAIN_STANDIN", Proc, 0, width, height, this);
}

MainStandIn::~MainStandIn() { DetachSharedHost(hwnd_); }

LRESULT CALLBACK MainStandIn::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before the object pointer is stored in GWLP_USERDATA go to the default
    // procedure.
    auto* self = reinterpret_cast<MainStandIn*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        switch (msg) {
        case AM_REGISTERSCREEN:
            // Slots of 7 or more are ignored, which keeps writes inside registered.
            if (wParam < 7) self->registered[wParam] = reinterpret_cast<HWND>(lParam);
            return 0;
        case PM_PLAYNOW:
        case PM_QUEUEINSERT:
        case PM_QUEUEADD: {
            auto* record = reinterpret_cast<MediaRecord*>(lParam);
            self->player.push_back({msg, wParam, record ? record->id : -1, record ? record->title : 0,
                                    record ? record->artist : 0, record ? record->album : 0});
            FreeMediaRecord(record);
            return 0;
        }
        case PM_REMOVERESULT: {
            auto* record = reinterpret_cast<MediaRecord*>(lParam);
            self->removeAnswers.push_back({static_cast<int>(wParam), record ? record->id : -1});
            return 0;
        }
        case WM_CLOSE:
            // Counts the request and returns without calling DefWindowProcW, so the window is not
            // destroyed.
            ++self->closes;
            return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void ScreenFixture::SetUp() {
    store = new LibraryStore(folder.Path().c_str());
    store->OpenAll();
    // The fatal assertion ends SetUp before main and context are set when any of the three
    // databases failed to open.
    ASSERT_TRUE(store->UserDb() && store->ScannerDb() && store->ConfigDb());
    main = new MainStandIn();
    context.store = store;
    context.instance = GetModuleHandleW(nullptr);
    context.mainWindow = main->Window();
    context.unitB = 48;
}

void ScreenFixture::TearDown() {
    // The window is removed before the library it may still reference.
    delete main;
    main = nullptr;
    delete store;
    store = nullptr;
}

int ScreenFixture::AddTitle(const char* artist, const char* album, const char* title, const char* path) {
    // Every call uses a new hash starting at 1000, which lets the stored row's id be found by that
    // hash alone.
    unsigned long hash = nextHash++;
    store->StoreScannedFile(artist, album, title, 17, 1999, path, 1, hash);
    return atoi(LibScalar("SELECT id FROM Tmedia WHERE hash=" + std::to_string(hash) + ";").c_str());
}

std::string ScreenFixture::LibScalar(const std::string& sql) { return Scalar(store->UserDb(), sql); }

HWND Child(HWND parent, int id) { return GetDlgItem(parent, id); }

void Click(HWND parent, int id) {
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Child(parent, id)));
}

void Select(HWND parent, int listId, int index) {
    HWND list = Child(parent, listId);
    // LB_SETCURSEL doesn't notify the parent, so the LBN_SELCHANGE that a user's tap would cause
    // is sent by hand.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

int Latch(HWND parent, int id) { return static_cast<int>(SendMessageW(Child(parent, id), BM_GETCHECK, 0, 0)); }

std::vector<std::wstring> Items(HWND list) {
    std::vector<std::wstring> items;
    LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // One extra character for the terminator; a failed length query (LB_ERR) becomes an empty
        // string.
        std::wstring text(static_cast<size_t>(length < 0 ? 0 : length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(wcslen(text.c_str()));
        items.push_back(text);
    }
    return items;
}

std::wstring Text(HWND window) {
    wchar_t text[1024] = {};
    // Text longer than 1023 characters is cut off.
    GetWindowTextW(window, text, 1024);
    return text;
}
