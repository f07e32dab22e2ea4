#include "playback/FailureRun.h"

FailureStep FailureRun::Failed(int untried) {
    ++inRow_;
    // The count starts again after a stop: a retry gets the same number of tries.
    if (inRow_ >= kLimit || untried <= 0) {
        inRow_ = 0;
        return FailureStep::kStop;
    }
    return FailureStep::kSkip;
}
