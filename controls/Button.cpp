#include "controls/Button.h"
#include <windowsx.h>
#include <memory>
#include <new>
#include "base/MessageBox.h"
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "controls/SkinCanvas.h"

namespace {

enum Look { kLookIdle = 0, kLookPressed = 1, kLookDisabled = 2, kLookCount = 3 };
enum Press { kNotPressed = 0, kPressedInside = 1, kPressedOutside = 10 };
constexpr UINT_PTR kRepeatTimer = 1;
constexpr int kMaxCaption = 98;

// Shared by every button of the process; built at registration, deleted at unregistration.
// Buttons live on the user-interface thread only, and one draws at a time, start to end: they
// share one drawing surface, as large as the largest of them, rather than a bitmap, a device
// context and a GDI+ surface each, which cost as much to make as the button's window.
struct ButtonSkin {
    GdipPtr<Gdiplus::Bitmap> source[kLookCount];
    GdipPtr<Gdiplus::SolidBrush> caption[kLookCount];
    GdipPtr<Gdiplus::Bitmap> canvas[kLookCount];
    GdipPtr<Gdiplus::Font> font;
    draw::BackBuffer surface;
};
// The skin of the registered class; null before the registration and after the unregistration.
ButtonSkin* gSkin = nullptr;

struct ButtonState {
    int id = 0;
    int width = 0;
    int height = 0;
    HWND parent = nullptr;
    GdipPtr<Gdiplus::Font> ownFont;
    Gdiplus::RectF captionRect[kLookCount];
    GdipPtr<Gdiplus::Bitmap> face[kLookCount];
    GdipPtr<Gdiplus::StringFormat> format;
    UniqueIcon icon;  // the button's own copy, at its icon size
    // An icon named by resource, read when the button is first drawn (0: none waiting), at the
    // icon size the button had when it was named.
    HINSTANCE iconModule = nullptr;
    int iconNumber = 0;
    int iconReadSize = 0;
    int iconX = 0;
    int iconY = 0;
    int iconSize = 16;
    int latch = kLatchNormal;
    int press = kNotPressed;
    int repeatPeriod = 0;
    bool repeatFired = false;
    bool derived = false;  // font, caption rectangles and icon size taken from a usable size
};

ButtonState* StateOf(HWND hwnd) { return ctl::StateOf<ButtonState>(hwnd); }

// ---- skin -------------------------------------------------------------------------------------

GdipPtr<Gdiplus::Bitmap> LoadBuiltinSkin(HINSTANCE instance, int number) {
    // GDI+ keeps its own copy of the pixels, so the loaded bitmap goes at the end of the call.
    UniqueGdiObject loaded(LoadImageW(instance, MAKEINTRESOURCEW(number), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!loaded) return nullptr;
    GdipPtr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromHBITMAP(static_cast<HBITMAP>(loaded.Get()), nullptr));
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) bitmap.reset();
    return bitmap;
}

GdipPtr<Gdiplus::Bitmap> LoadSkinFile(const wchar_t* path) {
    if (!path[0]) return nullptr;
    GdipPtr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(path));
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) bitmap.reset();
    return bitmap;
}

// Reads one string value into a 260-character buffer; 1 when a string was read.
int ReadSkinPath(HKEY key, const wchar_t* name, wchar_t (&path)[MAX_PATH]) {
    DWORD type = 0;
    DWORD size = sizeof path;
    path[0] = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) != ERROR_SUCCESS) {
        path[0] = 0;
        return 0;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        path[0] = 0;
        return 0;
    }
    // A stored string need not carry its terminator.
    path[MAX_PATH - 1] = 0;
    if (size / sizeof(wchar_t) < MAX_PATH) path[size / sizeof(wchar_t)] = 0;
    return 1;
}

