// Send, the send status, the BCC run and "Commercial Mail" of the Write Mail window, on fakes.
#include "tests/compose/composer_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tess {
namespace {

// Adds what a send needs on top of the shared fixture: user settings, pointers to the window's
// fake lookup and SMTP control, and helpers that turn lists and sends into plain strings. The fake
// control reports nothing by itself. A test calls Finish with a code when the status is to arrive,
// so it can also act in the time between a send and its status.
class SendingTest : public ComposerFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that the values below are laid over what it prepares, and
        // not the other way round.
        ComposerFixture::SetUp();
        suite_->settings.user = "ann";
        // The two signatures differ so that a body shows which one was taken: "sig" ends an HTML
        // message and "tsig" a Text-Only one.
        suite_->settings.signature = "sig";
        suite_->settings.signature2 = "tsig";
        suite_->settings.name = "Ann Lee";
    }

    // The window with its controls; the mail host resolves to 10.0.0.5.
    WriteMailWindow& OpenWithControls()
    {
        WriteMailWindow& form = Open();
        // back() takes the control made last. A test that opens a window on each pass of its loop
        // thus works with that pass's fakes, which lets it expect exactly one send per case.
        lookup_ = components_.lookups.back();
        smtp_ = components_.smtps.back();
        // The lookup takes place during Send, so adding the address after the window has opened is
        // early enough. A host without an entry, such as nowhere.example.org, gives the failed
        // lookup.
        lookup_->addresses["mail.example.org"] = "10.0.0.5";
        return form;
    }

    void Compose(WriteMailWindow& form, const std::string& to, const std::string& subject, const std::string& body)
    {
        form.Fill(to, subject, body);
    }

    // Loads a BCC mailing-list file through the "BCC:" option.
    void LoadBcc(WriteMailWindow& form, const std::string& fileBytes)
    {
        Write("bcc.txt", fileBytes);
        form.bccListFileBox->setText(QString::fromUtf8(Path("bcc.txt")));
        form.BccOptionClick();
        // A failed ASSERT leaves just this helper and not the calling test, and it compiles here
        // because the function returns void.
        ASSERT_TRUE(form.bcc_option->isChecked());
    }

    // Blank rows are kept as empty strings, so the blank entry that a loaded list ends with shows
    // up in the comparisons.
    std::vector<std::string> Entries(const WriteMailWindow& form) const
    {
        std::vector<std::string> entries;
        for (int i = 0; i < form.bccAddressList->count(); ++i)
            entries.push_back(Utf8(form.bccAddressList->item(i)->text()));
        return entries;
    }

    std::vector<std::string> RecipientsSent() const
    {
        std::vector<std::string> out;
        for (const FakeSmtpControl::Send& send : smtp_->sends)
            out.push_back(send.recipients + (send.resend ? " (copy)" : "") + (send.busy ? " (busy)" : ""));
        return out;
    }

    // Reads the state off the window's cursor: Send leaves the wait cursor in place, and it must
    // be gone once the status has arrived or the send has stopped early.
    bool Busy(const WriteMailWindow& form) const { return form.cursor().shape() == Qt::WaitCursor; }

    // Both pointers are null until OpenWithControls has run, and each later call points them at
    // the newer fakes.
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
    // The body "hi\r\nthere" is expected in two forms. HTML puts "<!-- -->\r\n<p>" before it and
    // "<p>sig\r\n</p>" after it; Text-Only adds just a line break and the second signature.
    const Case cases[] = {
        {false, "news", "<!-- -->\r\n<p>hi\r\nthere<p>sig\r\n</p>"},
        {true, "news", "hi\r\nthere\r\ntsig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textOnly ? "Text-Only" : "HTML");
        WriteMailWindow& form = OpenWithControls();
        // The second address has a comma inside its quoted name. The file's lines are joined with
        // ", " and the quoted comma must come through unchanged.
        Write("cc.txt", "cy@example.org\r\n\"Lee, Di\" <di@example.org>\r\n");
        form.ccListFileBox->setText(QString::fromUtf8(Path("cc.txt")));
        form.CcOptionClick();
        (c.textOnly ? form.textonly_option : form.html_option)->setChecked(true);
        form.attachmentBox->setText(QStringLiteral("/home/ann/photo.gif"));
        Compose(form, "bob@example.org", "news", "hi\r\nthere");
        // A host corrected after the window first opened is the one looked up and named.
        suite_->settings.smtp = "smtp.changed.org";
        lookup_->addresses["smtp.changed.org"] = "10.0.0.9";

        form.Send();

        // ASSERT rather than EXPECT, because the next line would read past the end of an empty
        // vector.
        ASSERT_EQ(smtp_->sends.size(), 1u);
        const FakeSmtpControl::Send& s = smtp_->sends[0];
        EXPECT_EQ(s.serverAddress, "10.0.0.9");
        EXPECT_EQ(s.subject, "news");
        EXPECT_EQ(s.to, "bob@example.org");
        EXPECT_EQ(s.cc, "cy@example.org, \"Lee, Di\" <di@example.org>");
        EXPECT_EQ(s.body, c.body);
        // The recipients are the To address followed by the CC list, joined with ", ".
        EXPECT_EQ(s.recipients, "bob@example.org, cy@example.org, \"Lee, Di\" <di@example.org>");
        EXPECT_EQ(s.subjectMember, c.subjectMember);
        EXPECT_EQ(s.senderAddress, "Ann Lee <me@example.org>");
        EXPECT_EQ(s.senderUser, "ann");
        EXPECT_EQ(s.serverName, "smtp.changed.org");
        EXPECT_EQ(s.attachmentPath, "/home/ann/photo.gif");
        EXPECT_EQ(s.mailerName, "VantiroVision");
        EXPECT_EQ(smtp_->ServerAddress, "10.0.0.9");
        // The wrapped form is for the send alone; nothing is reported before the status.
        EXPECT_EQ(form.Body(), "hi\r\nthere");
        EXPECT_TRUE(Busy(form));
        EXPECT_TRUE(dialogs_.shown.empty());
        // Puts the first host back so that the second pass also opens its window with one host and
        // sends with another. Without this the host would not change in that pass.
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
    // Each row spoils one thing and leaves the rest valid, so the expected message can come from
    // that check alone. An empty To stops the send without a word, and a missing Email preference
    // opens the preferences as well.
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
        // The dialog and suite logs outlive a pass, so the entries of the case before are dropped
        // before the window opens.
        dialogs_.shown.clear();
        suite_->calls.clear();
        suite_->settings.email = c.email;
        // Set before the window opens, and not empty in any row, because opening without a host
        // shows a message of its own.
        suite_->settings.smtp = c.host;
        WriteMailWindow& form = OpenWithControls();
        Compose(form, c.to, c.subject, "hi");

        form.Send();

        EXPECT_TRUE(smtp_->sends.empty());
        EXPECT_EQ(dialogs_.Messages(), c.messages);
        EXPECT_EQ(suite_->calls, c.suiteCalls);
        EXPECT_EQ(form.Body(), "hi");
        EXPECT_EQ(Utf8(form.toBox->text()), c.to);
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
    // Code 0 clears the window, 12050 passes without a message but keeps the text, and 57 also
    // sends three commands to the control. Other codes are shown as numbers, where a positive one
    // has a blank in the place of the minus sign: "ERROR (Send):  42" against "ERROR (Send): -3".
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
        WriteMailWindow& form = OpenWithControls();
        Compose(form, "bob@example.org", "news", "hi");
        // The path is just set as text and no list is loaded from it. It shows whether the status
        // empties the field.
        form.ccListFileBox->setText(QStringLiteral("/lists/cc.txt"));
        form.attachmentBox->setText(QStringLiteral("a.gif"));
        form.Send();
        smtp_->Finish(c.code);

        EXPECT_EQ(dialogs_.Messages(), c.messages);
        EXPECT_EQ(smtp_->calls, c.controlCalls);
        EXPECT_FALSE(Busy(form));
        // Without a BCC list even a successful send must not start the timer.
        EXPECT_FALSE(form.bcctimer->isActive());
        if (c.cleared) {
            for (const QLineEdit* field : {form.toBox, form.ccListFileBox, form.subjectBox, form.attachmentBox, form.bccListFileBox})
                EXPECT_TRUE(field->text().isEmpty());
            EXPECT_TRUE(form.Body().empty());
            EXPECT_FALSE(form.MenuAction(QStringLiteral("Cancel Mai&ling"))->isVisible());
        } else {
            EXPECT_EQ(Utf8(form.toBox->text()), "bob@example.org");
            EXPECT_EQ(Utf8(form.ccListFileBox->text()), "/lists/cc.txt");
            EXPECT_EQ(Utf8(form.attachmentBox->text()), "a.gif");
            // The Body is as the user left it, so sending again wraps it once, not twice.
            EXPECT_EQ(form.Body(), "hi");
            // Sends again through the same window and control, which is why two sends are counted
            // below.
            form.Send();
            ASSERT_EQ(smtp_->sends.size(), 2u);
            EXPECT_EQ(smtp_->sends[1].body, "<!-- -->\r\n<p>hi<p>sig\r\n</p>");
        }
    }
}

