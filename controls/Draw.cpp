/*
 * Implements the shared drawing helpers: fonts with a generic sans-serif fallback, one-line
 * formats and measuring, text that shrinks in half-unit steps until it fits a width or a box, and
 * an off-screen buffer. BackBuffer::Reset builds a screen-compatible memory context holding a
 * top-down 24-bit DIB section, selects the bitmap into it and wraps it in a GDI+ Graphics. Each
 * copy method flushes that Graphics before its BitBlt so pending GDI+ drawing has reached the
 * bitmap.
 */
#include "controls/Draw.h"
#include <algorithm>

namespace draw {

GdipPtr<Gdiplus::Font> MakeFont(const wchar_t* family, float size, Gdiplus::Unit unit, INT style) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(size > 0.0f)) return nullptr;
    GdipPtr<Gdiplus::Font> font(new Gdiplus::Font(family, size, style, unit));
    // A family that is not installed still yields a constructed font whose status is not Ok; only
    // then is the fallback tried.
    if (font && font->GetLastStatus() == Gdiplus::Ok) return font;
    // A prefix or system without the family still gets readable captions.
    const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
    if (!generic) return nullptr;
    font.reset(new Gdiplus::Font(generic, size, style, unit));
    if (font && font->GetLastStatus() == Gdiplus::Ok) return font;
    return nullptr;
}

UniqueGdiObject MakeGdiFont(int height, int weight) {
    return UniqueGdiObject(CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kFontFamily));
}

GdipPtr<Gdiplus::StringFormat> MakeLineFormat(Gdiplus::StringAlignment horizontal,
                                             Gdiplus::StringAlignment vertical) {
    GdipPtr<Gdiplus::StringFormat> format(new Gdiplus::StringFormat(Gdiplus::StringFormatFlagsNoWrap));
    if (!format || format->GetLastStatus() != Gdiplus::Ok) return nullptr;
    format->SetAlignment(horizontal);
    format->SetLineAlignment(vertical);
    format->SetTrimming(Gdiplus::StringTrimmingNone);
    return format;
}

float MeasureLine(Gdiplus::Graphics& g, const wchar_t* text, const Gdiplus::Font& font,
                  const Gdiplus::StringFormat& format) {
    if (!text || !*text) return 0.0f;
    Gdiplus::RectF box;
    Gdiplus::PointF origin(0.0f, 0.0f);
    if (g.MeasureString(text, -1, &font, origin, &format, &box) != Gdiplus::Ok) return 0.0f;
    return box.Width;
}

void DrawLineEndingAt(Gdiplus::Graphics& g, const wchar_t* text, const Gdiplus::Font& font,
                      const Gdiplus::Brush& brush, float right, float top, float room) {
    if (!text || !*text) return;
    GdipPtr<Gdiplus::StringFormat> format = MakeLineFormat(Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear);
    if (!format) return;
    const Gdiplus::Font* used = &font;
    GdipPtr<Gdiplus::Font> smaller;
    float width = MeasureLine(g, text, font, *format);
    // Each pass tries a font half a unit smaller: a 12-point line that is too wide tries 11.5,
    // then 11, and so on. It stops at the first fit, below 1, or when no font can be made.
    for (float s = font.GetSize() - 0.5f; width > room && s >= 1.0f; s -= 0.5f) {
        smaller = UiFont(s, font.GetUnit(), font.GetStyle());
        if (!smaller) break;
        used = smaller.get();
        width = MeasureLine(g, text, *used, *format);
    }
    // The last measured width places the line's end at `right`; if no size fitted, the line is
    // still drawn whole and starts left of right - room.
    g.DrawString(text, -1, used, Gdiplus::PointF(right - width, top), format.get(), &brush);
}

GdipPtr<Gdiplus::Font> FitFont(Gdiplus::Graphics& g, const wchar_t* text, float size, Gdiplus::Unit unit,
                               const Gdiplus::RectF& box, const Gdiplus::StringFormat& format, float smallest) {
    GdipPtr<Gdiplus::Font> font = UiFont(size, unit);
    if (!text || !*text) return font;
    // Measured in the box's width and unbounded below: the height the wrapped text needs.
    const Gdiplus::RectF column(0.0f, 0.0f, box.Width, 100000.0f);
    // With size 10 and smallest 8 the loop measures 10, 9.5, 9, 8.5 and 8, and returns the 8 font
    // even when that is still too tall; a font that cannot be made ends the loop with null.
    for (float s = size; font; s -= 0.5f) {
        Gdiplus::RectF needed;
        if (g.MeasureString(text, -1, font.get(), column, &format, &needed) != Gdiplus::Ok) break;
        if (needed.Height <= box.Height || s - 0.5f < smallest) break;
        font = UiFont(s - 0.5f, unit);
    }
    return font;
}

// In the members' teardown order.
void BackBuffer::Release() {
    // The Graphics goes first, then the old bitmap is selected back into the context, so the
    // context and the DIB are deleted while neither is in use.
    graphics_.reset();
    selected_.Reset();
    dc_.Reset();
    bitmap_.Reset();
    width_ = height_ = 0;
}

int BackBuffer::Reset(int width, int height) {
    Release();
    if (width <= 0 || height <= 0) return 0;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The negative height makes row 0 the top row, so the `top` of CopyRowsTo counts down from the
    // top edge.
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The screen context is needed only to create the memory context and the DIB, and is released
    // right after.
    HDC screen = GetDC(nullptr);
    dc_.Reset(CreateCompatibleDC(screen));
    bitmap_.Reset(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ReleaseDC(nullptr, screen);
    if (!dc_ || !bitmap_) {
        Release();
        return 0;
    }
    // Keeps the context's original bitmap so Release can select it back in.
    selected_.Reset(SelectionTraits::Value(dc_.Get(), SelectObject(dc_.Get(), bitmap_.Get())));
    graphics_.reset(new Gdiplus::Graphics(dc_.Get()));
    if (!graphics_ || graphics_->GetLastStatus() != Gdiplus::Ok) {
        Release();
        return 0;
    }
    graphics_->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    width_ = width;
    height_ = height;
    return 1;
}

void BackBuffer::CopyTo(HDC target, int x, int y) const {
    if (!graphics_ || !target) return;
    graphics_->Flush(Gdiplus::FlushIntentionSync);
    BitBlt(target, x, y, width_, height_, dc_.Get(), 0, 0, SRCCOPY);
}

int BackBuffer::Fit(int width, int height) {
    // Reset releases first, so a failed resize leaves no buffer at all rather than the old one.
    if (Valid() && width_ == width && height_ == height) return 1;
    return Reset(width, height);
}

void BackBuffer::CopyRowsTo(HDC target, int top) const {
    if (!graphics_ || !target || top >= height_) return;
    graphics_->Flush(Gdiplus::FlushIntentionSync);
    BitBlt(target, 0, top, width_, height_ - top, dc_.Get(), 0, top, SRCCOPY);
}

void BackBuffer::CopyToWindow(HWND window) const {
    CopyToWindow(window, width_, height_);
}

void BackBuffer::CopyToWindow(HWND window, int width, int height) const {
    if (!graphics_ || !window) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    graphics_->Flush(Gdiplus::FlushIntentionSync);
    // Clipped to both sizes, so a smaller window or a smaller buffer never reads or writes past
    // either.
    BitBlt(dc, 0, 0, std::min(width, width_), std::min(height, height_), dc_.Get(), 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

}  // namespace draw
