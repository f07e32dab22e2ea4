/*
 * Holds the keyboard's logic without windows: the slot table, the layout and what a tap does.
 * Layout fills 56 rectangles from a width and a height. KeyboardState::Click turns a slot index
 * into an Action while tracking a one-tap shift and a locking caps.
 */
#include "controls/KeyboardModel.h"

namespace keyboard {
namespace {

// Slots run row by row: 0–14, 15–28, 29–41, then the empty slot 42 and 43–55. A nonzero code below
// 251 is the character typed, so backspace, enter and space type 8, 10 and 32.
const Key kKeys[kSlots] = {
    {L"`", L"~", 0},
    {L"1", L"1", 0}, {L"2", L"2", 0}, {L"3", L"3", 0}, {L"4", L"4", 0}, {L"5", L"5", 0},
    {L"6", L"6", 0}, {L"7", L"7", 0}, {L"8", L"8", 0}, {L"9", L"9", 0}, {L"0", L"0", 0},
    {L"-", L"_", 0},
    {L"=", L"+", 0},
    {L"del", L"del", kCodeForwardDelete},
    {L"bcksp", L"bcksp", kCodeBackspace},
    {L"caps", L"caps", kCodeCaps},
    {L"q", L"Q", 0}, {L"w", L"W", 0}, {L"e", L"E", 0}, {L"r", L"R", 0}, {L"t", L"T", 0},
    {L"y", L"Y", 0}, {L"u", L"U", 0}, {L"i", L"I", 0}, {L"o", L"O", 0}, {L"p", L"P", 0},
    {L"[", L"{", 0},
    {L"]", L"}", 0},
    {L"#", L"@", 0},
    {L"space", L"space", kCodeSpace},
    {L"a", L"A", 0}, {L"s", L"S", 0}, {L"d", L"D", 0}, {L"f", L"F", 0}, {L"g", L"G", 0},
    {L"h", L"H", 0}, {L"j", L"J", 0}, {L"k", L"K", 0}, {L"l", L"L", 0},
    {L";", L":", 0},
    {L"'", L"\"", 0},
    {L"enter", L"enter", kCodeEnter},
    {L"", L"", 0},  // no key
    {L"shift", L"shift", kCodeShift},
    {L"z", L"Z", 0}, {L"x", L"X", 0}, {L"c", L"C", 0}, {L"v", L"V", 0}, {L"b", L"B", 0},
    {L"n", L"N", 0}, {L"m", L"M", 0},
    {L",", L"<", 0},
    {L".", L">", 0},
    {L"/", L"\\", 0},
    {L"", L"", kCodeCaretLeft},
    {L"", L"", kCodeCaretRight},
};

// A third latch entry is dropped.
void AddLatch(Action& a, int key, int value) {
    if (a.latchCount >= 2) return;
    a.latchKey[a.latchCount] = key;
    a.latchValue[a.latchCount] = value;
    ++a.latchCount;
}

// Places `count` keys of width `w` from x = 0 after a first key of width `first`; the last
// key of the row takes what is left up to the right edge.
int Row(KeyRect out[], int firstIndex, int firstWidth, int count, int w, int y, int h) {
    int x = 0;
    out[firstIndex] = {x, y, firstWidth, h};
    x += firstWidth;
    for (int i = 1; i <= count; ++i) {
        out[firstIndex + i] = {x, y, w, h};
        x += w;
    }
    return x;
}

}  // namespace

bool Exists(int index) { return index >= 0 && index < kSlots && index != kNoKey; }

// Any index without a key reads the empty slot 42, whose captions are empty.
const Key& KeyAt(int index) { return kKeys[Exists(index) ? index : kNoKey]; }

const wchar_t* Caption(int index, bool shiftedSet) {
    const Key& k = KeyAt(index);
    return shiftedSet ? k.shifted : k.normal;
}

// Each row starts with one wider key, repeats a unit width and gives what remains to its last key;
// in the bottom row the last two keys share it. With A = 800 and B = 240: h = 60, w0 = 51 and u =
// 55. The first row ends at 714, so slot 14 gets 86, and the last row ends at 678, leaving 61 for
// each caret key.
void Layout(int A, int B, KeyRect out[kSlots]) {
    const int h = B / 4;
    const int w0 = 2 * A / 31;
    const int u = 2 * A / 29;
    for (int i = 0; i < kSlots; ++i) out[i] = {0, 0, 0, 0};
    int x = Row(out, 0, w0, 13, w0, 0, h);
    out[14] = {x, 0, A - x, h};
    x = Row(out, 15, u + u / 3, 12, u, h, h);
    out[28] = {x, h, A - x, h};
    x = Row(out, 29, u * 15 / 8, 11, u, 2 * h, h);
    out[41] = {x, 2 * h, A - x, h};
    x = Row(out, 43, u * 7 / 3, 10, u, 3 * h, h);
    const int half = (A - x) / 2;
    out[54] = {x, 3 * h, half, h};
    out[55] = {x + half, 3 * h, A - x - half, h};
}

Action KeyboardState::Click(int index) {
    Action a;
    if (!Exists(index)) return a;
    const Key& k = kKeys[index];
    switch (k.code) {
    case kCodeShift:
        if (shiftIndex_ >= 0) {
            shiftIndex_ = -1;
            AddLatch(a, index, 0);
        } else {
            shiftIndex_ = index;
            AddLatch(a, index, 1);
        }
        a.refreshCaptions = true;
        return a;  // shift does not release itself
    case kCodeCaps:
        caps_ = !caps_;
        AddLatch(a, index, caps_ ? 1 : 0);
        a.refreshCaptions = true;
        break;
    case kCodeForwardDelete:
        a.kind = ActionKind::kForwardDelete;
        break;
    case kCodeCaretLeft:
        a.kind = ActionKind::kCaretLeft;
        break;
    case kCodeCaretRight:
        a.kind = ActionKind::kCaretRight;
        break;
    default:
        a.kind = ActionKind::kChar;
        // A zero code takes the current caption, shifted when caps and shift differ. With caps on
        // and shift engaged the key types q, and the shift is then released below.
        a.ch = k.code ? static_cast<wchar_t>(k.code) : Caption(index, ShiftedSet())[0];
        break;
    }
    if (shiftIndex_ >= 0) {
        AddLatch(a, shiftIndex_, 0);
        shiftIndex_ = -1;
        a.refreshCaptions = true;
    }
    return a;
}

}  // namespace keyboard
