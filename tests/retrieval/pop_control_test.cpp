// The POP3 control on libcurl against dovecot on loopback.
#include "components/curl_mail_control.h"
#include "components/curl_pop_control.h"
#include "tests/servers/cutting_proxy.h"
#include "tests/servers/dovecot_server.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// The closing CRLF belongs to the message, so tests can compare this string byte for byte with
// what the control delivers and what the server stores.
std::string Message(const std::string& subject, const std::string& body)
{
    return "From: Ann Lee <ann@example.org>\r\nSubject: " + subject + "\r\n\r\n" + body + "\r\n";
}

// GoogleTest builds a new fixture for each test, so each one starts with its own server and the
// mailbox it fills itself. A server that is not running fails in SetUp, which keeps the test body
// from running.
class PopControlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Running()) << server_.Log(); }

    // Port 0 means the server's own POP3 port; another value puts something in between, such as
    // the cutting proxy. The account and TLS fields are plain members, so a test can still change
    // them before it calls Logon.
    std::unique_ptr<CurlPopControl> Control(int port = 0)
    {
        auto pop = std::make_unique<CurlPopControl>();
        pop->AccountUser = server_.User();
        pop->AccountPassword = server_.Password();
        pop->ServerAddress = "127.0.0.1";
        pop->ServerName = "localhost";
        pop->ServerPort = port ? port : server_.Pop3Port();
        pop->TrustedCaFile = server_.CaFile();
        return pop;
    }

    int Logon(CurlPopControl& pop)
    {
        // The spy's wait sees only signals that arrive after it has started, so this relies on
        // LogonDone coming through the event loop and not from inside SetPopCommand. The result -1
        // stands for no answer within 20 s, apart from the control's own codes.
        QSignalSpy done(&pop, &PopControl::LogonDone);
        pop.SetPopCommand(PopControl::Logon);
        if (!done.wait(20000))
            return -1;
        return pop.LogonResult;
    }

    // The text and code of the answer to RetrieveMessage(n).
    std::pair<std::string, int> Retrieve(CurlPopControl& pop, int n)
    {
        // The code stays -1 if no answer comes, which is why the result of wait can be ignored
        // below.
        std::pair<std::string, int> answer{"", -1};
        auto connection = QObject::connect(&pop, &PopControl::MessageReceived,
                                           [&](const std::string& text, int code) { answer = {text, code}; });
        QSignalSpy done(&pop, &PopControl::MessageReceived);
        pop.RetrieveMessage(n);
        done.wait(60000);
        // The lambda writes to a local of this call, so it must be gone before the return; a late
        // answer would otherwise write into a dead stack frame.
        QObject::disconnect(connection);
        return answer;
    }

    int Delete(CurlPopControl& pop)
    {
        // DeleteLast carries no number: it applies to the message retrieved last, so callers run
        // Retrieve first. The value returned is the signal's own code, for example 0, or 57
        // without a logon.
        QSignalSpy done(&pop, &PopControl::DeleteDone);
        pop.SetPopCommand(PopControl::DeleteLast);
        if (!done.wait(20000))
            return -1;
        return done.at(0).at(0).toInt();
    }

    // The server's messages once it holds `count` of them, or after 20 s. Closing the control
    // leaves a QUIT still under way to its worker when the machine is slow.
    std::vector<std::string> MessagesSettledAt(std::size_t count)
    {
        QElapsedTimer timer;
        timer.start();
        auto messages = server_.Messages();
        // On a timeout the last list read is returned as it is, so the caller's size check fails
        // with the real count instead of hanging here.
        while (messages.size() != count && timer.elapsed() < 20000) {
            QThread::msleep(50);
            messages = server_.Messages();
        }
        return messages;
    }

    // Controls are locals of the test bodies and so are destroyed before this member, which leaves
    // the server up while they close their sessions.
    DovecotServer server_;
};

TEST_F(PopControlTest, EmptyMailboxAnswers227)
{
    auto pop = Control();
    EXPECT_EQ(Logon(*pop), 0);
    EXPECT_EQ(pop->MessageCount, 0);
    EXPECT_TRUE(pop->UniqueIds.empty());
    EXPECT_EQ(Retrieve(*pop, 1).second, 227);
}

