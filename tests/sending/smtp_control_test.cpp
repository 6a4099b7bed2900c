// The SMTP control on libcurl against an aiosmtpd sink started on loopback by the test itself.
#include "components/curl_smtp_control.h"
#include "platform/settings_store.h"
#include "tests/fakes/fake_components.h"
#include "tests/sending/mail_parsers.h"
#include "tests/sending/mime_parts.h"
#include "tests/servers/dovecot_server.h"
#include "tests/servers/smtp_sink_server.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace tess {
namespace {

using Tls = SmtpSinkServer::Tls;

// Settings kept in memory; only the control's own keys matter here.
class MapSettings : public SettingsStore {
public:
    std::map<std::string, std::string> values;  // "section/key" -> value

    // A missing key gives the caller's default, while a key stored with an empty value gives the
    // empty string.
    std::string Read(const std::string& section, const std::string& key, const std::string& defaultValue) override
    {
        const auto it = values.find(section + "/" + key);
        return it == values.end() ? defaultValue : it->second;
    }
    bool Write(const std::string& section, const std::string& key, const std::string& value) override
    {
        values[section + "/" + key] = value;
        return true;
    }
    // True only when the key existed, since erase by key returns the number of entries removed.
    bool DeleteKey(const std::string& section, const std::string& key) override
    {
        return values.erase(section + "/" + key) > 0;
    }
    // The section-wide calls hold no data of their own: deleting reports failure and reading gives
    // an empty list, whatever values contains.
    bool DeleteSection(const std::string&) override { return false; }
    Pairs ReadSection(const std::string&) override { return {}; }
    std::string ErrorText() const override { return {}; }
};


// Fixture that owns the settings and the password a control works with. The password callback
// captures the fixture, so a control must not outlive it; controls held as locals of a test body
// are destroyed before it.
class SmtpControlTest : public ::testing::Test {
protected:
    // A control set up as the Write Mail window sets it, pointed at the sink.
    std::unique_ptr<CurlSmtpControl> Control(const SmtpSinkServer& sink, std::string password = "")
    {
        // SendMail is given only an address, so the sink's port reaches the control through the
        // settings.
        settings_.Write("Settings", "SmtpPort", std::to_string(sink.Port()));
        settings_.Write("Settings", "MailCaFile", sink.CaFile());
        password_ = std::move(password);
        // The callback reads password_ each time it is called, so a test can change the password
        // of a control that already exists, and the counter shows how often the control asked for
        // it.
        auto smtp = std::make_unique<CurlSmtpControl>(settings_, [this] {
            ++passwordAsked_;
            return password_;
        });
        smtp->ServerName = "localhost ";  // as a preference box may hold it
        smtp->ServerAddress = "127.0.0.1";
        smtp->SenderAddress = "ann@example.org";
        smtp->SenderUser = "ann";
        smtp->MailerName = "VantiroVision";
        return smtp;
    }

    // Every status the next send reports (the one expected, plus any busy answer).
    static int Wait(QSignalSpy& spy, int timeoutMs = 30000)
    {
        // The isEmpty check has to come first: QSignalSpy::wait returns only on a new emission, so
        // a status already recorded would otherwise be waited for until the timeout. A timeout
        // gives -1, which no test here expects.
        if (spy.isEmpty() && !spy.wait(timeoutMs))
            return -1;
        // Taking the oldest status out of the spy lets repeated calls read the statuses in the
        // order they were reported.
        return spy.takeFirst().at(0).toInt();
    }

    // Sends one message and returns its first status. The envelope is not among the parameters:
    // the caller sets Recipients on the control beforehand, while to and cc become the header
    // fields. The spy lives only for this call, so a status reported later is not seen.
    static int Send(CurlSmtpControl& smtp, const std::string& subject, const std::string& to, const std::string& cc,
                    const std::string& body)
    {
        // The spy must be connected before SendMail, or an early status would be missed.
        QSignalSpy spy(&smtp, &SmtpControl::SendStatus);
        smtp.SendMail("127.0.0.1", subject, to, cc, body);
        return Wait(spy);
    }

