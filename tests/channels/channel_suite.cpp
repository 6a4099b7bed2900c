#include "tests/channels/channel_suite.h"

#include "channels/form11.h"
#include "shell/form1.h"

#include <QDir>

namespace tess {

ChannelSuite::ChannelSuite()
{
    appFolder = dir_.path().toUtf8().toStdString() + "/app";
    QDir().mkpath(QString::fromUtf8(appFolder));
    settings = std::make_unique<SqliteSettingsStore>(dir_.path().toUtf8().toStdString() + "/settings.sqlite3");
}

ChannelSuite::~ChannelSuite()
{
    suite_.reset();
    components_.reset();
}

AppSuite& ChannelSuite::Start(std::unique_ptr<FakeComponentFactory> factory)
{
    platform_.emplace(Platform{*settings, credentials, launcher, dialogs, clock, appFolder});
    components_ = factory ? std::move(factory) : std::make_unique<FakeComponentFactory>();
    suite_ = std::make_unique<AppSuite>(*platform_, *components_);
    suite_->Start(false);
    return *suite_;
}

FakeWebster& ChannelSuite::MainView()
{
    return static_cast<FakeWebster&>(*suite_->MainWindow()->Webster1);
}

FakeWebster& ChannelSuite::DirectoryFetcher()
{
    return static_cast<FakeWebster&>(*suite_->NewChannelForm()->Webster1);
}

FakeWebster& ChannelSuite::OfferFetcher()
{
    return static_cast<FakeWebster&>(*suite_->NewChannelForm()->Webster2);
}

}  // namespace tess
