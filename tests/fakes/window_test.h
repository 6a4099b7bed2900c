#pragma once

#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/fakes/recording_suite.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tess {

// One window alone, as the FTP and store windows are tested: a temporary application folder with
// a real settings file, the platform fakes (dialogs_ scripts the answers), fake components and a
// recording Suite. The window is made at its first use, so a test can prepare settings first.
template <class Window, class Factory = FakeComponentFactory>
class WindowTest : public ::testing::Test {
protected:
    WindowTest()
        : appFolder_(dir_.path().toUtf8().toStdString())
        , settings_(std::make_unique<SqliteSettingsStore>(appFolder_ + "/settings.sqlite3"))
        , platform_{*settings_, credentials_, launcher_, dialogs_, clock_, appFolder_}
        , suite_(platform_, components_)
    {
    }

    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    Window& TheWindow()
    {
        if (!window_)
            window_ = std::make_unique<Window>(suite_);
        return *window_;
    }

    QTemporaryDir dir_;
    std::string appFolder_;
    std::unique_ptr<SqliteSettingsStore> settings_;
    FakeCredentialStore credentials_;
    FakeLauncher launcher_;
    FakeDialogs dialogs_;
    FakeClock clock_;
    Factory components_;
    Platform platform_;
    RecordingSuite suite_;
    std::unique_ptr<Window> window_;
};

}  // namespace tess
