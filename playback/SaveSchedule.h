#pragma once
// When the player writes its resume point while it runs, so that losing power costs little:
// at once after a title starts (or the player was restored), and again before the last
// write is kMaxPlayLostMs old. Nothing is written while nothing changed: the car computer's
// flash wears with every write. A write that failed stays due and is tried again at the next
// save point. Window-free: the caller brings the clock and asks Due every pollMs.
#include "library/ResumePoint.h"
#include <cstdint>

class SaveSchedule {
public:
    static constexpr uint64_t kMaxPlayLostMs = 30000;

    // pollMs: how often the caller asks Due; the periodic save comes at the last poll before
    // maxLostMs have passed since the last write.
    SaveSchedule(uint64_t maxLostMs, uint64_t pollMs) : maxLostMs_(maxLostMs), pollMs_(pollMs) {}
    virtual ~SaveSchedule() = default;

    // A title started or the player was restored: a save is due at once. Nothing is due
    // before the first request, when there is nothing of this run to keep.
    void Request() { requested_ = true; }
    // Whether the caller should look at its resume point now (false while a write is on).
    bool Due(uint64_t now) const;
    // Whether point must be written now: true when it differs from the point last written
    // (or none was). False means the due save is done: unchanged is as good as written.
    bool NeedsWrite(uint64_t now, const PlayerResumePoint& point);
    // The write of point ended: when it worked, the file holds point; when it failed, the
    // file holds the older one and the next save point writes again.
    void Written(uint64_t now, const PlayerResumePoint& point, bool ok);
    // Whether a failed write now is to be shown: only the first of a run of failures, so a
    // full disk is told once and not every half minute.
    bool ReportFailure() const { return failures_ == 0; }

private:
    uint64_t maxLostMs_;
    uint64_t pollMs_;
    bool requested_ = false;
    bool started_ = false;  // a first request was made
    bool writing_ = false;
    uint64_t lastSave_ = 0;  // last write, or last finding that nothing changed
    bool haveWritten_ = false;
    PlayerResumePoint written_;
    int failures_ = 0;
};