void LoadSkinSources(HINSTANCE instance, ButtonSkin& skin) {
    static const wchar_t* const kValues[kLookCount] = {L"IdleFile", L"PressedFile", L"DisabledFile"};
    static const int kBuiltin[kLookCount] = {IDB_BUTTON_IDLE, IDB_BUTTON_PRESSED, IDB_BUTTON_DISABLED};
    HKEY key = nullptr;
    DWORD disposition = 0;
    bool fromFiles = false;
    wchar_t paths[kLookCount][MAX_PATH] = {};
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KV_SKIN_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE,
                        nullptr, &key, &disposition) == ERROR_SUCCESS) {
        int read[kLookCount];
        for (int i = 0; i < kLookCount; ++i) read[i] = ReadSkinPath(key, kValues[i], paths[i]);
        fromFiles = disposition == REG_OPENED_EXISTING_KEY && read[kLookDisabled];
        RegCloseKey(key);
    }
    for (int i = 0; i < kLookCount; ++i) {
        if (fromFiles) skin.source[i] = LoadSkinFile(paths[i]);
        // A state whose file is missing or unreadable keeps the built-in look rather than
        // turning black, so a half-installed skin still shows usable buttons.
        if (!skin.source[i]) skin.source[i] = LoadBuiltinSkin(instance, kBuiltin[i]);
    }
}

GdipPtr<Gdiplus::Bitmap> BuildCanvas(Gdiplus::Bitmap* source) {
    GdipPtr<Gdiplus::Bitmap> canvas(
        new Gdiplus::Bitmap(skin::kCanvasWidth, skin::kCanvasHeight, PixelFormat24bppRGB));
    if (!canvas || canvas->GetLastStatus() != Gdiplus::Ok) {
        ShowMessageBoxW(nullptr, L"Could not create new bitmap", L"Error", MB_OK);
        return nullptr;
    }
    const int W = source ? static_cast<int>(source->GetWidth()) : 0;
    const int H = source ? static_cast<int>(source->GetHeight()) : 0;
    skin::ExpandSkin(
        W, H,
        [&](int x, int y, uint32_t* argb) {
            if (!source || x < 0 || y < 0) return false;
            Gdiplus::Color c;
            if (source->GetPixel(x, y, &c) != Gdiplus::Ok) return false;
            *argb = c.GetValue();
            return true;
        },
        [&](int x, int y, uint32_t argb) { canvas->SetPixel(x, y, Gdiplus::Color(argb)); });
    return canvas;
}

std::unique_ptr<ButtonSkin> BuildSkin(HINSTANCE instance) {
    std::unique_ptr<ButtonSkin> skin(new (std::nothrow) ButtonSkin);
    if (!skin) return nullptr;
    LoadSkinSources(instance, *skin);
    skin->caption[kLookIdle].reset(new Gdiplus::SolidBrush(draw::palette::kWhite.Plus()));
    skin->caption[kLookPressed].reset(new Gdiplus::SolidBrush(draw::palette::kBlack.Plus()));
    skin->caption[kLookDisabled].reset(new Gdiplus::SolidBrush(draw::palette::kDisabledText.Plus()));
    for (int i = 0; i < kLookCount; ++i) skin->canvas[i] = BuildCanvas(skin->source[i].get());
    skin->font = draw::UiFont(16.0f);
    return skin;
}

// ---- painting ---------------------------------------------------------------------------------