    MapSettings settings_;
    std::string password_;
    int passwordAsked_ = 0;
};

// Recipients feeds the envelope, and to and cc feed the headers. The test fills both sides with
// the same three people and checks each separately.
TEST_F(SmtpControlTest, ToAndCcListReachEnvelopeAndHeaders)
{
    SmtpSinkServer sink({});
    ASSERT_TRUE(sink.Running()) << sink.Log();
    auto smtp = Control(sink);
    // The envelope sender must be the bare address, while the From header keeps the display name;
    // both are checked below.
    smtp->SenderAddress = "Ann Lee <ann@example.org>";
    smtp->Subject = "news";
    // The quoted comma in "Lee, Di" belongs to a name. Splitting at every comma would give four
    // entries instead of three.
    smtp->Recipients = "Bob Ray <bob@example.org>, cy@example.org, \"Lee, Di\" <di@example.org>";
    const std::string html = "<!-- -->\r\n<p>hi<p>sig\r\n</p>";
    ASSERT_EQ(Send(*smtp, "news", "Bob Ray <bob@example.org>", "cy@example.org, \"Lee, Di\" <di@example.org>", html),
              0);

    const auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages.front();
    EXPECT_EQ(m.mailFrom, "ann@example.org");
    EXPECT_EQ(m.recipients, (std::vector<std::string>{"bob@example.org", "cy@example.org", "di@example.org"}));
    const auto parsed = ParseWithGMime(m.bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->fromName, "Ann Lee");
    EXPECT_EQ(parsed->fromAddress, "ann@example.org");
    EXPECT_EQ(parsed->to, std::vector<std::string>{"bob@example.org"});
    EXPECT_EQ(parsed->cc, (std::vector<std::string>{"cy@example.org", "di@example.org"}));
    EXPECT_EQ(parsed->subject, "news");
    EXPECT_EQ(parsed->type, "multipart/alternative");
    // The body went out with CR LF line ends; the parsed text is compared with plain LF.
    EXPECT_EQ(parsed->html, "<!-- -->\n<p>hi<p>sig\n</p>");
    // The plain alternative is the text a reader of the HTML sees.
    EXPECT_EQ(parsed->plain, "hi\nsig");
    EXPECT_EQ(HeaderValue(m.bytes, "X-Mailer"), "VantiroVision");
    EXPECT_FALSE(HeaderValue(m.bytes, "Date").empty());
    EXPECT_EQ(HeaderValue(m.bytes, "Message-Id").back(), '>');
    EXPECT_FALSE(m.tls);  // the sink offers no TLS; on loopback that is allowed
    EXPECT_TRUE(m.login.empty());
}

TEST_F(SmtpControlTest, TextOnlyBodyWithDotsAndEightBitTextArrivesUnchanged)
{
    SmtpSinkServer sink({});
    ASSERT_TRUE(sink.Running()) << sink.Log();
    auto smtp = Control(sink);
    smtp->Subject = "plain";
    smtp->Recipients = "bob@example.org";
    // The first two lines begin with a dot, which SMTP treats specially: a line holding a lone dot
    // ends the message data. Unless the sending side doubles leading dots, the text would stop at
    // the second line. The trailing space of "-- " must survive as well.
    const std::string body = ".leading dot\r\n.\r\ncaf\xC3\xA9\r\n-- \r\nAnn";
    ASSERT_EQ(Send(*smtp, "plain", "bob@example.org", "", body), 0);
    const auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto parsed = ParseWithGMime(messages[0].bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->type, "text/plain");
    EXPECT_EQ(parsed->plain, ".leading dot\n.\ncaf\xC3\xA9\n-- \nAnn");
    // A body without HTML must not gain an HTML alternative, so the optional stays empty.
    EXPECT_FALSE(parsed->html);
    EXPECT_TRUE(parsed->cc.empty());
    EXPECT_EQ(HeaderValue(messages[0].bytes, "Cc"), "");
}

TEST_F(SmtpControlTest, AttachmentArrivesIntact)
{
    SmtpSinkServer sink({});
    ASSERT_TRUE(sink.Running()) << sink.Log();
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tattach.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/photo.bmp";
    std::string bytes;
    // Repeatable bytes that look random. The product is unsigned and wraps at 32 bits, and the
    // cast keeps the low eight bits after the shift: i = 0 gives 0, i = 1 gives 324027, whose low
    // byte is 187.
    for (int i = 0; i < 300000; ++i)
        bytes += static_cast<char>((i * 2654435761u) >> 13);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the send opens the file.
    std::ofstream(file, std::ios::binary) << bytes;

    auto smtp = Control(sink);
    smtp->Subject = "photo";
    smtp->Recipients = "bob@example.org";
    smtp->AttachmentPath = file;
    ASSERT_EQ(Send(*smtp, "photo", "bob@example.org", "", "see the file"), 0);

    // A file that is gone by the time of sending is reported, and nothing is sent.
    std::filesystem::remove_all(pattern);
    // The same control still has AttachmentPath set, so this shows that the file is opened anew
    // for each send and not kept from the first one.
    ASSERT_EQ(Send(*smtp, "photo", "bob@example.org", "", "see the file"), 1100);

    const auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto parsed = ParseWithGMime(messages[0].bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->type, "multipart/mixed");
    EXPECT_EQ(parsed->plain, "see the file");
    ASSERT_EQ(parsed->attachments.size(), 1u);
    EXPECT_EQ(parsed->attachments[0].name, "photo.bmp");
    EXPECT_EQ(parsed->attachments[0].type, "image/bmp");
    // Comparing inside EXPECT_TRUE keeps 300,000 binary bytes out of the failure output.
    EXPECT_TRUE(parsed->attachments[0].bytes == bytes);
}

// All cases share one sink, so the single check after the loop proves that none of them left a
// message there, including those refused after a valid start.
TEST_F(SmtpControlTest, RefusalsAndBadInputGiveTheirCodesAndSendNothing)
{
    SmtpSinkServer sink({});
    ASSERT_TRUE(sink.Running()) << sink.Log();
    struct Case {
        const char* what;
        std::string sender;
        std::string recipients;
        std::string to;
        std::string cc;
        std::string attachment;
        int code;
    };
    // The recipients column goes to the envelope, to and cc go to the headers, and the place of
    // the bad entry decides the code: "Bob Ray" among the recipients gives 212, "cy at example" in
    // cc alone gives 217. The sink refuses the reject and bounce addresses itself; the other cases
    // fail on the control's own input. One refused recipient fails the whole send, even when the
    // other two are acceptable.
    const Case cases[] = {
        {"server refuses one recipient of three", "ann@example.org", "bob@example.org, reject@example.org, cy@example.org",
         "bob@example.org", "", "", 212},
        {"server refuses the sender", "reject@example.org", "bob@example.org", "bob@example.org", "", "", 211},
        {"server refuses the message after its data", "ann@example.org", "bounce@example.org", "bounce@example.org", "",
         "", 215},
        {"no sender configured", "", "bob@example.org", "bob@example.org", "", "", 211},
        {"no recipient at all", "ann@example.org", "", "", "", "", 212},
        {"a recipient that is no address", "ann@example.org", "Bob Ray", "Bob Ray", "", "", 212},
        {"an address that would smuggle a command", "ann@example.org", "bob@example.org\r\nRSET", "bob@example.org", "",
         "", 212},
        {"a CC entry that is no address", "ann@example.org", "bob@example.org", "bob@example.org", "cy at example", "",
         217},
        {"a missing attachment", "ann@example.org", "bob@example.org", "bob@example.org", "", "/nonexistent/file.gif",
         1100},
        {"an attachment that is a folder", "ann@example.org", "bob@example.org", "bob@example.org", "", "/tmp", 1100},
    };
    for (const Case& c : cases) {
        // A new control for each case keeps a failed send from influencing the next one.
        auto smtp = Control(sink);
        smtp->SenderAddress = c.sender;
        smtp->Recipients = c.recipients;
        smtp->AttachmentPath = c.attachment;
        EXPECT_EQ(Send(*smtp, "s", c.to, c.cc, "body"), c.code) << c.what;
    }
    EXPECT_TRUE(sink.Messages().empty());
}

// No sink is started, so the Control helper cannot be used and the test sets up its own settings
// with a port on which nothing listens.
TEST_F(SmtpControlTest, ServerThatIsDownGives57)
{
    MapSettings settings;
    settings.Write("Settings", "SmtpPort", std::to_string(FreeLoopbackPort()));
    CurlSmtpControl smtp(settings, [] { return std::string(); });
    smtp.SenderAddress = "ann@example.org";
    smtp.Recipients = "bob@example.org";
    QSignalSpy spy(&smtp, &SmtpControl::SendStatus);
    smtp.SendMail("127.0.0.1", "s", "bob@example.org", "", "body");
    EXPECT_EQ(Wait(spy), 57);
    // The control keeps working afterwards: renewing the connection as the window does is allowed.
    smtp.SetSendAction(0);
    // None of these calls may report a status of its own: the spy was emptied by the Wait above,
    // so an extra status would be taken for the second send's answer.
    smtp.SetConnectionCommand(8);
    smtp.SetConnectionCommand(5);
    smtp.SendMail("127.0.0.1", "s", "bob@example.org", "", "body");
    EXPECT_EQ(Wait(spy), 57);
}

// The sink has received the whole message but closes without a final reply. Only that reply
// confirms acceptance, so the outcome is the same 215 as for a message refused after its data.
TEST_F(SmtpControlTest, ConnectionCutAfterTheDataIsNotReportedAsSent)
{
    SmtpSinkServer::Options options;
    options.dropAfterData = true;
    SmtpSinkServer sink(options);
    ASSERT_TRUE(sink.Running()) << sink.Log();
    auto smtp = Control(sink);
    smtp->Recipients = "bob@example.org";
    EXPECT_EQ(Send(*smtp, "s", "bob@example.org", "", "body"), 215);
}

// One control sends three times with a right, a wrong and an empty password. The callback is the
// only way a changed password reaches it.
TEST_F(SmtpControlTest, LogsOnOverStartTlsWithTheMailPassword)
{
    SmtpSinkServer::Options options;
    options.tls = Tls::StartTls;
    options.user = "ann";
    options.password = "p4ss word";
    SmtpSinkServer sink(options);
    ASSERT_TRUE(sink.Running()) << sink.Log();

    auto smtp = Control(sink, "p4ss word");
    smtp->Recipients = "bob@example.org";
    ASSERT_EQ(Send(*smtp, "s", "bob@example.org", "", "secret body"), 0);
    // One send asks for the password once, even though the connection is upgraded to TLS before
    // the log-on.
    EXPECT_EQ(passwordAsked_, 1);
    auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].tls);
    EXPECT_EQ(messages[0].login, "ann");

    password_ = "wrong";
    EXPECT_EQ(Send(*smtp, "s", "bob@example.org", "", "body"), 530);
    // Without a password the control does not log on, and this server wants a log-on first.
    password_.clear();
    // With no log-on attempted, the refusal comes at the sender command, hence 211 and not the 530
    // of a failed log-on.
    EXPECT_EQ(Send(*smtp, "s", "bob@example.org", "", "body"), 211);
    // Still the one message from the first send; both later attempts left nothing behind.
    EXPECT_EQ(sink.Messages().size(), 1u);
}

