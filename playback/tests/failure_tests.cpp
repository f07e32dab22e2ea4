#include "playback/FailureRun.h"
#include "base/Text.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

TEST(FailureRun, SkipsUntilThreeInARowOrNothingLeft) {
    struct Case {
        const char* what;
        std::vector<int> untried;  // the queue's rows at each failure in turn
        std::vector<FailureStep> steps;
    };
    using S = FailureStep;
    const Case cases[] = {
        {"three in a row stop", {10, 9, 8}, {S::kSkip, S::kSkip, S::kStop}},
        {"an empty queue stops at once", {0}, {S::kStop}},
        {"the last title of the queue stops", {1, 0}, {S::kSkip, S::kStop}},
        {"after a stop the count starts again", {5, 5, 5, 5, 5, 5}, {S::kSkip, S::kSkip, S::kStop, S::kSkip, S::kSkip, S::kStop}},
    };
    for (const Case& c : cases) {
        FailureRun run;
        for (size_t i = 0; i < c.untried.size(); ++i) EXPECT_EQ(run.Failed(c.untried[i]), c.steps[i]) << c.what << " #" << i;
    }
}

TEST(FailureRun, ATitleThatPlaysEndsTheRun) {
    FailureRun run;
    EXPECT_EQ(run.Failed(10), FailureStep::kSkip);
    EXPECT_EQ(run.Failed(10), FailureStep::kSkip);
    run.Played();
    EXPECT_EQ(run.InRow(), 0);
    EXPECT_EQ(run.Failed(10), FailureStep::kSkip);
    EXPECT_EQ(run.Failed(10), FailureStep::kSkip);
    EXPECT_EQ(run.Failed(10), FailureStep::kStop);
}

TEST(MissingFolder, NamesTheOutermostFolderThatIsNotThere) {
    struct Case {
        const wchar_t* path;
        std::set<std::wstring> present;
        const wchar_t* missing;
    };
    const Case cases[] = {
        // The stick's drive is gone altogether.
        {L"E:\\Music\\a.mp3", {L"C:\\"}, L"E:\\"},
        // Its folder was renamed or the stick mounted elsewhere: the outermost missing folder.
        {L"Z:\\tmp\\lib\\Album\\a.mp3", {L"Z:\\", L"Z:\\tmp"}, L"Z:\\tmp\\lib"},
        {L"Z:\\tmp\\lib\\Album\\a.mp3", {L"Z:\\", L"Z:\\tmp", L"Z:\\tmp\\lib"}, L"Z:\\tmp\\lib\\Album"},
        // Every folder is there: only the file is missing or unreadable.
        {L"Z:\\tmp\\a.mp3", {L"Z:\\", L"Z:\\tmp"}, L""},
        {L"Z:/tmp/x/a.mp3", {L"Z:/"}, L"Z:/tmp"},
        // A doubled separator names no folder of its own.
        {L"Z:\\tmp\\\\x\\a.mp3", {L"Z:\\", L"Z:\\tmp"}, L"Z:\\tmp\\\\x"},
        // A share: the server and the share come as one.
        {L"\\\\car\\music\\a.mp3", {}, L"\\\\car\\music"},
        {L"\\\\car\\music\\Rock\\a.mp3", {L"\\\\car\\music"}, L"\\\\car\\music\\Rock"},
        // A bare file name has no folder to name.
        {L"a.mp3", {}, L""},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> asked;
        const std::wstring missing = MissingFolder(std::wstring(c.path), [&](const std::wstring& folder) {
            asked.push_back(folder);
            return c.present.count(folder) > 0;
        });
        EXPECT_EQ(missing, c.missing) << NarrowUtf8(c.path);
        // Nothing past the first missing folder is asked for (a gone drive would be slow).
        if (!missing.empty()) {
            EXPECT_EQ(asked.back(), missing);
        }
    }
}