Gdiplus::Bitmap* FaceOf(ButtonState& s, ButtonSkin* skin, int look) {
    if (s.face[look]) return s.face[look].get();
    if (!skin || !skin->canvas[look] || s.width <= 0 || s.height <= 0) return nullptr;
    GdipPtr<Gdiplus::Bitmap> face(new Gdiplus::Bitmap(s.width, s.height, PixelFormat24bppRGB));
    if (!face || face->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Graphics g(face.get());
    if (g.GetLastStatus() != Gdiplus::Ok) return nullptr;
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Gdiplus::Bitmap* canvas = skin->canvas[look].get();
    // A button larger than the canvas gets the inside colour where no corner piece reaches.
    Gdiplus::Color inside;
    if (canvas->GetPixel(skin::kCanvasWidth / 2, skin::kCanvasHeight / 2, &inside) == Gdiplus::Ok) {
        Gdiplus::SolidBrush fill(inside);
        g.FillRectangle(&fill, 0, 0, s.width, s.height);
    }
    skin::FacePiece pieces[4];
    skin::FacePieces(s.width, s.height, pieces);
    for (const skin::FacePiece& p : pieces) {
        int w = std::min(p.width, skin::kCanvasWidth - p.srcX);
        int h = std::min(p.height, skin::kCanvasHeight - p.srcY);
        int sx = std::max(p.srcX, 0), sy = std::max(p.srcY, 0);
        int dx = p.destX + (sx - p.srcX), dy = p.destY + (sy - p.srcY);
        w -= sx - p.srcX;
        h -= sy - p.srcY;
        if (w <= 0 || h <= 0) continue;
        g.DrawImage(canvas, Gdiplus::Rect(dx, dy, w, h), sx, sy, w, h, Gdiplus::UnitPixel);
    }
    s.face[look] = std::move(face);
    return s.face[look].get();
}

// A button that cannot be seen is not drawn: showing it invalidates it, and its WM_PAINT then
// draws the look it has by then. Screens set the icons and latches of dozens of buttons before
// they show, and each of those draws would cost a face and a copy to the display for nothing.
void DrawLook(HWND hwnd, ButtonState& s, int look) {
    ButtonSkin* skin = gSkin;
    if (!skin || s.width <= 0 || s.height <= 0 || !IsWindowVisible(hwnd)) return;
    draw::BackBuffer& surface = skin->surface;
    // Grown to the largest button drawn so far; what lies outside this button is never copied.
    if (surface.Width() < s.width || surface.Height() < s.height)
        surface.Reset(std::max(surface.Width(), s.width), std::max(surface.Height(), s.height));
    if (!surface.Valid()) return;
    Gdiplus::Graphics& g = *surface.Graphics();
    Gdiplus::Bitmap* face = FaceOf(s, skin, look);
    if (face) {
        g.DrawImage(face, Gdiplus::Rect(0, 0, s.width, s.height), 0, 0, s.width, s.height, Gdiplus::UnitPixel);
    } else {
        // No skin for this look: a plain dark tile, so the caption stays readable.
        Gdiplus::SolidBrush plain(draw::palette::kBlack.Plus());
        g.FillRectangle(&plain, 0, 0, s.width, s.height);
    }
    if (s.iconNumber) {
        s.icon.Reset(static_cast<HICON>(LoadImageW(s.iconModule, MAKEINTRESOURCEW(s.iconNumber), IMAGE_ICON,
                                                   s.iconReadSize, s.iconReadSize, LR_DEFAULTCOLOR)));
        s.iconNumber = 0;
    }
    if (s.icon) {
        g.Flush(Gdiplus::FlushIntentionSync);
        const int shift = look == kLookIdle ? 0 : 1;
        DrawIconEx(surface.Dc(), s.iconX + shift, s.iconY + shift, s.icon.Get(), s.iconSize, s.iconSize, 0, nullptr,
                   DI_NORMAL);
    }
    wchar_t caption[kMaxCaption + 1];
    int n = GetWindowTextW(hwnd, caption, kMaxCaption + 1);
    Gdiplus::Font* font = s.ownFont ? s.ownFont.get() : (skin ? skin->font.get() : nullptr);
    if (n > 0 && font && s.format && skin && skin->caption[look])
        g.DrawString(caption, n, font, s.captionRect[look], s.format.get(), skin->caption[look].get());
    surface.CopyToWindow(hwnd, s.width, s.height);
}

int CurrentLook(const ButtonState& s) {
    if (s.latch == kLatchDisabled) return kLookDisabled;
    if (s.press == kPressedInside || s.latch == kLatchOn) return kLookPressed;
    return kLookIdle;
}

int LatchLook(const ButtonState& s) {
    return s.latch == kLatchDisabled ? kLookDisabled : s.latch == kLatchOn ? kLookPressed : kLookIdle;
}

// ---- input ------------------------------------------------------------------------------------

void NotifyMouse(HWND parent, int id, UINT msg, LPARAM lParam) {
    if (parent) SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(msg, id), lParam);
}

