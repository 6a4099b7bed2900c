// Whole check cycles: the mail check window with the real POP3 and IMAP controls against dovecot
// on loopback. Timers are ticked by hand; only the server's answers are waited for.
#include "components/curl_imap_control.h"
#include "components/curl_pop_control.h"
#include "retrieval/fetched_record.h"
#include "retrieval/mail_check_window.h"
#include "tests/mailstore/mail_suite.h"
#include "tests/servers/cutting_proxy.h"
#include "tests/servers/dovecot_server.h"

#include "platform/paths.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// Fakes for everything but the mail controls.
class CurlPopFactory : public FakeComponentFactory {
public:
    std::unique_ptr<PopControl> CreatePop() override { return std::make_unique<CurlPopControl>(); }
    std::unique_ptr<PopControl> CreateImap() override { return std::make_unique<CurlImapControl>(); }
};

std::string Mail(const std::string& subject, const std::string& body = "Hello.")
{
    return "From: Ann Lee <ann@example.org>\r\nSubject: " + subject + "\r\n\r\n" + body + "\r\n";
}

class MailCheckServerBase : public ::testing::Test {
protected:
    void Start(const std::string& protocol, bool uidplus = true)
    {
        imap_ = protocol == kImapProtocol;
        server_ = std::make_unique<DovecotServer>(0, "test", "secret", uidplus);
        ASSERT_TRUE(server_->Running()) << server_->Log();
        suite_.live.smtp = "localhost";
        suite_.live.user = server_->User();
        suite_.live.mailProtocol = protocol;
        suite_.password = server_->Password();
        suite_.settings->Write("Settings", "Smtp", "localhost");
        suite_.settings->Write("Settings", "MailCaFile", server_->CaFile());
        SetPort(IncomingPort());
    }

    int IncomingPort() const { return imap_ ? server_->ImapPort() : server_->Pop3Port(); }
    void SetPort(int port) { suite_.live.popPort = std::to_string(port); }

    // Runs one cycle to its end (or until it stops on a message box) and returns its statuses.
    std::vector<std::string> RunCycle()
    {
        form_ = std::make_unique<MailCheckWindow>(suite_);
        factory_.lookups.back()->addresses = {{"localhost", "127.0.0.1"}};
        std::vector<std::string> statuses;
        QObject::connect(form_->statusBox, &QPlainTextEdit::textChanged,
                         [&] { statuses.push_back(form_->statusBox->toPlainText().toUtf8().toStdString()); });
        form_->Open();
        for (QTimer* timer : {form_->busyRetryTimer, form_->byteCountTimer, form_->logonTimer, form_->deleteRetryTimer})
            timer->setInterval(3600 * 1000);  // ticked below, never by the clock
        QSignalSpy deletes(form_->popControl, &PopControl::DeleteDone);
        const std::size_t messagesBefore = suite_.dialogs.Messages().size();
        form_->LogonTick();
        QElapsedTimer elapsed;
        elapsed.start();
        int handled = 0;
        while (!form_->Closed() && suite_.dialogs.Messages().size() == messagesBefore && elapsed.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (deletes.count() > handled) {
                ++handled;
                if (form_->deleteRetryTimer->isActive())
                    form_->DeleteRetryTick();
                else if (form_->busyRetryTimer->isActive())
                    form_->BusyRetryTick();
            }
            if (form_->busyRetryTimer->isActive() && suite_.dialogs.Messages().size() == messagesBefore + 1)
                break;
            // The log-on tried once more.
            if (form_->logonTimer->isActive())
                form_->LogonTick();
        }
        // The window closes and its control ends the session.
        form_.reset();
        return statuses;
    }

