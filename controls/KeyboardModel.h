#pragma once
// The on-screen keyboard without windows: the key table with both caption sets, the shift
// (one key) and caps (locking) states, what a tap on each key does, and the key layout.

namespace keyboard {

constexpr int kSlots = 56;
constexpr int kNoKey = 42;
enum Code : int {
    kCodeBackspace = 8,
    kCodeEnter = 10,
    kCodeSpace = 32,
    kCodeForwardDelete = 251,
    kCodeCaretRight = 252,
    kCodeCaretLeft = 253,
    kCodeShift = 254,
    kCodeCaps = 255,
};
constexpr int kIndexCaps = 15;
constexpr int kIndexShift = 43;
constexpr int kIndexCaretLeft = 54;
constexpr int kIndexCaretRight = 55;

struct Key {
    const wchar_t* normal;
    const wchar_t* shifted;
    int code;  // 0: the first character of the current caption
};

bool Exists(int index);
const Key& KeyAt(int index);
// The caption shown on a key; the shifted set when exactly one of shift and caps is on.
const wchar_t* Caption(int index, bool shiftedSet);

struct KeyRect {
    int x, y, width, height;
};
// Rectangles of all 56 slots for a keyboard of width A and height B (slot 42 stays empty).
void Layout(int A, int B, KeyRect out[kSlots]);

enum class ActionKind { kNone, kChar, kForwardDelete, kCaretLeft, kCaretRight };

struct Action {
    ActionKind kind = ActionKind::kNone;
    wchar_t ch = 0;
    bool refreshCaptions = false;
    // Latch states to show on keys: up to two (the caps or shift key, and shift released).
    int latchKey[2] = {-1, -1};
    int latchValue[2] = {0, 0};
    int latchCount = 0;
};

class KeyboardState {
public:
    virtual ~KeyboardState() = default;
    bool Caps() const { return caps_; }
    bool ShiftEngaged() const { return shiftIndex_ >= 0; }
    bool ShiftedSet() const { return caps_ != ShiftEngaged(); }
    // A tap (click) on key `index`.
    Action Click(int index);

private:
    bool caps_ = false;
    int shiftIndex_ = -1;
};

}  // namespace keyboard
