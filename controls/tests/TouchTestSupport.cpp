// Linked into the test programs of windows built from touch controls: keeps GDI+ running and the
// touch-control classes registered for the whole run, as the program's main window does.
#include "base/Gdiplus.h"
#include "controls/Registration.h"
#include "gtest/gtest.h"
#include <memory>

namespace {

class TouchEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        gdiplus_.reset(new GdiplusScope);
        RegisterTouchControls(GetModuleHandleW(nullptr));
    }
    void TearDown() override {
        UnregisterTouchControls(GetModuleHandleW(nullptr));
        gdiplus_.reset();
    }

private:
    std::unique_ptr<GdiplusScope> gdiplus_;
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TouchEnvironment);

}  // namespace