TEST_F(SendingTest, BccRunMailsOneCopyPerTickAndEndsAtTheEndOfTheList)
{
    WriteMailWindow& form = OpenWithControls();
    LoadBcc(form, "x@a.org,y@a.org,z@a.org\r\n");
    // Loading turns the commas into line breaks and adds one more at the end, so three addresses
    // give four entries, the last of them blank.
    ASSERT_EQ(Entries(form), (std::vector<std::string>{"x@a.org", "y@a.org", "z@a.org", ""}));
    Compose(form, "bob@example.org", "news", "hi");
    form.attachmentBox->setText(QStringLiteral("a.gif"));
    form.Send();
    // The run starts on the successful status of the direct message, not on Send itself.
    smtp_->Finish(0);

    // The run starts: the first BCC address stands in To and Recipients.
    EXPECT_TRUE(form.bcctimer->isActive());
    EXPECT_FALSE(form.bccAddressList->isHidden());
    EXPECT_TRUE(form.MenuAction(QStringLiteral("Cancel Mai&ling"))->isVisible());
    EXPECT_EQ(Utf8(form.toBox->text()), "x@a.org");
    EXPECT_EQ(smtp_->Recipients, "x@a.org");

    // A tick mails a copy to the address standing in To, and after its status the next one stands
    // there. Pass one mails x and leaves y, pass two mails y and leaves z, pass three mails z and
    // leaves the blank entry.
    for (const char* next : {"y@a.org", "z@a.org", ""}) {
        form.BcctimerTick();
        smtp_->Finish(0);
        EXPECT_EQ(Utf8(form.toBox->text()), next);
    }
    form.BcctimerTick();  // only the blank last line is left: the run ends

    EXPECT_EQ(RecipientsSent(), (std::vector<std::string>{"bob@example.org", "x@a.org (copy)", "y@a.org (copy)",
                                                          "z@a.org (copy)"}));
    // Starts at 1 because entry 0 is the direct message. Each copy must be wrapped from the plain
    // Body; wrapping the result of the copy before would add a second signature.
    for (std::size_t i = 1; i < smtp_->sends.size(); ++i)
        EXPECT_EQ(smtp_->sends[i].body, "<!-- -->\r\n<p>hi<p>sig\r\n</p>");
    EXPECT_FALSE(form.bcctimer->isActive());
    EXPECT_TRUE(form.bccAddressList->isHidden());
    EXPECT_FALSE(form.MenuAction(QStringLiteral("Cancel Mai&ling"))->isVisible());
    EXPECT_FALSE(form.bcc_option->isChecked());
    EXPECT_FALSE(form.cc_option->isChecked());
    for (const QLineEdit* field : {form.toBox, form.ccListFileBox, form.subjectBox, form.bccListFileBox})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(form.Body().empty());
    EXPECT_EQ(Utf8(form.attachmentBox->text()), "a.gif");  // the run leaves the attachment
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(SendingTest, BccRunPassesOverBlankLinesInTheMiddle)
{
    WriteMailWindow& form = OpenWithControls();
    LoadBcc(form, "x@a.org\r\n\r\n  \r\nz@a.org\r\n");
    Compose(form, "bob@example.org", "news", "hi");
    form.Send();
    smtp_->Finish(0);
    // Two of the four ticks mail a copy. The others pass over blanks or end the run, so Finish
    // also comes where that tick has sent nothing, and this must add no send.
    for (int tick = 0; tick < 4; ++tick) {
        form.BcctimerTick();
        smtp_->Finish(0);
    }

    EXPECT_EQ(RecipientsSent(), (std::vector<std::string>{"bob@example.org", "x@a.org (copy)", "z@a.org (copy)"}));
    EXPECT_FALSE(form.bcctimer->isActive());
}

TEST_F(SendingTest, TickBeforeTheCopysStatusWaitsAndNoAddressIsMailedTwiceOrSkipped)
{
    WriteMailWindow& form = OpenWithControls();
    LoadBcc(form, "x@a.org,y@a.org,z@a.org\r\n");
    Compose(form, "bob@example.org", "news", "hi");
    form.Send();
    form.BcctimerTick();  // the first message has not reported: the run has not even started
    EXPECT_EQ(smtp_->sends.size(), 1u);
    smtp_->Finish(0);

    form.BcctimerTick();  // copy to x
    form.BcctimerTick();  // x has not reported: wait
    form.BcctimerTick();
    // Three ticks have taken just x from the list, so the two waiting ones did not use up an
    // address.
    EXPECT_EQ(Entries(form), (std::vector<std::string>{"y@a.org", "z@a.org", ""}));
    smtp_->Finish(0);
    form.BcctimerTick();  // copy to y, which fails
    smtp_->Finish(550);
    EXPECT_TRUE(dialogs_.shown.empty());  // told at the end, not now
    form.BcctimerTick();  // the next entry still gets its copy, and y no second one
    // Outside a run code 57 shows "Socket Not Connected" at once. Here it must merely add z to the
    // addresses reported at the end.
    smtp_->Finish(57);
    // This tick finds nothing but the blank entry, so it ends the run and brings up the box.
    form.BcctimerTick();

    EXPECT_EQ(RecipientsSent(),
              (std::vector<std::string>{"bob@example.org", "x@a.org (copy)", "y@a.org (copy)", "z@a.org (copy)"}));
    // One box at the end names every address whose copy failed.
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"These Addresses Were Not Mailed: y@a.org, z@a.org"});
    EXPECT_FALSE(form.bcctimer->isActive());
}