    std::vector<std::string> MailFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(suite_.mailFolder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    bool imap_ = false;
    std::unique_ptr<DovecotServer> server_;
    CurlPopFactory factory_;
    MailSuite suite_{&factory_};
    std::unique_ptr<MailCheckWindow> form_;
};

// Every check runs the same for POP3 and IMAP.
class MailCheckServerTest : public MailCheckServerBase, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { Start(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Protocols, MailCheckServerTest, ::testing::Values(kPop3Protocol, kImapProtocol),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(MailCheckServerTest, EmptyMailbox)
{
    RunCycle();
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    EXPECT_TRUE(MailFiles().empty());
    EXPECT_EQ(suite_.Count("OldmailBtn"), 0);
}

TEST_P(MailCheckServerTest, ThreeMessagesStoredIndexedAndDeleted)
{
    for (const char* subject : {"One", "Two", "Three </b>"})
        server_->AddMessage(Mail(subject));
    suite_.clock.now.minute = 7;
    const auto statuses = RunCycle();
    std::vector<std::string> expected = {"Contacting Mail Server", "Contacting Mail Server", "Logged On"};
    for (int n = 1; n <= 3; ++n) {
        expected.push_back("Receiving Mail");
        expected.push_back("Message #" + std::to_string(n) + " Saved");
    }
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    EXPECT_EQ(suite_.Count("OldmailBtn"), 1);
    // One clock reading for all three: the names are kept apart by their suffixes.
    EXPECT_EQ(MailFiles(), (std::vector<std::string>{"+1370-1.txt", "+1370.htm", "+1370.txt"}));
    EXPECT_EQ(ReadFileBytes(suite_.mailFolder + "/+1370.txt").value_or(""), Mail("One") + "\r\n");
    const auto index = suite_.settings->ReadSection("Mail");
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[0].first, " Ann Lee <ann@exampl.... One");
    EXPECT_EQ(index[1].first, " Ann Lee <ann@exampl.... Two");
    EXPECT_EQ(index[2].first, ".... Three </b>");  // the HTML kind hides its first header line
    EXPECT_TRUE(server_->Messages().empty());
    // QUIT was confirmed: nothing is left to guard against.
    EXPECT_TRUE(suite_.settings->ReadSection(kFetchedSection).empty());
}

TEST_P(MailCheckServerTest, TinyMessageFirstIsStoredAndTheRestFollow)
{
    server_->AddMessage("Hi\r\n\r\nx\r\n");  // 10 bytes
    server_->AddMessage(Mail("Two"));
    server_->AddMessage(Mail("Three"));
    RunCycle();
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    EXPECT_EQ(MailFiles().size(), 3u);
    EXPECT_EQ(suite_.settings->ReadSection("Mail").size(), 3u);
    EXPECT_TRUE(server_->Messages().empty());
}

TEST_P(MailCheckServerTest, LeaveACopyStoresEachMessageOnce)
{
    suite_.live.leaveOnServer = true;
    for (const char* subject : {"One", "Two", "Three"})
        server_->AddMessage(Mail(subject));
    RunCycle();
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    RunCycle();
    EXPECT_EQ(suite_.dialogs.Messages().size(), 1u);  // nothing new the second time
    EXPECT_EQ(MailFiles().size(), 3u);
    EXPECT_EQ(server_->Messages().size(), 3u);

    // A new message is the only one fetched; then, without "Leave a copy", the ones fetched
    // already are deleted without being stored again.
    server_->AddMessage(Mail("Four"));
    RunCycle();
    EXPECT_EQ(MailFiles().size(), 4u);
    EXPECT_EQ(server_->Messages().size(), 4u);
    suite_.live.leaveOnServer = false;
    RunCycle();
    EXPECT_EQ(MailFiles().size(), 4u);
    EXPECT_EQ(suite_.settings->ReadSection("Mail").size(), 4u);
    EXPECT_TRUE(server_->Messages().empty());
    EXPECT_TRUE(suite_.settings->ReadSection(kFetchedSection).empty());
}

TEST_P(MailCheckServerTest, WrongPassword)
{
    server_->AddMessage(Mail("Kept"));
    suite_.password = "wrong";
    RunCycle();
    EXPECT_EQ(suite_.dialogs.Messages(),
              std::vector<std::string>{"ERROR (Logon):  224 - The mail server refused the user name or password."});
    EXPECT_EQ(server_->Messages().size(), 1u);

    // The next check asks for the password again.
    suite_.dialogs.shown.clear();
    suite_.dialogs.answers = {server_->Password()};
    RunCycle();
    ASSERT_FALSE(suite_.dialogs.shown.empty());
    EXPECT_EQ(suite_.dialogs.shown[0].kind, "masked");
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    EXPECT_TRUE(server_->Messages().empty());
}

TEST_P(MailCheckServerTest, UnwritableMailFolderLeavesMailOnServer)
{
    server_->AddMessage(Mail("Kept"));
    std::filesystem::remove_all(suite_.mailFolder);
    RunCycle();
    ASSERT_EQ(suite_.dialogs.Messages().size(), 1u);
    EXPECT_EQ(server_->Messages().size(), 1u);
}

TEST_P(MailCheckServerTest, DroppedConnectionMessageComesAgainNextCycle)
{
    const std::string big = Mail("Big", std::string(400000, 'b'));
    server_->AddMessage(big);
    {
        CuttingProxy proxy(IncomingPort(), 150000);
        SetPort(proxy.Port());
        suite_.settings->Write("Settings", "MailCaFile", server_->CaFile());
        RunCycle();
        EXPECT_EQ(proxy.Cuts(), 1);
    }
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"ERROR (GetMail):  101"});
    EXPECT_TRUE(MailFiles().empty());
    EXPECT_EQ(server_->Messages().size(), 1u);

