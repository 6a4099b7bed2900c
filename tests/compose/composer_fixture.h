#pragma once

#include "compose/write_mail_window.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/recording_suite.h"
#include "tests/fakes/test_platform.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tess {

// The Write Mail window on fake components (or Factory's) and a recording suite, in a fresh
// application folder (where: inside the temporary folder or as it).
template <class Factory = FakeComponentFactory, AppFolderIn where = AppFolderIn::Subfolder>
class ComposerFixtureOn : public PlatformTest<> {
protected:
    ComposerFixtureOn()
        : PlatformTest<>(where)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(host_.Valid());
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(appFolder_ + "/queue")));
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(appFolder_ + "/mail")));
        platform_.emplace(host_.Bind());
        suite_ = std::make_unique<RecordingSuite>(*platform_, components_);
        suite_->settings.smtp = "mail.example.org";
        suite_->settings.email = "me@example.org";
    }

    // The window after its load steps, as the suite creates it at first use.
    WriteMailWindow& Open()
    {
        form_ = std::make_unique<WriteMailWindow>(*suite_);
        form_->Load();
        return *form_;
    }

    std::string Path(const std::string& name) const { return AppendName(appFolder_, name); }
    void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(WriteFileAtomic(Path(name), bytes)); }
    std::string Read(const std::string& name) const { return ReadFileBytes(Path(name)).value_or("<missing>"); }

    Factory components_;
    std::optional<Platform> platform_;
    std::unique_ptr<RecordingSuite> suite_;
    std::unique_ptr<WriteMailWindow> form_;
};

using ComposerFixture = ComposerFixtureOn<>;

inline std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace tess
