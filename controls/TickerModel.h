#pragma once
// The ticker's scrolling, free of windows: where the text's left edge is after each timer
// tick and how long until the next one.

namespace ticker {

constexpr int kRestMs = 500;
constexpr int kMoveMs = 14;

class TickerScroll {
public:
    virtual ~TickerScroll() = default;

    // A new text of the measured width in a box `clientWidth` wide: it rests at its start.
    void SetText(float measuredWidth, int clientWidth) {
        offset_ = 0.0f;
        textWidth_ = measuredWidth;
        clientWidth_ = clientWidth;
        endOffset_ = static_cast<float>(clientWidth) - measuredWidth;
        direction_ = 1;
    }
    // After a resize the text stays put until the owner sets a text again.
    void SetBox(int clientWidth) {
        clientWidth_ = clientWidth;
        offset_ = 0.0f;
        textWidth_ = static_cast<float>(clientWidth);
    }
    // One timer tick; returns the period until the next.
    int Step() {
        int period = kRestMs;
        if (offset_ < endOffset_) {
            direction_ = 1;
        } else if (offset_ >= 0.0f) {
            offset_ = 0.0f;
            direction_ = 0;
        } else {
            period = kMoveMs;
        }
        if (static_cast<float>(clientWidth_) < textWidth_) offset_ += direction_ == 0 ? -1.0f : 2.0f;
        return period;
    }
    float Offset() const { return offset_; }
    float TextWidth() const { return textWidth_; }
    int Direction() const { return direction_; }

private:
    float offset_ = 0.0f;
    float endOffset_ = 0.0f;
    float textWidth_ = 0.0f;
    int clientWidth_ = 0;
    int direction_ = 0;
};

}  // namespace ticker
