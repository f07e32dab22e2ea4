#pragma once
// How every window of the program is registered and finds its object. A window's object lives
// in the window's user data from WM_NCCREATE to WM_NCDESTROY, so a procedure never needs a
// global to find it and two windows of one class never mix up their state.
#include <windows.h>

namespace win {

constexpr COLORREF kNoBackground = CLR_INVALID;

// What a window class differs in; the cursor (an arrow) and the instance are the same for all.
struct ClassSpec {
    const wchar_t* name = nullptr;
    WNDPROC proc = nullptr;
    UINT style = 0;
    // A solid brush of this colour becomes the class background; the class owns it from then on
    // (the system deletes it with the class). kNoBackground: the window paints all of its area.
    COLORREF background = kNoBackground;
    HICON icon = nullptr;       // shared icons (LoadIcon, LR_SHARED); never destroyed
    HICON smallIcon = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
};

// Whether the instance has a class of this name, registered by anyone.
inline bool ClassExists(HINSTANCE instance, const wchar_t* name) {
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof existing;
    return GetClassInfoExW(instance, name, &existing) != FALSE;
}

// Registers the class unless the instance has it already. Returns 1 when the class exists
// afterwards, 0 when it could not be registered (the brush made for it is deleted again).
int RegisterWindowClass(HINSTANCE instance, const ClassSpec& spec);

template <typename T>
T* StateOf(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

template <typename T>
void AttachState(HWND hwnd, T* state) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
}

// Clears the user data first, so messages that arrive while the window is torn down fall
// through to the default handling, then deletes the state.
template <typename T>
void DetachState(HWND hwnd) {
    T* state = StateOf<T>(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    delete state;
}

// The object behind a window. Register the class with WindowHost::Proc and pass the object as
// the creation parameter (the lpParam of CreateWindowEx); from WM_NCCREATE on, every message
// reaches OnMessage. The object does not own its window's lifetime: it is told through
// OnWindowGone when the window has been destroyed, and must outlive it or destroy it first.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    HWND Hwnd() const { return hwnd_; }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    virtual LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    // After WM_NCDESTROY: the window and its user data are gone.
    virtual void OnWindowGone() {}

private:
    HWND hwnd_ = nullptr;
};

// A second window of one object: its messages go to a member function of the owner.
template <typename Owner>
class MemberHost : public WindowHost {
public:
    using Handler = LRESULT (Owner::*)(HWND, UINT, WPARAM, LPARAM);
    MemberHost(Owner* owner, Handler handler) : owner_(owner), handler_(handler) {}

protected:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        return (owner_->*handler_)(hwnd, msg, wParam, lParam);
    }

private:
    Owner* owner_;
    Handler handler_;
};

}  // namespace win
