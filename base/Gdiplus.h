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
