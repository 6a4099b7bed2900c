#pragma once

#include "tests/fakes/fake_components.h"
#include "tests/fakes/recording_suite.h"
#include "tests/fakes/test_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tess {

// One window alone, as the FTP and store windows are tested: a temporary application folder with
// a real settings file, the platform fakes (dialogs_ scripts the answers), fake components and a
// recording Suite. The window is made at its first use, so a test can prepare settings first.
template <class Window, class Factory = FakeComponentFactory>
class WindowTest : public PlatformTest<> {
protected:
    WindowTest()
        : PlatformTest<>(AppFolderIn::TempItself)
    {
    }

    void SetUp() override { ASSERT_TRUE(host_.Valid()); }

    Window& TheWindow()
    {
        if (!window_)
            window_ = std::make_unique<Window>(suite_);
        return *window_;
    }

    Factory components_;
    Platform platform_ = host_.Bind();
    RecordingSuite suite_{platform_, components_};
    std::unique_ptr<Window> window_;
};

}  // namespace tess