TEST_F(PopControlTest, RetrievesDeletesAndQuitMakesItFinal)
{
    // The second body has lines that begin with dots. POP3 doubles such a dot in transit and ends
    // a message with a lone dot, so this text comes back intact only if the doubling is undone.
    const std::vector<std::string> sent = {Message("One", "first"), Message("Two", ".a line with a dot\r\n.."),
                                           Message("Three", "third")};
    for (const std::string& m : sent)
        server_.AddMessage(m);
    auto pop = Control();
    ASSERT_EQ(Logon(*pop), 0);
    for (int n = 1; n <= 3; ++n) {
        // Set back so that the check below concerns this message alone, not the ones before it.
        pop->ReceivedBytes = 0;
        const auto [text, code] = Retrieve(*pop, n);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(text, sent[n - 1]);
        // The count equals the size of the message as stored, so neither doubled dots nor the
        // closing dot line may be included.
        EXPECT_EQ(pop->ReceivedBytes, static_cast<long>(sent[n - 1].size()));
        EXPECT_EQ(Delete(*pop), 0);
    }
    // Until the session ends the server keeps the messages.
    EXPECT_EQ(server_.Messages().size(), 3u);
    EXPECT_EQ(Retrieve(*pop, 4).second, 227);
    // No Quit was sent: destroying the control must itself end the session properly, since POP3
    // carries out deletions at QUIT.
    pop.reset();
    EXPECT_TRUE(MessagesSettledAt(0).empty());
}

// The control reads messages ahead of the requests (small ones several at a time, a large one
// whole): whatever order the caller takes them in, each answer is the message asked for.
TEST_F(PopControlTest, MessagesReadAheadAnswerInAnyOrder)
{
    // Messages 3 and 6 have bodies of 200000 bytes, the others 3000, so both ways of reading ahead
    // are mixed. The filling letter runs from b to h, which makes a mixed-up answer visible.
    std::vector<std::string> sent;
    for (int n = 1; n <= 7; ++n)
        sent.push_back(Message("Number " + std::to_string(n), std::string(n % 3 == 0 ? 200000 : 3000, 'a' + n)));
    for (const std::string& m : sent)
        server_.AddMessage(m);
    auto pop = Control();
    ASSERT_EQ(Logon(*pop), 0);
    const auto take = [&](int n) {
        SCOPED_TRACE(n);
        const auto [text, code] = Retrieve(*pop, n);
        EXPECT_EQ(code, 0);
        // A plain comparison prints the size on failure; EXPECT_EQ would print up to 200000
        // characters.
        EXPECT_TRUE(text == sent[n - 1]) << text.size();
    };
    take(1);
    EXPECT_EQ(Delete(*pop), 0);
    take(2);
    QSignalSpy deleted(pop.get(), &PopControl::DeleteDone);
    pop->DeleteMessage(3);  // read ahead, never asked for
    ASSERT_TRUE(deleted.wait(20000));
    EXPECT_EQ(deleted.at(0).at(0).toInt(), 0);
    take(5);  // passing over 4
    take(4);  // and back to it
    take(7);
    take(6);
    EXPECT_EQ(Retrieve(*pop, 8).second, 227);
    pop.reset();
    // Seven were stored and 1 and 3 deleted, so five stay and the first of them is number 2, at
    // sent[1]. Reading a message ahead or passing over it must not delete it.
    const auto left = MessagesSettledAt(5);
    ASSERT_EQ(left.size(), 5u);
    EXPECT_TRUE(left[0] == sent[1]);
}

TEST_F(PopControlTest, UniqueIdsDeleteByNumberAndQuit)
{
    for (const char* subject : {"One", "Two", "Three"})
        server_.AddMessage(Message(subject, "text"));
    auto pop = Control();
    ASSERT_EQ(Logon(*pop), 0);
    EXPECT_EQ(pop->MessageCount, 3);
    ASSERT_EQ(pop->UniqueIds.size(), 3u);
    // UniqueIds is indexed by message number, starting at 1 and not at 0.
    EXPECT_FALSE(pop->UniqueIds[1].empty());
    EXPECT_NE(pop->UniqueIds[1], pop->UniqueIds[2]);

    QSignalSpy deleted(pop.get(), &PopControl::DeleteDone);
    pop->DeleteMessage(2);  // never fetched
    ASSERT_TRUE(deleted.wait(20000));
    EXPECT_EQ(deleted.at(0).at(0).toInt(), 0);

    // QUIT is answered, and the deletion is final before the control goes.
    QSignalSpy quit(pop.get(), &PopControl::QuitDone);
    pop->SetPopCommand(PopControl::Quit);
    ASSERT_TRUE(quit.wait(20000));
    EXPECT_EQ(quit.at(0).at(0).toInt(), 0);
    // Read once without polling, unlike after a plain close: QuitDone with code 0 promises that
    // the server has already removed the message.
    const auto left = server_.Messages();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1], Message("Three", "text"));

    // A new session lists the ids the messages kept.
    auto again = Control();
    ASSERT_EQ(Logon(*again), 0);
    EXPECT_EQ(again->MessageCount, 2);
    ASSERT_EQ(again->UniqueIds.size(), 2u);
    // The ids outlast the session while the numbers do not: with 2 deleted, the former message 3
    // is now number 2 under its old id. The first control is still alive, so its list can serve
    // for the comparison.
    EXPECT_EQ(again->UniqueIds[1], pop->UniqueIds[1]);
    EXPECT_EQ(again->UniqueIds[2], pop->UniqueIds[3]);
}