TEST_F(SmtpControlTest, UntrustedCertificateIsRefusedNotSkipped)
{
    SmtpSinkServer::Options options;
    options.tls = Tls::StartTls;
    SmtpSinkServer sink(options);
    ASSERT_TRUE(sink.Running()) << sink.Log();
    auto smtp = Control(sink);
    // This replaces the CA file that Control has just stored, so the setting has to be read when
    // sending. Without that file the sink's certificate cannot be verified, and the send must fail
    // even on loopback, where a server offering no TLS at all is accepted.
    settings_.Write("Settings", "MailCaFile", "0");  // the store's "not set"
    smtp->Recipients = "bob@example.org";
    EXPECT_EQ(Send(*smtp, "s", "bob@example.org", "", "body"), 1013);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(SmtpControlTest, Port465MeansImplicitTls)
{
    SmtpSinkServer::Options options;
    options.tls = Tls::Implicit;
    // The port is fixed because its number is what selects TLS from the first byte. Binding a port
    // below 1024 usually needs extra rights, so a sink that cannot start skips the test instead of
    // failing it.
    options.port = 465;
    SmtpSinkServer sink(options);
    if (!sink.Running())
        GTEST_SKIP() << "port 465 on loopback is not available here";
    auto smtp = Control(sink);
    smtp->Recipients = "bob@example.org";
    ASSERT_EQ(Send(*smtp, "s", "bob@example.org", "", "body"), 0);
    const auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].tls);
}

