// Send, the send status, the BCC run and "Commercial Mail" of the Write Mail window, on fakes.
#include "tests/compose/composer_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

class SendingTest : public ComposerFixture {
protected:
    void SetUp() override
    {
        ComposerFixture::SetUp();
        suite_->settings.user = "ann";
        suite_->settings.signature = "sig";
        suite_->settings.signature2 = "tsig";
    }

    // The window with its controls; the mail host resolves to 10.0.0.5.
    Form2& OpenWithControls()
    {
        Form2& form = Open();
        lookup_ = components_.lookups.back();
        smtp_ = components_.smtps.back();
        lookup_->addresses["mail.example.org"] = "10.0.0.5";
        return form;
    }

    void Compose(Form2& form, const std::string& to, const std::string& subject, const std::string& body)
    {
        form.Fill(to, subject, body);
    }

    // Loads a BCC mailing-list file through the "BCC:" option.
    void LoadBcc(Form2& form, const std::string& fileBytes)
    {
        Write("bcc.txt", fileBytes);
        form.Text9->setText(QString::fromUtf8(Path("bcc.txt")));
        form.BccOptionClick();
        ASSERT_TRUE(form.bcc_option->isChecked());
    }

    std::vector<std::string> Entries(const Form2& form) const
    {
        std::vector<std::string> entries;
        for (int i = 0; i < form.List1->count(); ++i)
            entries.push_back(Utf8(form.List1->item(i)->text()));
        return entries;
    }

    std::vector<std::string> RecipientsSent() const
    {
        std::vector<std::string> out;
        for (const FakeSmtpControl::Send& send : smtp_->sends)
            out.push_back(send.recipients + (send.resend ? " (copy)" : "") + (send.busy ? " (busy)" : ""));
        return out;
    }

    bool Busy(const Form2& form) const { return form.cursor().shape() == Qt::WaitCursor; }

    FakeHostLookup* lookup_ = nullptr;
    FakeSmtpControl* smtp_ = nullptr;
};