TEST_F(PopControlTest, DeletionAskedBeforeClosingIsCarriedOut)
{
    server_.AddMessage(Message("One", "first"));
    server_.AddMessage(Message("Two", "second"));
    auto pop = Control();
    ASSERT_EQ(Logon(*pop), 0);
    ASSERT_EQ(Retrieve(*pop, 1).second, 0);
    pop->SetPopCommand(PopControl::DeleteLast);
    // The control goes while the deletion is still under way, so its closing has to finish that
    // request before QUIT; dropping it would leave two messages.
    pop.reset();  // closed before DeleteDone came
    const auto left = MessagesSettledAt(1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], Message("Two", "second"));
}

TEST_F(PopControlTest, WrongPasswordIsTheLogonError)
{
    auto pop = Control();
    pop->AccountPassword = "wrong";
    // The same 224 that the table at the end gives for CURLE_LOGIN_DENIED during a logon.
    EXPECT_EQ(Logon(*pop), 224);
}

TEST_F(PopControlTest, RequestsWhileBusyAnswer11000)
{
    server_.AddMessage(Message("One", std::string(200000, 'x')));
    auto pop = Control();
    ASSERT_EQ(Logon(*pop), 0);
    std::vector<int> codes;
    QObject::connect(pop.get(), &PopControl::MessageReceived,
                     [&](const std::string&, int code) { codes.push_back(code); });
    QSignalSpy deletes(pop.get(), &PopControl::DeleteDone);
    QSignalSpy received(pop.get(), &PopControl::MessageReceived);
    // The three calls follow each other with no event loop in between, so the first retrieval is
    // still unanswered when the other two are made. Both are refused with 11000 and leave the
    // running retrieval alone, which still ends with 0.
    pop->RetrieveMessage(1);
    pop->RetrieveMessage(2);
    pop->SetPopCommand(PopControl::DeleteLast);
    // The count is tested before waiting because both answers may arrive during one wait; another
    // wait would then sit out its 20 s for a third signal.
    while (received.count() < 2 && received.wait(20000)) {
    }
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], 11000);  // the second request's own answer comes first
    EXPECT_EQ(codes[1], 0);
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.at(0).at(0).toInt(), 11000);
}

TEST_F(PopControlTest, RequestsBeforeLogonAnswerNotConnected)
{
    auto pop = Control();
    EXPECT_EQ(Retrieve(*pop, 1).second, 57);
    // Getting 57 and not -1 shows that a refused request is still answered by a signal, so a
    // caller waiting for one is not left hanging.
    EXPECT_EQ(Delete(*pop), 57);
}

TEST_F(PopControlTest, StartTlsWithTheServerCertificate)
{
    server_.AddMessage(Message("Secret", "over TLS"));
    auto pop = Control();
    ASSERT_EQ(Logon(*pop), 0);
    EXPECT_EQ(Retrieve(*pop, 1).first, Message("Secret", "over TLS"));
    // TLS is not required for a loopback address, as TlsRules shows, so a successful logon alone
    // would not prove encryption; the server's log does.
    EXPECT_NE(server_.Log().find(", TLS,"), std::string::npos);
}

TEST_F(PopControlTest, UntrustedCertificateRefused)
{
    auto pop = Control();
    pop->TrustedCaFile.clear();
    EXPECT_NE(Logon(*pop), 0);
    // The server saw no login, so the refusal came before one was completed. Although loopback
    // does not require TLS, a failed certificate check must not lead to a second try in plain
    // text.
    EXPECT_EQ(server_.Log().find("Login: user=<test>"), std::string::npos);
}

TEST(PopControlTls, ImplicitTlsOnPort995)
{
    // This test has its own server because it needs the fixed port 995, the one for which the
    // pop3s scheme is chosen. The server is declared before the control, so it outlives the
    // control's session.
    DovecotServer server(995);
    if (!server.Running())
        GTEST_SKIP() << "port 995 is taken on this machine";
    server.AddMessage("Subject: s\r\n\r\nimplicit\r\n");
    CurlPopControl pop;
    pop.AccountUser = server.User();
    pop.AccountPassword = server.Password();
    pop.ServerAddress = "127.0.0.1";
    pop.ServerName = "localhost";
    pop.ServerPort = 995;
    pop.TrustedCaFile = server.CaFile();
    QSignalSpy logon(&pop, &PopControl::LogonDone);
    pop.SetPopCommand(PopControl::Logon);
    ASSERT_TRUE(logon.wait(20000));
    EXPECT_EQ(pop.LogonResult, 0);
    QSignalSpy received(&pop, &PopControl::MessageReceived);
    pop.RetrieveMessage(1);
    ASSERT_TRUE(received.wait(20000));
    EXPECT_EQ(received.at(0).at(1).toInt(), 0);
    EXPECT_NE(server.Log().find(", TLS,"), std::string::npos);
}

