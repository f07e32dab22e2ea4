// Linked into the test programs of windows built from touch controls: keeps GDI+ running and the
// touch-control classes registered for the whole run, as the program's main window does.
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
