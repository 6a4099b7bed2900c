// A password-protected message from the Write Mail window to the decrypted copy in the mail list:
// sealed in the window, sent through the real SMTP control to an aiosmtpd sink, put into a
// dovecot mailbox, fetched by a mail check with the real POP3 control, opened with its password.
#include "app/app_suite.h"
#include "components/curl_pop_control.h"
#include "components/curl_smtp_control.h"
#include "compose/write_mail_window.h"
#include "mailstore/cipher.h"
#include "mailstore/mail_list.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "retrieval/mail_check_window.h"
#include "shell/main_window.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/servers/dovecot_server.h"
#include "tests/servers/smtp_sink_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

class RealMailFactory : public FakeComponentFactory {
public:
    std::unique_ptr<PopControl> CreatePop() override { return std::make_unique<CurlPopControl>(); }
    std::unique_ptr<SmtpControl> CreateSmtp(SettingsStore& settings, std::function<std::string()> password) override
    {
        return std::make_unique<CurlSmtpControl>(settings, std::move(password));
    }
    std::unique_ptr<HostLookup> CreateHostLookup() override
    {
        auto lookup = FakeComponentFactory::CreateHostLookup();
        lookups.back()->addresses["localhost"] = "127.0.0.1";
        return lookup;
    }
};

const std::string kPassword = "lantern-47";
// UTF-8 text and a tag, as the window holds it.
const std::string kBody = "<b>Grüße</b> aus Köln, 40 \xE2\x82\xAC\r\nam Freitag um 9.";

class SealedRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(SealedRoundTrip, ComposeSendFetchOpen)
{
    const bool html = GetParam();
    // Sending makes the application folder current; an earlier run's folder is gone by now.
    QDir::setCurrent(QDir::tempPath());
    DovecotServer pop;
    ASSERT_TRUE(pop.Running()) << pop.Log();
    SmtpSinkServer::Options sinkOptions;
    sinkOptions.user = pop.User();  // the suite logs on to both with the one account
    sinkOptions.password = pop.Password();
    SmtpSinkServer sink(sinkOptions);
    ASSERT_TRUE(sink.Running()) << sink.Log();

    QTemporaryDir dir;
    const std::string appFolder = dir.path().toUtf8().toStdString();
    SqliteSettingsStore settings(appFolder + "/settings.sqlite3");
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"Smtp", "localhost"},
             {"User", pop.User()},
             {"Email", "ann@example.org"},
             {"PopPort", std::to_string(pop.Pop3Port())},
             {"SmtpPort", std::to_string(sink.Port())},
             {"MailCaFile", pop.CaFile()}})
        settings.Write("Settings", key, value);
    FakeDialogs dialogs;
    FakeClock clock;
    clock.now.month = 3;
    clock.now.day = 9;
    clock.now.minute = 41;
    FakeLauncher launcher;
    FakeCredentialStore credentials;
    RealMailFactory factory;
    Platform platform{settings, credentials, launcher, dialogs, clock, appFolder};
    AppSuite suite(platform, factory);
    suite.Start(false);
    suite.MailPassword() = pop.Password();

    // Write, seal, send.
    WriteMailWindow& composer = suite.ComposerWindow();
    composer.Fill("bob@example.org", "Meeting", kBody);
    (html ? composer.html_option : composer.textonly_option)->click();
    dialogs.answers = {kPassword};
    composer.encrypted_option->click();
    QSignalSpy status(composer.smtpControl, &SmtpControl::SendStatus);
    composer.Send();
    ASSERT_TRUE(status.wait(30000)) << sink.Log() << ::testing::PrintToString(dialogs.Messages());
    ASSERT_EQ(status.takeFirst().at(0).toInt(), 0) << sink.Log();
    const auto sent = sink.Messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.find(kPassword), std::string::npos);
    EXPECT_EQ(sent[0].bytes.find("Freitag"), std::string::npos);

    // Delivered to the mailbox and fetched.
    pop.AddMessage(sent[0].bytes);
    const std::size_t before = dialogs.shown.size();
    suite.GetmailBtn();
    QElapsedTimer elapsed;
    elapsed.start();
    while (dialogs.shown.size() == before && elapsed.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(dialogs.Messages().back(), "You have new mail");
    MailList* list = suite.Main()->mailList;
    ASSERT_EQ(list->count(), 1);

    // Opened with the password: the decrypted copy is a new row of the mail list.
    dialogs.answers = {kPassword};
    list->setCurrentRow(0);
    Q_EMIT list->RowActivated(0);
    const std::string copyPath = appFolder + "/mail/D3941.HTM";
    EXPECT_EQ(dialogs.Messages().back(), "Decrypted Message Saved As: " + copyPath);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->TextAt(1), QStringLiteral("DECRYPTED:D3941.HTM...."));
    const std::string copy = ReadFileBytes(copyPath).value_or("");
    EXPECT_NE(copy.find("\r\n<hr>" + kBody + "*DECRYPTED*\r\n"), std::string::npos) << copy;

    // The password is in no file the program wrote.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(appFolder)) {
        if (!entry.is_regular_file())
            continue;
        EXPECT_EQ(ReadFileBytes(entry.path().string()).value_or("").find(kPassword), std::string::npos)
            << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(HtmlAndTextOnly, SealedRoundTrip, ::testing::Bool());

}  // namespace
}  // namespace tess