    suite_.dialogs.shown.clear();
    SetPort(IncomingPort());
    RunCycle();
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    ASSERT_EQ(MailFiles().size(), 1u);
    EXPECT_TRUE(ReadFileBytes(suite_.mailFolder + "/" + MailFiles()[0]).value_or("") == big + "\r\n");
    EXPECT_TRUE(server_->Messages().empty());
}

TEST_P(MailCheckServerTest, StartTlsSessionIsEncrypted)
{
    server_->AddMessage(Mail("Private"));
    RunCycle();
    EXPECT_EQ(MailFiles().size(), 1u);
    EXPECT_NE(server_->Log().find(", TLS,"), std::string::npos);
}

TEST_P(MailCheckServerTest, TwentyMegabyteMessage)
{
    std::string body;
    while (body.size() < 20u * 1024 * 1024)
        body += "A long line of a large message, sent to see that nothing is lost on the way.\r\n";
    const std::string big = Mail("Large", body);
    server_->AddMessage(big);
    RunCycle();
    ASSERT_EQ(MailFiles().size(), 1u);
    EXPECT_TRUE(ReadFileBytes(suite_.mailFolder + "/" + MailFiles()[0]).value_or("") == big + "\r\n");
    EXPECT_TRUE(server_->Messages().empty());
}

// Flushing what the check stored failed: the connection is dropped, so the server makes no
// deletion final, and the next check lists nothing twice.
TEST_P(MailCheckServerTest, FailedFlushLeavesEveryMessageOnTheServer)
{
    for (const char* subject : {"One", "Two"})
        server_->AddMessage(Mail(subject));
    suite_.settings->failSync = true;
    RunCycle();
    ASSERT_EQ(suite_.dialogs.Messages().size(), 1u);
    EXPECT_NE(suite_.dialogs.Messages()[0].find("The mail folder could not be written."), std::string::npos);
    EXPECT_EQ(server_->Messages().size(), 2u);

    suite_.settings->failSync = false;
    suite_.dialogs.shown.clear();
    RunCycle();
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    EXPECT_EQ(suite_.settings->ReadSection("Mail").size(), 2u);
    EXPECT_EQ(MailFiles().size(), 2u);
    EXPECT_TRUE(server_->Messages().empty());
}

