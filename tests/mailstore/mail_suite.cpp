#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"

#include <QLineEdit>
#include <QPushButton>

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

MailViewControls MailSuite::MailView(QWidget* host, Webster* view)
{
    MailViewControls controls;
    controls.List1 = new MailList(host);
    controls.List1->SetSource(settings.get(), mailFolder);
    controls.Webster1 = view;
    controls.FileEntryBox = new QLineEdit(host);
    for (int i = 0; i < 4; ++i) {
        controls.icons[i] = new QPushButton(host);
        controls.captions[i] = new QLineEdit(host);
    }
    return controls;
}

}  // namespace tess
