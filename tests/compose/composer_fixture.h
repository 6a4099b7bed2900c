#pragma once

#include "compose/form2.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/fakes/recording_suite.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tess {

// The Write Mail window on fake components and a recording suite, in a fresh application folder.
class ComposerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        appFolder_ = dir_.path().toUtf8().toStdString() + "/app";
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(appFolder_ + "/queue")));
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(appFolder_ + "/mail")));
        settings_ = std::make_unique<SqliteSettingsStore>(dir_.path().toUtf8().toStdString() + "/settings.sqlite3");
        platform_.emplace(Platform{*settings_, credentials_, launcher_, dialogs_, clock_, appFolder_});
        suite_ = std::make_unique<RecordingSuite>(*platform_, components_);
        suite_->settings.smtp = "mail.example.org";
        suite_->settings.email = "me@example.org";
    }

    // The window after its load steps, as the suite creates it at first use.
    Form2& Open()
    {
        form_ = std::make_unique<Form2>(*suite_);
        form_->Load();
        return *form_;
    }

    std::string Path(const std::string& name) const { return AppendName(appFolder_, name); }
    void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(WriteFileAtomic(Path(name), bytes)); }
    std::string Read(const std::string& name) const { return ReadFileBytes(Path(name)).value_or("<missing>"); }

    QTemporaryDir dir_;
    std::string appFolder_;
    std::unique_ptr<SettingsStore> settings_;
    FakeCredentialStore credentials_;
    FakeLauncher launcher_;
    FakeDialogs dialogs_;
    FakeClock clock_;
    FakeComponentFactory components_;
    std::optional<Platform> platform_;
    std::unique_ptr<RecordingSuite> suite_;
    std::unique_ptr<Form2> form_;
};

inline std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace tess
