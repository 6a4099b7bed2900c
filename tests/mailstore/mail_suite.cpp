#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"

#include <algorithm>

namespace tess {

MailSuite::MailSuite(ComponentFactory* components)
    : components_(components ? components : &fakes)
{
    appFolder = dir_.path().toUtf8().toStdString();
    mailFolder = AppendName(appFolder, "mail");
    MakeFolder(mailFolder);
    settings = std::make_unique<SqliteSettingsStore>(AppendName(appFolder, "settings.sqlite3"));
    platform_ = std::make_unique<Platform>(Platform{*settings, credentials, launcher, dialogs, clock, appFolder});
    clock.now.day = 13;
    clock.now.hour = 19;
}

MailSuite::~MailSuite() = default;

void MailSuite::GetmailBtn()
{
    calls.push_back("GetmailBtn");
    if (onGetmail)
        onGetmail();
}

void MailSuite::DelBtn()
{
    calls.push_back("DelBtn");
    if (onDel)
        onDel();
}

void MailSuite::FillComposer(const std::string& to, const std::string& subject, const std::string& body)
{
    calls.push_back("FillComposer");
    composerTo = to;
    composerSubject = subject;
    composerBody = body;
}

void MailSuite::ReadComposer(std::string& to, std::string& subject, std::string& body)
{
    to = composerTo;
    subject = composerSubject;
    body = composerBody;
}

void MailSuite::ComposeQueue(const std::string& to, const std::string& subject, const std::string& body)
{
    calls.push_back("ComposeQueue");
    queued.push_back({to, subject, body});
}

int MailSuite::Count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace tess
