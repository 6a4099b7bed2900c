#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"

namespace tess {

MailSuite::MailSuite(ComponentFactory* components)
{
    appFolder = dir_.path().toUtf8().toStdString();
    mailFolder = AppendName(appFolder, "mail");
    MakeFolder(mailFolder);
    settings = std::make_unique<TestSettingsStore>(AppendName(appFolder, "settings.sqlite3"));
    platform_ = std::make_unique<Platform>(Platform{*settings, credentials, launcher, dialogs, clock, appFolder});
    Attach(*platform_, components ? *components : fakes);
    clock.now.day = 13;
    clock.now.hour = 19;
}

MailSuite::~MailSuite() = default;

}  // namespace tess
