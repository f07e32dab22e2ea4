#pragma once
// Position arithmetic and touch handling shared by the scroll bar (vertical) and the slider
// (horizontal), free of windows: coordinates along the track come in, notifications and look
// changes come out, and the window code carries them out.
#include <algorithm>

namespace track {

constexpr int kNoLatch = -1;
enum Drag : int { kIdle = 0, kDragging = 1, kBefore = 10, kAfter = 11 };
// The window's scroll notification codes, repeated so this header needs no windows.
constexpr int kThumbTrack = 5;
constexpr int kEndScroll = 8;
constexpr int kNoNotify = -1;

struct Event {
    int notify = kNoNotify;  // kThumbTrack or kEndScroll, with the position
    int knobLatch = kNoLatch;
    bool redraw = false;
    bool capture = false;
    bool releaseCapture = false;
};

class TrackModel {
public:
    virtual ~TrackModel() = default;

    // origin: pixel of the knob at position 0; travel: pixels the knob moves over the whole
    // range; knob: the knob's length along the track.
    void SetGeometry(int origin, int travel, int knob) {
        origin_ = origin;
        travel_ = travel;
        knob_ = knob;
    }
    // 0 means a tenth of the maximum.
    void SetPage(int page) { page_ = page; }
    int Page() const { return page_; }
    int PageStep() const { return page_ ? page_ : maximum_ / 10; }
    int Position() const { return position_; }
    int Maximum() const { return maximum_; }
    int DragState() const { return drag_; }

    int KnobAt() const {
        if (maximum_ <= 0 || travel_ <= 0) return origin_;
        return origin_ + static_cast<int>(static_cast<long long>(travel_) * position_ / maximum_);
    }

    // Limits to 0..maximum; true when the knob's pixel offset changed.
    bool SetPosition(int value) {
        const int before = KnobAt();
        position_ = Clamp(value);
        return KnobAt() != before;
    }

    // The maximum is 0..65535. A lower maximum also limits the position, so the knob never
    // sits past the end of its track. Returns true when a non-zero range follows a zero one.
    bool SetMaximum(int maximum) {
        const bool wasZero = maximum_ == 0;
        maximum_ = std::max(0, std::min(maximum, 65535));
        position_ = Clamp(position_);
        if (maximum_ == 0) drag_ = kIdle;
        return wasZero && maximum_ != 0;
    }
    void ForgetDrag() { drag_ = kIdle; }

    // One arrow step: -1 or +1.
    Event Step(int delta) {
        position_ = Clamp(position_ + delta);
        Event e;
        e.notify = kEndScroll;
        e.redraw = true;
        return e;
    }

    // The knob shows pressed when it is grabbed, and with pressOnTrack also for a press on the
    // track beside it (the slider does that, the scroll bar does not).
    Event Press(int along, bool pressOnTrack = false) {
        const int knobAt = KnobAt();
        Event e;
        e.capture = true;
        e.knobLatch = pressOnTrack ? 1 : kNoLatch;
        if (along < knobAt) {
            drag_ = kBefore;
        } else if (along >= knobAt + knob_) {
            drag_ = kAfter;
        } else {
            grab_ = along - knobAt;
            drag_ = kDragging;
            e.knobLatch = 1;
        }
        return e;
    }

    // inside: whether the pointer is where the control still follows it; leftOnly: the left
    // button alone is down.
    Event Move(int along, bool inside, bool leftOnly) {
        Event e;
        if (drag_ == kIdle) return e;
        if (!inside) {
            e.knobLatch = 0;
            return e;
        }
        e.knobLatch = 1;
        if (leftOnly && drag_ == kDragging && travel_ > 0) {
            position_ = Clamp(static_cast<int>(static_cast<long long>(along - grab_ - origin_) * maximum_ / travel_));
            e.notify = kThumbTrack;
            e.redraw = true;
        }
        return e;
    }

    Event Release(int along, bool inside) {
        Event e;
        if (inside) {
            const int knobAt = KnobAt();
            if (drag_ == kBefore && along < knobAt) position_ -= PageStep();
            if (drag_ == kAfter && along >= knobAt + knob_) position_ += PageStep();
            position_ = Clamp(position_);
        }
        if (drag_ != kIdle) e.notify = kEndScroll;
        drag_ = kIdle;
        e.knobLatch = 0;
        e.releaseCapture = true;
        e.redraw = true;
        return e;
    }

private:
    int Clamp(int v) const { return std::max(0, std::min(v, maximum_)); }

    int origin_ = 0;
    int travel_ = 0;
    int knob_ = 0;
    int position_ = 0;
    int maximum_ = 65535;
    int page_ = 0;
    int drag_ = kIdle;
    int grab_ = 0;
};

}  // namespace track
