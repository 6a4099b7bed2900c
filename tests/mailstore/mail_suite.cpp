/*
 * Sets up a test's temporary application folder, platform and fixed clock, and builds the mail
 * view's widgets on its settings and mail folder.
 */
#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"

#include <QLineEdit>
#include <QPushButton>

namespace tess {

MailSuite::MailSuite(ComponentFactory* components)
    : TestPlatform<TestSettingsStore>(AppFolderIn::TempItself)
{
    mailFolder = AppendName(appFolder, "mail");
    MakeFolder(mailFolder);
    platform_ = std::make_unique<Platform>(Bind());
    Attach(*platform_, components ? *components : fakes);
    clock.now.day = 13;
    clock.now.hour = 19;
}

MailSuite::~MailSuite() = default;

MailViewControls MailSuite::MailView(QWidget* host, Webster* view)
{
    // The boxes and buttons get host as their Qt parent and are deleted with it; view is only
    // passed through.
    MailViewControls controls;
    controls.mailList = new MailList(host);
    controls.mailList->SetSource(settings.get(), mailFolder);
    controls.browserView = view;
    controls.FileEntryBox = new QLineEdit(host);
    for (int i = 0; i < 4; ++i) {
        controls.icons[i] = new QPushButton(host);
        controls.captions[i] = new QLineEdit(host);
    }
    return controls;
}

}  // namespace tess