TEST_F(PopControlTest, DroppedConnectionLeavesTheMessage)
{
    const std::string big = Message("Big", std::string(300000, 'b'));
    server_.AddMessage(big);
    // The body is three times the 100000 given to the proxy, so the logon gets through and the
    // connection breaks in the middle of the message.
    CuttingProxy proxy(server_.Pop3Port(), 100000);
    {
        auto pop = Control(proxy.Port());
        pop->ServerAddress = "127.0.0.1";
        pop->ServerName = "127.0.0.1";
        ASSERT_EQ(Logon(*pop), 0);
        const auto [text, code] = Retrieve(*pop, 1);
        EXPECT_EQ(code, 101);
        // The part already received is thrown away: a caller gets a whole message or an empty text
        // with a code, here 101.
        EXPECT_TRUE(text.empty()) << text.size();
        EXPECT_EQ(proxy.Cuts(), 1);
    }
    ASSERT_EQ(server_.Messages().size(), 1u);
    auto again = Control();
    ASSERT_EQ(Logon(*again), 0);
    EXPECT_TRUE(Retrieve(*again, 1).first == big);
}

TEST_F(PopControlTest, TwentyMegabyteMessage)
{
    std::string body;
    // The running number makes the lines differ, so a lost, repeated or swapped block changes the
    // text. The loop stops with the first line that brings the body to 20971520 bytes or more.
    for (int i = 0; body.size() < 20u * 1024 * 1024; ++i)
        body += "line " + std::to_string(i) + " of a long message, with some text to fill it up.\r\n";
    const std::string big = Message("Large", body);
    server_.AddMessage(big);
    auto pop = Control();
    ASSERT_EQ(Logon(*pop), 0);
    const auto [text, code] = Retrieve(*pop, 1);
    EXPECT_EQ(code, 0);
    // Compared first because a failure here prints two numbers, while the text itself is too long
    // to print.
    EXPECT_EQ(text.size(), big.size());
    EXPECT_TRUE(text == big);
    EXPECT_EQ(pop->ReceivedBytes, static_cast<long>(big.size()));
}

TEST(PopTransportTest, TlsRules)
{
    struct Case {
        int port;
        const char* address;
        const char* scheme;
        int usedPort;
        bool required;
    };
    const Case cases[] = {
        {0, "127.0.0.1", "pop3", 110, false},   {0, "192.0.2.7", "pop3", 110, true},
        {110, "::1", "pop3", 110, false},       {995, "192.0.2.7", "pop3s", 995, true},
        {995, "127.0.0.1", "pop3s", 995, false}, {2110, "10.0.0.1", "pop3", 2110, true},
        {0, "127.10.0.1", "pop3", 110, false},   {0, "1127.0.0.1", "pop3", 110, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + std::to_string(c.port));
        const PopTransport t = ChoosePopTransport(c.port, c.address);
        EXPECT_EQ(t.scheme, c.scheme);
        EXPECT_EQ(t.port, c.usedPort);
        EXPECT_EQ(t.tlsRequired, c.required);
    }
}

TEST(PopTransportTest, CurlCodesAsControlCodes)
{
    struct Case {
        int curl;
        PopRequest request;
        int code;
    };
    // The request matters as well as the curl code: the same CURLE_WEIRD_SERVER_REPLY is 227 for a
    // retrieval and 226 for a deletion. Both TLS failures share 1013, so a caller cannot tell a
    // rejected certificate from a server without TLS.
    const Case cases[] = {
        {CURLE_OK, PopRequest::Retrieve, 0},
        {CURLE_WEIRD_SERVER_REPLY, PopRequest::Retrieve, 227},
        {CURLE_WEIRD_SERVER_REPLY, PopRequest::Delete, 226},
        {CURLE_LOGIN_DENIED, PopRequest::Logon, 224},
        {CURLE_COULDNT_CONNECT, PopRequest::Logon, 61},
        {CURLE_GOT_NOTHING, PopRequest::Logon, 57},
        {CURLE_RECV_ERROR, PopRequest::Retrieve, 101},
        {CURLE_PEER_FAILED_VERIFICATION, PopRequest::Logon, 1013},
        {CURLE_USE_SSL_FAILED, PopRequest::Logon, 1013},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopCodeFromCurl(c.curl, c.request), c.code) << c.curl;
}

}  // namespace
}  // namespace tess
