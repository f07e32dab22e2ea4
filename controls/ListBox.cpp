#include "controls/ListBox.h"
#include <commctrl.h>
#include <algorithm>
#include <new>
#include <string>
#include <vector>
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"

namespace {

struct ListState {
    int id = 0;
    HWND self = nullptr;
    HWND parent = nullptr;
    HWND inner = nullptr;
    HWND scroll = nullptr;
    int scrollWidth = 0;
    GdipPtr<Gdiplus::Pen> framePen;
    draw::BackBuffer frame;  // the control's own 1-pixel frame
    int visibleRows = 0;
    int itemCount = 0;
    int topIndex = 0;
    bool parentDraws = false;
    bool hasStrings = false;
    bool inLayout = false;
    draw::BackBuffer row;  // one row, drawn and then copied in one go
    draw::BackBuffer empty;  // the rows below the last item
    GdipPtr<Gdiplus::SolidBrush> selectedBrush;
    GdipPtr<Gdiplus::SolidBrush> lightBrush;
    GdipPtr<Gdiplus::SolidBrush> darkBrush;
    GdipPtr<Gdiplus::SolidBrush> blackText;
    GdipPtr<Gdiplus::SolidBrush> whiteText;
    GdipPtr<Gdiplus::Font> font;
    GdipPtr<Gdiplus::StringFormat> format;
};

int ItemHeight(const ListState& s) {
    LRESULT h = SendMessageW(s.inner, LB_GETITEMHEIGHT, 0, 0);
    return h > 0 && h != LB_ERR ? static_cast<int>(h) : 1;
}

RECT InnerClient(const ListState& s) {
    RECT r = {};
    if (s.inner) GetClientRect(s.inner, &r);
    return r;
}

// The count is taken from the inner list itself, so an add the list refused does not leave
// the scroll range one row too long.
void UpdateRange(ListState& s) {
    s.itemCount = static_cast<int>(SendMessageW(s.inner, LB_GETCOUNT, 0, 0));
    if (s.itemCount < 0) s.itemCount = 0;
    const int maximum = listlayout::ScrollMaximum(s.itemCount, s.visibleRows);
    SendMessageW(s.scroll, KVSB_SETRANGE, 0, MAKELPARAM(0, maximum));
}

// Keeps the thumb on the list's real top row, whatever moved it (selection, wheel, deletion).
void SyncThumb(ListState& s) {
    const int top = static_cast<int>(SendMessageW(s.inner, LB_GETTOPINDEX, 0, 0));
    if (top >= 0 && top != static_cast<int>(SendMessageW(s.scroll, KVSB_GETPOS, 0, 0))) {
        s.topIndex = top;
        SendMessageW(s.scroll, KVSB_SETPOS, 0, top);
    }
}

void DrawFrame(ListState& s) {
    if (!s.frame.Valid()) return;
    const RECT inner = InnerClient(s);
    Gdiplus::Graphics& g = *s.frame.Graphics();
    g.DrawRectangle(s.framePen.get(), 0, 0, static_cast<int>(inner.right) + 1, static_cast<int>(inner.bottom) + 1);
    g.Flush(Gdiplus::FlushIntentionSync);
    HDC dc = GetDC(s.self);
    if (!dc) return;
    // Only the frame's own lines: the children cover the rest.
    const int w = inner.right + 2, h = inner.bottom + 2;
    BitBlt(dc, 0, 0, w, 1, s.frame.Dc(), 0, 0, SRCCOPY);
    BitBlt(dc, 0, h - 1, w, 1, s.frame.Dc(), 0, h - 1, SRCCOPY);
    BitBlt(dc, 0, 0, 1, h, s.frame.Dc(), 0, 0, SRCCOPY);
    BitBlt(dc, w - 1, 0, 1, h, s.frame.Dc(), w - 1, 0, SRCCOPY);
    ReleaseDC(s.self, dc);
}

void Layout(ListState& s, bool resizeInner) {
    if (!s.inner || s.inLayout) return;
    s.inLayout = true;
    RECT client;
    GetClientRect(s.self, &client);
    const int innerWidth = std::max(0, static_cast<int>(client.right) - s.scrollWidth - 2);
    int innerHeight = InnerClient(s).bottom;
    if (resizeInner) innerHeight = std::max(0, static_cast<int>(client.bottom) - 2);
    const int itemHeight = ItemHeight(s);
    s.visibleRows = listlayout::VisibleRows(innerHeight, itemHeight);
    const int fitted = s.visibleRows * itemHeight;
    SetWindowPos(s.inner, nullptr, 1, 1, resizeInner ? innerWidth : InnerClient(s).right, fitted,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    s.row.Reset(InnerClient(s).right, itemHeight);
    SetWindowPos(s.self, nullptr, 0, 0, client.right, fitted + 2, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    SetWindowPos(s.scroll, nullptr, InnerClient(s).right + 2, 0, s.scrollWidth, fitted + 2,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(s.scroll, KVSB_SETPAGE, 0, std::max(0, s.visibleRows - 1));
    UpdateRange(s);
    s.frame.Reset(client.right, fitted + 2);
    s.inLayout = false;
}

// ---- rows ---------------------------------------------------------------------------------------

Gdiplus::SolidBrush* RowBrush(ListState& s, int index) {
    return index % 2 ? s.darkBrush.get() : s.lightBrush.get();
}

void DrawRow(ListState& s, const DRAWITEMSTRUCT& d) {
    if (d.itemID == static_cast<UINT>(-1) || !s.row.Valid()) return;  // an empty list's focus
    const int w = d.rcItem.right - d.rcItem.left;
    const int h = d.rcItem.bottom - d.rcItem.top;
    if (w <= 0 || h <= 0) return;
    if (s.row.Width() < w || s.row.Height() < h) s.row.Reset(w, h);
    Gdiplus::Graphics& g = *s.row.Graphics();
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    g.FillRectangle(selected ? s.selectedBrush.get() : RowBrush(s, static_cast<int>(d.itemID)), 0, 0, w, h);
    // Without strings the list holds only item values: there is no text to show.
    if (s.hasStrings && s.font && s.format) {
        LRESULT len = SendMessageW(s.inner, LB_GETTEXTLEN, d.itemID, 0);
        if (len != LB_ERR && len >= 0) {
            std::vector<wchar_t> text(static_cast<size_t>(len) + 1, L'\0');
            if (SendMessageW(s.inner, LB_GETTEXT, d.itemID, reinterpret_cast<LPARAM>(text.data())) != LB_ERR) {
                Gdiplus::RectF box(0.0f, 3.0f, static_cast<float>(w), static_cast<float>(h - 3));
                g.DrawString(text.data(), -1, s.font.get(), box, s.format.get(),
                             selected ? s.whiteText.get() : s.blackText.get());
            }
        }
    }
    g.Flush(Gdiplus::FlushIntentionSync);
    BitBlt(d.hDC, d.rcItem.left, d.rcItem.top, w, h, s.row.Dc(), 0, 0, SRCCOPY);
}

// Rows below the last item: odd rows dark over the full width, even rows light from one row
// height in, the leading square white like the list's own background.
void DrawEmptyRows(ListState& s) {
    const RECT inner = InnerClient(s);
    const int itemHeight = ItemHeight(s);
    const int count = static_cast<int>(SendMessageW(s.inner, LB_GETCOUNT, 0, 0));
    const int top = static_cast<int>(SendMessageW(s.inner, LB_GETTOPINDEX, 0, 0));
    const int firstEmpty = std::max(0, count - std::max(0, top));
    const int y0 = firstEmpty * itemHeight;
    if (y0 >= inner.bottom || inner.right <= 0) return;
    // The buffer is the list's size and kept: a new bitmap for every paint of a short list
    // cost more than drawing its rows.
    draw::BackBuffer& area = s.empty;
    if (!area.Fit(inner.right, inner.bottom)) return;
    Gdiplus::Graphics& g = *area.Graphics();
    g.FillRectangle(s.lightBrush.get(), 0, y0, static_cast<int>(inner.right), static_cast<int>(inner.bottom) - y0);
    const int capacity = inner.bottom / itemHeight;
    for (int i = firstEmpty; i < capacity; ++i) {
        const int y = i * itemHeight;
        if (i % 2)
            g.FillRectangle(s.darkBrush.get(), 0, y, static_cast<int>(inner.right), itemHeight);
        else
            g.FillRectangle(s.lightBrush.get(), itemHeight, y, static_cast<int>(inner.right) - itemHeight, itemHeight);
    }
    HDC dc = GetDC(s.inner);
    if (!dc) return;
    area.CopyRowsTo(dc, y0);
    ReleaseDC(s.inner, dc);
}

// ---- many rows at once ---------------------------------------------------------------------------

// The order of two strings as the sorted list sees it; a comparison that fails counts as less.
int ListCompare(LCID locale, const wchar_t* a, const wchar_t* b) {
    const int r = CompareStringW(locale, NORM_IGNORECASE, a, -1, b, -1);
    return r == CSTR_LESS_THAN || r == 0 ? -1 : r == CSTR_EQUAL ? 0 : 1;
}

// Puts the rows into the inner list where LB_ADDSTRING would, with a single update of the
// range and one repaint instead of one per row. Returns the rows added: all or none.
LRESULT AddRows(ListState& s, const ListRow* rows, size_t count) {
    if (!s.inner || !rows || count == 0 || !s.hasStrings) return 0;
    const LRESULT before = SendMessageW(s.inner, LB_GETCOUNT, 0, 0);
    if (before < 0) return 0;
    std::vector<const wchar_t*> texts(count);
    size_t characters = 0;
    for (size_t i = 0; i < count; ++i) {
        texts[i] = rows[i].text ? rows[i].text : L"";
        characters += wcslen(texts[i]) + 1;
    }
    std::vector<int> positions;
    if (GetWindowLongW(s.inner, GWL_STYLE) & LBS_SORT) {
        std::vector<std::wstring> held(static_cast<size_t>(before));
        std::vector<const wchar_t*> existing;
        for (LRESULT i = 0; i < before; ++i) {
            const LRESULT length = SendMessageW(s.inner, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            if (length < 0) return 0;
            std::wstring& text = held[static_cast<size_t>(i)];
            text.assign(static_cast<size_t>(length) + 1, L'\0');
            SendMessageW(s.inner, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
            text.resize(static_cast<size_t>(length));
            existing.push_back(text.c_str());
        }
        const LCID locale = static_cast<LCID>(SendMessageW(s.inner, LB_GETLOCALE, 0, 0));
        positions = listorder::SortedPositions(existing, texts, locale);
    } else {
        for (size_t i = 0; i < count; ++i) positions.push_back(static_cast<int>(before + i));
    }
    // Inserted from the top down, each row finds every row above it in place already.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return positions[a] < positions[b]; });
    SendMessageW(s.inner, WM_SETREDRAW, FALSE, 0);
    SendMessageW(s.inner, LB_INITSTORAGE, count, static_cast<LPARAM>(characters * sizeof(wchar_t)));
    size_t added = 0;
    for (; added < count; ++added) {
        const size_t k = order[added];
        const LRESULT at = SendMessageW(s.inner, LB_INSERTSTRING, static_cast<WPARAM>(positions[k]),
                                        reinterpret_cast<LPARAM>(texts[k]));
        if (at != positions[k]) break;
        SendMessageW(s.inner, LB_SETITEMDATA, static_cast<WPARAM>(at), rows[k].data);
    }
    if (added < count) {
        // Out of memory: the rows already in go again, their data still the sender's.
        while (added-- > 0) {
            const WPARAM at = static_cast<WPARAM>(positions[order[added]]);
            SendMessageW(s.inner, LB_SETITEMDATA, at, 0);
            SendMessageW(s.inner, LB_DELETESTRING, at, 0);
        }
    }
    SendMessageW(s.inner, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(s.inner, nullptr, FALSE);
    UpdateRange(s);
    SyncThumb(s);
    return added < count ? 0 : static_cast<LRESULT>(count);
}

// The system list's own window procedure (one for every inner list). The inner list is
// subclassed by hand rather than with SetWindowSubclass: that one looks its data up as a
// window property for every message, a round trip to the window server under Wine, which
// made filling a list of a thousand rows take a second.
WNDPROC gSystemListProc = nullptr;

LRESULT CallSystemList(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return gSystemListProc ? CallWindowProcW(gSystemListProc, hwnd, msg, wParam, lParam)
                           : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The inner list's user data holds the control's window.
LRESULT CALLBACK InnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND control = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    ListState* s = control ? ctl::StateOf<ListState>(control) : nullptr;
    if (!s) return CallSystemList(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_ERASEBKGND:
        // Rows and empty rows are painted over the whole area; erasing first would flicker.
        if (!s->parentDraws) return 1;
        break;
    case WM_PAINT: {
        LRESULT r = CallSystemList(hwnd, msg, wParam, lParam);
        if (!(s = ctl::StateOf<ListState>(control))) return r;
        if (s->parentDraws)
            SendMessageW(s->parent, KVLBN_DRAWEMPTY, reinterpret_cast<WPARAM>(hwnd), 0);
        else
            DrawEmptyRows(*s);
        if ((s = ctl::StateOf<ListState>(control))) SyncThumb(*s);
        return r;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    }
    return CallSystemList(hwnd, msg, wParam, lParam);
}

// ---- life ---------------------------------------------------------------------------------------

void OnCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    ListState* s = new (std::nothrow) ListState;
    if (!s) return;
    s->id = static_cast<int>(reinterpret_cast<INT_PTR>(cs->hMenu));
    s->self = hwnd;
    s->parent = cs->hwndParent;
    const INT_PTR requested = reinterpret_cast<INT_PTR>(cs->lpCreateParams);
    s->scrollWidth = static_cast<int>(std::max<INT_PTR>(0, std::min<INT_PTR>(requested, std::max(cs->cx, 0))));
    s->parentDraws = (cs->style & LBS_OWNERDRAWFIXED) != 0;
    s->hasStrings = (cs->style & LBS_HASSTRINGS) != 0;
    s->framePen.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
    s->selectedBrush.reset(new Gdiplus::SolidBrush(draw::palette::kBlack.Plus()));
    s->lightBrush.reset(new Gdiplus::SolidBrush(draw::palette::kWhite.Plus()));
    s->darkBrush.reset(new Gdiplus::SolidBrush(draw::palette::kLightRow.Plus()));
    s->blackText.reset(new Gdiplus::SolidBrush(draw::palette::kBlack.Plus()));
    s->whiteText.reset(new Gdiplus::SolidBrush(draw::palette::kWhite.Plus()));
    s->font = draw::UiFont(16.0f);
    s->format = draw::MakeLineFormat(Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter);
    ctl::AttachState(hwnd, s);

    const HINSTANCE instance = cs->hInstance;
    const DWORD listStyle = WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT |
                            (cs->style & (LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS));
    s->inner = CreateWindowExW(0, L"LISTBOX", L"", listStyle, 1, 1, std::max(0, cs->cx - s->scrollWidth - 2),
                               std::max(0, cs->cy - 2), hwnd, cs->hMenu, instance, nullptr);
    if (s->inner) {
        SetWindowLongPtrW(s->inner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
        auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(s->inner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InnerProc)));
        if (previous && previous != &InnerProc) gSystemListProc = previous;
    }
    s->scroll = CreateWindowExW(0, KV_DESTSCROLL_CLASS, L"", WS_CHILD | WS_VISIBLE, std::max(0, cs->cx - s->scrollWidth),
                                0, s->scrollWidth, std::max(0, cs->cy), hwnd,
                                reinterpret_cast<HMENU>(reinterpret_cast<INT_PTR>(cs->hMenu) + 1), instance, nullptr);
    SendMessageW(s->scroll, KVSB_SETRANGE, 0, 0);
    Layout(*s, true);
}

LRESULT Forward(ListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    return s.inner ? SendMessageW(s.inner, msg, wParam, lParam) : LB_ERR;
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        OnCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
        return 0;
    }
    ListState* s = ctl::StateOf<ListState>(hwnd);
    if (!s) {
        // Without a state (it could not be made) the control still owes its items' owner the
        // deletions its inner list reports.
        if (msg == WM_DELETEITEM || msg == WM_COMMAND)
            return SendMessageW(GetParent(hwnd), msg, wParam, lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_NCDESTROY:
        ctl::DetachState<ListState>(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        draw::ValidatePaint(hwnd);
        DrawFrame(*s);
        return 0;
    case WM_SIZE:
        Layout(*s, true);
        return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING: {
        LRESULT r = Forward(*s, msg, wParam, lParam);
        UpdateRange(*s);
        SyncThumb(*s);
        return r;
    }
    case KVLB_ADDROWS:
        return AddRows(*s, reinterpret_cast<const ListRow*>(lParam), static_cast<size_t>(wParam));
    case LB_RESETCONTENT: {
        LRESULT r = Forward(*s, msg, wParam, lParam);
        s->topIndex = 0;
        SendMessageW(s->scroll, KVSB_SETPOS, 0, 0);
        UpdateRange(*s);
        return r;
    }
    case LB_SETTOPINDEX: {
        s->topIndex = static_cast<int>(wParam);
        SendMessageW(s->scroll, KVSB_SETPOS, 0, static_cast<LPARAM>(wParam));
        LRESULT r = Forward(*s, msg, wParam, lParam);
        SyncThumb(*s);
        return r;
    }
    case LB_SETITEMHEIGHT: {
        LRESULT r = Forward(*s, msg, wParam, lParam);
        Layout(*s, false);
        return r;
    }
    case WM_MOUSEWHEEL:
        return Forward(*s, msg, wParam, lParam);
    case WM_VSCROLL:
        if (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_ENDSCROLL) {
            s->topIndex = HIWORD(wParam);
            Forward(*s, LB_SETTOPINDEX, static_cast<WPARAM>(s->topIndex), 0);
        }
        return 0;
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (s->parentDraws) {
            OffsetRect(&d->rcItem, 1, 1);
            return SendMessageW(s->parent, msg, wParam, lParam);
        }
        DrawRow(*s, *d);
        return TRUE;
    }
    case WM_COMMAND:
    case WM_DELETEITEM:
        return SendMessageW(s->parent, msg, wParam, lParam);
    }
    // The rest of the list-box message set is the inner list's.
    if (msg >= LB_ADDSTRING && msg <= LB_MSGMAX) return Forward(*s, msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

namespace listorder {

std::vector<int> SortedPositions(const std::vector<const wchar_t*>& existing, const std::vector<const wchar_t*>& texts,
                                 LCID locale) {
    // The list's items in order, and for each the text it came from (-1: one already there).
    std::vector<const wchar_t*> items(existing);
    std::vector<int> from(existing.size(), -1);
    const size_t total = existing.size() + texts.size();
    items.reserve(total);
    from.reserve(total);
    // Sort keys give the comparison's order, made once per text instead of once per
    // comparison (a comparison costs about as much as a key, and each text takes ten).
    std::vector<std::string> keys;
    keys.reserve(total);
    auto text = [&](size_t i) {
        const wchar_t* t = i < existing.size() ? existing[i] : texts[i - existing.size()];
        return t ? t : L"";
    };
    for (size_t i = 0; i < total; ++i) {
        const int size = LCMapStringW(locale, LCMAP_SORTKEY | NORM_IGNORECASE, text(i), -1, nullptr, 0);
        std::string key(size > 0 ? static_cast<size_t>(size) : 0, '\0');
        if (size <= 0 || LCMapStringW(locale, LCMAP_SORTKEY | NORM_IGNORECASE, text(i), -1,
                                      reinterpret_cast<wchar_t*>(&key[0]), size) != size) {
            keys.clear();
            break;
        }
        keys.push_back(std::move(key));
    }
    std::vector<const std::string*> itemKeys;
    if (!keys.empty())
        for (size_t i = 0; i < existing.size(); ++i) itemKeys.push_back(&keys[i]);
    for (size_t t = 0; t < texts.size(); ++t) {
        const wchar_t* added = text(existing.size() + t);
        const std::string* key = keys.empty() ? nullptr : &keys[existing.size() + t];
        // The list's own search, bounds inclusive: an equal item met first takes the text's place.
        std::ptrdiff_t low = 0, high = static_cast<std::ptrdiff_t>(items.size()) - 1;
        while (low <= high) {
            const std::ptrdiff_t middle = (low + high) / 2;
            const int order = key ? itemKeys[static_cast<size_t>(middle)]->compare(*key)
                                  : ListCompare(locale, items[static_cast<size_t>(middle)], added);
            if (order == 0) {
                low = middle;
                break;
            }
            if (order > 0)
                high = middle - 1;
            else
                low = middle + 1;
        }
        items.insert(items.begin() + low, added);
        from.insert(from.begin() + low, static_cast<int>(t));
        if (key) itemKeys.insert(itemKeys.begin() + low, key);
    }
    std::vector<int> positions(texts.size(), 0);
    for (size_t i = 0; i < from.size(); ++i)
        if (from[i] >= 0) positions[static_cast<size_t>(from[i])] = static_cast<int>(i);
    return positions;
}

}  // namespace listorder

int RegisterListBoxClass(HINSTANCE instance) {
    return ctl::RegisterControlClass(instance, KV_LISTBOX_CLASS, ListProc);
}