TEST_F(SendingTest, CancelMailingHoldsTheRunUntilTheNextSend)
{
    WriteMailWindow& form = OpenWithControls();
    LoadBcc(form, "x@a.org,y@a.org\r\n");
    Compose(form, "bob@example.org", "news", "hi");
    form.Send();
    smtp_->Finish(0);
    form.BcctimerTick();  // copy to x on its way

    // Cancelling stops the timer but takes back nothing already sent: the copy to x is still
    // waiting for its status.
    form.MenuAction(QStringLiteral("Cancel Mai&ling"))->trigger();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Mailing Canceled"});
    EXPECT_FALSE(form.bcctimer->isActive());
    EXPECT_TRUE(form.bccAddressList->isHidden());
    // The copy under way still reports; the run stays held.
    smtp_->Finish(0);
    EXPECT_FALSE(form.bcctimer->isActive());
    // The option, the menu command and the remaining entries stay, because the next Send picks the
    // run up from them.
    EXPECT_TRUE(form.bcc_option->isChecked());
    EXPECT_TRUE(form.MenuAction(QStringLiteral("Cancel Mai&ling"))->isVisible());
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
    // Entry 3 is the copy to y. It carries the later message and not the one the run began with.
    EXPECT_EQ(smtp_->sends[3].subject, "later");
    EXPECT_FALSE(form.bcctimer->isActive());
}