TEST_F(SmtpControlTest, SendActionOneSendsTheLastMessageToTheNewRecipient)
{
    SmtpSinkServer sink({});
    ASSERT_TRUE(sink.Running()) << sink.Log();
    auto smtp = Control(sink);
    // One spy covers the whole test, because SetSendAction reports through the same signal as
    // SendMail.
    QSignalSpy spy(smtp.get(), &SmtpControl::SendStatus);
    // Resending needs a message kept from an earlier SendMail; with none there is nothing to send,
    // and the request still gets an answer.
    smtp->SetSendAction(1);
    EXPECT_EQ(Wait(spy), 210);  // nothing was sent yet

    smtp->Subject = "party";
    smtp->Recipients = "bob@example.org, cy@example.org";
    smtp->SendMail("127.0.0.1", "party", "bob@example.org", "cy@example.org", "<!-- -->\r\n<p>come<p>\r\n</p>");
    ASSERT_EQ(Wait(spy), 0);
    for (const char* copy : {"x@example.org", "y@example.org"}) {
        // Only the envelope changes between copies. The headers and body come from the message
        // kept by the SendMail above.
        smtp->Recipients = copy;
        smtp->SetSendAction(1);
        ASSERT_EQ(Wait(spy), 0) << copy;
    }

    const auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>{"x@example.org"});
    EXPECT_EQ(messages[2].recipients, std::vector<std::string>{"y@example.org"});
    for (const auto& m : messages) {
        // Each copy is the same message: the copies' addresses stay out of its headers.
        const auto parsed = ParseWithGMime(m.bytes);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->to, std::vector<std::string>{"bob@example.org"});
        EXPECT_EQ(parsed->cc, std::vector<std::string>{"cy@example.org"});
        EXPECT_EQ(parsed->subject, "party");
        EXPECT_EQ(parsed->html, "<!-- -->\n<p>come<p>\n</p>");
        // An equal Message-ID shows that a copy keeps the identity of the first message and is not
        // given a new one.
        EXPECT_EQ(HeaderValue(m.bytes, "Message-ID"), HeaderValue(messages[0].bytes, "Message-ID"));
    }
}