void NotifyCommand(HWND hwnd, HWND parent, int id, WORD code) {
    if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

bool Outside(const ButtonState& s, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    return x < 0 || y < 0 || x >= s.width || y >= s.height;
}

// Notifications may destroy the button (a screen switch on a click); the state is fetched
// again after each one.
void OnButtonDown(HWND hwnd, LPARAM lParam) {
    ButtonState* s = StateOf(hwnd);
    const HWND parent = s->parent;
    const int id = s->id;
    if (s->latch != kLatchDisabled) {
        s->press = kPressedInside;
        s->repeatFired = false;
        DrawLook(hwnd, *s, kLookPressed);
        SetCapture(hwnd);
        if (s->repeatPeriod > 0) SetTimer(hwnd, kRepeatTimer, static_cast<UINT>(s->repeatPeriod), nullptr);
        NotifyCommand(hwnd, parent, id, BN_PUSHED);
    }
    NotifyMouse(parent, id, WM_LBUTTONDOWN, lParam);
}

void OnMouseMove(HWND hwnd, LPARAM lParam) {
    ButtonState* s = StateOf(hwnd);
    if ((s->press == kNotPressed || s->press == kPressedInside) && GetCapture() == hwnd && Outside(*s, lParam)) {
        // A press that never began (state 0 with the capture) is not possible; only a press
        // that leaves the button changes its look.
        if (s->press == kPressedInside) {
            s->press = kPressedOutside;
            DrawLook(hwnd, *s, LatchLook(*s));
        }
    } else if (s->press == kPressedOutside && !Outside(*s, lParam)) {
        s->press = kPressedInside;
        DrawLook(hwnd, *s, kLookPressed);
    }
    NotifyMouse(s->parent, s->id, WM_MOUSEMOVE, lParam);
}

void OnButtonUp(HWND hwnd, LPARAM lParam) {
    ButtonState* s = StateOf(hwnd);
    const HWND parent = s->parent;
    const int id = s->id;
    KillTimer(hwnd, kRepeatTimer);
    const bool click = s->press == kPressedInside && !s->repeatFired;
    s->press = kNotPressed;
    if (click) {
        NotifyCommand(hwnd, parent, id, BN_CLICKED);
        if (!IsWindow(hwnd) || !(s = StateOf(hwnd))) return;
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    DrawLook(hwnd, *s, LatchLook(*s));
    NotifyMouse(parent, id, WM_LBUTTONUP, lParam);
}

void OnRepeat(HWND hwnd) {
    ButtonState* s = StateOf(hwnd);
    if (s->press != kPressedInside) return;
    s->repeatFired = true;
    NotifyCommand(hwnd, s->parent, s->id, BN_CLICKED);
}

// ---- life -------------------------------------------------------------------------------------

// The caption font, the caption rectangles and the icon size are fixed when the button is
// made; later resizes only move them. A button made too small for any caption (zero-sized, to
// be laid out later) takes them from its first usable size instead of keeping empty ones.
void DeriveFromSize(ButtonState& s) {
    constexpr int kMargin = 8;
    s.derived = s.width > kMargin && s.height > kMargin;
    const int fontSize = s.height / 3;
    s.ownFont.reset();
    if (fontSize < 16) s.ownFont = draw::UiFont(static_cast<float>(fontSize));
    const float w = static_cast<float>(s.width - kMargin), h = static_cast<float>(s.height - kMargin);
    s.captionRect[kLookIdle] = Gdiplus::RectF(4.0f, 4.0f, w, h);
    s.captionRect[kLookPressed] = Gdiplus::RectF(5.0f, 5.0f, w, h);
    s.captionRect[kLookDisabled] = Gdiplus::RectF(5.0f, 5.0f, w, h);
    s.iconSize = std::min(s.width, s.height) >= 48 ? 32 : 16;
    s.iconX = (s.width - s.iconSize) / 2;
    s.iconY = (s.height - s.iconSize) / 2;
}

void OnCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    ButtonState* s = new (std::nothrow) ButtonState;
    if (!s) return;  // the window then draws nothing and does nothing
    s->id = static_cast<int>(reinterpret_cast<INT_PTR>(cs->hMenu));
    s->width = cs->cx;
    s->height = cs->cy;
    s->parent = cs->hwndParent;
    DeriveFromSize(*s);
    s->format = draw::MakeLineFormat(Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter);
    ctl::AttachState(hwnd, s);
}

void OnDestroy(HWND hwnd) {
    KillTimer(hwnd, kRepeatTimer);
    ctl::DetachState<ButtonState>(hwnd);
}

void OnSize(ButtonState& s, int width, int height) {
    for (auto& f : s.face) f.reset();
    if (!s.derived) {
        s.width = width;
        s.height = height;
        DeriveFromSize(s);
        return;
    }
    const float dx = static_cast<float>(width - s.width) / 2.0f;
    const float dy = static_cast<float>(height - s.height) / 2.0f;
    for (auto& r : s.captionRect) r.Offset(dx, dy);
    s.iconX = (width - s.iconSize) / 2;
    s.iconY = (height - s.iconSize) / 2;
    s.width = width;
    s.height = height;
}

// The button's own icon, already at its icon size (null: none).
void TakeIcon(HWND hwnd, ButtonState& s, HICON own) {
    s.icon.Reset(own);
    s.iconNumber = 0;
    DrawLook(hwnd, s, CurrentLook(s));
}

// Screens name the icons of dozens of buttons before they are shown; each is read when its
// button is first drawn, once, straight at the size the button draws it (a copy of an icon
// loaded at another size would read the resource a second time).
void NameIcon(HWND hwnd, ButtonState& s, HINSTANCE module, int number) {
    s.icon.Reset();
    s.iconModule = module;
    s.iconNumber = number;
    s.iconReadSize = s.iconSize;
    DrawLook(hwnd, s, CurrentLook(s));
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        OnCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
        return 0;
    }
    ButtonState* s = StateOf(hwnd);
    if (!s) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        OnDestroy(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        draw::ValidatePaint(hwnd);
        DrawLook(hwnd, *s, CurrentLook(*s));
        return 0;
    case WM_SIZE:
        OnSize(*s, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case BM_GETCHECK:
        return s->latch;
    case BM_SETCHECK:
        if (wParam <= kLatchDisabled) s->latch = static_cast<int>(wParam);
        DrawLook(hwnd, *s, CurrentLook(*s));
        return 0;
    case BM_SETIMAGE:
        TakeIcon(hwnd, *s,
                 wParam == IMAGE_ICON && lParam ? static_cast<HICON>(CopyImage(reinterpret_cast<HICON>(lParam), IMAGE_ICON,
                                                                           s->iconSize, s->iconSize, LR_COPYFROMRESOURCE))
                                                : nullptr);
        return 0;
    case KVBM_SETICONRESOURCE:
        NameIcon(hwnd, *s, reinterpret_cast<HINSTANCE>(lParam), static_cast<int>(wParam));
        return 0;
    case KVBM_SETALIGN:
        if (s->format)
            s->format->SetAlignment(wParam == kAlignLeft    ? Gdiplus::StringAlignmentNear
                                    : wParam == kAlignRight ? Gdiplus::StringAlignmentFar
                                                            : Gdiplus::StringAlignmentCenter);
        return 0;
    case KVBM_SETREPEAT:
        s->repeatPeriod = lParam > 0 ? static_cast<int>(lParam) : 0;
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(hwnd, lParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(hwnd, lParam);
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer) OnRepeat(hwnd);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the pointer mid-press (a message box, another window) ends the press without
        // a click, as a release outside would.
        if (reinterpret_cast<HWND>(lParam) != hwnd && s->press != kNotPressed) {
            KillTimer(hwnd, kRepeatTimer);
            s->press = kNotPressed;
            DrawLook(hwnd, *s, LatchLook(*s));
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int RegisterButtonClass(HINSTANCE instance) {
    // The skin is built once, with the class; a second registration keeps the first skin.
    if (!ctl::RegisterControlClass(instance, KV_DESTBUTTON_CLASS, ButtonProc)) return 0;
    delete gSkin;
    gSkin = BuildSkin(instance).release();
    return 1;
}

// The skin holds GDI+ objects: it goes here, before GDI+ shuts down, not at the process's end.
void UnregisterButtonClass(HINSTANCE instance) {
    delete gSkin;
    gSkin = nullptr;
    UnregisterClassW(KV_DESTBUTTON_CLASS, instance);
}

void SetButtonIcon(HINSTANCE instance, HWND button, int iconNumber) {
    if (!button) return;
    SendMessageW(button, KVBM_SETICONRESOURCE, static_cast<WPARAM>(iconNumber), reinterpret_cast<LPARAM>(instance));
}

void SetButtonIcon(HINSTANCE instance, HWND parent, int id, int iconNumber) {
    SetButtonIcon(instance, GetDlgItem(parent, id), iconNumber);
}

HWND CreateSpecButton(HINSTANCE instance, HWND parent, const ButtonSpec& spec, int x, int y, int w, int h,
                      int latch) {
    HWND button = CreateWindowExW(0, KV_DESTBUTTON_CLASS, spec.caption, WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
    if (spec.icon) SetButtonIcon(instance, button, spec.icon);
    if (spec.repeatMs) SendMessageW(button, KVBM_SETREPEAT, 0, spec.repeatMs);
    SendMessageW(button, BM_SETCHECK, static_cast<WPARAM>(latch), 0);
    return button;
}