TEST_F(SendingTest, SendHandsTheAssembledMessageToTheControl)
{
    struct Case {
        bool textOnly;
        std::string subjectMember;
        std::string body;
    };
    const Case cases[] = {
        {false, "<h3>news</h3>", "\r\n--><p>hi\r\nthere<p>sig"},
        {true, "news", "hi\r\nthere\r\ntsig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textOnly ? "Text-Only" : "HTML");
        Form2& form = OpenWithControls();
        Write("cc.txt", "cy@example.org\r\n\"Lee, Di\" <di@example.org>\r\n");
        form.Text3->setText(QString::fromUtf8(Path("cc.txt")));
        form.CcOptionClick();
        (c.textOnly ? form.textonly_option : form.html_option)->setChecked(true);
        form.Text7->setText(QStringLiteral("/home/ann/photo.gif"));
        Compose(form, "bob@example.org", "news", "hi\r\nthere");
        // The lookup keeps the host copied at load; the control gets the preference as it is now.
        suite_->settings.smtp = "smtp.changed.org";

        form.Send();

        ASSERT_EQ(smtp_->sends.size(), 1u);
        const FakeSmtpControl::Send& s = smtp_->sends[0];
        EXPECT_EQ(s.serverAddress, "10.0.0.5");
        EXPECT_EQ(s.subject, "news");
        EXPECT_EQ(s.to, "bob@example.org");
        EXPECT_EQ(s.cc, "cy@example.org, \"Lee, Di\" <di@example.org>");
        EXPECT_EQ(s.body, c.body);
        EXPECT_EQ(s.recipients, "bob@example.org, cy@example.org, \"Lee, Di\" <di@example.org>");
        EXPECT_EQ(s.subjectMember, c.subjectMember);
        EXPECT_EQ(s.senderAddress, "me@example.org");
        EXPECT_EQ(s.senderUser, "ann");
        EXPECT_EQ(s.serverName, "smtp.changed.org");
        EXPECT_EQ(s.attachmentPath, "/home/ann/photo.gif");
        EXPECT_EQ(s.mailerName, "VantiroVision");
        EXPECT_EQ(smtp_->ServerAddress, "10.0.0.5");
        // The user sees what was sent; nothing is reported before the status.
        EXPECT_EQ(form.Body(), c.body);
        EXPECT_TRUE(Busy(form));
        EXPECT_TRUE(dialogs_.shown.empty());
        suite_->settings.smtp = "mail.example.org";
    }
}

TEST_F(SendingTest, SendStopsEarlyWithoutTouchingTheMessage)
{
    struct Case {
        const char* what;
        std::string to;
        std::string subject;
        std::string email;
        std::string host;
        std::vector<std::string> messages;
        std::vector<std::string> suiteCalls;
    };
    const Case cases[] = {
        {"empty To", "", "news", "me@example.org", "mail.example.org", {}, {}},
        {"empty Subject", "bob@example.org", "", "me@example.org", "mail.example.org", {"Please Enter Subject"}, {}},
        {"host lookup fails", "bob@example.org", "news", "me@example.org", "nowhere.example.org",
         {"1001 - Host not found."}, {}},
        {"no Email preference", "bob@example.org", "news", "", "mail.example.org",
         {"Configure Your Email Address Under Preferences"}, {"ShowPreferences"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.shown.clear();
        suite_->calls.clear();
        suite_->settings.email = c.email;
        suite_->settings.smtp = c.host;
        Form2& form = OpenWithControls();
        Compose(form, c.to, c.subject, "hi");

        form.Send();

        EXPECT_TRUE(smtp_->sends.empty());
        EXPECT_EQ(dialogs_.Messages(), c.messages);
        EXPECT_EQ(suite_->calls, c.suiteCalls);
        EXPECT_EQ(form.Body(), "hi");
        EXPECT_EQ(Utf8(form.Text2->text()), c.to);
        EXPECT_FALSE(Busy(form));
    }
}

TEST_F(SendingTest, StatusCodesAfterASend)
{
    struct Case {
        int code;
        std::vector<std::string> messages;
        std::vector<std::string> controlCalls;
        bool cleared;
    };
    const Case cases[] = {
        {0, {}, {}, true},
        {12050, {}, {}, false},
        {57, {"Socket Not Connected"}, {"SendAction 0", "ConnectionCommand 8", "ConnectionCommand 5"}, false},
        {42, {"ERROR (Send):  42"}, {}, false},
        {-3, {"ERROR (Send): -3"}, {}, false},
        {212, {"ERROR (Send):  212"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        dialogs_.shown.clear();
        Form2& form = OpenWithControls();
        Compose(form, "bob@example.org", "news", "hi");
        form.Text3->setText(QStringLiteral("/lists/cc.txt"));
        form.Text7->setText(QStringLiteral("a.gif"));
        form.Send();
        smtp_->Finish(c.code);

        EXPECT_EQ(dialogs_.Messages(), c.messages);
        EXPECT_EQ(smtp_->calls, c.controlCalls);
        EXPECT_FALSE(Busy(form));
        EXPECT_FALSE(form.bcctimer->isActive());
        if (c.cleared) {
            for (const QLineEdit* field : {form.Text2, form.Text3, form.Text4, form.Text7, form.Text9})
                EXPECT_TRUE(field->text().isEmpty());
            EXPECT_TRUE(form.Body().empty());
            EXPECT_FALSE(form.MenuAction(QStringLiteral("&Cancel Mailing"))->isVisible());
        } else {
            EXPECT_EQ(Utf8(form.Text2->text()), "bob@example.org");
            EXPECT_EQ(Utf8(form.Text3->text()), "/lists/cc.txt");
            EXPECT_EQ(Utf8(form.Text7->text()), "a.gif");
            // Sending again wraps the already wrapped body once more.
            form.Send();
            ASSERT_EQ(smtp_->sends.size(), 2u);
            EXPECT_EQ(smtp_->sends[1].body, "\r\n--><p>\r\n--><p>hi<p>sig<p>sig");
        }
    }
}

TEST_F(SendingTest, BccRunMailsOneCopyPerTickAndEndsAtTheBlankEntry)
{
    Form2& form = OpenWithControls();
    LoadBcc(form, "x@a.org,y@a.org,z@a.org\r\n");
    ASSERT_EQ(Entries(form), (std::vector<std::string>{"x@a.org", "y@a.org", "z@a.org", ""}));
    Compose(form, "bob@example.org", "news", "hi");
    form.Text7->setText(QStringLiteral("a.gif"));
    form.Send();
    smtp_->Finish(0);

    // The run starts: the first BCC address stands in To and Recipients.
    EXPECT_TRUE(form.bcctimer->isActive());
    EXPECT_FALSE(form.List1->isHidden());
    EXPECT_TRUE(form.MenuAction(QStringLiteral("&Cancel Mailing"))->isVisible());
    EXPECT_EQ(Utf8(form.Text2->text()), "x@a.org");
    EXPECT_EQ(smtp_->Recipients, "x@a.org");

    for (const char* next : {"y@a.org", "z@a.org", ""}) {
        form.BcctimerTick();
        smtp_->Finish(0);
        EXPECT_EQ(Utf8(form.Text2->text()), next);
    }
    form.BcctimerTick();  // the blank entry ends the run

    EXPECT_EQ(RecipientsSent(), (std::vector<std::string>{"bob@example.org", "x@a.org (copy)", "y@a.org (copy)",
                                                          "z@a.org (copy)"}));
    for (std::size_t i = 1; i < smtp_->sends.size(); ++i)
        EXPECT_EQ(smtp_->sends[i].body, "\r\n--><p>hi<p>sig");
    EXPECT_FALSE(form.bcctimer->isActive());
    EXPECT_TRUE(form.List1->isHidden());
    EXPECT_FALSE(form.MenuAction(QStringLiteral("&Cancel Mailing"))->isVisible());
    EXPECT_FALSE(form.bcc_option->isChecked());
    EXPECT_FALSE(form.cc_option->isChecked());
    for (const QLineEdit* field : {form.Text2, form.Text3, form.Text4, form.Text9})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(form.Body().empty());
    EXPECT_EQ(Utf8(form.Text7->text()), "a.gif");  // the run leaves the attachment
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(SendingTest, BccRunStopsAtABlankEntryInTheMiddle)
{
    Form2& form = OpenWithControls();
    LoadBcc(form, "x@a.org\r\n\r\nz@a.org\r\n");
    Compose(form, "bob@example.org", "news", "hi");
    form.Send();
    smtp_->Finish(0);
    form.BcctimerTick();
    smtp_->Finish(0);
    form.BcctimerTick();
    form.BcctimerTick();

    EXPECT_EQ(RecipientsSent(), (std::vector<std::string>{"bob@example.org", "x@a.org (copy)"}));
    EXPECT_FALSE(form.bcctimer->isActive());
}

TEST_F(SendingTest, TickBeforeTheCopysStatusWaitsAndNoAddressIsMailedTwiceOrSkipped)
{
    Form2& form = OpenWithControls();
    LoadBcc(form, "x@a.org,y@a.org,z@a.org\r\n");
    Compose(form, "bob@example.org", "news", "hi");
    form.Send();
    form.BcctimerTick();  // the first message has not reported: the run has not even started
    EXPECT_EQ(smtp_->sends.size(), 1u);
    smtp_->Finish(0);

    form.BcctimerTick();  // copy to x
    form.BcctimerTick();  // x has not reported: wait
    form.BcctimerTick();
    EXPECT_EQ(Entries(form), (std::vector<std::string>{"y@a.org", "z@a.org", ""}));
    smtp_->Finish(0);
    form.BcctimerTick();  // copy to y, which fails
    smtp_->Finish(550);
    form.BcctimerTick();  // the next entry still gets its copy, and y no second one
    smtp_->Finish(0);
    form.BcctimerTick();

    EXPECT_EQ(RecipientsSent(),
              (std::vector<std::string>{"bob@example.org", "x@a.org (copy)", "y@a.org (copy)", "z@a.org (copy)"}));
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"ERROR (Send):  550"});
    EXPECT_FALSE(form.bcctimer->isActive());
}

TEST_F(SendingTest, CancelMailingHoldsTheRunUntilTheNextSend)
{
    Form2& form = OpenWithControls();
    LoadBcc(form, "x@a.org,y@a.org\r\n");
    Compose(form, "bob@example.org", "news", "hi");
    form.Send();
    smtp_->Finish(0);
    form.BcctimerTick();  // copy to x on its way

    form.MenuAction(QStringLiteral("&Cancel Mailing"))->trigger();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Mailing Canceled"});
    EXPECT_FALSE(form.bcctimer->isActive());
    EXPECT_TRUE(form.List1->isHidden());
    // The copy under way still reports; the run stays held.
    smtp_->Finish(0);
    EXPECT_FALSE(form.bcctimer->isActive());
    EXPECT_TRUE(form.bcc_option->isChecked());
    EXPECT_TRUE(form.MenuAction(QStringLiteral("&Cancel Mailing"))->isVisible());
    EXPECT_EQ(Entries(form), (std::vector<std::string>{"y@a.org", ""}));

    // A later Send mails its own message and then the remaining addresses.
    Compose(form, "cy@example.org", "later", "more");
    form.Send();
    smtp_->Finish(0);
    EXPECT_TRUE(form.bcctimer->isActive());
    form.BcctimerTick();
    smtp_->Finish(0);
    form.BcctimerTick();

    EXPECT_EQ(RecipientsSent(), (std::vector<std::string>{"bob@example.org", "x@a.org (copy)", "cy@example.org",
                                                          "y@a.org (copy)"}));
    EXPECT_EQ(smtp_->sends[3].subject, "later");
    EXPECT_FALSE(form.bcctimer->isActive());
}

TEST_F(SendingTest, CommercialMailAsksThreeQuestionsAndAppendsTheBlock)
{
    Form2& form = OpenWithControls();
    form.SetBody("hello");
    dialogs_.answers = {"Acme Ltd", "http://acme.example/logo.gif", " Buy now! "};
    form.commercial_option->click();

    const std::string block =
        "<!--\r\n#BUSINESS# = Acme Ltd\r\n#ICON# = http://acme.example/logo.gif\r\n#MESSAGE# =  Buy now! \r\n-->";
    EXPECT_EQ(form.Body(), "hello" + block);
    EXPECT_EQ(form.Text1->textCursor().position(), form.Text1->toPlainText().size());
    ASSERT_EQ(dialogs_.shown.size(), 3u);
    const std::pair<std::string, std::string> asked[] = {
        {"Enter Your Business Name", "Name"},
        {"Enter The URL To Your Logo (Must be GIF or BMP)", "LOGO"},
        {"Enter A One-Line Catch Message", "CATCH"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dialogs_.shown[i].kind, "input");
        EXPECT_EQ(dialogs_.shown[i].text, asked[i].first);
        EXPECT_EQ(dialogs_.shown[i].title, asked[i].second);
    }

    // Chosen again: a second block, with empty answers where the user gave none.
    dialogs_.answers = {"Acme Ltd"};
    form.commercial_option->click();
    EXPECT_EQ(form.Body(), "hello" + block + "<!--\r\n#BUSINESS# = Acme Ltd\r\n#ICON# = \r\n#MESSAGE# = \r\n-->");

    // No business name: nothing more is asked or inserted, and the option stays chosen.
    const std::string before = form.Body();
    dialogs_.shown.clear();
    form.commercial_option->click();
    EXPECT_EQ(form.Body(), before);
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(form.commercial_option->isChecked());
}

TEST_F(SendingTest, ControlAsksForThePasswordOnceWhenNoneIsHeld)
{
    OpenWithControls();
    ASSERT_TRUE(smtp_->password);
    EXPECT_EQ(smtp_->settings, settings_.get());
    dialogs_.answers = {"s3cret"};
    EXPECT_EQ(smtp_->password(), "s3cret");
    EXPECT_EQ(smtp_->password(), "s3cret");
    EXPECT_EQ(suite_->MailPassword(), "s3cret");
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, "masked");
    EXPECT_EQ(dialogs_.shown[0].text, "Please Enter Password");
}

}  // namespace
}  // namespace tess
