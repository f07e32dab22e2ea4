#pragma once
// The one place for drawing helpers: every control and screen draws through these, so the
// fallbacks (missing fonts, failed buffers) behave the same everywhere.
#include "base/Gdiplus.h"
#include "base/Handles.h"
#include <utility>

namespace draw {

inline Gdiplus::Color Rgb(BYTE r, BYTE g, BYTE b) { return Gdiplus::Color(255, r, g, b); }

// One colour of the palette, for GDI (Ref) and GDI+ (Plus) alike.
struct Shade {
    BYTE r, g, b;
    constexpr COLORREF Ref() const { return RGB(r, g, b); }
    Gdiplus::Color Plus() const { return Gdiplus::Color(255, r, g, b); }
};

// The program's palette: every screen, control and window takes its colours from here.
namespace palette {
constexpr Shade kPanel = {200, 255, 200};      // screen and panel backgrounds, track borders
constexpr Shade kInk = {0, 0, 192};            // texts on panels; the main window's own background
constexpr Shade kLightRow = {201, 211, 227};   // light list rows, tracks, inner areas
constexpr Shade kDarkRow = {51, 61, 127};      // the dark rows of the player's list
constexpr Shade kDisabledText = {80, 80, 80};  // captions of disabled buttons
constexpr Shade kBezel = {10, 16, 40};         // the keyboard's frame
constexpr Shade kBlack = {0, 0, 0};
constexpr Shade kWhite = {255, 255, 255};
}  // namespace palette

// The one family every text of the program is drawn in.
constexpr const wchar_t kFontFamily[] = L"Arial";

// A font of the family, or of the generic sans-serif family when that one is not installed.
// Null when the size is not positive or no font can be made.
GdipPtr<Gdiplus::Font> MakeFont(const wchar_t* family, float size, Gdiplus::Unit unit = Gdiplus::UnitPoint,
                                INT style = Gdiplus::FontStyleRegular);

// A font of the program's family (see MakeFont for the fallback and the null result).
inline GdipPtr<Gdiplus::Font> UiFont(float size, Gdiplus::Unit unit = Gdiplus::UnitPoint,
                                     INT style = Gdiplus::FontStyleRegular) {
    return MakeFont(kFontFamily, size, unit, style);
}

// A GDI font of the program's family, for the edit controls that draw through GDI; `height` as
// CreateFont takes it (negative: character height in pixels).
UniqueGdiObject MakeGdiFont(int height, int weight);

// One-line text format: no wrapping, no trimming.
GdipPtr<Gdiplus::StringFormat> MakeLineFormat(Gdiplus::StringAlignment horizontal,
                                             Gdiplus::StringAlignment vertical);

// Width of a one-line text measured in an unbounded layout, as it will be drawn.
float MeasureLine(Gdiplus::Graphics& g, const wchar_t* text, const Gdiplus::Font& font,
                  const Gdiplus::StringFormat& format);

// Draws one line of text so that its measured box ends at `right`, its top at `top`. A font
// that is wider than `room` there is made smaller (in half units) until the line fits: the line
// is never cut. Far alignment is not used because GDI+ under Wine lets the last glyph run a few
// pixels past a right-aligned anchor.
void DrawLineEndingAt(Gdiplus::Graphics& g, const wchar_t* text, const Gdiplus::Font& font,
                      const Gdiplus::Brush& brush, float right, float top, float room);

// A font of the program's family for text wrapped in `box`: `size` when the text fits there in
// whole lines, else the largest size below it (in half units, not under `smallest`) that does.
// For boxes whose place is fixed but whose text is not: the text is shown whole, smaller.
GdipPtr<Gdiplus::Font> FitFont(Gdiplus::Graphics& g, const wchar_t* text, float size, Gdiplus::Unit unit,
                               const Gdiplus::RectF& box, const Gdiplus::StringFormat& format, float smallest);

// An object selected into a device context, as the context and the object it held before. The
// owner puts that one back, so the selection is undone before the context or the selected
// object is deleted.
struct SelectionTraits {
    using Value = std::pair<HDC, HGDIOBJ>;
    static Value Invalid() { return Value(nullptr, nullptr); }
    static bool IsValid(const Value& v) { return v.first && v.second; }
    static void Close(const Value& v) { SelectObject(v.first, v.second); }
};
using UniqueSelection = UniqueResource<SelectionTraits::Value, SelectionTraits>;

// A device context holding a 32-bit picture of a window's size. Everything of a paint is drawn
// here and then copied to the window in one BitBlt, so nothing flickers. Move-only.
class BackBuffer {
public:
    BackBuffer() = default;
    virtual ~BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // (Re)makes the buffer; 0 when the size is empty or the buffer cannot be made.
    int Reset(int width, int height);
    // Keeps the buffer when it is width x height already, else makes it so; 0 when there
    // is none of that size.
    int Fit(int width, int height);
    void Release();
    bool Valid() const { return graphics_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    HDC Dc() const { return dc_.Get(); }
    Gdiplus::Graphics* Graphics() const { return graphics_.get(); }
    // Flushes GDI+ and copies the buffer to (x, y) of the target context.
    void CopyTo(HDC target, int x = 0, int y = 0) const;
    // Flushes GDI+ and copies the buffer's rows from `top` down to the same rows of the target.
    void CopyRowsTo(HDC target, int top) const;
    // The same to the window, through its own context: also right when WM_PAINT is sent
    // directly and the window has nothing invalid.
    void CopyToWindow(HWND window) const;
    // Only its top-left width x height: a buffer shared by windows of several sizes.
    void CopyToWindow(HWND window, int width, int height) const;

private:
    // Torn down from the bottom up: the GDI+ surface, the bitmap taken out of the context,
    // then the context and the bitmap.
    UniqueGdiObject bitmap_;
    UniqueDc dc_;
    UniqueSelection selected_;
    GdipPtr<Gdiplus::Graphics> graphics_;
    int width_ = 0;
    int height_ = 0;
};

// Validates the update region; controls then draw through their own buffers.
inline void ValidatePaint(HWND window) {
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
}

// Rectangle outline whose right and bottom lines sit at x + w and y + h, as GDI+ draws them.
inline void Frame(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, int x, int y, int w, int h) {
    g.DrawRectangle(&pen, x, y, w, h);
}

}  // namespace draw
