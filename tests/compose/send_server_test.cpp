// The Write Mail window sending through the real SMTP control to an aiosmtpd sink started on
// loopback by the test itself; what arrives is read by Python's email package and by GMime.
#include "components/curl_smtp_control.h"
#include "compose/outgoing.h"
#include "compose/write_mail_window.h"
#include "mailstore/message_store.h"
#include "platform/textfile.h"
#include "tests/compose/composer_fixture.h"
#include "tests/fakes/fake_components.h"
#include "tests/sending/mail_parsers.h"
#include "tests/servers/dovecot_server.h"
#include "tests/servers/smtp_sink_server.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tess {
namespace {

// Fakes, except for the SMTP control, which is the real one.
class RealSmtpFactory : public FakeComponentFactory {
public:
    std::unique_ptr<SmtpControl> CreateSmtp(SettingsStore& settings, std::function<std::string()> password) override
    {
        return std::make_unique<CurlSmtpControl>(settings, std::move(password));
    }
};

// The window on the real control, with the sink and an application folder of its own.
class ComposeSendServerTest : public ComposerFixtureOn<RealSmtpFactory, AppFolderIn::TempItself> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sink_.Running()) << sink_.Log();
        ComposerFixtureOn::SetUp();
        ASSERT_TRUE(settings_->Write("Settings", "SmtpPort", std::to_string(sink_.Port())));
        suite_->settings.smtp = "localhost";
        suite_->settings.email = "ann@example.org";
        suite_->settings.name = "Ann Lee";
        suite_->settings.signature = "<i>Ann</i>";
        suite_->settings.signature2 = "-- Ann";
        Open();
        components_.lookups.back()->addresses["localhost"] = "127.0.0.1";
    }

    // The window goes before the sink it may still be talking to.
    void TearDown() override { form_.reset(); }

    // Sends what the window holds and waits for its status.
    int SendNow()
    {
        QSignalSpy status(form_->smtpControl, &SmtpControl::SendStatus);
        form_->Send();
        return status.wait(30000) ? status.takeFirst().at(0).toInt() : -1;
    }

    SmtpSinkServer sink_{{}};
};

// Text with the HTML comments taken out: what a reader of the HTML sees of its markup.
std::string WithoutComments(std::string html)
{
    for (std::size_t at; (at = html.find("<!--")) != std::string::npos;) {
        const std::size_t end = html.find("-->", at + 4);
        html.erase(at, end == std::string::npos ? std::string::npos : end + 3 - at);
    }
    return html;
}