// A port that accepts the connection and closes it without a greeting: one try more, then one
// box; no check starts by itself.
TEST_P(MailCheckServerTest, ServerThatClosesAtOnceGivesOneBox)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    int accepted = 0;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            ++accepted;
            socket->close();
            socket->deleteLater();
        }
    });
    SetPort(listener.serverPort());
    RunCycle();
    EXPECT_EQ(suite_.dialogs.Messages().size(), 1u);
    EXPECT_LE(accepted, 2);
    EXPECT_EQ(suite_.Count("GetmailBtn"), 0);
}

class ImapCheckServerTest : public MailCheckServerBase {};

// Messages left on the server stay unseen there: fetching reads them without a mark.
TEST_F(ImapCheckServerTest, LeaveACopyKeepsMessagesUnseen)
{
    Start(kImapProtocol);
    suite_.live.leaveOnServer = true;
    const std::string dotted = "From: Ann <ann@example.org>\r\nSubject: Dots\r\n\r\n.\r\n..\r\n.x\r\n";
    server_->AddMessage(dotted);
    server_->AddMessage(Mail("Two"));
    RunCycle();
    RunCycle();
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    ASSERT_EQ(MailFiles().size(), 2u);
    // Byte-exact: the stored file is the message as the POP3 check stores it.
    const auto index = suite_.settings->ReadSection("Mail");
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(ReadFileBytes(suite_.mailFolder + "/" + index[0].second).value_or(""), dotted + "\r\n");
    EXPECT_EQ(server_->Flags(), (std::vector<std::string>{"", ""}));
}

// What another client marked \Deleted is neither fetched nor removed, with UIDPLUS or without.
TEST_F(ImapCheckServerTest, MessagesMarkedDeletedElsewhereStay)
{
    for (const bool uidplus : {true, false}) {
        SCOPED_TRACE(uidplus);
        Start(kImapProtocol, uidplus);
        suite_.dialogs.shown.clear();
        const std::size_t before = MailFiles().size();
        server_->AddMessage(Mail("Marked elsewhere"), "T");
        server_->AddMessage(Mail(uidplus ? "Mine" : "Mine too"));
        RunCycle();
        EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
        EXPECT_EQ(MailFiles().size(), before + 1);
        ASSERT_FALSE(server_->Messages().empty());
        EXPECT_EQ(server_->Messages()[0], Mail("Marked elsewhere"));
        // Without UID EXPUNGE our message stays flagged: EXPUNGE would take the other one too.
        const std::vector<std::string> flagged = uidplus ? std::vector<std::string>{"T"} : std::vector<std::string>{"T", "T"};
        EXPECT_EQ(server_->Flags(), flagged);
        // Flagged, it is not new mail the next time.
        RunCycle();
        EXPECT_EQ(MailFiles().size(), before + 1);
    }
}

// A session cut between flagging its messages \Deleted and expunging them: the next check
// removes those it stored, without storing them again, and leaves one it never stored.
TEST_F(ImapCheckServerTest, MessagesFlaggedByACutSessionGoNextTime)
{
    Start(kImapProtocol);
    suite_.live.leaveOnServer = true;
    server_->AddMessage(Mail("Stored here"));
    RunCycle();
    ASSERT_EQ(MailFiles().size(), 1u);
    server_->AddMessage(Mail("Deleted elsewhere"));
    server_->MarkAllDeleted();

    suite_.live.leaveOnServer = false;
    suite_.dialogs.shown.clear();
    RunCycle();
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    EXPECT_EQ(MailFiles().size(), 1u);
    EXPECT_EQ(suite_.settings->ReadSection("Mail").size(), 1u);
    EXPECT_EQ(server_->Messages(), std::vector<std::string>{Mail("Deleted elsewhere")});
}

}  // namespace
}  // namespace tess
