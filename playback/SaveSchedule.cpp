#include "playback/SaveSchedule.h"

bool SaveSchedule::Due(uint64_t now) const {
    if (writing_) return false;
    if (requested_) return true;
    // The poll after this one would come too late: the play since the last write would
    // then be more than a power cut may take.
    return started_ && now - lastSave_ + pollMs_ > maxLostMs_;
}

bool SaveSchedule::NeedsWrite(uint64_t now, const PlayerResumePoint& point) {
    if (!Due(now)) return false;
    started_ = true;
    requested_ = false;
    if (haveWritten_ && point == written_) {
        lastSave_ = now;
        return false;
    }
    writing_ = true;
    return true;
}

void SaveSchedule::Written(uint64_t now, const PlayerResumePoint& point, bool ok) {
    // A request made meanwhile (a title started from a box's message loop) stays due.
    writing_ = false;
    started_ = true;
    lastSave_ = now;
    if (ok) {
        written_ = point;
        haveWritten_ = true;
        failures_ = 0;
    } else {
        // What the file holds is no longer known: whatever comes next differs from it.
        haveWritten_ = false;
        ++failures_;
    }
}
