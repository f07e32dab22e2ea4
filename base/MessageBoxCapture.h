/*
 * Installs itself as the process-wide message box hook for its lifetime. Each box shown from any
 * thread is appended to a list under the object's mutex and answered with the configured value;
 * the accessors read or reset that list under the same mutex. A second live capture replaces the
 * first's hook, and destroying either one restores real boxes.
 */
#pragma once
// Test helper: while alive, message boxes are recorded instead of shown.
#include "base/MessageBox.h"
#include "base/Text.h"
#include <mutex>
#include <string>
#include <vector>

struct CapturedBox {
    std::wstring text;
    std::wstring caption;
    UINT type;
    std::string Text8() const { return NarrowUtf8(text); }
    std::string Caption8() const { return NarrowUtf8(caption); }
};

class MessageBoxCapture {
public:
    // The default answer IDOK makes OK-only boxes look as if they were clicked.
    explicit MessageBoxCapture(int answer = IDOK) : answer_(answer) { SetMessageBoxHook(&Hook, this); }
    virtual ~MessageBoxCapture() { SetMessageBoxHook(nullptr, nullptr); }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    std::vector<CapturedBox> Boxes() {
        std::lock_guard<std::mutex> lock(lock_);
        // Returns a copy, so the caller can inspect it while other threads keep adding boxes.
        return boxes_;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(lock_);
        return boxes_.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(lock_);
        boxes_.clear();
    }
    void SetAnswer(int answer) {
        std::lock_guard<std::mutex> lock(lock_);
        answer_ = answer;
    }

private:
    static int Hook(void* ctx, HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
        auto* self = static_cast<MessageBoxCapture*>(ctx);
        std::lock_guard<std::mutex> lock(self->lock_);
        // Text and caption are never null here, since ShowMessageBoxW passes empty strings for
        // null.
        self->boxes_.push_back({text, caption, type});
        return self->answer_;
    }
    std::mutex lock_;
    std::vector<CapturedBox> boxes_;
    int answer_;
};