TEST_F(SmtpControlTest, ASendWhileBusyIsAnsweredWith11000)
{
    SmtpSinkServer::Options options;
    // The delay keeps the first send under way while the next two calls are made; without it they
    // might find the control idle again.
    options.delaySeconds = 1.0;
    SmtpSinkServer sink(options);
    ASSERT_TRUE(sink.Running()) << sink.Log();
    auto smtp = Control(sink);
    smtp->Recipients = "bob@example.org";
    QSignalSpy spy(smtp.get(), &SmtpControl::SendStatus);
    smtp->SendMail("127.0.0.1", "first", "bob@example.org", "", "one");
    // Changing Recipients now must not touch the running send, which has to work with the values
    // it was started with. The envelope check at the end relies on this.
    smtp->Recipients = "cy@example.org";
    smtp->SendMail("127.0.0.1", "second", "cy@example.org", "", "two");
    smtp->SetSendAction(1);
    // Both refusals arrive ahead of the first send's result, one for SendMail and one for
    // SetSendAction, so the order of these three lines matters.
    EXPECT_EQ(Wait(spy), 11000);
    EXPECT_EQ(Wait(spy), 11000);
    EXPECT_EQ(Wait(spy), 0);
    const auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"bob@example.org"});
    // If parsing fails, value_or supplies an empty mail, so the comparison fails normally instead
    // of reading an empty optional.
    EXPECT_EQ(ParseWithGMime(messages[0].bytes).value_or(ParsedMail{}).plain, "one");
}

