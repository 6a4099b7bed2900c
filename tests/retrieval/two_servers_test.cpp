// An account with its incoming and outgoing servers on two different addresses, set up through
// the preferences window as a user would: the check reaches the one, the send the other.
#include "app/app_suite.h"
#include "components/curl_pop_control.h"
#include "components/curl_smtp_control.h"
#include "components/qt_host_lookup.h"
#include "compose/write_mail_window.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "shell/preferences_window.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/servers/dovecot_server.h"
#include "tests/servers/smtp_sink_server.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tess {
namespace {

// The real mail controls and host lookup; fakes for the rest.
class MailFactory : public FakeComponentFactory {
public:
    std::unique_ptr<PopControl> CreatePop() override { return std::make_unique<CurlPopControl>(); }
    std::unique_ptr<HostLookup> CreateHostLookup() override { return std::make_unique<QtHostLookup>(); }
    std::unique_ptr<SmtpControl> CreateSmtp(SettingsStore& settings, std::function<std::string()> password) override
    {
        return std::make_unique<CurlSmtpControl>(settings, std::move(password));
    }
};

bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

TEST(TwoServersTest, CheckAndSendEachReachTheirOwnServer)
{
    DovecotServer incoming(0, "test", "secret", true, "127.0.0.2");
    ASSERT_TRUE(incoming.Running()) << incoming.Log();
    SmtpSinkServer::Options options;
    options.host = "127.0.0.3";
    options.user = "test";
    options.password = "secret";
    SmtpSinkServer outgoing(options);
    ASSERT_TRUE(outgoing.Running()) << outgoing.Log();
    incoming.AddMessage("From: Ann <ann@example.org>\r\nSubject: Fetched\r\n\r\nFrom the incoming server.\r\n");

    QTemporaryDir dir;
    const std::string appFolder = dir.path().toUtf8().toStdString();
    SqliteSettingsStore settings(appFolder + "/settings.sqlite3");
    // A certificate of its own for the incoming server; the first-run question asked before.
    settings.Write("Settings", "MailCaFile", incoming.CaFile());
    settings.Write("Settings", "Accessed", "1");
    FakeCredentialStore credentials;
    FakeLauncher launcher;
    FakeDialogs dialogs;
    FakeClock clock;
    MailFactory factory;
    Platform platform{settings, credentials, launcher, dialogs, clock, appFolder};
    AppSuite suite(platform, factory);
    suite.Start(false);

    suite.ShowPreferences();
    PreferencesWindow& prefs = *suite.Preferences();
    prefs.name_txt->setText(QStringLiteral("Jo Reader"));
    prefs.email_txt->setText(QStringLiteral("jo@example.net"));
    prefs.mailhost_txt->setText(QStringLiteral("127.0.0.2"));
    prefs.smtp_txt->setText(QStringLiteral("127.0.0.3"));
    prefs.user_txt->setText(QStringLiteral("test"));
    prefs.protocol_box->setCurrentIndex(prefs.protocol_box->findText(QStringLiteral("POP3")));
    prefs.popport_txt->setText(QString::number(incoming.Pop3Port()));
    prefs.smtpport_txt->setText(QString::number(outgoing.Port()));
    prefs.save_btn->click();
    // Kept for this run only (Save forgets it unless "Save Password" is ticked).
    suite.MailPassword() = "secret";

    suite.GetmailBtn();
    ASSERT_TRUE(WaitFor([&] { return !dialogs.Messages().empty(); }));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    EXPECT_TRUE(incoming.Messages().empty());
    EXPECT_EQ(settings.ReadSection("Mail").size(), 1u);

    suite.FillComposer("bob@example.org", "Sent", "To the outgoing server.");
    suite.ComposerWindow().Send();
    ASSERT_TRUE(WaitFor([&] { return !outgoing.Messages().empty(); })) << outgoing.Log();
    EXPECT_EQ(outgoing.Messages()[0].recipients, std::vector<std::string>{"bob@example.org"});
    EXPECT_EQ(outgoing.Messages()[0].login, "test");
    // Nothing went to the other server: its mailbox holds nothing new.
    EXPECT_TRUE(incoming.Messages().empty());
}

}  // namespace
}  // namespace tess
