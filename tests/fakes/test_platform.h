#pragma once

#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "tests/fakes/fake_platform.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tess {

// Where the application folder of a test's program run lies inside its temporary folder.
enum class AppFolderIn {
    Subfolder,  // <temp>/app, with the settings file beside it as when installed
    TempItself,  // <temp>, the settings file inside it
};

// Whether the settings file is opened with the platform or by the test when it first wants it (a
// test may write the file first).
enum class SettingsFile {
    Opened,
    OpenedLater,
};

// The ground every window test stands on: a temporary folder with the application folder and a
// real settings file ("settings.sqlite3" in the temporary folder), and the platform fakes. Store
// may be a settings store whose flush a test can make fail. Bind() gives the Platform the windows
// are made with, on the settings store of the moment (a test may reopen it).
template <class Store = SqliteSettingsStore>
class TestPlatform {
public:
    explicit TestPlatform(AppFolderIn where = AppFolderIn::Subfolder, SettingsFile file = SettingsFile::Opened)
        : appFolder(TempPath() + (where == AppFolderIn::Subfolder ? "/app" : ""))
        , settingsPath(TempPath() + "/settings.sqlite3")
        , settings(file == SettingsFile::Opened ? std::make_unique<Store>(settingsPath) : nullptr)
    {
        QDir().mkpath(QString::fromUtf8(appFolder));
    }

    Platform Bind() { return Platform{*settings, credentials, launcher, dialogs, clock, appFolder}; }
    bool Valid() const { return dir.isValid(); }
    std::string TempPath() const { return dir.path().toUtf8().toStdString(); }

    QTemporaryDir dir;
    std::string appFolder;
    std::string settingsPath;
    std::unique_ptr<Store> settings;
    FakeCredentialStore credentials;
    FakeLauncher launcher;
    FakeDialogs dialogs;
    FakeClock clock;
};

// A test fixture on a TestPlatform, whose parts it names as the window tests use them.
template <class Store = SqliteSettingsStore>
class PlatformTest : public ::testing::Test {
protected:
    explicit PlatformTest(AppFolderIn where = AppFolderIn::Subfolder, SettingsFile file = SettingsFile::Opened)
        : host_(where, file)
    {
    }

    TestPlatform<Store> host_;
    QTemporaryDir& dir_ = host_.dir;
    std::string& appFolder_ = host_.appFolder;
    std::unique_ptr<Store>& settings_ = host_.settings;
    FakeCredentialStore& credentials_ = host_.credentials;
    FakeLauncher& launcher_ = host_.launcher;
    FakeDialogs& dialogs_ = host_.dialogs;
    FakeClock& clock_ = host_.clock;
};

}  // namespace tess
