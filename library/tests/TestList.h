#pragma once
// A standard LISTBOX in a hidden window: what the store's queries fill in the tests. It owns
// the records held as item data, like every list of the program.
#include "library/MediaRecord.h"
#include <windows.h>
#include <string>
#include <vector>

class TestList {
public:
    // holdsRecords false: the item data are plain values (station channels).
    explicit TestList(bool holdsRecords = true, DWORD style = 0) : holdsRecords_(holdsRecords) {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, instance, nullptr);
        list_ = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_HASSTRINGS | style, 0, 0, 400, 300, parent_,
                                reinterpret_cast<HMENU>(1), instance, nullptr);
    }
    virtual ~TestList() {
        Clear();
        if (parent_) DestroyWindow(parent_);
    }
    TestList(const TestList&) = delete;
    TestList& operator=(const TestList&) = delete;

    HWND Get() const { return list_; }
    int Count() const { return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }
    std::wstring Text(int i) const {
        LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0) return L"<none>";
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(static_cast<size_t>(length));
        return text;
    }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (int i = 0; i < Count(); ++i) texts.push_back(Text(i));
        return texts;
    }
    LRESULT Data(int i) const { return SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(i), 0); }
    const MediaRecord* Record(int i) const { return reinterpret_cast<const MediaRecord*>(Data(i)); }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (int i = 0; i < Count(); ++i) ids.push_back(Record(i) ? Record(i)->id : -1);
        return ids;
    }
    // Adds an item of the caller's (a record it hands over, or a plain value such as a channel).
    void Add(const wchar_t* text, LPARAM data) {
        LRESULT index = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(index), data);
    }
    // Frees the records (when the items hold records) and empties the list.
    void Clear() {
        if (holdsRecords_)
            for (int i = 0; i < Count(); ++i) {
                LRESULT data = Data(i);
                if (data != 0 && data != LB_ERR) FreeMediaRecord(reinterpret_cast<MediaRecord*>(data));
            }
        SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    }

private:
    bool holdsRecords_;
    HWND parent_ = nullptr;
    HWND list_ = nullptr;
};