TEST_F(SmtpControlTest, DestroyingTheControlDuringASendIsSafe)
{
    SmtpSinkServer::Options options;
    options.delaySeconds = 1.0;
    SmtpSinkServer sink(options);
    ASSERT_TRUE(sink.Running()) << sink.Log();
    auto smtp = Control(sink);
    smtp->Recipients = "bob@example.org";
    smtp->SendMail("127.0.0.1", "s", "bob@example.org", "", "body");
    // The sink's one-second delay means the send is still running when the control is destroyed.
    smtp.reset();
    // The worker finishes without its control; the events it would have sent go nowhere.
    QTest::qWait(1500);
    // The sink is the same one, so a new control must be able to send after the abandoned one.
    auto next = Control(sink);
    next->Recipients = "cy@example.org";
    EXPECT_EQ(Send(*next, "s", "cy@example.org", "", "body"), 0);
}

// What the windows rely on, held by the real control and by the fake the window tests use.
struct RealSmtp {
    // The port is stored only after all members exist, which is early enough because the control
    // reads it when sending. Members are destroyed in reverse order, so smtp goes before the
    // settings and the sink it uses.
    RealSmtp()
        : sink(Slow())
        , smtp(settings, [] { return std::string(); })
    {
        settings.Write("Settings", "SmtpPort", std::to_string(sink.Port()));
    }
    // Static, because it is called while the members are still being initialised.
    static SmtpSinkServer::Options Slow()
    {
        SmtpSinkServer::Options options;
        // Half a second leaves room for the contract test to make its second request before the
        // first send ends.
        options.delaySeconds = 0.5;
        return options;
    }
    // Present only so that the typed test can call Complete on either harness.
    void Complete(int) {}  // the sink answers by itself

    SmtpSinkServer sink;
    MapSettings settings;
    CurlSmtpControl smtp;
};

struct FakeSmtp {
    // The fake does no sending, so the test decides when the pending request ends and with which
    // code.
    void Complete(int code) { smtp.Finish(code); }
    FakeSmtpControl smtp;
};

template <typename Harness>
class SmtpContract : public ::testing::Test {};
using Harnesses = ::testing::Types<RealSmtp, FakeSmtp>;
// Each test of the suite runs once with every harness type, so the fake is held to the same
// behaviour as the real control.
TYPED_TEST_SUITE(SmtpContract, Harnesses);

