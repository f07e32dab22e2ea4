#pragma once
// GDI+ headers expect min and max as names; the rest of the program builds with NOMINMAX.
#include <windows.h>
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
#include <memory>

// GDI+ objects are owned with unique_ptr; they must all be gone before GdiplusShutdown.
template <typename T>
using GdipPtr = std::unique_ptr<T>;

// GDI+ while the scope lives; a member declared before the GDI+ objects it serves, so they are
// gone before GdiplusShutdown.
class GdiplusScope {
public:
    GdiplusScope() {
        Gdiplus::GdiplusStartupInput input;
        ready_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    virtual ~GdiplusScope() {
        if (ready_) Gdiplus::GdiplusShutdown(token_);
    }
    GdiplusScope(const GdiplusScope&) = delete;
    GdiplusScope& operator=(const GdiplusScope&) = delete;
    bool Ready() const { return ready_; }

private:
    ULONG_PTR token_ = 0;
    bool ready_ = false;
};