// Runs of blanks and line breaks made one blank, as an HTML reader shows them.
std::string Spaced(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

TEST_F(ComposeSendServerTest, EveryKindOfMessageReadsRightInTwoIndependentReaders)
{
    std::string pdf = "%PDF-1.4\n";
    for (int i = 0; i < 70000; ++i)
        pdf += static_cast<char>(i * 7919 % 256);
    ASSERT_TRUE(WriteFileAtomic(Path("summer plan.pdf"), pdf));
    ASSERT_TRUE(WriteFileAtomic(Path("bcc.txt"), "copy@example.org\r\n"));
    const std::string commercial = CommercialBlock("Acme", "http://acme.example/logo.gif", "Best anvils");

    struct Case {
        const char* what;
        std::string name;
        std::string subject;
        std::string body;  // as typed
        bool textOnly = false;
        std::string attachment = {};
        bool bcc = false;
        bool seal = false;
    };
    const Case cases[] = {
        {"HTML", "Ann Lee", "Our summer party", "Come on Friday"},
        {"Text-Only", "Ann Lee", "Our summer party", "line one\r\nline two", true},
        {"attachment", "Ann Lee", "The plan", "Here it is", false, "summer plan.pdf"},
        {"names and text outside ASCII", "Zo\xC3\xAB M\xC3\xBCller", "Caf\xC3\xA9 \xC3\xA0 midi \xE2\x82\xAC",
         "\xC3\x87" "a va? \xF0\x9F\x98\x80"},
        {"commercial block", "Ann Lee", "Anvils", "Best prices" + commercial},
        {"BCC copy", "Ann Lee", "To the list", "Hello all", false, "", true},
        {"sealed", "Ann Lee", "Secret", "meet at noon", false, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        suite_->settings.name = c.name;
        (c.textOnly ? form_->textonly_option : form_->html_option)->setChecked(true);
        form_->Fill("bob@example.org", c.subject, c.body);
        form_->attachmentBox->setText(c.attachment.empty() ? QString() : QString::fromUtf8(Path(c.attachment)));
        std::string typed = c.body;
        if (c.seal) {
            dialogs_.answers = {"sesame5"};
            form_->EncryptedOptionClick();
            typed = form_->Body();
            ASSERT_NE(typed, c.body);
        }
        if (c.bcc) {
            form_->bccListFileBox->setText(QString::fromUtf8(Path("bcc.txt")));
            form_->BccOptionClick();
        }
        const std::size_t before = sink_.Messages().size();
        ASSERT_EQ(SendNow(), 0) << sink_.Log();
        if (c.bcc) {
            QSignalSpy status(form_->smtpControl, &SmtpControl::SendStatus);
            form_->BcctimerTick();
            ASSERT_TRUE(status.wait(30000));
            ASSERT_EQ(status.takeFirst().at(0).toInt(), 0);
            form_->BcctimerTick();  // the list is used up: the run ends
        }
        const auto messages = sink_.Messages();
        ASSERT_EQ(messages.size(), before + (c.bcc ? 2 : 1));
        const SmtpSinkServer::Message& m = messages.back();
        if (c.bcc) {
            EXPECT_EQ(m.recipients, std::vector<std::string>{"copy@example.org"});
        }

        const std::string signature = c.textOnly ? "-- Ann" : "<i>Ann</i>";
        using Parser = std::optional<ParsedMail> (*)(const std::string&);
        const std::pair<const char*, Parser> readers[] = {{"GMime", &ParseWithGMime}, {"Python", &ParseWithPython}};
        for (const auto& [reader, parse] : readers) {
            SCOPED_TRACE(reader);
            const auto parsed = parse(m.bytes);
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->subject, c.subject);
            EXPECT_EQ(parsed->fromName, c.name);
            EXPECT_EQ(parsed->fromAddress, "ann@example.org");
            EXPECT_EQ(parsed->to, std::vector<std::string>{"bob@example.org"});
            EXPECT_TRUE(parsed->defects.empty());
            ASSERT_TRUE(parsed->plain);
            std::string lf = typed;
            std::erase(lf, '\r');
            if (c.textOnly) {
                EXPECT_FALSE(parsed->html);
                EXPECT_EQ(*parsed->plain, lf + "\n" + signature);
            } else {
                ASSERT_TRUE(parsed->html);
                EXPECT_EQ(*parsed->html, "<!-- -->\n<p>" + lf + "<p>" + signature + "\n</p>");
                const std::string shown = WithoutComments(*parsed->html);
                EXPECT_EQ(shown.find("-->"), std::string::npos);
                EXPECT_EQ(shown.find("<h3>"), std::string::npos);
                // The plain alternative holds the typed text, its blanks and line breaks run
                // together as HTML runs them, and none of the markup.
                EXPECT_EQ(Spaced(*parsed->plain).rfind(Spaced(WithoutComments(lf)), 0), 0u) << *parsed->plain;
                EXPECT_NE(parsed->plain->find("Ann"), std::string::npos);
                for (const char* markup : {"-->", "<h3>", "<p>", "<i>", "#BUSINESS#"})
                    EXPECT_EQ(parsed->plain->find(markup), std::string::npos) << markup;
            }
            if (c.attachment.empty()) {
                EXPECT_TRUE(parsed->attachments.empty());
            } else {
                ASSERT_EQ(parsed->attachments.size(), 1u);
                EXPECT_EQ(parsed->attachments[0].name, c.attachment);
                EXPECT_EQ(parsed->attachments[0].type, "application/pdf");
                EXPECT_TRUE(parsed->attachments[0].bytes == pdf);
            }
        }

        // Another copy of this suite stores what arrived as the kind it was sent as and lists it.
        clock_.now.second = (clock_.now.second + 1) % 60;
        const std::string stored = StoreMessage(*settings_, Path("mail"), m.bytes, clock_.now);
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored.substr(stored.size() - 4), c.textOnly ? ".txt" : ".htm");
        bool listed = false;
        for (const auto& [key, file] : settings_->ReadSection(kMailIndexSection))
            listed = listed || (file == stored && key.find("....") != std::string::npos);
        EXPECT_TRUE(listed);
    }
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(ComposeSendServerTest, AFailedSendThenASuccessfulOneWrapsTheBodyOnce)
{
    form_->Fill("bob@example.org", "news", "hi");
    // The first try: nobody listens on the port.
    ASSERT_TRUE(settings_->Write("Settings", "SmtpPort", std::to_string(FreeLoopbackPort())));
    const int failed = SendNow();
    EXPECT_NE(failed, 0);
    EXPECT_EQ(form_->Body(), "hi");
    ASSERT_TRUE(settings_->Write("Settings", "SmtpPort", std::to_string(sink_.Port())));
    dialogs_.shown.clear();
    ASSERT_EQ(SendNow(), 0) << sink_.Log();

    const auto messages = sink_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto parsed = ParseWithGMime(messages[0].bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->html, "<!-- -->\n<p>hi<p><i>Ann</i>\n</p>");
}

}  // namespace
}  // namespace tess