TYPED_TEST(SmtpContract, OneSendAtATimeAndEachRequestGetsItsOwnStatus)
{
    TypeParam harness;
    SmtpControl& smtp = harness.smtp;
    smtp.ServerAddress = "127.0.0.1";
    smtp.SenderAddress = "ann@example.org";
    smtp.Recipients = "bob@example.org";
    QSignalSpy spy(&smtp, &SmtpControl::SendStatus);
    smtp.SendMail("127.0.0.1", "s", "bob@example.org", "", "body");
    smtp.Recipients = "cy@example.org";
    // This request gets 11000 and must not cancel or replace the first send, whose own 0 is still
    // expected afterwards.
    smtp.SetSendAction(1);  // too early: the first send has not reported yet
    // Nothing is reported inside the calls themselves.
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), 11000);
    harness.Complete(0);
    // The status may already be recorded by now, and wait would then sit through its timeout for
    // another one.
    if (spy.isEmpty()) {
        ASSERT_TRUE(spy.wait(30000));
    }
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), 0);
    // Once it has reported, the copy may go.
    smtp.SetSendAction(1);
    // The accepted request, too, must report only after the call has returned.
    EXPECT_EQ(spy.count(), 0);
    harness.Complete(0);
    if (spy.isEmpty()) {
        ASSERT_TRUE(spy.wait(30000));
    }
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), 0);
}

TEST(SmtpTransport, PortChoosesTlsAndLoopbackAloneMaySkipIt)
{
    struct Case {
        int port;
        const char* address;
        const char* scheme;
        int usedPort;
        bool tlsRequired;
    };
    const Case cases[] = {
        {0, "127.0.0.1", "smtp", 587, false},    {587, "192.0.2.7", "smtp", 587, true},
        {465, "192.0.2.7", "smtps", 465, true},  {25, "::1", "smtp", 25, false},
        {-3, "10.0.0.1", "smtp", 587, true},     {70000, "127.0.0.5", "smtp", 587, false},
        {2525, "mail.example.org", "smtp", 2525, true},
    };
    for (const Case& c : cases) {
        const SmtpTransport t = ChooseSmtpTransport(c.port, c.address);
        EXPECT_EQ(t.scheme, c.scheme) << c.port << " " << c.address;
        EXPECT_EQ(t.port, c.usedPort) << c.port << " " << c.address;
        EXPECT_EQ(t.tlsRequired, c.tlsRequired) << c.port << " " << c.address;
    }
}

TEST(SmtpCode, LibcurlOutcomesBecomeControlCodes)
{
    struct Case {
        SmtpOutcome outcome;
        int code;
    };
    // The curl code alone does not settle the result. A timeout gives 57 when the first flag is
    // false and 60 when it is true. For CURLE_SEND_ERROR the text decides: a failed MAIL, RCPT or
    // DATA gives 211, 212 or 214, and text naming no command gives 101. With the second flag set,
    // a bad or missing reply gives 215.
    const Case cases[] = {
        {{CURLE_OK, "", true, true}, 0},
        {{CURLE_COULDNT_CONNECT, "", false, false}, 57},
        {{CURLE_OPERATION_TIMEDOUT, "", false, false}, 57},
        {{CURLE_OPERATION_TIMEDOUT, "", true, false}, 60},
        {{CURLE_SEND_ERROR, "MAIL failed: 553", true, false}, 211},
        {{CURLE_SEND_ERROR, "RCPT failed: 550", true, false}, 212},
        {{CURLE_SEND_ERROR, "DATA failed: 554", true, false}, 214},
        {{CURLE_WEIRD_SERVER_REPLY, "", true, true}, 215},
        {{CURLE_RECV_ERROR, "", true, true}, 215},
        {{CURLE_SEND_ERROR, "Send failure: Broken pipe", true, false}, 101},
        {{CURLE_LOGIN_DENIED, "", true, false}, 530},
        {{CURLE_USE_SSL_FAILED, "", true, false}, 1013},
        {{CURLE_PEER_FAILED_VERIFICATION, "", true, false}, 1013},
        {{CURLE_OUT_OF_MEMORY, "", true, false}, 1012},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmtpCodeFromOutcome(c.outcome), c.code) << c.outcome.curlCode << " " << c.outcome.errorText;
}

}  // namespace
}  // namespace tess