TEST_F(SendingTest, CcListGoesOnlyWhileItsOptionIsOn)
{
    struct Case {
        const char* what;
        std::function<void(WriteMailWindow&)> after;  // what happens after the list was loaded
    };
    // After each of these steps the list loaded before must not reach the next message, though
    // nobody has emptied it by hand.
    const Case cases[] = {
        {"option turned off", [](WriteMailWindow& form) { form.cc_option->setChecked(false); }},
        {"message queued", [](WriteMailWindow& form) {
             form.Fill("old@example.org", "old", "queued");
             form.Queue();
         }},
        {"window closed", [](WriteMailWindow& form) { form.CloseClick(); }},
        {"a later load fails", [this](WriteMailWindow& form) {
             form.ccListFileBox->setText(QString::fromUtf8(Path("gone.txt")));
             form.CcOptionClick();
             form.cc_option->setChecked(true);  // even when the option is back on
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteMailWindow& form = OpenWithControls();
        Write("cc.txt", "news@lists.example.org\r\n");
        form.ccListFileBox->setText(QString::fromUtf8(Path("cc.txt")));
        form.CcOptionClick();
        // Makes sure that the list was really loaded; otherwise the empty CC below would prove
        // nothing.
        ASSERT_EQ(form.ccAddressList, "news@lists.example.org");
        c.after(form);
        Compose(form, "friend@example.org", "hi", "see you");
        form.Send();
        ASSERT_EQ(smtp_->sends.size(), 1u);
        EXPECT_EQ(smtp_->sends[0].cc, "");
        EXPECT_EQ(smtp_->sends[0].recipients, "friend@example.org");
    }
}

TEST_F(SendingTest, CommercialMailAsksThreeQuestionsAndAppendsTheBlock)
{
    WriteMailWindow& form = OpenWithControls();
    form.SetBody("hello");
    // The fake dialogs hand these out in order, one to each question.
    dialogs_.answers = {"Acme Ltd", "http://acme.example/logo.gif", " Buy now! "};
    form.commercial_option->click();

    // The answers go in as typed. The blanks around " Buy now! " stay, which gives two blanks
    // after the equals sign, and no line break is put between the Body and the block.
    const std::string block =
        "<!--\r\n#BUSINESS# = Acme Ltd\r\n#ICON# = http://acme.example/logo.gif\r\n#MESSAGE# =  Buy now! \r\n-->";
    EXPECT_EQ(form.Body(), "hello" + block);
    EXPECT_EQ(form.bodyBox->textCursor().position(), form.bodyBox->toPlainText().size());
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
    // The answers are used up by now, so the first question comes back empty, as if the user had
    // given no name.
    dialogs_.shown.clear();
    form.commercial_option->click();
    EXPECT_EQ(form.Body(), before);
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(form.commercial_option->isChecked());
}

TEST_F(SendingTest, ControlAsksForThePasswordOnceWhenNoneIsHeld)
{
    OpenWithControls();
    // The window must have given the control this callback. The test stops here rather than call
    // an empty one.
    ASSERT_TRUE(smtp_->password);
    EXPECT_EQ(smtp_->settings, settings_.get());
    // One answer is supplied, so the second call can return the same password just by using the
    // one already held.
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
