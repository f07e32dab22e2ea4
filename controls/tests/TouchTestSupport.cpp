#include "controls/tests/TouchTestSupport.h"
#include "base/Gdiplus.h"
#include "controls/Registration.h"
#include "gtest/gtest.h"

namespace {

class TouchEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
        RegisterTouchControls(GetModuleHandleW(nullptr));
    }
    void TearDown() override {
        UnregisterTouchControls(GetModuleHandleW(nullptr));
        Gdiplus::GdiplusShutdown(token_);
    }

private:
    ULONG_PTR token_ = 0;
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TouchEnvironment);

}  // namespace

void Pump(int ms) {
    DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (static_cast<int>(end - GetTickCount()) <= 0) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (true);
}
